#pragma once

#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Sprite.h"

// The confirmation before the client spends gold, with a tick box "do not
// ask again". getIsTips() is what the caller stores as the GoldTipsEnabled
// setting on confirmation: false while the tick shows (the default, stop
// asking), true once the player cleared it (keep asking).
//
//     if (!SaveData::sharedData()->isGoldTipsEnabled()) { send(); return; }
//     GoldTipsDialog* dialog = GoldTipsDialog::create("Dialog/dlg_bg.png", "Dialog/dlg_btn_other.png",
//         "Dialog/dlg_btn_default.png", "提示", message, "取消", "确定", nullptr);
//     dialog->setDelegate(this);
//     dialog->setTag(kTagBuy);
//     dialog->show(this, engine::Point(0, 0));
//     ...
//     // dialogClickedButtonAtIndex, index 1: send(), then
//     GoldTipsDialog::storeSetting(dialog);
class GoldTipsDialog : public coreframework::CFDialog {
public:
    static constexpr const char* kTickBoxImage = "Dialog/dlg_btn_tick.png";
    static constexpr const char* kTickFrame = "Up_Update_TickG.png";
    static constexpr const char* kTickText = "是否不再显示？　";

    // As CFDialog::create: the button titles end with nullptr.
    template <class... Titles>
    static GoldTipsDialog* create(const std::string& background, const char* buttonImage, const char* secondButtonImage,
                                  const std::string& title, const std::string& message, const Titles&... titles) {
        return createWithTitles(background, buttonImage, secondButtonImage, title, message, collectTitles(titles...));
    }
    static GoldTipsDialog* createWithTitles(const std::string& background, const char* buttonImage,
                                            const char* secondButtonImage, const std::string& title,
                                            const std::string& message, const std::vector<std::string>& buttonTitles);

    bool getIsTips() const { return m_bIsTips; }
    // On confirmation: the tick of `dialog`, when it is a GoldTipsDialog,
    // becomes the GoldTipsEnabled setting; the settings are saved either way.
    static void storeSetting(coreframework::CFDialog* dialog);
    // The tick box's touch-up handler: flips the tick and the setting together.
    void pressedTickButton(engine::Ref* sender, unsigned int controlEvent);

    // Builds the tick row over the lower third of the box.
    void onEnter() override;

    engine::ControlButton* getTickButton() const { return m_pTickButton; }
    engine::Sprite* getTickSprite() const { return m_pTickSprite.get(); }

private:
    engine::RefPtr<engine::Sprite> m_pTickSprite;  // none without its frame
    bool m_bIsTips = false;
    engine::ControlButton* m_pTickButton = nullptr;  // in the box and the button list
};

// The resource-war variant: a tighter box and small image buttons (the
// images carry the words, so the titles are empty):
//
//     ResWarTipsDialog::create("Dialog/dlg_ResWar_bg.png", "Dialog/dlg_ResWar_btnCancle.png",
//         "Dialog/dlg_ResWar_btnChallenge.png", "提示", mineText, "", "", nullptr);
class ResWarTipsDialog : public coreframework::CFDialog {
public:
    template <class... Titles>
    static ResWarTipsDialog* create(const std::string& background, const char* buttonImage,
                                    const char* secondButtonImage, const std::string& title, const std::string& message,
                                    const Titles&... titles) {
        return createWithTitles(background, buttonImage, secondButtonImage, title, message, collectTitles(titles...));
    }
    static ResWarTipsDialog* createWithTitles(const std::string& background, const char* buttonImage,
                                              const char* secondButtonImage, const std::string& title,
                                              const std::string& message, const std::vector<std::string>& buttonTitles);

    void updateDialog() override;
};
