// The bag: its grid from the store, the lattice purchase, the checks before
// a sale or a use, the answers, the pop-up each item opens, the tutorial's
// guide and the way back.
#include "Scenes/Items/ItemFrame.h"
#include "Shell/SaveData.h"
#include "Tutorial/ManualManager.h"
#include "scenes/Items/ItemsFixture.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using namespace items;

// Builds a store entry with just a type and a position. The braces zero its other fields, so the
// grid tests depend on these two values alone.
SItemInfoToClient at(std::uint32_t type, std::uint16_t position) {
    SItemInfoToClient i{};
    i.itemType = type;
    i.position = position;
    return i;
}

// Reduces a grid to type and position pairs, in grid order, so that one EXPECT_EQ checks the whole
// layout and a failure prints readable values. An empty lattice comes out as {0, 0}.
std::vector<std::pair<std::uint32_t, std::uint16_t>> typesAndPositions(const std::vector<SItemInfoToClient>& grid) {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> out;
    for (const SItemInfoToClient& i : grid) out.emplace_back(i.itemType, i.position);
    return out;
}

TEST(CommodityGridTest, TakesBagItemsOnlyByTypeIdTheLaterOfEqualIdsFirst) {
    // The input is deliberately out of order and holds the edge positions. 195 is still in the bag
    // while 196 is not, and 0xffff passes the lower bound of 100 but must still be kept out.
    const std::vector<SItemInfoToClient> owned = {
        at(kSword, 3),         // worn: not in the bag
        at(kPill, 100),        // the first of two pills
        at(kSword, 101),       // the lowest type id comes first
        at(kFateStone, 196),   // the fate bag
        at(kFateStone, 216),   // a fate slot
        at(99000000, 150),     // a currency never takes a lattice
        at(kPill, 102),        // the second pill comes first
        at(kLuckyStone, 195),  // the bag's last position
        at(kGiftBox, 0xffff),  // nowhere
    };
    // gridItems is called on the class with a plain list, so this rule is tested without a running
    // scene.
    const std::vector<SItemInfoToClient> grid = CommodityScene::gridItems(owned);
    // Every item at 100 or more has an entry; the filled ones come first.
    ASSERT_EQ(grid.size(), 8u);
    // Eight of the nine entries stand at 100 or more, which gives the grid its size. The two fate
    // stones, the currency and the item at 0xffff are among those eight but are filtered out, so
    // four empty entries remain behind the four filled ones.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> expected = {
        {kSword, 101}, {kLuckyStone, 195}, {kPill, 102}, {kPill, 100}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(typesAndPositions(grid), expected);
}

TEST(CommodityGridTest, LatticesRunAlongTheRowsOfEachPage) {
    // A page is 8 columns by 3 rows, 24 lattices, with a step of 50 and a page width of 400; y
    // falls from 100 in the top row to 0 in the bottom one. Lattice 30 is the seventh of the
    // second page: x = 400 + 6 * 50 = 700, y = 100. Lattice 95 is the last of the fourth: x = 3 *
    // 400 + 7 * 50 = 1550, y = 0.
    const struct {
        int lattice;
        float x, y;
    } cases[] = {{0, 0, 100}, {7, 350, 100}, {8, 0, 50}, {23, 350, 0}, {24, 400, 100}, {30, 700, 100}, {95, 1550, 0}};
    for (const auto& c : cases) {
        const engine::Point p = CommodityScene::latticePosition(c.lattice);
        EXPECT_EQ(p.x, c.x) << c.lattice;
        EXPECT_EQ(p.y, c.y) << c.lattice;
    }
}

