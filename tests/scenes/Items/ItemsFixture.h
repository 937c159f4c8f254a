#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Scenes/ItemMessages.h"
#include "Scenes/Items/CommodityInfoScene.h"
#include "Scenes/Items/CommodityScene.h"
#include "Scenes/Items/EquipInfoScene.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/WidgetScreens.h"
#include "scenes/StandIns.h"
#include "scenes/Town/TownFixture.h"

// Items of the shipped item table the tests use.
namespace items {
constexpr std::uint32_t kSword = 10010004;       // 青铜剑, equipment (0), sells for 500
constexpr std::uint32_t kLuckyStone = 11110003;  // 初级幸运石 (5), sells for 100
constexpr std::uint32_t kGuard = 11120001;       // 初级保护石 (6)
constexpr std::uint32_t kPill = 11400104;        // 经验丹 (7), opens no pop-up in the bag
constexpr std::uint32_t kBook = 11302011;        // a skill book (8)
constexpr std::uint32_t kFormula = 11500001;     // a special formula (9)
constexpr std::uint32_t kFateStone = 13010001;   // a fate stone (10), level 1
constexpr std::uint32_t kPetCard = 12110001;     // 小青龙卡 (101)
constexpr std::uint32_t kGiftBox = 11400158;  // 新手礼包 (102): box 1, 5000 silver and two 经验丹, sells for 0
constexpr std::uint32_t kHeroBox = 12300001;  // 勇者宝箱 (102): main city 10, box 2 needs 3 free lattices
}  // namespace items

// The town's player (level-1 buildings: 30 bag lattices, 66 to buy; 100
// gift and 50 bought gold, 5000 silver) on the game connection to the
// test's peer, with an empty bag unless a test fills it.
class ItemsTest : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        connectGame();
    }
    void TearDown() override {
        GlobalData::sharedData()->setFunctionEnterID(0);
        GlobalData::sharedData()->setBattleEnterAreaID(0);
        TownTest::TearDown();
    }

    static SItemInfoToClient item(std::uint32_t type, std::uint16_t position) {
        SItemInfoToClient i{};
        i.itemType = type;
        i.position = position;
        return i;
    }
    // An item strengthened to `level`.
    static SItemInfoToClient owned(std::uint32_t type, std::uint16_t position, std::uint8_t level = 0) {
        SItemInfoToClient i = item(type, position);
        i.strengthenLevel = level;
        return i;
    }
    static void setItems(const std::vector<SItemInfoToClient>& owned) {
        GlobalData* data = GlobalData::sharedData();
        for (const SItemInfoToClient& i : data->getItemList()) data->deleteItemInfo(i.position);
        for (const SItemInfoToClient& i : owned) data->addItemInfo(i);
    }
    // The bag holds exactly `items`, the pets' values counted with what they wear.
    static void own(const std::vector<SItemInfoToClient>& items) {
        setItems(items);
        GlobalData::sharedData()->updateAllNPCDetailCacheInfo();
    }
    // `count` fate stones in the bag from position 100 on: they sort after every item the tests open.
    static void fillBag(int count, std::uint16_t from = 100) {
        for (int i = 0; i < count; ++i)
            GlobalData::sharedData()->addItemInfo(item(items::kFateStone, static_cast<std::uint16_t>(from + i)));
    }
    static void setGold(std::uint32_t gift, std::uint32_t bought) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.giftGold = gift;
        account.boughtGold = bought;
        GlobalData::sharedData()->setAccountInfo(account);
    }

    // A menu item of the running screen by its member name (item() builds records here).
    engine::MenuItem* menuItem(const char* name) const { return findByName<engine::MenuItem>(name); }

    CommodityScene* runBag() {
        runScreen("CommodityScene");
        return screen<CommodityScene>();
    }
    // The item button of a bag position.
    engine::MenuItem* itemButton(std::uint16_t position) const {
        CommodityScene* bag = screen<CommodityScene>();
        if (!bag) return nullptr;
        for (const engine::RefPtr<engine::MenuItem>& button : bag->getItemButtons())
            if (button->getTag() == position) return button.get();
        return nullptr;
    }
    // The shown pop-up of a kind, or nullptr.
    template <class PopUp>
    PopUp* popUp() const {
        std::vector<PopUp*> open = shown<PopUp>();
        return open.empty() ? nullptr : open.back();
    }
    // Opens an item's pop-up from the bag.
    void openItem(std::uint16_t position) {
        engine::MenuItem* button = itemButton(position);
        ASSERT_NE(button, nullptr) << position;
        tap(button);
        stepFrames(2);
    }
    // The pop-up's button of that member name.
    engine::MenuItem* popUpButton(engine::Node* popUp, const std::string& member) const {
        return findByName<engine::MenuItem>(member, popUp);
    }

    // (21,17) from the peer.
    void answer(std::uint32_t operation, std::uint32_t result, std::size_t cut = 0) {
        Bytes body = game(21, 17).u32(result).u32(operation);
        body.resize(body.size() - cut);
        serverSends(*m_game, body);
    }
    // The bag's requests sent since the last look.
    std::vector<Bytes> newItemRequests(std::size_t expected = 0) {
        std::vector<Bytes> out;
        for (const Bytes& body : newBodies(expected))
            if (body.size() >= 2 && body[0] == 21 && body[1] >= 9 && body[1] <= 11) out.push_back(body);
        return out;
    }
    // The tips the bag floated, by item id and amount.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> floats() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (RewardItemTips* tip : findAll<RewardItemTips>()) out.emplace_back(tip->getItemID(), tip->getAmount());
        return out;
    }
};
