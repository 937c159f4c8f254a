#pragma once

#include <string>

#include "Data/DetailRecords.h"
#include "Scenes/DetailPopUp.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The detail pop-up of a pet or a monster, opened by a pet icon over the
// screen that shows it: icon, name in its quality colour, level,
// description, six values and six aptitudes. An owned pet shows its
// computed values and graded aptitudes; any other creature its table's
// values and "? ? ?" for the aptitudes. It only closes.
class NPCInfoScene : public LayoutScreen<NPCInfoScene, DetailPopUpLayer>, public NPCInfoScreen {
public:
    static constexpr const char* kClassName = "NPCInfoScene";
    static constexpr std::uint32_t kNotOwned = 0xffff;
    static constexpr const char* kHiddenAptitude = "? ? ?";

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The creature shown, a copy; drawn at once.
    void setNPCInfo(GLOBAL_NPC_DETAIL_INFO info) override;
    // The pop-up has no controls.
    void setEnableControl(bool) override {}
    void readNPCInfo();
    // Closes without giving a host its touches back.
    void removeEquipInfo() { removePopUp(); }

    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;

    const GLOBAL_NPC_DETAIL_INFO& getNPCInfo() const { return m_info; }

private:
    engine::RefPtr<engine::Node> m_spIcon;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::LabelTTF> m_lblLevel;
    engine::RefPtr<engine::LabelTTF> m_lblExplain;
    // HP, SP, attack, defence, speed, perception: the values and the aptitudes.
    engine::RefPtr<engine::LabelTTF> m_values[6];
    engine::RefPtr<engine::LabelTTF> m_aptitudes[6];

    GLOBAL_NPC_DETAIL_INFO m_info;
};

using NPCInfoSceneLoader = NPCInfoScene::Loader;