// Adds helpers for the locked lattices to the items fixture. They look up the running bag screen
// on each call, so they need runBag() first and always see the current grid, even after a rebuild.
class CommoditySceneTest : public ItemsTest {
protected:
    // The lock buttons of the grid, by their lattice's position in the container.
    std::vector<engine::Point> lockPositions() const {
        // Positions come back in the order of the grid's touchable children. The tests rely on
        // that being lattice order when they take front() as the first locked lattice.
        std::vector<engine::Point> out;
        CommodityScene* bag = screen<CommodityScene>();
        for (const engine::RefPtr<engine::Layer>& child : bag->getGrid()->getTouchableChildren())
            if (child->getTag() == CommodityScene::kLockTag) out.push_back(child->getPosition());
        return out;
    }
    // Changes the avatar's count of bought lattices. Set it before the grid is built, either by
    // runBag() or by the answer to a purchase, since the locks and the price follow from it.
    void setBought(std::uint8_t bought) {
        changeAvatar([bought](SAvatarInfoToClient& a) { a.bagCellsBought = bought; });
    }
    // Taps the first locked lattice, on page 2.
    void tapLock() {
        CommodityScene* bag = screen<CommodityScene>();
        // A fatal assertion leaves only this helper, not the test that called it, so the caller's
        // own checks still run after a failure here.
        ASSERT_NE(bag, nullptr);
        // With no lattice bought the first lock is lattice 30, and page 2 holds lattices 24 to 47.
        // The tests here that tap a lock have bought at most 5, so the first lock is 35 at the
        // latest and still on this page.
        bag->getGrid()->setCurrentPage(2);
        stepFrames(2);
        for (const engine::RefPtr<engine::Layer>& child : bag->getGrid()->getTouchableChildren()) {
            if (child->getTag() != CommodityScene::kLockTag) continue;
            // The lock's tag is on the layer, but the tap goes to its first child. Returning after
            // the first match keeps it to one purchase attempt per call.
            tap(child->getChildAt(0));
            stepFrames(2);
            return;
        }
        FAIL() << "no lock";
    }
};

TEST_F(CommoditySceneTest, ShowsTheBalancesAndTheItemsInTheirLattices) {
    // The fate stone at 200 lies beyond the bag's last position, so it must not get a button
    // below.
    setItems({item(kSword, 101), item(kPill, 100), item(kLuckyStone, 102), item(kFateStone, 200)});
    CommodityScene* bag = runBag();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(labelText("m_lblCoin"), "5000");
    EXPECT_EQ(labelText("m_lblGold"), "100");
    EXPECT_EQ(labelText("m_lblPayGold"), "50");
    EXPECT_EQ(labelText("m_lblPages"), "1 / 4");
    std::vector<int> tags;
    for (const engine::RefPtr<engine::MenuItem>& button : bag->getItemButtons()) tags.push_back(button->getTag());
    // A button's tag is the item's store position, not its type. The order is that of the type
    // ids: sword at 101, lucky stone at 102, pill at 100.
    EXPECT_THAT(tags, ElementsAre(101, 102, 100));
    // Each item's menu sits 2.5 inside its lattice.
    EXPECT_EQ(itemButton(102)->getParent()->getPosition(), engine::Point(52.5f, 102.5f));
    EXPECT_EQ(bag->getGrid()->getPageCount(), 4u);
}

TEST_F(CommoditySceneTest, ThirtyLatticesLockFromPageTwosSeventhAndPagingRelabels) {
    CommodityScene* bag = runBag();
    const std::vector<engine::Point> locks = lockPositions();
    // Four pages of 24 make 96 lattices; 30 are usable, which leaves 66 locked.
    ASSERT_EQ(locks.size(), 66u);
    EXPECT_EQ(locks.front(), CommodityScene::latticePosition(30));
    EXPECT_EQ(locks.front(), engine::Point(700, 100));
    // The drag covers 250 of a page's 400 units, and half a second lets the grid settle on the
    // second page before the checks.
    drag(bag->getGrid(), engine::Point(-250, 0));
    stepSeconds(0.5);
    EXPECT_EQ(bag->getCurrentPage(), 2u);
    EXPECT_EQ(labelText("m_lblPages"), "2 / 4");
    // A rebuild stays on the page.
    engine::NotificationCenter::getInstance()->postNotification("ITEMINFO");
    EXPECT_EQ(bag->getGrid()->getContentOffset().x, -400.f);
    EXPECT_EQ(labelText("m_lblPages"), "2 / 4");
}

TEST_F(CommoditySceneTest, NewMarksShowOnceAndLeavingClearsTheList) {
    setItems({item(kSword, 101), item(kPill, 100)});
    // Only the pill is put on the new list, so the sword beside it shows that the mark follows the
    // list and is not drawn on every item.
    GlobalData::sharedData()->addNewItem(item(kPill, 100));
    runBag();
    EXPECT_NE(findByName("Com_New", itemButton(100)), nullptr);
    EXPECT_EQ(findByName("Com_New", itemButton(101)), nullptr);
    EXPECT_GT(findByName("Com_New", itemButton(100))->numberOfRunningActions(), 0u);
    // Replacing the scene makes the bag leave, and that is what empties the list. Until then the
    // marks stay on show.
    runScene(engine::Scene::create());
    EXPECT_THAT(GlobalData::sharedData()->getNewItemList(), IsEmpty());
}

