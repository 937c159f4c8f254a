#pragma once

#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "engine/core/Node.h"

// The scrolling announcement strip of the town: the texts queued in
// GlobalData's billboard strings run from right to left across a clipped
// band, one after another, until the queue is empty; then the strip fades out.
//
//     if (data->getBillboardStrings()->count() > 0 && !m_billboard->isVisible())
//         m_billboard->startRoll(10, 1);
class Billboard : public engine::LayerColor {
public:
    static constexpr float kPassSeconds = 10.f;
    static constexpr float kFadeSeconds = 0.5f;

    static Billboard* create(const std::string& text, const engine::Size& size);
    using LayerColor::init;
    virtual bool init(const std::string& text, const engine::Size& size);

    virtual coreframework::CFLabelStroke* getLabel() const { return m_pLabel; }

    // Runs the head of the queue across the strip `passes` times, `seconds`
    // a pass, and takes it off the queue.
    void startRoll(float seconds, int passes);
    void moveEndCallback();
    void removeCallback();

    // The node's position plus those of all its ancestors (scale and anchors
    // ignored); by default from this strip.
    engine::Point getPositionWorldPlace(engine::Node* node = nullptr);

    const engine::Size& getClipSize() const { return m_tClipSize; }
    // The scissor box of the next draw, in frame pixels; empty without clipping.
    engine::Rect getClipRectInFrame();

    void visit() override;

private:
    engine::Size m_tClipSize;                          // (0, 0): no clipping
    coreframework::CFLabelStroke* m_pLabel = nullptr;  // child
};
