#pragma once

// What the three detail pop-ups share (the pet, item and equipment details):
// each is a layer read from its layout, held by a scene node that its opener
// adds over a host. While on the stage it takes every touch before anything
// below it (priority -129, swallowed) and the back key alone, and hands each
// touch to its own menu; closing removes the holder. An extra line of text
// may be set before or after the layout is read.

#include <string>

#include "Scenes/ScreenScene.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

class ItemPopUpHost;

class DetailPopUpLayer : public LayoutLayer {
public:
    static constexpr int kTouchPriority = -129;
    static constexpr std::size_t kExtraMessageSize = 256;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    // Kept (up to 255 bytes, cut at a character) and shown on the extra line
    // when the layout has one.
    void setExtraMessage(const char* text);
    const std::string& getExtraMessage() const { return m_extraMessage; }

    // The screen the holder was added to as the sale and use host, or nullptr.
    ItemPopUpHost* getHost() const;
    // Takes the holder off the host.
    void removePopUp();

    engine::Menu* getMenu() const { return m_pMenu.get(); }

protected:
    // The end of loading every pop-up shares: the back key and the touches
    // are taken, a pending extra text is shown.
    void startPopUp();

    engine::RefPtr<engine::Menu> m_pMenu;
    engine::RefPtr<engine::LabelTTF> m_lblExtraMsg;  // optional in the layout

private:
    std::string m_extraMessage;
    // The touch being followed and whether the menu took its beginning.
    int m_touchId = -1;
    bool m_bMenuTouched = false;
};
