#pragma once

#include <array>
#include <string>

#include "Data/DetailRecords.h"
#include "Scenes/DetailPopUp.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The detail pop-up of a piece of equipment: icon, name in its quality
// colour, strengthen level, required level, the strengthened main stat, the
// description and the four strengthen bonuses, each with a lit star once the
// level has reached it. Its sale goes through the bag; its strengthen
// button opens the strengthening screen. Opened from an item icon elsewhere
// it shows neither button and leaves its opener alone.
class EquipInfoScene : public LayoutScreen<EquipInfoScene, DetailPopUpLayer>, public ItemInfoScreen {
public:
    static constexpr const char* kClassName = "EquipInfoScene";
    static constexpr const char* kLitStarFrame = "BES_Light_Star.png";
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kStrengthenScene = "StrengthenScene";
    static constexpr int kTierCount = GLOBAL_ITEM_DETAIL_INFO::kBonusCount;

    // One bonus row of the layout.
    struct Tier {
        engine::RefPtr<engine::Layer> layer;
        engine::RefPtr<engine::LabelTTF> label;  // left as the layout has it
        engine::RefPtr<engine::LabelTTF> levelNeeded;
        engine::RefPtr<engine::LabelTTF> stat;
        engine::RefPtr<engine::LabelTTF> bonus;
        engine::RefPtr<engine::Node> star;
    };

    EquipInfoScene();

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The equipment shown, a copy; drawn at once.
    void setEquipInfo(GLOBAL_ITEM_DETAIL_INFO info);
    // Shows or hides the sale and strengthen buttons.
    void setEnableControl(bool enable) override;
    using DetailPopUpLayer::setExtraMessage;
    void setExtraMessage(const std::string& text) override { DetailPopUpLayer::setExtraMessage(text.c_str()); }
    void setItemDetail(GLOBAL_ITEM_DETAIL_INFO detail) override { setEquipInfo(detail); }

    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;

    const GLOBAL_ITEM_DETAIL_INFO& getEquipInfo() const { return m_item; }
    const Tier& getTier(int i) const { return m_tiers[static_cast<std::size_t>(i)]; }

private:
    void readEquipInfo();
    ItemPopUpHost* bagHost() const;

    engine::RefPtr<engine::Node> m_spIcon;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnSale;
    engine::RefPtr<engine::MenuItem> m_btnStrong;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::LabelTTF> m_lblLevel;
    engine::RefPtr<engine::LabelTTF> m_lblRequestLv;
    engine::RefPtr<engine::LabelTTF> m_lblEffect;
    engine::RefPtr<engine::LabelTTF> m_lblExplain;
    std::array<Tier, kTierCount> m_tiers;

    GLOBAL_ITEM_DETAIL_INFO m_item;
};

using EquipInfoSceneLoader = EquipInfoScene::Loader;
