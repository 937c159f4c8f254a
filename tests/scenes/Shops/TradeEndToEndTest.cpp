// The trading house against the development server: the requests as the
// pages send them, the pushes the dispatcher applies to the trade list, the
// bag and the pets before a page hears its answer, and what the pages show.
#include <gmock/gmock.h>

#include <algorithm>

#include "Scenes/Shops/TradeEggScene.h"
#include "Scenes/Shops/TradePetScene.h"
#include "Scenes/Shops/TradeSaleScene.h"
#include "scenes/PlayerEndToEnd.h"

namespace {

// The top bit of a good's number marks a pet and the other bits hold its type, so the spare pet on
// sale is checked below as this bit joined to 3020002.
constexpr std::uint32_t kPetBit = 0x80000000u;

class TradeEndToEndTest : public PlayerEndToEndTest {
protected:
    static std::string tradeWorld() { return std::string(FC_RESOURCES_DIR) + "/../tools/demo/trade-world.plist"; }

    // From the town, as a jump code opens a page.
    void open(const char* page) {
        SceneManager::sharedManager()->replaceScene(page, true, nullptr);
        ASSERT_TRUE(awaitScreen(page));
    }
    // The loading dialog of the answer just in has faded: the page takes touches again.
    bool settled() {
        // The two steps after the wait run even when it timed out; the caller learns from the
        // result whether the dialog went away.
        const bool answered = stepUntil([] { return !LoadingDialog::sharedDialog()->isShowing(); });
        stepSeconds(0.2);
        return answered;
    }
    // Returned by value, so a list read before a push does not change with it: call again after
    // each answer.
    static std::vector<TradeGoodInfo> trades() { return GlobalData::sharedData()->getTradeList(); }
    // Type and position must both match, so the same kind of egg at another place in the bag does
    // not count.
    static bool holdsItemAt(std::uint32_t type, std::uint16_t position) {
        for (const SItemInfoToClient& item : GlobalData::sharedData()->getItemList())
            if (item.itemType == type && item.position == position) return true;
        return false;
    }
    static const SNPCStateInfoToClient* pet(std::uint32_t type) {
        // The pet is copied into one static record, which stays readable when the list changes.
        // Each find overwrites it, so two pointers from this helper name the same record and
        // cannot be compared with each other.
        static SNPCStateInfoToClient found;
        for (const SNPCStateInfoToClient& p : GlobalData::sharedData()->getNPCList()) {
            if (p.npcType != type) continue;
            found = p;
            return &found;
        }
        return nullptr;
    }
    TradeSaleScene* salePage() const { return screen<TradeSaleScene>(); }
    // A cell's tag is its slot. The cells are looked up afresh on each call because an answer
    // rebuilds the list, after which an earlier pointer is stale.
    engine::MenuItem* saleRow(int slot) const {
        for (engine::Ref* object : *salePage()->getSaleCells()) {
            auto* cell = dynamic_cast<engine::MenuItem*>(object);
            if (cell && cell->getTag() == slot) return cell;
        }
        return nullptr;
    }
    // The id is a pet's key or an egg's position in the bag: 2 finds the spare pet, 105 the egg
    // lying at 105. Each row is the first child of its own menu.
    engine::MenuItem* chooserRow(int id) const {
        for (const engine::RefPtr<engine::Layer>& menu : salePage()->getChooserView()->getTouchableChildren())
            if (menu->getChildAt(0)->getTag() == id) return dynamic_cast<engine::MenuItem*>(menu->getChildAt(0));
        return nullptr;
    }
    // Waits for the page's own answer: its toast and the list rebuilt.
    void awaitSaleAnswer() {
        // The outstanding request goes back to 0 with the page's own answer, so this wait cannot
        // end on a push alone.
        ASSERT_TRUE(stepUntil([&] { return salePage()->getRequestOutstanding() == 0; }));
        ASSERT_TRUE(settled());
    }
};

TEST_F(TradeEndToEndTest, AnEggAndAPetAreBoughtAndPickedUpIntoTheBagAndThePets) {
    startWorld(tradeWorld());  // 2000 bought stones; six items in the bag at 100 to 105
    enterTown();
    open("TradeEggScene");
    ASSERT_TRUE(awaitLabel("m_lblPageNum", "1/2"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(labelText("m_lblGloden"), "2000");
    tap(item("m_btnEggList[0]"));
    tap(item("m_btnBuyEgg"));
    ASSERT_TRUE(stepUntil([&] { return toast() == "恭喜,操作成功!"; }));
    // The egg costs 30 stones: 2000 - 30 = 1970.
    EXPECT_EQ(labelText("m_lblGloden"), "1970");
    ASSERT_EQ(trades().size(), 1u) << "the push came before the answer";
    EXPECT_EQ(trades()[0].slot, 0);
    EXPECT_EQ(trades()[0].good, 12110001u);
    EXPECT_TRUE(item("m_btnRecv")->isEnabled());
    ASSERT_TRUE(settled());
    tap(item("m_btnRecv"));
    // The good leaves the trade list when the server hands it over, so the empty list is the sign
    // to wait for before the bag is checked.
    ASSERT_TRUE(stepUntil([&] { return trades().empty(); }));
    ASSERT_TRUE(settled());
    // Positions 100 to 105 are taken at the start, so the egg goes to 106, the next one free.
    EXPECT_TRUE(holdsItemAt(12110001, 106));
    EXPECT_FALSE(item("m_btnRecv")->isEnabled());
    EXPECT_TRUE(serverSaidAlready("took item 12110001 at 106 from slot 0"));

    tap(item("m_btnPet"));
    ASSERT_TRUE(awaitScreen("TradePetScene"));
    ASSERT_TRUE(awaitLabel("m_lblPageNum", "1/1"));
    ASSERT_TRUE(settled());
    tap(item("m_btnPetList[0]"));
    // This label is filled from the pet's whole record, so waiting for it also waits for the
    // look-up that must come before buying.
    ASSERT_TRUE(awaitLabel("m_lblHPEx", "奇佳(1300/1250)"));
    EXPECT_EQ(labelText("m_lblPcpEx"), "奇佳(1300/1400)");
    ASSERT_TRUE(settled());
    tap(item("m_btnBuyPet"));
    // The pet costs 400: 1970 - 400 = 1570.
    ASSERT_TRUE(awaitLabel("m_lblGloden", "1570"));
    ASSERT_TRUE(settled());
    tap(item("m_btnRecv"));
    ASSERT_TRUE(stepUntil([&] { return pet(3010003) != nullptr; }));
    // Keys 1 and 2 belong to the starting pet and the spare one, so the bought pet gets 3.
    EXPECT_EQ(pet(3010003)->key, 3);
    EXPECT_EQ(pet(3010003)->aptitude[0], 1300);
    // The maximum lies below the aptitude of 1300, as the page showed before the purchase; the pet
    // arrives with the numbers that were on offer.
    EXPECT_EQ(pet(3010003)->aptitudeLimit[0], 1250);
    EXPECT_TRUE(trades().empty());
}

TEST_F(TradeEndToEndTest, AnEggIsPutUpWithdrawnPutUpAgainAndTakenBackAndTheSparePetGoesUp) {
    startWorld(tradeWorld());  // eggs 12110001 at 104 and 12140001 at 105, spare pet 3020002 (pet 2)
    enterTown();
    open("TradeSaleScene");
    tap(saleRow(1));
    ASSERT_EQ(salePage()->getUIState(), TRADESALESCENE_UI_STATE_SELECT);
    // The eggs lie below the pets.
    salePage()->getChooserView()->setContentOffset(engine::Point(0, 0));
    stepFrames(1);
    tap(chooserRow(105));
    type(findByName<engine::TextField>("m_txInputPrice"), "500");
    tap(item("m_btnOK"));
    awaitSaleAnswer();
    EXPECT_EQ(toast(), "恭喜,操作成功!");
    ASSERT_EQ(trades().size(), 1u);
    EXPECT_EQ(trades()[0].slot, 1);
    EXPECT_EQ(trades()[0].price, 500u);
    // A day is 86400000 ms; the bound leaves ten seconds for the time that ran since the sale
    // began.
    EXPECT_GT(trades()[0].timeLeft, 86390000u) << "a day, less what has run";
    EXPECT_FALSE(holdsItemAt(12140001, 105)) << "the egg left the bag";
    EXPECT_TRUE(serverSaidAlready("egg at 105 put up in slot 1 for 500"));

    tap(saleRow(1));
    EXPECT_TRUE(item("m_btnCancleSale")->isEnabled());
    tap(item("m_btnCancleSale"));
    awaitSaleAnswer();
    // The good keeps its slot when its sale is withdrawn. Its time left becomes the mark 1, and
    // that state offers the resale and the way back to the bag.
    EXPECT_EQ(trades()[0].timeLeft, 1u) << "withdrawn";
    tap(saleRow(1));
    EXPECT_EQ(labelText("m_lblTime"), "取消寄售");
    tap(item("m_btnReSale"));
    // The field is emptied first, so that the price is just the 600 typed and not joined to an
    // older text.
    auto* field = findByName<engine::TextField>("m_txInputPrice");
    while (field->getCharCount() > 0) field->deleteBackward();
    type(field, "600");
    tap(item("m_btnOK"));
    awaitSaleAnswer();
    EXPECT_EQ(trades()[0].price, 600u);
    EXPECT_EQ(trades()[0].timeLeft, 86400000u) << "the update's value: the whole day again";

    // Withdrawn again, it comes back to the bag.
    tap(saleRow(1));
    tap(item("m_btnCancleSale"));
    awaitSaleAnswer();
    tap(saleRow(1));
    ASSERT_TRUE(item("m_btnGetBack")->isVisible());
    tap(item("m_btnGetBack"));
    awaitSaleAnswer();
    EXPECT_TRUE(trades().empty());
    // It returns to position 105, which it had left free.
    EXPECT_TRUE(holdsItemAt(12140001, 105));

    // The spare pet, outside the line-up; the starting pet in it is refused by the page.
    tap(saleRow(1));
    tap(chooserRow(2));
    while (field->getCharCount() > 0) field->deleteBackward();
    type(field, "700");
    tap(item("m_btnOK"));
    awaitSaleAnswer();
    ASSERT_EQ(trades().size(), 1u);
    // A pet's sale carries its type under the pet bit, where the egg's number stood bare.
    EXPECT_EQ(trades()[0].good, kPetBit | 3020002u);
    EXPECT_EQ(pet(3020002), nullptr) << "the pet left";
    // Slot 1 now holds the spare pet, so the next try starts from the empty slot 2 and picks the
    // pet with key 1.
    tap(saleRow(2));
    tap(chooserRow(1));
    type(field, "");
    tap(item("m_btnOK"));
    EXPECT_THAT(dialogMessages(), testing::ElementsAre("正在出战的宠物不能寄售！"));
}

}  // namespace
