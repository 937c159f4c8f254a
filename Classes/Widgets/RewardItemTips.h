#pragma once

#include <cstdint>

#include "engine/ui/Sprite.h"

// Floats a gained currency up the screen: its icon and "+amount" in the tips
// art font. A tip with index i comes into view i x 1.5 s after the call, holds
// and rises 50 while fading; a list of rewards shown with indexes 0, 1, 2 ...
// appears one after another at the same place. Non-modal; a fresh tip each time:
//
//     RewardItemTips::create()->show(this, itemId, amount, 0);
class RewardItemTips : public engine::Sprite {
public:
    static constexpr int kZOrder = 65535;
    static constexpr float kStagger = 1.5f;
    static constexpr const char* kArtFontSheet = "TipsArtFont.plist";

    static RewardItemTips* create();

    // Shows only the currencies (GlobalData::isRewardItem); anything else is
    // logged and shows nothing, the empty tip staying on the parent.
    virtual void show(engine::Node* parent, std::uint32_t itemId, std::uint32_t amount, int index);
    // Takes the node off its parent.
    virtual void showCallBack(engine::Node* node);

    // "+" and the digits of |low 32 bits of value| in the art font, scaled 1.5.
    static engine::Node* createBattleFontSprite(std::int64_t value, int spacing);
    // Fades each child in (flag other than 0) or out.
    static void fontSpriteSetOpacity(engine::Node* node, std::intptr_t fadeIn);

    // What the last show floated (0 before any).
    std::uint32_t getItemID() const { return m_nItemID; }
    std::uint32_t getAmount() const { return m_nAmount; }
    // The icon and the number while they show.
    engine::Sprite* getIcon() const { return m_pIcon; }
    engine::Node* getNumber() const { return m_pNumber; }

private:
    engine::Sprite* m_pIcon = nullptr;  // child until it removes itself; not owned
    engine::Node* m_pNumber = nullptr;
    std::uint32_t m_nItemID = 0;
    std::uint32_t m_nAmount = 0;
};
