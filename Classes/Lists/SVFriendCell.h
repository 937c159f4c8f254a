#pragma once

#include "CoreFramework/CFLabelStroke.h"
#include "Data/ServerRecords.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The entry of the friend list: a button with the friend's portrait (grey
// while offline), sex, level and name.
class SVFriendCell : public engine::MenuItemSprite {
public:
    static constexpr const char* kNormalFrame = "Friend_btnName_Normal.png";
    static constexpr const char* kMaleFrame = "Friend_Male_Icon.png";
    static constexpr const char* kFemaleFrame = "Friend_Female_Icon.png";
    static constexpr const char* kLevelFrame = "Friend_Level_BG.png";

    // Null when the cell's image is not in the frame cache.
    static SVFriendCell* create(SFriendInfoToClient info, engine::Ref* target, engine::SEL_MenuHandler selector);
    using engine::MenuItemSprite::init;
    bool init(const SFriendInfoToClient& info, engine::Ref* target, engine::SEL_MenuHandler selector);

    // Role kinds 4 to 6 are female.
    static bool isFemale(std::uint8_t roleKind) { return roleKind >= 4 && roleKind <= 6; }

    engine::Sprite* getPortrait() const { return m_spPortrait; }
    engine::Sprite* getSexIcon() const { return m_spSex; }
    engine::Sprite* getLevelBackground() const { return m_spLevelBG; }
    coreframework::CFLabelStroke* getLevelLabel() const { return m_lblLevel; }
    coreframework::CFLabelStroke* getNameLabel() const { return m_lblName; }

private:
    engine::Sprite* m_spPortrait = nullptr;  // children, or none
    engine::Sprite* m_spSex = nullptr;
    engine::Sprite* m_spLevelBG = nullptr;
    coreframework::CFLabelStroke* m_lblLevel = nullptr;  // child of the level background
    coreframework::CFLabelStroke* m_lblName = nullptr;
};
