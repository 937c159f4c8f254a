#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "engine/core/Node.h"

// The one-line chat ticker of the town and the battle selection: the newest
// chat line slides up into place and stays for a minute while the previous
// one slides up and out. Display only; it takes no touches.
class ChatLayer : public engine::Layer, public coreframework::CFNetworkDelegate {
public:
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr std::uint8_t kSystemChannel = 3;
    // Seconds a line stays after it slid in.
    static constexpr float kShowSeconds = 60.f;
    static constexpr float kSlideSeconds = 0.2f;

    static ChatLayer* create();
    bool init() override;

    // Line 0 gets the message; line 1 takes the old line 0 and slides it out.
    void pushChatMsg(unsigned int channel, const std::string& speaker, const std::string& text, bool animated);
    void chatMsgActionCallback(engine::Node* label);

    // Chat lines (24,1) while this ticker's screen is the one shown.
    void onSocketDidReadData(engine::ByteBuffer* data) override;

    // Repeats the last kept chat line.
    void onEnter() override;

    coreframework::CFLabelStroke* getLineLabel(int line) const { return m_pLineLabel[line]; }
    std::uint16_t getShowing() const { return m_nShowing; }

protected:
    ChatLayer();
    ~ChatLayer() override;

private:
    std::uint16_t m_nShowing = 0;
    coreframework::CFLabelStroke* m_pLineLabel[2] = {};  // children
};
