#pragma once

// The screens the shared widgets open or hand data to. They live in the
// screens library above this one, so the widgets know them only by these
// interfaces (which the screens' layers implement) and by the factories of
// WidgetScreenHooks (which the screens library fills before start-up; until
// a screen exists its factory gives a placeholder, whose layer implements
// nothing, so the data is not handed on).

#include <cstdint>
#include <functional>
#include <string>

#include "Data/GlobalData.h"

namespace engine {
class Scene;
}

// The town ("MainScene"), for the overlays it holds: an overlay that took its
// touches gives them back when it closes.
class TownScreen {
public:
    // true gives the town its touches back; false takes them away.
    virtual void setForbidTouch(bool enable) = 0;

protected:
    ~TownScreen() = default;
};

// The area hub ("SelBattleScene").
class AreaHubScreen {
public:
    virtual void setAreaInfo(GLOBAL_AREA_INFO area) = 0;

protected:
    ~AreaHubScreen() = default;
};

// The battle replay ("BattleScene").
class BattleScreen {
public:
    // The map's background: "<path>.jpg" when it exists, else the sprite frame of that name.
    virtual void setBackground(const std::string& path) = 0;

protected:
    ~BattleScreen() = default;
};

// The detail of a running refining ("OgreDetailScene").
class RefiningDetailScreen {
public:
    // The whole (21,50) record of the refining, as the server sent it.
    virtual void setOgreInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info) = 0;

protected:
    ~RefiningDetailScreen() = default;
};

// The detail of another player's running refining ("CustodianDetailScene").
class CustodianDetailScreen {
public:
    // The whole (21,50) record of the refining, as the server sent it, and the owner looked up.
    virtual void setCustodianInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info,
                                  const std::string& owner) = 0;

protected:
    ~CustodianDetailScreen() = default;
};

// The explanation pop-up ("ExplainScene").
class ExplainScreen {
public:
    virtual void setDescription(std::uint32_t descriptionId) = 0;

protected:
    ~ExplainScreen() = default;
};

// The pet detail pop-up ("NPCInfoScene").
class NPCInfoScreen {
public:
    virtual void setNPCInfo(GLOBAL_NPC_DETAIL_INFO info) = 0;
    virtual void setEnableControl(bool enable) = 0;

protected:
    ~NPCInfoScreen() = default;
};

// The equipment ("EquipInfoScene") and item ("CommodityInfoScene") detail pop-ups.
class ItemInfoScreen {
public:
    // EquipInfoScene::setEquipInfo, CommodityInfoScene::setItemInfo.
    virtual void setItemDetail(GLOBAL_ITEM_DETAIL_INFO detail) = 0;
    virtual void setEnableControl(bool enable) = 0;
    virtual void setExtraMessage(const std::string& text) = 0;

protected:
    ~ItemInfoScreen() = default;
};

// A screen the item pop-ups sell or use through (the bag, the fate-stone
// screen): the pop-up's holder is its child. A pop-up calls it only on the
// host of its kind, so a pop-up opened from an icon elsewhere calls nothing.
class ItemPopUpHost {
public:
    // Whether the host's grid and menu take touches: false before a pop-up
    // is added, true when it goes.
    virtual void setForbidTouch(bool enable) = 0;
    // Sells, or uses, the item last opened in a pop-up.
    virtual void saleItem() = 0;
    virtual void useItem() = 0;
    // The fate-stone screen's items are the fate bag's (positions 196 to 215).
    virtual bool keepsFateStones() const = 0;

protected:
    ~ItemPopUpHost() = default;
};

// Factories of the pop-up holders: a new autoreleased scene node whose first
// child is the pop-up's layer. An empty factory opens nothing.
struct WidgetScreenHooks {
    std::function<engine::Scene*()> explainScene;        // ExplainScene::scene
    std::function<engine::Scene*()> npcInfoScene;        // NPCInfoScene::scene
    std::function<engine::Scene*()> equipInfoScene;      // EquipInfoScene::scene
    std::function<engine::Scene*()> commodityInfoScene;  // CommodityInfoScene::scene

    static WidgetScreenHooks& shared();
};
