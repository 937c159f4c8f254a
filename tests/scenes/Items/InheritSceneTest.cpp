// The inheritance screen against a scripted peer: the equipment list, the
// two slots and what they accept, the price and the request, the answers.
#include "Scenes/Items/InheritScene.h"
#include "engine/core/NotificationCenter.h"
#include "scenes/Items/ItemsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// An item's worth is its str_Req_coin times 1, 3 or 6 at strengthening level 0, 1 or 2. The sword
// is thus worth 100 at +0 and 600 at +2, and the fine sword 200, 600 and 1200. The target gets the
// highest level whose worth the source covers.
constexpr std::uint32_t kSword = 10010004;        // 青铜剑, Req_lv 1, str_Req_coin 100
constexpr std::uint32_t kFineSword = 10011004;    // 青铜精制剑, Req_lv 10, str_Req_coin 200
constexpr std::uint32_t kSilverSword = 10020004;  // 白银剑, Req_lv 1
// Not equipment, so it never shows up in the list; alone in the bag it stands for an empty list.
constexpr std::uint32_t kLucky = 11110003;

// Plays the inheritance from a first slot, the strengthened source, to a second slot, the plain
// target. The slots have two stages: a press on a slot's button chooses it, and m_btnPut then
// fills it with the item selected in the list. Many expectations hang on that difference.
class InheritSceneTest : public ItemsTest {
protected:
    InheritScene* runInherit() {
        runScreen("InheritScene");
        return screen<InheritScene>();
    }
    InheritScene* inherit() const { return screen<InheritScene>(); }
    // Calls the handler directly instead of tapping, so a disabled button is handled too. That is
    // how the tests reach the messages of m_btnPut while it is disabled. A missing button ends
    // this helper but not the test that called it.
    void press(const char* name) {
        engine::MenuItem* b = menuItem(name);
        ASSERT_NE(b, nullptr) << name;
        inherit()->pressedButton(b);
    }
    // A button that does not exist counts as disabled.
    bool enabled(const char* name) const {
        engine::MenuItem* b = menuItem(name);
        return b && b->isEnabled();
    }
    // Dialogs stay open until dismissed, and dialogMessages() would list an old one beside the
    // new, so tests call this between two refusals.
    void closeDialogs() {
        for (coreframework::CFDialog* d : dialogs()) d->dismiss(0, false);
        stepFrames(2);
    }
    // Puts the item of a position into a slot.
    void putInto(const char* slotButton, std::uint16_t position) {
        // The slot is chosen first because m_btnPut needs both a chosen slot and a selected item.
        // Whether the put was accepted is left to the caller to check.
        press(slotButton);
        inherit()->selectItemListItem(position);
        press("m_btnPut");
    }
    // Keeps just the (21,7) bodies, so other traffic does not disturb the counts.
    std::vector<Bytes> newInheritRequests(std::size_t expected = 0) {
        std::vector<Bytes> out;
        for (const Bytes& body : newBodies(expected))
            if (body.size() >= 2 && body[0] == 21 && body[1] == 7) out.push_back(body);
        return out;
    }
};

TEST_F(InheritSceneTest, TheListSelectsItsFirstItemAndTheSlotsStartHidden) {
    // The lucky stone is left out, and the sword at 101 is selected although the fine sword has
    // the lower position 3: the list follows the store's order.
    setItems({owned(kLucky, 100), owned(kSword, 101, 2), owned(kFineSword, 3)});
    ASSERT_NE(runInherit(), nullptr);
    EXPECT_EQ(inherit()->getSelectedItemID(), 101u);
    EXPECT_EQ(inherit()->getItemCells()->count(), 2u);
    EXPECT_FALSE(findByName("m_spFirst")->isVisible());
    EXPECT_FALSE(findByName("m_spSecond")->isVisible());
    EXPECT_FALSE(enabled("m_btnPut"));
    for (const char* button : {"m_btnInherit", "m_btnFirst", "m_btnSecond", "m_btnClear"})
        EXPECT_TRUE(enabled(button)) << button;
    EXPECT_EQ(labelText("m_lblDescription"), "");

    setItems({owned(kLucky, 100)});
    ASSERT_NE(runInherit(), nullptr);
    for (const char* button : {"m_btnInherit", "m_btnFirst", "m_btnSecond", "m_btnClear"})
        EXPECT_FALSE(enabled(button)) << button;
}

