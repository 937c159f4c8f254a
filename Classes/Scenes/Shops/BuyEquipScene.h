#pragma once

#include <array>
#include <string>

#include "Scenes/Shops/BuyPopUp.h"
#include "engine/ui/Sprite.h"

// The purchase pop-up of a piece of equipment: its icon, name, strengthen
// level, required level, main stat and description, and the panels of the
// strengthen-active tiers it has, each with its star lit once the level
// reaches it. It has no registry name; the shops build it with scene().
class BuyEquipScene : public LayoutScreen<BuyEquipScene, BuyPopUpLayer> {
public:
    static constexpr const char* kClassName = "BuyEquipScene";
    static constexpr int kTierCount = GLOBAL_ITEM_DETAIL_INFO::kBonusCount;
    static constexpr const char* kLitStarFrame = "BES_Light_Star.png";
    // The sheet of the stars, loaded before the layout is read.
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";

    static engine::Scene* scene();

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void setEquipInfo(GLOBAL_ITEM_DETAIL_INFO goods, GLOBAL_CONSUMPTION_TYPE type) { setGoods(goods, type); }
    void readEquipInfo();

    // The name of a tier's stat; none for a kind outside the five.
    static const char* tierStatName(std::uint32_t kind);

protected:
    void drawGoods() override { readEquipInfo(); }
    void onPopUpLoaded() override;

private:
    // The members of one tier, by the digit in their names.
    struct Tier {
        engine::RefPtr<engine::Layer> panel;
        engine::RefPtr<engine::LabelTTF> caption;  // the layout's text
        engine::RefPtr<engine::LabelTTF> levelNeeded;
        engine::RefPtr<engine::LabelTTF> stat;
        engine::RefPtr<engine::LabelTTF> bonus;
        engine::RefPtr<engine::Sprite> star;
    };

    engine::RefPtr<engine::LabelTTF> m_lblRequestLv;
    engine::RefPtr<engine::LabelTTF> m_lblEffect;
    std::array<Tier, kTierCount> m_tiers;
};

using BuyEquipSceneLoader = BuyEquipScene::Loader;
