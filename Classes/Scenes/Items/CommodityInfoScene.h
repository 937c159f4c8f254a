#pragma once

#include <string>

#include "Data/DetailRecords.h"
#include "Scenes/DetailPopUp.h"
#include "Scenes/ScreenScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"

// The detail pop-up of an item that is not equipment: icon, name in its
// quality colour, required level, description, an extra line and an
// experience line, and the sale and use buttons. It sells and uses nothing
// itself: it hands the item to its host (the bag, or the fate-stone screen
// for a fate stone) and closes. Opened from an item icon elsewhere it shows
// no buttons and leaves its opener alone.
class CommodityInfoScene : public LayoutScreen<CommodityInfoScene, DetailPopUpLayer>,
                           public ItemInfoScreen,
                           public ManualBase {
public:
    static constexpr const char* kClassName = "CommodityInfoScene";

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // The item shown, a copy; drawn at once.
    void setItemInfo(GLOBAL_ITEM_DETAIL_INFO info);
    // Shows or hides the sale and use buttons.
    void setEnableControl(bool enable) override;
    // The sale button stays, enabled or not.
    void setSaleEnable(bool enable);
    using DetailPopUpLayer::setExtraMessage;
    void setExtraMessage(const std::string& text) override { DetailPopUpLayer::setExtraMessage(text.c_str()); }
    void setItemExpMessage(const char* text);
    void setItemExpVisible(bool visible);
    void setItemDetail(GLOBAL_ITEM_DETAIL_INFO detail) override { setItemInfo(detail); }

    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;

    const GLOBAL_ITEM_DETAIL_INFO& getItemInfo() const { return m_item; }
    const std::string& getItemExpMessage() const { return m_itemExp; }

private:
    void readItemInfo();
    // The host that takes this item: the fate-stone screen for a fate stone, the bag otherwise.
    ItemPopUpHost* hostOfItem() const;

    engine::RefPtr<engine::Node> m_spIcon;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnSale;
    engine::RefPtr<engine::MenuItem> m_btnUse;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::LabelTTF> m_lblLevel;
    engine::RefPtr<engine::LabelTTF> m_lblExplain;
    engine::RefPtr<engine::LabelTTF> m_lblItemExp;

    GLOBAL_ITEM_DETAIL_INFO m_item;
    std::string m_itemExp;
};

using CommodityInfoSceneLoader = CommodityInfoScene::Loader;