TEST_F(InheritSceneTest, TheSlotsGoChosenThenFilled) {
    setItems({owned(kSword, 101, 2), owned(kFineSword, 102)});
    ASSERT_NE(runInherit(), nullptr);
    // The second slot opens only once the first is filled. It is tried with the first slot
    // untouched and again with it merely chosen, and both are refused.
    press("m_btnSecond");
    EXPECT_THAT(dialogMessages(), ElementsAre("请先选择第一个位置，并放入装备"));
    closeDialogs();
    press("m_btnFirst");
    EXPECT_TRUE(findByName("m_spFirst")->isVisible());
    EXPECT_GT(findByName("m_spFirst")->numberOfRunningActions(), 0u) << "it blinks";
    EXPECT_TRUE(enabled("m_btnPut"));
    EXPECT_EQ(inherit()->getChosenSlot(), 1);
    press("m_btnSecond");
    EXPECT_THAT(dialogMessages(), ElementsAre("请先选择第一个位置，并放入装备")) << "chosen is not filled";
    closeDialogs();

    inherit()->selectItemListItem(101);
    press("m_btnPut");
    EXPECT_TRUE(inherit()->isFirstFilled());
    // Filling ends the blinking and locks both the slot's button and m_btnPut, until another slot
    // is chosen or everything is cleared.
    EXPECT_EQ(findByName("m_spFirst")->numberOfRunningActions(), 0u);
    EXPECT_EQ(findByName("m_spFirst")->getChildrenCount(), 1u);
    EXPECT_FALSE(enabled("m_btnFirst"));
    EXPECT_FALSE(enabled("m_btnPut"));
    EXPECT_EQ(labelText("m_lblBeName"), "青铜剑+2");
    EXPECT_EQ(labelText("m_lblBeComLv"), "需求等级1");

    putInto("m_btnSecond", 102);
    EXPECT_TRUE(inherit()->isSecondFilled());
    // 6 x 100 against 200, 600, 1200: level 1.
    EXPECT_EQ(labelText("m_lblAfName"), "青铜精制剑+1");
    EXPECT_EQ(labelText("m_lblAfComLv"), "需求等级10");
    EXPECT_EQ(labelText("m_lblDescription"), "进行强化继承需要消耗30个仙石");
    press("m_btnPut");
    EXPECT_THAT(dialogMessages(), ElementsAre("位置已满，若要重新选择，请按清除按钮"));
    closeDialogs();

    press("m_btnClear");
    EXPECT_FALSE(inherit()->isFirstFilled());
    EXPECT_FALSE(inherit()->isSecondFilled());
    EXPECT_FALSE(findByName("m_spFirst")->isVisible());
    EXPECT_EQ(findByName("m_spSecond")->getChildrenCount(), 0u);
    EXPECT_TRUE(enabled("m_btnFirst"));
    EXPECT_EQ(labelText("m_lblAfName"), "");
    // Clearing also resets the computed result, so no target of an earlier pair is left behind.
    EXPECT_EQ(inherit()->getResult().itemTypeId, 0u);
}

