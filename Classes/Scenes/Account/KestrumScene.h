#pragma once

#include <string>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "Scenes/ScreenScene.h"
#include "Shell/SoundSwitches.h"
#include "Widgets/SettingTick.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The distribution partner's start menu, shown before the login screen when
// the configuration asks for it: start (the login screen), about, help,
// more games, exit and a settings page with music and sound ticks. The
// operator's SDK decides whether the music starts on and runs its page of
// more games and its exit flow. It also holds a sound question and a short
// loading animation, which `setShowLayer` shows.
class KestrumScene : public LayoutScreen<KestrumScene>, public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "KestrumScene";
    static constexpr const char* kFrameSheet = "Scene/KestrumScene/KestrumScene.plist";
    static constexpr const char* kCommonSheet = "Scene/Common/Common.plist";
    static constexpr const char* kTownMusic = soundswitches::kTownMusic;
    static constexpr int kMusicTickTag = 901;
    static constexpr int kSoundTickTag = 902;
    static constexpr int kPortalDialogTag = 301;
    static constexpr int kTickZOrder = SettingTick::kZOrder;
    static constexpr int kTickMarkZOrder = SettingTick::kMarkZOrder;
    static constexpr int kRockIcons = 3;
    static constexpr float kLoadingSeconds = 3.5f;

    // A new scene with the menu read from its layout (its sheets loaded first).
    static engine::Scene* scene();

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void pressedButton(engine::Ref* sender);
    void pressedTickButton(engine::Ref* sender, unsigned int controlEvent);
    // Shows or hides the three layers; showing the loading layer runs its sequence.
    void setShowLayer(bool sound, bool loading, bool menu);
    void showLoadingLayerAnimate();
    void showMenuLayer();
    void setMenuItemEnabled(bool enabled);
    // The operator SDK's music setting, applied to the saved switches and the audio.
    void setMusicSoundEnable();
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void keyBackClicked() override;

    // A touch that ends on a shown picture closes it.
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;

    bool isMusicOn() const { return m_bMusic; }
    bool isSoundOn() const { return m_bSound; }
    engine::Sprite* getAboutPicture() const { return m_spAbout; }
    engine::Sprite* getHelpPicture() const { return m_spHelp; }
    engine::Node* getRockIcon(int index) const {
        return index >= 0 && index < kRockIcons ? m_ndRockIcon[index].get() : nullptr;
    }

private:
    void initLayer();
    void initSettingLayer();
    engine::Sprite* makePicture(const char* frame, const char* name);
    // A tick on the settings page; none without the page.
    SettingTick makeTick(int tag, const engine::Point& at, const char* name, bool on);
    // A picture shown over the menu, whose buttons then wait.
    void showPicture(engine::Sprite* picture);

    engine::RefPtr<engine::LayerColor> m_lyrSound, m_lyrLoading, m_lyrMenu, m_lyrSetting;
    engine::RefPtr<engine::MenuItem> m_btnNo, m_btnYes, m_btnLogin, m_btnAbout, m_btnHelp, m_btnMore, m_btnExit,
        m_btnSetting, m_btnCloseSet;
    engine::RefPtr<engine::Node> m_ndRockIcon[kRockIcons];

    std::vector<engine::RefPtr<engine::MenuItem>> m_menuButtons;
    engine::Sprite* m_spAbout = nullptr;  // a child
    engine::Sprite* m_spHelp = nullptr;   // a child
    SettingTick m_tickMusic, m_tickSound;
    bool m_bMusic = true;
    bool m_bSound = true;
};

using KestrumSceneLoader = KestrumScene::Loader;
