#pragma once

#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The entry of the mail list: a button with the mail's title and an opened
// or closed envelope.
class SVMailCell : public engine::MenuItemSprite {
public:
    static constexpr const char* kNormalFrame = "MS_btnSelMail_Normal.png";
    static constexpr const char* kPressFrame = "MS_btnSelMail_Press.png";
    static constexpr const char* kOpenedFrame = "MS_OpenMail_Icon.png";
    static constexpr const char* kClosedFrame = "MS_CloseMail_Icon.png";

    // Null when the cell's images are not in the frame cache.
    static SVMailCell* create(const std::string& title, bool read, engine::Ref* target,
                              engine::SEL_MenuHandler selector);
    using engine::MenuItemSprite::init;
    bool init(const std::string& title, bool read, engine::Ref* target, engine::SEL_MenuHandler selector);

    // The opened envelope when read, the closed one otherwise.
    void setIsReaded(bool read);

    coreframework::CFLabelStroke* getTitleLabel() const { return m_lblTitle; }
    engine::Sprite* getOpenedIcon() const { return m_spOpened; }
    engine::Sprite* getClosedIcon() const { return m_spClosed; }

private:
    coreframework::CFLabelStroke* m_lblTitle = nullptr;  // children, or none
    engine::Sprite* m_spOpened = nullptr;
    engine::Sprite* m_spClosed = nullptr;
};