// The price is 2 for the first lattice and doubles with each one bought, capped at 32: three
// bought gives 16, four gives 32, and five would give 64 but stays at 32.
TEST_F(CommoditySceneTest, LatticePriceDoublesFromTwoUpToThirtyTwo) {
    const struct {
        std::uint8_t bought;
        const char* question;
    } cases[] = {{0, "是否消耗2个仙石开启一个背包格子？"},  {1, "是否消耗4个仙石开启一个背包格子？"},
                 {2, "是否消耗8个仙石开启一个背包格子？"},  {3, "是否消耗16个仙石开启一个背包格子？"},
                 {4, "是否消耗32个仙石开启一个背包格子？"}, {5, "是否消耗32个仙石开启一个背包格子？"}};
    for (const auto& c : cases) {
        setBought(c.bought);
        runBag();
        tapLock();
        EXPECT_THAT(dialogMessages(), ElementsAre(c.question)) << int{c.bought};
        ASSERT_FALSE(dialogs().empty());
        // Tag 601 marks the purchase question; the recharge offer carries 701. Nothing may be sent
        // until the player has answered.
        EXPECT_EQ(dialogs().front()->getTag(), 601);
        EXPECT_THAT(newItemRequests(), IsEmpty());
    }
}

TEST_F(CommoditySceneTest, LatticeAtTheLevelsLimitShowsTheLimitAndSendsNothing) {
    // 30 lattices from the start plus 66 bought make all 96.
    setBought(66);
    runBag();
    CommodityScene* bag = screen<CommodityScene>();
    bag->getGrid()->setCurrentPage(4);
    stepFrames(2);
    // Every lattice is usable now: no lock to tap, the limit comes from the price rule.
    EXPECT_TRUE(lockPositions().empty());
    setBought(66);
    // With no lock left in the grid, a bare menu item carrying the lock tag is handed straight to
    // selectItem, which reaches the price rule without a tap.
    engine::MenuItem lockless;
    lockless.setTag(CommodityScene::kLockTag);
    bag->selectItem(&lockless);
    EXPECT_THAT(dialogMessages(), ElementsAre("已经达到该等级最大背包格子数，如果需要继续开启，请升级您的主城等级！"));
    EXPECT_THAT(newItemRequests(), IsEmpty());
}

