#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFNetworkDelegate.h"
#include "CoreFramework/FrameTimer.h"
#include "Data/ServerRecords.h"
#include "Scenes/ScreenScene.h"
#include "Widgets/SystemOpenBase.h"
#include "engine/base/Array.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"

namespace coreframework {
class CFMessageReader;
}

// What the page is doing.
enum TRADESALESCENE_UI_STATE : int {
    TRADESALESCENE_UI_STATE_LIST = 0,    // the four sale slots
    TRADESALESCENE_UI_STATE_SELECT = 1,  // choosing a pet or an egg to sell
    TRADESALESCENE_UI_STATE_INPUT = 2,   // entering a price
};

// One entry of the chooser.
struct PETANDEGG_INFO {
    char icon[256] = {};
    char name[256] = {};
    std::uint32_t typeId = 0;   // the pet's npc type or the item's type
    std::uint32_t id = 0;       // the pet's key (below 100) or the egg's bag position (100 and above)
    std::uint32_t level = 0;    // the pet's level, the egg's strengthen level
    std::uint32_t quality = 0;  // "Qual"
};

// The trading house's page of the player's own sales, the third tab beside
// TradeEggScene and TradePetScene: the four sale slots from the trade list
// of GlobalData (never the bought good of slot 0), the detail and countdown
// of the selected sale, the chooser of an owned pet or egg to put into a
// free slot, the price entry, and withdrawing, taking back and reselling.
//
// The page keeps no slot data: the dispatcher keeps the trade list from
// (32,11) to (32,13), and the page rebuilds from it on every trade result.
// Only the answer to its own request takes the loading dialog away and
// shows the success tip.
class TradeSaleScene : public LayoutScreen<TradeSaleScene>,
                       public engine::TextFieldDelegate,
                       public coreframework::CFNetworkDelegate,
                       public SysIntroductionBase {
public:
    static constexpr const char* kClassName = "TradeSaleScene";
    static constexpr int kSlots = 4;
    static constexpr int kMinPrice = 10;
    static constexpr int kMaxPrice = 999999;
    // The price field holds at most this many digits.
    static constexpr std::size_t kPriceDigits = 6;
    // The sale list: a view of 149 x 230 at (18, 18).
    static constexpr float kListX = 18.f;
    static constexpr float kListY = 18.f;
    static constexpr float kListWidth = 149.f;
    static constexpr float kListHeight = 230.f;
    static constexpr float kCellX = 73.f;
    // The chooser: a view of 290 x 176 at (95, 53) in its panel, rows 60 apart.
    static constexpr float kChooserX = 95.f;
    static constexpr float kChooserY = 53.f;
    static constexpr float kChooserWidth = 290.f;
    static constexpr float kChooserHeight = 176.f;
    static constexpr float kRowX = 145.f;
    static constexpr float kRowStep = 60.f;
    static constexpr int kPanelZOrder = 99;
    static constexpr const char* kFrameSheet = "Scene/Common/Common.plist";
    static constexpr const char* kCellNormalFrame = "Pet_SelectBtn_Normal.png";
    static constexpr const char* kCellPressFrame = "Pet_SelectBtn_Press.png";
    static constexpr const char* kRowFrame = "OPS_formula_BG.png";
    static constexpr const char* kRowIconFrame = "Com_Open_Commodity.png";

    TradeSaleScene();
    ~TradeSaleScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void pressedButton(engine::Ref* sender);
    // The layout's "onIntroPressed".
    void pressedIntro(engine::Ref* sender) { onIntroPressed(sender); }

    // The four sale cells from the trade list, bottom row first; the detail cleared.
    void updateSaleList();
    // The slot of the next empty cell: the highest free one, or -1.
    int getSaleCellTag();
    // One sale cell; null when a filled cell's icon cannot be loaded.
    engine::MenuItemSprite* createSaleCell(bool filled, const std::string& icon, const std::string& name,
                                           std::uint32_t price, std::uint32_t quality);
    void selectSaleCell(engine::Ref* sender);
    // The chooser from the owned pets (not the main character) and eggs.
    void updatePetList();
    // One chooser row; null when its icon cannot be loaded.
    engine::MenuItemSprite* createPetCell(std::uint32_t typeId, std::uint32_t id, const std::string& icon,
                                          const std::string& name, std::uint32_t level, std::uint32_t quality);
    void selectPetCell(engine::Ref* sender);
    void setUIState(TRADESALESCENE_UI_STATE state);
    // The detail panel of a sale.
    void updateSaleCellInfo(const TradeGoodInfo& record);
    // Clears the detail panel and the choice.
    void resetSaleCellInfo();
    static void setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint32_t maximum);
    // The time line of the selected sale.
    void updateCommodityCD();
    // The countdown's tick.
    void onTimer(float dt);

    // The page's touches: a touch that ends off the price field takes the keyboard away.
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void keyBackClicked() override;
    // The price field takes a run of digits only, and at most six in all.
    bool onTextFieldInsertText(engine::TextField* field, const char* text, int length) override;

    void onSocketDidReadData(engine::ByteBuffer* data) override;
    // A request still out went down with its connection.
    void onSocketWillDisconnectWithError(coreframework::NetSocketError error) override;

    // The price a field's text stands for: its digits' value, 0 for an empty
    // field or one holding anything else, never wrapped past 32 bits.
    static std::uint32_t priceOf(const std::string& text);

    TRADESALESCENE_UI_STATE getUIState() const { return m_eState; }
    engine::ScrollView* getSaleListView() const { return m_svSaleList.get(); }
    engine::ScrollView* getChooserView() const { return m_svPetList.get(); }
    engine::Array* getSaleCells() const { return m_arrSaleCells.get(); }
    const std::vector<PETANDEGG_INFO>& getSellableGoods() const { return m_vecPetAndEgg; }
    std::int32_t getPrice() const { return m_nPrice; }
    std::int16_t getChosenPet() const { return m_nChosenPet; }
    std::int16_t getChosenEgg() const { return m_nChosenEgg; }
    std::int16_t getSelectedSlot() const { return m_nSelectedSlot; }
    std::int64_t getTimeLeft() const { return m_nTimeLeft; }
    bool isResellMode() const { return m_bResell; }
    // The request out (4 to 7 or 9), or 0.
    std::uint8_t getRequestOutstanding() const { return m_nRequest; }
    coreframework::FrameTimer* getTimer() const { return m_timer.get(); }

