#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/DetailRecords.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"

// The cure building, a tab of the building group: the HP and SP reserve
// pools against the capacities of the main city's level, one pool refilled
// by an amount chosen on a slider, or both filled at once, for silver
// (10 HP or 1 SP a silver). The server answers a refill (21,60) with
// (21,61) after the pushes of the new pools and silver.
//
// The bars, the largest amount and the fill-all amounts use the capacities
// of the main city as it was when the screen loaded; the pool labels read
// the store each time.
class CureScene : public LayoutScreen<CureScene>,
                  public coreframework::CFNetworkDelegate,
                  public SystemOpenBase,
                  public ManualBase,
                  public SysIntroductionBase,
                  public coreframework::CFDialogDelegate {
public:
    static constexpr const char* kClassName = "CureScene";
    static constexpr const char* kTrack = "Slider/sliderTrack.png";
    static constexpr const char* kProgress = "Slider/sliderProgress.png";
    static constexpr const char* kThumb = "Slider/sliderThumb.png";
    static constexpr const char* kSliderName = "m_sliderRecovery";
    static constexpr float kSliderMaximum = 100.f;
    static constexpr int kSliderZOrder = 100;
    static constexpr int kFillAllTag = 901;
    static constexpr std::uint32_t kHpPerSilver = 10;
    static constexpr float kEasing = 0.2f;

    // Which pool the refill panel is open for.
    enum RecoveryType : std::uint16_t { RECOVERY_NONE = 0, RECOVERY_HP = 1, RECOVERY_SP = 2 };

    // What can be bought of a pool now: its room (0 when it holds its
    // capacity or more), and the largest amount the silver pays for.
    static std::uint32_t roomOf(std::uint32_t capacity, std::uint32_t pool);
    static std::uint32_t maxAmount(std::uint32_t capacity, std::uint32_t pool, std::uint32_t silver,
                                   std::uint32_t perSilver);
    // The amount of a slider value (0 to its maximum) of the largest amount.
    static std::uint32_t amountOf(float value, float maximum, std::uint32_t largest);
    // One frame of a bar moving from `shown` to `target`.
    static float easeTowards(float shown, float target);

    CureScene();
    ~CureScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void keyBackClicked() override;
    // Draws, then moves the bars one step.
    void draw() override;

    std::uint32_t getMaxValue(int type) const;
    void setStatuBar(int type, bool fromEmpty);
    void updateHPSPLabel();
    void setRecoveryData(int type);
    void valueChanged(engine::Ref* sender, unsigned int event);
    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }
    void dialogClickedButtonAtIndex(coreframework::CFDialog* dialog, int index) override;
    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A refill still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    engine::ControlSlider* getSlider() const { return m_slider.get(); }
    int getRecoveryType() const { return m_recoveryType; }
    bool isRefillOut() const { return m_bRefillOut; }
    float getShownWidth(int type) const { return type == RECOVERY_HP ? m_hpShown : m_spShown; }
    float getTargetWidth(int type) const { return type == RECOVERY_HP ? m_hpTarget : m_spTarget; }

private:
    struct Missing {
        std::uint32_t hp = 0;
        std::uint32_t sp = 0;
        std::uint64_t price() const { return hp / kHpPerSilver + std::uint64_t{sp}; }
    };
    Missing missing() const;
    void askFillAll();
    void sendRefill(std::uint32_t hp, std::uint32_t sp);
    void showAlert(const std::string& message);
    void moveBar(engine::Sprite* bar, float& shown, float target);

    engine::RefPtr<engine::Sprite> m_spHP;
    engine::RefPtr<engine::Sprite> m_spSP;
    engine::RefPtr<engine::LabelTTF> m_lblHP;
    engine::RefPtr<engine::LabelTTF> m_lblSP;
    engine::RefPtr<engine::Sprite> m_spTick;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnBuilding;
    engine::RefPtr<engine::MenuItem> m_btnCrue;
    engine::RefPtr<engine::MenuItem> m_btnMoney;
    engine::RefPtr<engine::MenuItem> m_btnHPReplenish;
    engine::RefPtr<engine::MenuItem> m_btnSPReplenish;
    engine::RefPtr<engine::MenuItem> m_btnALLReplenish;
    engine::RefPtr<engine::Layer> m_lyrReplenish;
    engine::RefPtr<engine::LabelTTF> m_lblRecoveryType;
    engine::RefPtr<engine::LabelTTF> m_lblRecoveryValue;
    engine::RefPtr<engine::LabelTTF> m_lblCost;
    engine::RefPtr<engine::MenuItem> m_btnReClose;
    engine::RefPtr<engine::MenuItem> m_btnReReplenish;

    engine::RefPtr<engine::ControlSlider> m_slider;
    GLOBAL_BUILDING_DETAIL_INFO m_city;  // the main city as the screen loaded
    float m_hpShown = 0.f;
    float m_hpTarget = 0.f;
    float m_spShown = 0.f;
    float m_spTarget = 0.f;
    std::uint16_t m_recoveryType = RECOVERY_NONE;
    bool m_bRefillOut = false;
};

using CureSceneLoader = CureScene::Loader;