TEST_F(CommoditySceneTest, GoldEqualToThePriceAsksAndTheAnswerSendsTheTenBytes) {
    // Both balances count towards the price: 1 + 1 is exactly the 2 that the first lattice costs,
    // so equality must be enough.
    setGold(1, 1);
    runBag();
    tapLock();
    ASSERT_THAT(dialogMessages(), ElementsAre("是否消耗2个仙石开启一个背包格子？"));
    tap(findByText("是"));
    stepFrames(2);
    // The second byte tells the requests apart: 11 here, 9 for a sale and 10 for a use. A lattice
    // purchase carries nothing after the ten bytes, while the other two append the item's
    // position.
    EXPECT_THAT(newItemRequests(1), ElementsAre(Bytes{21, 11, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(loadingShown());
}

TEST_F(CommoditySceneTest, GoldBelowThePriceOffersTheRecharge) {
    // 1 + 0 is one short of the first price of 2, so the recharge offer comes up in place of the
    // purchase question.
    setGold(1, 0);
    runBag();
    tapLock();
    ASSERT_THAT(dialogMessages(), ElementsAre("您的仙石不足,是否充值？ "));
    EXPECT_EQ(dialogs().front()->getTag(), 701);
    EXPECT_THAT(newItemRequests(), IsEmpty());
}

TEST_F(CommoditySceneTest, WithGoldTipsOffTheLatticeIsAskedForAtOnce) {
    // This setting controls the question before gold is spent. With it off, the tap itself sends
    // the request, so no dialog may appear.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    runBag();
    tapLock();
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_THAT(newItemRequests(1), ElementsAre(Bytes{21, 11, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CommoditySceneTest, OpenedLatticeRebuildsTheGridAndSaysSo) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    CommodityScene* bag = runBag();
    tapLock();
    newItemRequests(1);
    // The avatar is changed before the answer arrives, because the answer makes the bag rebuild
    // its grid from the avatar. With 31 usable lattices, 65 locks remain and the first one is
    // lattice 31.
    setBought(1);
    answer(itemmsg::ITEM_HANDLE_OPEN_BAG, 0);
    EXPECT_EQ(lockPositions().size(), 65u);
    EXPECT_EQ(lockPositions().front(), CommodityScene::latticePosition(31));
    EXPECT_EQ(toast(), "开启背包格子成功!");
    EXPECT_FALSE(loadingShown());
    (void)bag;
}

// Refusals before a use or a sale: a dialog, and nothing sent.
TEST_F(CommoditySceneTest, RefusalsBeforeAUseOrASaleSendNothing) {
    // Each row is set up so that its own refusal is the one reached. The hero box shows it: city
    // level 1 with 20 free lattices fails on the level, while level 10 with 2 free passes the
    // level and fails on the space.
    const struct {
        const char* what;
        std::uint32_t item;
        int freeLattices;  // besides the item's own
        std::uint32_t mainCity;
        bool petsFull;
        const char* button;
        const char* text;
    } cases[] = {
        {"a pet card with the pet slots full", kPetCard, 20, 1, true, "m_btnUse", "NPC位置已满"},
        {"a box in a full bag", kGiftBox, 0, 1, false, "m_btnUse", "背包已满"},
        {"the main city below the item's level", kHeroBox, 20, 1, false, "m_btnUse", "主城等级不够"},
        {"a box that asks for 3 free lattices with 2", kHeroBox, 2, 10, false, "m_btnUse", "背包已满"},
        {"an item that does not sell", kGiftBox, 20, 1, false, "m_btnSale", "此物品不可卖出!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setBuildingLevel(c.mainCity);
        setItems({item(c.item, 100)});
        // The tested item takes one lattice at 100, so the filler starts at 101 and leaves exactly
        // freeLattices empty. With 30 lattices and 2 to stay free, that is 30 - 1 - 2 = 27
        // fillers.
        fillBag(static_cast<int>(GlobalData::sharedData()->getBackpackNum()) - 1 - c.freeLattices, 101);
        GlobalData* data = GlobalData::sharedData();
        // Pets added by an earlier case are removed first, so that the pet limit applies only
        // where petsFull asks for it. Entries with key 0 are skipped.
        for (const SNPCStateInfoToClient& p : data->getNPCList())
            if (p.key != 0) data->deleteNPCInfo(p.key);
        if (c.petsFull)
            for (std::uint16_t key = 1; key < 3; ++key) {
                // Keys 1 and 2: two pets are enough to fill the slots in this setup.
                SNPCStateInfoToClient pet{};
                pet.key = key;
                pet.npcType = 3010001;
                data->addNPCStateInfo(pet);
            }
        runBag();
        openItem(100);
        CommodityInfoScene* info = popUp<CommodityInfoScene>();
        ASSERT_NE(info, nullptr);
        tap(popUpButton(info, c.button));
        stepFrames(2);
        EXPECT_THAT(dialogMessages(), ElementsAre(c.text));
        EXPECT_THAT(newItemRequests(), IsEmpty());
        // A refusal also closes the item's pop-up, leaving only the dialog.
        EXPECT_EQ(popUp<CommodityInfoScene>(), nullptr);
    }
}

TEST_F(CommoditySceneTest, SaleSendsThePositionAndFloatsTheProceeds) {
    setItems({item(kLuckyStone, 102)});
    runBag();
    openItem(102);
    tap(popUpButton(popUp<CommodityInfoScene>(), "m_btnSale"));
    stepFrames(2);
    // The position follows the ten bytes as two more, low byte first: 102 becomes 102, 0.
    EXPECT_THAT(newItemRequests(1), ElementsAre(Bytes{21, 9, 0, 0, 0, 0, 0, 0, 0, 0, 102, 0}));
    EXPECT_TRUE(loadingShown());
    // The pop-up had switched off the bag's touches. They must be back on once it closes, without
    // waiting for the answer.
    EXPECT_TRUE(screen<CommodityScene>()->isTouchOn());
    answer(itemmsg::ITEM_HANDLE_SELL, 0);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(floats(), ElementsAre(std::make_pair(99000000u, 100u)));
}

TEST_F(CommoditySceneTest, FailedSaleAndUseSayWhy) {
    const struct {
        std::uint32_t item;
        const char* button;
        std::uint32_t operation;
        const char* text;
    } cases[] = {{kLuckyStone, "m_btnSale", itemmsg::ITEM_HANDLE_SELL, "卖出失败，系统错误！"},
                 {kPetCard, "m_btnUse", itemmsg::ITEM_HANDLE_USE, "使用物品错误"}};
    for (const auto& c : cases) {
        setItems({item(c.item, 100)});
        runBag();
        openItem(100);
        tap(popUpButton(popUp<CommodityInfoScene>(), c.button));
        newItemRequests(1);
        // Any result other than 0 would serve as a failure here; 0 is what the success tests send.
        // The failed sale must report its reason and float no proceeds.
        answer(c.operation, 3);
        EXPECT_THAT(dialogMessages(), ElementsAre(c.text));
        EXPECT_THAT(floats(), IsEmpty());
    }
}

TEST_F(CommoditySceneTest, UsedPetCardSaysSo) {
    setItems({item(kPetCard, 100)});
    runBag();
    openItem(100);
    tap(popUpButton(popUp<CommodityInfoScene>(), "m_btnUse"));
    EXPECT_THAT(newItemRequests(1), ElementsAre(Bytes{21, 10, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0}));
    answer(itemmsg::ITEM_HANDLE_USE, 0);
    EXPECT_EQ(toast(), "使用物品成功!");
}

TEST_F(CommoditySceneTest, UsedBoxFloatsEachRewardOneAndAHalfSecondsApart) {
    setItems({item(kGiftBox, 100)});
    runBag();
    openItem(100);
    tap(popUpButton(popUp<CommodityInfoScene>(), "m_btnUse"));
    newItemRequests(1);
    // One box yields two rewards, and they are shown in different ways. The first floats at once
    // and the next waits its turn.
    answer(itemmsg::ITEM_HANDLE_USE, 0);
    // The silver through the currency tip, the pills as text, which comes in 1.5 s later.
    EXPECT_THAT(floats(), ElementsAre(std::make_pair(99000000u, 5000u)));
    engine::Node* text = findByText("获得2个经验丹");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getOpacity(), 0);
    // The checks sit on both sides of the 1.5 s delay: still invisible at 1.4 s, nearly opaque at
    // 2.0 s, and removed from the scene by 4.0 s.
    stepSeconds(1.4);
    EXPECT_EQ(text->getOpacity(), 0);
    stepSeconds(0.6);
    EXPECT_GT(text->getOpacity(), 200);
    stepSeconds(2.0);
    EXPECT_EQ(findByText("获得2个经验丹"), nullptr);
}

TEST_F(CommoditySceneTest, AnswersCountOnlyWhileTheBagsRequestIsOut) {
    setItems({item(kLuckyStone, 102)});
    CommodityScene* bag = runBag();
    // Nobody asked: the loading dialog goes and the balances are read again, nothing floats.
    changeAvatar([](SAvatarInfoToClient& a) { a.silver = 6000; });
    answer(itemmsg::ITEM_HANDLE_SELL, 0);
    EXPECT_THAT(floats(), IsEmpty());
    EXPECT_EQ(labelText("m_lblCoin"), "6000");
    // A short answer is dropped and the sale stays out.
    openItem(102);
    tap(popUpButton(popUp<CommodityInfoScene>(), "m_btnSale"));
    newItemRequests(1);
    // The last argument makes the answer too short. It has to be dropped before it touches any
    // state, so the request and the loading dialog both stay.
    answer(itemmsg::ITEM_HANDLE_SELL, 0, 1);
    EXPECT_TRUE(loggedContaining("CommodityScene: item result of 17 bytes dropped"));
    EXPECT_TRUE(bag->getRequest().isOut(itemmsg::ITEM_HANDLE_SELL));
    EXPECT_TRUE(loadingShown());
    // Another screen's answer dismisses and changes nothing.
    answer(itemmsg::ITEM_HANDLE_BUY, 0);
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(bag->getRequest().isOut(itemmsg::ITEM_HANDLE_SELL));
    // The sale is still out after the short answer and the foreign one, so its real answer is
    // accepted and the proceeds float once.
    answer(itemmsg::ITEM_HANDLE_SELL, 0);
    EXPECT_THAT(floats(), ElementsAre(std::make_pair(99000000u, 100u)));
}

TEST_F(CommoditySceneTest, ALostConnectionEndsTheRequestOut) {
    setItems({item(kLuckyStone, 102)});
    CommodityScene* bag = runBag();
    openItem(102);
    tap(popUpButton(popUp<CommodityInfoScene>(), "m_btnSale"));
    newItemRequests(1);
    ASSERT_TRUE(bag->getRequest().isOut(itemmsg::ITEM_HANDLE_SELL));
    // The disconnect callback is called directly. It must clear the request, otherwise an answer
    // arriving later would be taken for the lost sale and float proceeds.
    bag->onSocketWillDisconnectWithError(coreframework::NetSocketError());
    EXPECT_FALSE(bag->getRequest().isOut());
    answer(itemmsg::ITEM_HANDLE_SELL, 0);
    EXPECT_THAT(floats(), IsEmpty());
}

TEST_F(CommoditySceneTest, EachKindOpensItsPopUpAndTheBagWaitsBelow) {
    // The pill is the one item in this table that opens nothing from the bag, so its row checks
    // that the bag then keeps its touches.
    const struct {
        std::uint32_t item;
        itemframe::PopUp popUp;
    } cases[] = {{kSword, itemframe::PopUp::Equip},       {kLuckyStone, itemframe::PopUp::Commodity},
                 {kGuard, itemframe::PopUp::Commodity},   {kPill, itemframe::PopUp::None},
                 {kBook, itemframe::PopUp::Commodity},    {kFormula, itemframe::PopUp::Commodity},
                 {kPetCard, itemframe::PopUp::Commodity}, {kGiftBox, itemframe::PopUp::Commodity}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        setItems({item(c.item, 100)});
        CommodityScene* bag = runBag();
        openItem(100);
        EXPECT_EQ(popUp<EquipInfoScene>() != nullptr, c.popUp == itemframe::PopUp::Equip);
        EXPECT_EQ(popUp<CommodityInfoScene>() != nullptr, c.popUp == itemframe::PopUp::Commodity);
        // Touches are off exactly while a pop-up is open, which is what keeps taps from reaching
        // the bag below it.
        EXPECT_EQ(bag->isTouchOn(), c.popUp == itemframe::PopUp::None);
        if (c.popUp == itemframe::PopUp::None) continue;
        EXPECT_EQ(bag->getSelectedPosition(), 100);
        // A tap on the bag's buttons below does nothing.
        tap(findByName("m_btnEquip", bag));
        // The wait gives a wrongly accepted tap time to change the screen, so the next check could
        // catch it.
        stepSeconds(0.3);
        EXPECT_EQ(runningScreen(), "CommodityScene");
        // With a pop-up open, back closes just the pop-up; the bag stays and takes touches again.
        pressBack();
        stepFrames(2);
        EXPECT_EQ(popUp<EquipInfoScene>(), nullptr);
        EXPECT_EQ(popUp<CommodityInfoScene>(), nullptr);
        EXPECT_TRUE(bag->isTouchOn());
    }
    // From an icon, every kind that is not equipment opens the item pop-up.
    EXPECT_EQ(itemframe::iconPopUpOf(7), itemframe::PopUp::Commodity);
    EXPECT_EQ(itemframe::iconPopUpOf(10), itemframe::PopUp::Commodity);
    EXPECT_EQ(itemframe::iconPopUpOf(4), itemframe::PopUp::Equip);
}

TEST_F(CommoditySceneTest, AButtonWhoseItemIsGoneOpensNothing) {
    setItems({item(kLuckyStone, 100)});
    CommodityScene* bag = runBag();
    // Gone from the store before the grid heard of it.
    GlobalData::sharedData()->deleteItemInfo(100);
    // The button is still in the grid, so the tap does arrive. The bag must look the item up again
    // and give up before it switches off its touches or records a selection; -1 means nothing is
    // selected.
    openItem(100);
    EXPECT_EQ(popUp<EquipInfoScene>(), nullptr);
    EXPECT_EQ(popUp<CommodityInfoScene>(), nullptr);
    EXPECT_TRUE(bag->isTouchOn());
    EXPECT_EQ(bag->getSelectedPosition(), -1);
}

TEST_F(CommoditySceneTest, DuringTheGiftMissionOnlyTheGiftIsTappableAndCannotBeSold) {
    GlobalData* data = GlobalData::sharedData();
    // The other missions are cleared so that the guide mission is the only one that can decide how
    // the bag behaves.
    for (const SMissionInfo& m : data->getMissionList()) data->deleteMissionInfo(m.key);
    data->addMissionInfo(SMissionInfo{1, CommodityScene::kGuideMission, 0, 0, 1});
    setItems({item(kSword, 101), item(kLuckyStone, 102), item(kGiftBox, 103)});
    CommodityScene* bag = runBag();
    EXPECT_EQ(bag->getGuideItem(), CommodityScene::kGuideItem);
    EXPECT_FALSE(itemButton(101)->isEnabled());
    EXPECT_FALSE(itemButton(102)->isEnabled());
    EXPECT_TRUE(itemButton(103)->isEnabled());
    // The guide's item is moved to lattice 0, ahead of the usual order by type id, with the same
    // 2.5 inset as any other item.
    EXPECT_EQ(itemButton(103)->getParent()->getPosition(),
              CommodityScene::latticePosition(0) + engine::Point(2.5f, 2.5f));
    openItem(103);
    engine::MenuItem* sale = popUpButton(popUp<CommodityInfoScene>(), "m_btnSale");
    ASSERT_NE(sale, nullptr);
    // The sale button stays in view and is merely disabled, so both states are checked.
    EXPECT_TRUE(sale->isVisible());
    EXPECT_FALSE(sale->isEnabled());
}

TEST_F(CommoditySceneTest, BackGoesToTheHubOnlyUnderTheMissionRuleFromAHubFunction) {
    // The hub needs two things together: a function-enter id other than 0, and either the last
    // mission's CompleteTo at 1801 or the first main-line mission being the last one and still
    // open. Rows 1 and 5 lack the id, row 4 lacks the mission condition, and rows 2 and 3 each
    // meet one form of it.
    const struct {
        std::uint32_t completeTo;  // of the last mission
        bool openFirstMainLine;    // the first kind-1 mission is the last one, state 0
        std::uint32_t enterId;     // the function-enter id
        const char* screen;
    } cases[] = {{1801, false, 0, "MainScene"},
                 {1801, false, 7, "SelBattleScene"},
                 {0, true, 7, "SelBattleScene"},
                 {0, false, 7, "MainScene"},
                 {0, true, 0, "MainScene"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + std::to_string(c.completeTo) + " " + std::to_string(c.enterId));
        // The hub is registered as a scene that records the area it is opened with, so the test
        // can check what the bag hands over.
        SceneRegistry::add("SelBattleScene", &standInScene<RecordingHub>);
        GlobalData* data = GlobalData::sharedData();
        GLOBAL_MISSION_INFO last;
        last.MissionID = 100004;
        last.CompleteTo = c.completeTo;
        data->setLastMission(last);
        for (const SMissionInfo& m : data->getMissionList()) data->deleteMissionInfo(m.key);
        // The listed mission matches the last mission's id, 100004, only when the row asks for it;
        // 100005 makes the comparison fail.
        data->addMissionInfo(SMissionInfo{1, c.openFirstMainLine ? 100004u : 100005u, 0, 0, 1});
        data->setFunctionEnterID(c.enterId);
        data->setBattleEnterAreaID(1002);
        // The record is static and outlives a case, so without this the areas of an earlier row
        // would be counted again.
        RecordingHub::areas.clear();
        runBag();
        pressBack();
        ASSERT_TRUE(awaitScreen(c.screen));
        if (std::string(c.screen) == "SelBattleScene") {
            EXPECT_THAT(RecordingHub::areas, ElementsAre(1002u));
            // Going back to the hub uses up the enter id. If it stayed set, a later way back could
            // lead to the hub again.
            EXPECT_EQ(data->getFunctionEnterID(), 0u);
        }
    }
}

TEST_F(CommoditySceneTest, EquipmentButtonOpensTheEquippingScreen) {
    runBag();
    // With no pop-up open the same button works, in contrast to the tap made under a pop-up in the
    // test of the item kinds.
    tap(findByName("m_btnEquip"));
    EXPECT_TRUE(awaitScreen("EquipScene"));
}

}  // namespace