TEST_F(InheritSceneTest, WhatThePutRefuses) {
    struct Case {
        const char* what;
        std::vector<SItemInfoToClient> items;
        std::uint16_t second;
        const char* text;
    };
    // In both cases the source is a valid sword +2 and only the target breaks a rule: it must be
    // at level 0, and its required level must be strictly higher, so 1 against 1 is refused.
    const Case cases[] = {
        {"the target is strengthened", {owned(kSword, 101, 2), owned(kFineSword, 102, 1)}, 102, "请放入没强化过的装备"},
        {"the same required level", {owned(kSword, 101, 2), owned(kSilverSword, 102)}, 102, "请放入需求等级更高的装备"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setItems(c.items);
        ASSERT_NE(runInherit(), nullptr);
        putInto("m_btnFirst", 101);
        putInto("m_btnSecond", c.second);
        EXPECT_THAT(dialogMessages(), ElementsAre(c.text));
        EXPECT_FALSE(inherit()->isSecondFilled());
        closeDialogs();
    }
    // No slot chosen; the first slot filled twice.
    setItems({owned(kSword, 101, 2)});
    ASSERT_NE(runInherit(), nullptr);
    press("m_btnPut");
    EXPECT_THAT(dialogMessages(), ElementsAre("请选择放入位置"));
    closeDialogs();
    putInto("m_btnFirst", 101);
    // The first slot is still the chosen one after it was filled, so a second put is answered with
    // the advice to clear.
    press("m_btnPut");
    EXPECT_THAT(dialogMessages(), ElementsAre("已经放入装备，如要取消，请按清除按钮"));
    closeDialogs();
    // With nothing in the list there is nothing to put.
    setItems({});
    ASSERT_NE(runInherit(), nullptr);
    // No slot is chosen here either, yet the message is about the list: the empty list is checked
    // before the slot.
    press("m_btnPut");
    EXPECT_THAT(dialogMessages(), ElementsAre("没有可强化继承的装备"));
}

TEST_F(InheritSceneTest, InheritingChecksGoldFirstThenTheSlotsThenTheLevel) {
    setItems({owned(kSword, 101, 2), owned(kFineSword, 102), owned(kSword, 103, 0)});
    ASSERT_NE(runInherit(), nullptr);
    // The price is 30 and both kinds of gold count together: 20 + 9 = 29 is one short, 20 + 10 =
    // 30 is enough. The slots are still empty, which shows that the gold is checked before them.
    setGold(20, 9);
    press("m_btnInherit");
    EXPECT_THAT(dialogMessages(), ElementsAre("您的仙石不足,是否充值？ "));
    EXPECT_EQ(dialogs().front()->getTag(), 801);
    closeDialogs();
    setGold(20, 10);
    press("m_btnInherit");
    EXPECT_THAT(dialogMessages(), ElementsAre("材料不齐"));
    closeDialogs();

    // 青铜剑+0 is worth 100, less than the fine sword's 200 at level 0.
    putInto("m_btnFirst", 103);
    putInto("m_btnSecond", 102);
    press("m_btnInherit");
    EXPECT_THAT(dialogMessages(), ElementsAre("装备等级差距过大,无法继承!"));
    closeDialogs();
    // None of the three refusals above may have sent a request.
    EXPECT_THAT(newInheritRequests(), IsEmpty());

    // Filled slots take no other item, so they are cleared before the sword +2 replaces the sword
    // +0.
    press("m_btnClear");
    putInto("m_btnFirst", 101);
    putInto("m_btnSecond", 102);
    press("m_btnInherit");
    // The target's position comes first and the source's last.
    EXPECT_THAT(newInheritRequests(1), ElementsAre(game(21, 7).u16(102).u16(1).u16(101).bytes()));
    EXPECT_TRUE(loadingShown());
}

TEST_F(InheritSceneTest, SuccessEmptiesTheSlotsAndFailureKeepsThem) {
    // Zero means success. The failure runs first, and each round sets the items and opens the
    // screen again, so nothing carries over.
    for (const std::uint32_t result : {1u, 0u}) {
        SCOPED_TRACE(result);
        setItems({owned(kSword, 101, 2), owned(kFineSword, 102)});
        ASSERT_NE(runInherit(), nullptr);
        putInto("m_btnFirst", 101);
        putInto("m_btnSecond", 102);
        press("m_btnInherit");
        ASSERT_EQ(newInheritRequests(1).size(), 1u);
        if (result == 0) {
            // The levels change in the store before the answer arrives: the target rises to 1 and
            // the source falls to 0, as 600 against 200, 600 and 1200 gives.
            GlobalData::sharedData()->updateItemInfo(102, UPDATE_ITEM_STRENGTHEN, 1);
            GlobalData::sharedData()->updateItemInfo(101, UPDATE_ITEM_STRENGTHEN, 0);
        }
        answer(itemmsg::ITEM_HANDLE_INHERIT, result);
        EXPECT_FALSE(loadingShown());
        EXPECT_THAT(dialogMessages(), ElementsAre(result == 0 ? "恭喜，继承成功！" : "继承失败，系统错误！"));
        EXPECT_EQ(inherit()->isFirstFilled(), result != 0);
        EXPECT_EQ(inherit()->isSecondFilled(), result != 0);
        closeDialogs();
    }
}

TEST_F(InheritSceneTest, TheListFollowsTheStoreAndAnswersNobodyAskedFor) {
    setItems({owned(kSword, 101, 2), owned(kFineSword, 102)});
    ASSERT_NE(runInherit(), nullptr);
    // Selects the second item, since keeping the default first one would not show that the
    // selection survives the rebuild.
    inherit()->selectItemListItem(102);
    GlobalData::sharedData()->addItemInfo(owned(kSword, 120));
    engine::NotificationCenter::getInstance()->postNotification("ITEMINFO", nullptr);
    EXPECT_EQ(inherit()->getItemCells()->count(), 3u);
    EXPECT_EQ(inherit()->getSelectedItemID(), 102u) << "the selection is kept";

    putInto("m_btnFirst", 101);
    putInto("m_btnSecond", 102);
    // The loading dialog is put up by hand because no request is out. The unasked answer still
    // takes it down, but shows no message and leaves the slots filled.
    LoadingDialog::sharedDialog()->show(inherit(), engine::Point(0, 0), true);
    answer(itemmsg::ITEM_HANDLE_INHERIT, 0);
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_TRUE(inherit()->isSecondFilled());
    press("m_btnInherit");
    ASSERT_EQ(newInheritRequests(1).size(), 1u);
    // One byte short, the answer is dropped even though a request is out, and that request goes on
    // waiting.
    answer(itemmsg::ITEM_HANDLE_INHERIT, 0, 1);
    EXPECT_TRUE(inherit()->getRequest().isOut());
    EXPECT_TRUE(loggedContaining("InheritScene: item result of 17 bytes dropped"));
}

}  // namespace