private:
    void confirmPrice();
    void sellChosen(std::uint32_t price);
    void takeBack();
    template <class Request>
    void sendRequest(const Request& request);
    void showAlert(const std::string& message);
    void resetButtons();
    void onTradeResult(const coreframework::CFMessageReader& in);
    void leave();

    engine::RefPtr<engine::Menu> m_menu;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<engine::MenuItem> m_btnEgg;
    engine::RefPtr<engine::MenuItem> m_btnPet;
    engine::RefPtr<engine::MenuItem> m_btnCancleSale;
    engine::RefPtr<engine::MenuItem> m_btnGetBack;
    engine::RefPtr<engine::MenuItem> m_btnReSale;
    engine::RefPtr<engine::LayerColor> m_lyrSelectPet;
    engine::RefPtr<engine::MenuItem> m_btnCloseSelect;
    engine::RefPtr<engine::LayerColor> m_lyrInput;
    engine::RefPtr<engine::MenuItem> m_btnCancle;
    engine::RefPtr<engine::MenuItem> m_btnOK;
    engine::RefPtr<engine::TextField> m_txInputPrice;
    engine::RefPtr<engine::Node> m_ndIcon;
    engine::RefPtr<engine::LabelTTF> m_lblName;
    engine::RefPtr<engine::LabelTTF> m_lblSeries;
    engine::RefPtr<engine::LabelTTF> m_lblPrice;
    engine::RefPtr<engine::LabelTTF> m_lblTime;
    engine::RefPtr<engine::Layer> m_lyrPetDetail;
    engine::RefPtr<engine::LabelTTF> m_lblHPEx;
    engine::RefPtr<engine::LabelTTF> m_lblSPEx;
    engine::RefPtr<engine::LabelTTF> m_lblAtkEx;
    engine::RefPtr<engine::LabelTTF> m_lblDefEx;
    engine::RefPtr<engine::LabelTTF> m_lblSpdEx;
    engine::RefPtr<engine::LabelTTF> m_lblPcpEx;
    engine::RefPtr<engine::Layer> m_lyrEggDetail;
    engine::RefPtr<engine::LabelTTF> m_lblEggTips;

    TRADESALESCENE_UI_STATE m_eState = TRADESALESCENE_UI_STATE_LIST;
    engine::RefPtr<engine::ScrollView> m_svSaleList;
    engine::RefPtr<engine::Array> m_arrSaleCells;
    std::vector<int> m_freeSlots;
    engine::RefPtr<engine::ScrollView> m_svPetList;
    std::vector<PETANDEGG_INFO> m_vecPetAndEgg;
    std::int32_t m_nPrice = -1;
    std::int16_t m_nChosenPet = -1;
    std::int16_t m_nChosenEgg = -1;
    std::int16_t m_nSelectedSlot = -1;
    // Milliseconds the selected sale still runs; 0 expired, -1 withdrawn.
    std::int64_t m_nTimeLeft = 0;
    TradeGoodInfo m_selectedRecord{};
    bool m_bResell = false;
    engine::RefPtr<coreframework::FrameTimer> m_timer;
    // The request out and its answer not yet in (4 to 7, 9), 0 for none.
    std::uint8_t m_nRequest = 0;
};

using TradeSaleSceneLoader = TradeSaleScene::Loader;
