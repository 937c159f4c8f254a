#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Scenes/Shops/TradeEggScene.h"
#include "Scenes/Shops/TradeMessages.h"
#include "Scenes/Shops/TradePetScene.h"
#include "Scenes/Shops/TradeSaleScene.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Texture.h"
#include "scenes/Town/TownFixture.h"

// The trading-house pages over a scripted peer: the town's logged-in player
// (50 bought stones beside 100 gift ones, a main character and nothing
// else) on the game connection, the trade list as the test fills it.
class TradeTest : public TownTest {
protected:
    // The shipped tables' goods: an egg of 小青龙 (series 1, "龙　"), a pet
    // of quality 4 whose perception maximum is 1400, and another pet.
    static constexpr std::uint32_t kEgg = 12110001;
    static constexpr std::uint32_t kOtherEgg = 12120002;
    static constexpr std::uint32_t kPet = 3010003;  // 苍穹神龙
    static constexpr std::uint32_t kOtherPet = 3020001;
    static constexpr std::uint32_t kPetBit = 0x80000000u;

    void SetUp() override {
        TownTest::SetUp();
        connectGame();
    }

    // A page record.
    static trademsg::TradeGoodToClient offer(std::uint64_t id, std::uint32_t good, std::uint32_t price) {
        return trademsg::TradeGoodToClient{id, good, price};
    }
    // A page reply of the page count and up to six records (the rest empty).
    static Bytes pageReply(std::uint8_t id, std::uint16_t pages, const std::vector<trademsg::TradeGoodToClient>& page) {
        Body body = game(32, id);
        body.u16(pages);
        for (std::size_t i = 0; i < 6; ++i) {
            const trademsg::TradeGoodToClient r = i < page.size() ? page[i] : trademsg::TradeGoodToClient{0, 0, 0};
            body.i64(static_cast<std::int64_t>(r.goodsId)).u32(r.good).u32(r.price);
        }
        return body;
    }
    static Bytes tradeResult(std::uint8_t result, std::uint8_t request) { return game(32, 10).u8(result).u8(request); }
    // A good's whole record.
    static TradeGoodInfo good(std::uint64_t id, std::uint8_t slot, std::uint32_t kind, std::uint32_t price,
                              std::uint32_t state = 0) {
        TradeGoodInfo r{};
        r.goodsId = id;
        r.slot = slot;
        r.good = kind;
        r.price = price;
        r.timeLeft = state;
        return r;
    }
    static Bytes record(const TradeGoodInfo& r) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
        return Bytes(p, p + sizeof r);
    }
    static Bytes detailReply(const TradeGoodInfo& r) {
        Bytes body = game(32, 16);
        const Bytes bytes = record(r);
        body.insert(body.end(), bytes.begin(), bytes.end());
        return body;
    }
    // The peer answers; the loading dialog's fade ends before the player's next touch.
    void answer(const Bytes& body) {
        serverSends(*m_game, body);
        stepSeconds(0.2);
    }
    static void addTrade(const TradeGoodInfo& r) { GlobalData::sharedData()->addTradeInfo(r); }
    static void setStones(std::uint32_t bought) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.boughtGold = bought;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    // An owned pet.
    static SNPCStateInfoToClient pet(std::uint16_t key, std::uint32_t type, std::uint32_t level = 5) {
        SNPCStateInfoToClient p{};
        p.key = key;
        p.npcType = type;
        p.level = level;
        return p;
    }
    static SItemInfoToClient bagItem(std::uint32_t type, std::uint16_t position) {
        SItemInfoToClient item{};
        item.itemType = type;
        item.position = position;
        return item;
    }

    // Opens a page by name; its first page request has gone out.
    template <class Page>
    Page* openPage(const std::string& name) {
        runScreen(name);
        Page* page = screen<Page>();
        if (!page) return nullptr;
        if (name != "TradeSaleScene") newBodies(1);
        return page;
    }
    // The icons load in the background.
    void settleIcons() {
        engine::TextureCache::getInstance()->waitForAsyncLoads();
        stepFrames(2);
    }
    // The last toast stays on the stage after it faded: taken off, a new one shows.
    void clearToast() {
        for (TipsDialog* tip : findAll<TipsDialog>()) tip->hide();
    }
    bool shownNamed(const std::string& member) const {
        engine::Node* node = findByName(member);
        return node && node->isVisibleInTree();
    }
    bool enabled(const std::string& member) const {
        engine::MenuItem* button = item(member);
        return button && button->isEnabled();
    }
    // The message of the one dialog shown, after which it is closed.
    std::string takeDialog() {
        const std::vector<std::string> messages = dialogMessages();
        if (messages.size() != 1) return "<" + std::to_string(messages.size()) + " dialogs>";
        tap(dialogs()[0]->getButton(0));
        stepSeconds(0.2);
        return messages[0];
    }
};
