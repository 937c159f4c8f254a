// The pet catch: the pet on offer, the charms (bought first when none is
// held), the catch answers with their effects and timings, the tutorial's
// missions and a mall row that does not sell the charm.
#include <fstream>

#include "Scenes/Pets/CatchPetScene.h"
#include "Widgets/GoldTipsDialog.h"
#include "engine/ui/AnimationPacker.h"
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::uint32_t kCard = 12110001;     // 小青龙卡: pet 3010001, series 1
constexpr std::uint32_t kEggCard = 12110002;  // 赤鳞龙卡: pet 3010002

// Each test writes the player's data first (offer, charms, stones), opens the screen, taps,
// compares the bytes the client sent, and then plays the server's answer by hand. The data has to
// be in place before runCatch, because the offer and the labels are worked out when the screen
// opens; after that, the tests see labels change only with an awaited answer.
class CatchPetSceneTest : public FightTest {
protected:
    // The last argument of setResult is the card of the pet that can be caught, so every test
    // starts with the battle's pet on offer unless it sets another result before runCatch.
    void SetUp() override {
        FightTest::SetUp();
        setResult(1, 0, 0, 0, 0, kCard);
        connectGame();
    }
    void TearDown() override {
        FightTest::TearDown();
        // A test that changed a table read them again.
        GlobalData::releaseData();
    }
    CatchPetScene* runCatch() {
        runScreen("CatchPetScene");
        return screen<CatchPetScene>();
    }
    // Sets all three counts, so an omitted one becomes 0: holdCharms(1) also takes away the middle
    // and high charms.
    static void holdCharms(std::uint16_t low, std::uint16_t middle = 0, std::uint16_t high = 0) {
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.lowTalismans = low;
            a.middleTalismans = middle;
            a.highTalismans = high;
        });
    }
    // Puts the whole amount into giftGold and clears boughtGold, so the two together are exactly
    // the given number. The price cases at 4 and 5 stones depend on that.
    static void setStones(std::uint32_t stones) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.giftGold = stones;
        account.boughtGold = 0;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    // The index is the charm's place in the item list of mall row 40001: 0 for the low charm and 1
    // for the middle one, as in 99000020$99000021$99000022. It is not an item id.
    static Bytes buyRequest(std::uint16_t index) { return Body(21, 8).zeros(8).u8(1).u16(40001).u16(index).u16(1); }
    // Action 1 goes with the item id of the charm used; action 0 with charm 0 is giving up.
    static Bytes catchRequest(std::uint8_t action, std::uint32_t charm) {
        return Body(22, 7).zeros(8).u8(action).u32(charm);
    }
    // The answer, and the loading dialog's fade out.
    void answerCatch(std::uint8_t result) {
        // Result 0 is a catch, 1 an escape and 2 an error. The half second is well under the two
        // seconds the screen stays after a catch, so a caught pet does not change the screen in
        // here.
        serverSends(*m_game, game(22, 8).u8(result));
        stepSeconds(0.5);
    }
    // The screen takes operation 5 as the answer to its purchase, and result 0 as success. Any
    // other operation belongs to another request.
    void answerPurchase(std::uint32_t result, std::uint32_t operation) {
        serverSends(*m_game, game(21, 17).u32(result).u32(operation));
    }
    // A member that is not found reads as disabled instead of being dereferenced.
    bool enabled(const std::string& member) const { return item(member) && item(member)->isEnabled(); }
    // Takes the last of the open dialogs, or null when none is open, so callers assert on it
    // before use.
    coreframework::CFDialog* shownDialog() const {
        const std::vector<coreframework::CFDialog*> shown = dialogs();
        return shown.empty() ? nullptr : shown.back();
    }
};

// The battle's card wins over the eggs, but only if the tables know it: 99999999 has no row, so
// the first egg is offered as if there were no card.
TEST_F(CatchPetSceneTest, TheOfferIsTheBattlesPetElseTheFirstEggElseAWarning) {
    struct Case {
        const char* what;
        std::uint32_t catchable;
        std::vector<std::uint32_t> eggs;
        std::uint32_t offered;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"the battle's pet", kCard, {kEggCard}, kCard, "小青龙"},
        {"the egg list's first", 0, {kEggCard, kCard}, kEggCard, "赤鳞龙"},
        {"a card with no row falls back to the eggs", 99999999, {kEggCard}, kEggCard, "赤鳞龙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Eggs left from the round before would otherwise stand ahead of this round's first egg.
        for (std::uint32_t egg : GlobalData::sharedData()->getPetList()) GlobalData::sharedData()->deletePetInfo(egg);
        for (std::uint32_t egg : c.eggs) GlobalData::sharedData()->addPetInfo(egg);
        setResult(1, 0, 0, 0, 0, c.catchable);
        // Makes the empty check at the end of the round speak for this screen alone.
        clearMessageBoxes();
        CatchPetScene* catchScreen = runCatch();
        ASSERT_NE(catchScreen, nullptr);
        EXPECT_EQ(catchScreen->getOfferedItemID(), c.offered);
        EXPECT_EQ(labelText("m_petName"), c.name);
        // The race label ends in a full-width space, which is part of the expected text.
        EXPECT_EQ(labelText("m_petRace"), "龙　");
        EXPECT_EQ(findByName("m_spNPCImage")->getChildrenCount(), 2u) << "the shadow and the model";
        EXPECT_THAT(messageBoxes(), IsEmpty());
    }
}

TEST_F(CatchPetSceneTest, NoPetOnOfferShowsTheWarningAndGivingUpStillWorks) {
    // Overrides the card from SetUp. With no egg added either, neither source has a pet to offer.
    setResult(1, 0, 0, 0, 0, 0);
    CatchPetScene* catchScreen = runCatch();
    ASSERT_NE(catchScreen, nullptr);
    EXPECT_EQ(catchScreen->getOfferedItemID(), 0u);
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].message, "Error with NPCID 0");
    EXPECT_EQ(messageBoxes()[0].title, "Warning");
    EXPECT_EQ(findByName("m_spNPCImage")->getChildrenCount(), 0u);
    tap(item("m_giveUp"));
    // Giving up names no pet and no charm, so the request is the same with or without an offer.
    EXPECT_THAT(newBodies(1), ElementsAre(catchRequest(0, 0)));
    EXPECT_TRUE(loadingShown());
}

TEST_F(CatchPetSceneTest, TheChargeLabelsShowTheCountsAndTheHintsOrTheOfferToBuy) {
    // One count of 0 between two held charms shows that each label chooses its own text: a
    // success-rate hint when held, the offer to buy at 0.
    holdCharms(3, 0, 12);
    runCatch();
    EXPECT_EQ(labelText("m_primaryNum"), "x3");
    EXPECT_EQ(labelText("m_middleNum"), "x0");
    EXPECT_EQ(labelText("m_highNum"), "x12");
    EXPECT_EQ(labelText("m_primaryTips"), "(低成功率)");
    EXPECT_EQ(labelText("m_middleTips"), "(点击购买)");
    EXPECT_EQ(labelText("m_highTips"), "(高成功率)");
}

// A low charm costs 5 stones. The balance is checked first, so with 4 stones the recharge question
// appears whatever the setting says; with 5, the setting decides between asking and sending at
// once.
TEST_F(CatchPetSceneTest, AMissingCharmIsBoughtAfterTheQuestionsItNeeds) {
    struct Case {
        const char* what;
        std::uint32_t stones;
        bool question;
        const char* dialog;  // the message shown, "" for none
        bool sentAtOnce;
    };
    const std::vector<Case> cases = {
        {"too few stones, question on", 4, true, "您的仙石不足,是否充值？ ", false},
        {"too few stones, question off", 4, false, "您的仙石不足,是否充值？ ", false},
        {"enough, question on", 5, true, "是否消耗5仙石购买初级捕捉符? ", false},
        {"enough, question off", 5, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setStones(c.stones);
        // Set in every round because the setting is kept in SaveData, outside the screen, and
        // would carry over from the previous case.
        SaveData::sharedData()->setGoldTipsEnabled(c.question);
        holdCharms(0);
        runCatch();
        // Takes away what was sent while the screen opened, so the checks below see only what the
        // tap causes.
        newBodies();
        tap(item("m_primary"));
        const std::vector<std::string> shown = dialogMessages();
        EXPECT_EQ(shown.empty() ? std::string() : shown.back(), c.dialog);
        if (c.sentAtOnce) {
            EXPECT_THAT(newBodies(1), ElementsAre(buyRequest(0)));
            EXPECT_TRUE(loadingShown());
            EXPECT_EQ(labelText("m_primaryTips"), "(点击购买)") << "until the answer refreshes it";
        } else {
            EXPECT_THAT(newBodies(), IsEmpty());
        }
    }
}

TEST_F(CatchPetSceneTest, TheRechargeQuestionsYesOpensTheVipScreen) {
    // With no stones and no charm held, the tap must end in the recharge question.
    setStones(0);
    holdCharms(0);
    runCatch();
    tap(item("m_high"));
    coreframework::CFDialog* ask = shownDialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getTag(), CatchPetScene::kRechargeDialogTag);
    // The button's title has a trailing space, and the search text repeats it.
    tap(findByText("是 "));
    EXPECT_TRUE(awaitScreen("VipScene"));
}

// The dialog's callback is called directly, with 0 for no and 1 for yes, so the same dialog can be
// answered twice: first to see that no changes nothing, then to see that yes does both.
TEST_F(CatchPetSceneTest, TheSpendQuestionsYesBuysAndStoresTheTickItsNoDoesNeither) {
    setStones(100);
    holdCharms(0);
    CatchPetScene* catchScreen = runCatch();
    newBodies();
    tap(item("m_middle"));
    auto* ask = dynamic_cast<GoldTipsDialog*>(shownDialog());
    ASSERT_NE(ask, nullptr);
    // The tag is the item id of the middle charm, the one that was tapped.
    EXPECT_EQ(ask->getTag(), 99000021);
    // The stored setting is still on while the dialog's own value is off. Only because they differ
    // can the checks below tell a stored tick from one that was ignored.
    ASSERT_FALSE(ask->getIsTips());
    catchScreen->dialogClickedButtonAtIndex(ask, 0);
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_TRUE(SaveData::sharedData()->isGoldTipsEnabled()) << "the tick is not stored on 否";
    catchScreen->dialogClickedButtonAtIndex(ask, 1);
    EXPECT_THAT(newBodies(1), ElementsAre(buyRequest(1)));
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled()) << "the tick stood: no more asking";
}

TEST_F(CatchPetSceneTest, ThePurchasesAnswerRefreshesTheLabelsWithItsToast) {
    setStones(100);
    // Without the question, the tap sends the purchase at once.
    SaveData::sharedData()->setGoldTipsEnabled(false);
    holdCharms(0);
    runCatch();
    tap(item("m_primary"));
    newBodies(1);
    // Another request's result takes the loading dialog away and nothing else.
    answerPurchase(0, 9);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "");
    // The answer carries no count, so the new charm has to be in the avatar data before the answer
    // makes the labels read it again.
    holdCharms(1);
    // The other request's result closed the loading dialog but did not end the wait, so this
    // answer still counts.
    answerPurchase(0, 5);
    EXPECT_EQ(labelText("m_primaryNum"), "x1");
    EXPECT_EQ(labelText("m_primaryTips"), "(低成功率)");
    EXPECT_EQ(toast(), "恭喜,购买成功!");
    // An answer nobody waits for changes nothing.
    holdCharms(0);
    answerPurchase(1, 5);
    // The avatar now holds 0 charms; x1 proves that the labels were not read again.
    EXPECT_EQ(labelText("m_primaryNum"), "x1");
}

TEST_F(CatchPetSceneTest, AFailedPurchaseSaysSo) {
    setStones(100);
    SaveData::sharedData()->setGoldTipsEnabled(false);
    holdCharms(0);
    runCatch();
    tap(item("m_primary"));
    newBodies(1);
    // The operation matches, so the screen takes the answer as its own; the non-zero result makes
    // it a failure.
    answerPurchase(1, 5);
    EXPECT_EQ(toast(), "购买失败,系统错误!");
}

TEST_F(CatchPetSceneTest, AHeldCharmCatchesUnlessTheBagIsFull) {
    holdCharms(1, 1, 1);
    runCatch();
    newBodies();
    tap(item("m_high"));
    // A held charm goes out by its item id, not by its mall index as in a purchase.
    EXPECT_THAT(newBodies(1), ElementsAre(catchRequest(1, 99000022)));
    EXPECT_TRUE(loadingShown());
    // An escape ends the first try and enables the buttons again, which the second tap needs.
    answerCatch(1);

    GlobalData* data = GlobalData::sharedData();
    // Fills every slot, from kBagFirst up to kBagFirst + getBackpackNum() - 1, so that no room is
    // left for a caught pet.
    for (std::uint32_t i = 0; i < data->getBackpackNum(); ++i) {
        SItemInfoToClient bagItem{};
        bagItem.itemType = 11400101;
        bagItem.position = static_cast<std::uint16_t>(kBagFirst + i);
        data->addItemInfo(bagItem);
    }
    tap(item("m_primary"));
    // A low charm is still held, so it is the full bag alone that stops the request.
    EXPECT_THAT(dialogMessages(), ElementsAre("背包格子不够，请清理背包！"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(CatchPetSceneTest, TheCatchAnswers) {
    struct Case {
        std::uint8_t result;
        bool successEffect, escapeEffect, buttons;
        const char* dialog;
        const char* sound;
    };
    // Only a catch leaves the buttons disabled, since the screen is about to close. After an
    // escape or an error the player may try again or give up.
    const std::vector<Case> cases = {
        {1, false, true, true, "", CatchPetScene::kEscapedSound},
        {2, false, false, true, "捕捉异常", ""},
        {0, true, false, false, "", CatchPetScene::kCaughtSound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        holdCharms(1);
        CatchPetScene* catchScreen = runCatch();
        newBodies();
        tap(item("m_primary"));
        newBodies(1);
        // Sounds played while opening and tapping are forgotten, so the count of 1 below belongs
        // to the answer.
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        answerCatch(c.result);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(catchScreen->getSuccessEffect() != nullptr, c.successEffect);
        EXPECT_EQ(catchScreen->getEscapeEffect() != nullptr, c.escapeEffect);
        for (const char* button : {"m_primary", "m_middle", "m_high", "m_giveUp"})
            EXPECT_EQ(enabled(button), c.buttons) << button;
        const std::vector<std::string> shown = dialogMessages();
        EXPECT_EQ(shown.empty() ? std::string() : shown.back(), c.dialog);
        if (*c.sound) {
            EXPECT_EQ(effectPlays(c.sound), 1);
        }
        // With the half second in answerCatch this makes 1.5 seconds, still inside the two-second
        // wait, so even the caught case must be on this screen.
        stepSeconds(1.0);
        EXPECT_EQ(runningScreen(), "CatchPetScene");
    }
}

TEST_F(CatchPetSceneTest, ACatchLeavesTwoSecondsAfterItsEffect) {
    holdCharms(1);
    // Area 0 sends the player back to MainScene; a battle area such as 1002 leads to
    // SelBattleScene instead.
    GlobalData::sharedData()->setBattleEnterAreaID(0);
    runCatch();
    tap(item("m_primary"));
    newBodies(1);
    // Sent directly, because the half second stepped by answerCatch would shift the timing
    // measured here.
    serverSends(*m_game, game(22, 8).u8(0));
    engine::Animation* success =
        engine::AnimationPacker::getInstance()->getAnimationByName(CatchPetScene::kResultEffect, "success");
    ASSERT_NE(success, nullptr);
    // The length is read from the packed animation, so the test follows the effect if its frames
    // change.
    const double effect = success->getDuration();
    // Stops 0.1 seconds before the screen may leave: an effect of 1 second would be checked at
    // 2.9, with the change due at 3.
    stepSeconds(effect + 1.9);
    EXPECT_EQ(runningScreen(), "CatchPetScene");
    EXPECT_TRUE(awaitScreen("MainScene", 60));
}

TEST_F(CatchPetSceneTest, ASecondTryRemovesTheFirstEscape) {
    holdCharms(2);
    CatchPetScene* catchScreen = runCatch();
    tap(item("m_primary"));
    newBodies(1);
    answerCatch(1);
    engine::Sprite* first = catchScreen->getEscapeEffect();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), catchScreen);
    // Keeps the first sprite alive after the screen lets go of it. Without this, getParent below
    // would read freed memory, and the second effect could be given the same address and look like
    // the first.
    engine::RefPtr<engine::Sprite> held(first);
    tap(item("m_primary"));
    newBodies(1);
    answerCatch(1);
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_NE(catchScreen->getEscapeEffect(), first);
}

TEST_F(CatchPetSceneTest, GivingUpLeavesAtOnceOnTheServersWord) {
    GlobalData::sharedData()->setBattleEnterAreaID(1002);
    runCatch();
    tap(item("m_giveUp"));
    EXPECT_THAT(newBodies(1), ElementsAre(catchRequest(0, 0)));
    // The wait belongs to a request to give up, so the screen leaves without a catch effect or its
    // two seconds.
    answerCatch(3);
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_THAT(RecordingHub::areas, ElementsAre(1002u));
}

// Only one egg is on offer, yet an escape clears both eggs; an error keeps the list for another
// try.
TEST_F(CatchPetSceneTest, TheEggListIsEmptiedWholeByAnyAnswerButAnError) {
    for (std::uint8_t result : {2, 1}) {
        SCOPED_TRACE(static_cast<int>(result));
        // The round with result 2 leaves its eggs behind, so each round begins by emptying the
        // list.
        for (std::uint32_t egg : GlobalData::sharedData()->getPetList()) GlobalData::sharedData()->deletePetInfo(egg);
        GlobalData::sharedData()->addPetInfo(kEggCard);
        GlobalData::sharedData()->addPetInfo(kCard);
        // Without a battle pet the offer comes from the egg list, which is the case under test.
        setResult(1, 0, 0, 0, 0, 0);
        holdCharms(1);
        runCatch();
        tap(item("m_primary"));
        newBodies(1);
        answerCatch(result);
        // For result 1 the list must be empty; for result 2 it must not.
        EXPECT_EQ(GlobalData::sharedData()->getPetList().empty(), result != 2);
    }
}

TEST_F(CatchPetSceneTest, AnswersCountOnlyWhileTheirRequestIsOut) {
    holdCharms(1);
    CatchPetScene* catchScreen = runCatch();
    // No catch has been asked for yet, so even a well-formed escape must show nothing.
    answerCatch(1);
    EXPECT_EQ(catchScreen->getEscapeEffect(), nullptr);
    serverSends(*m_game, game(22, 8));  // short, while nothing is out
    tap(item("m_primary"));
    newBodies(1);
    serverSends(*m_game, game(22, 8));  // short: dropped, the wait goes on
    EXPECT_TRUE(catchScreen->isWaiting());
    // The 10 bytes are category, id and eight zeros; a whole answer has 11, the last being the
    // result.
    EXPECT_TRUE(loggedContaining("catch answer of 10 bytes dropped"));
    answerCatch(1);
    EXPECT_FALSE(catchScreen->isWaiting());
}

TEST_F(CatchPetSceneTest, TheTutorialsMissionsLockButtons) {
    // The fourth value decides whether a mission is open: 0 here locks a button, while the same
    // low-charm mission with 1 at the end of the test locks none.
    setMissions({SMissionInfo{1, CatchPetScene::kNoGiveUpMission, 0, 0, 1}});
    runCatch();
    EXPECT_FALSE(enabled("m_giveUp"));
    EXPECT_TRUE(enabled("m_middle"));
    EXPECT_TRUE(enabled("m_high"));

    setMissions({SMissionInfo{1, CatchPetScene::kLowCharmOnlyMission, 0, 0, 1}});
    // The low charm must be held for the tap below to send a catch rather than a purchase.
    holdCharms(1);
    runCatch();
    EXPECT_TRUE(enabled("m_primary"));
    EXPECT_FALSE(enabled("m_middle"));
    EXPECT_FALSE(enabled("m_high"));
    EXPECT_FALSE(enabled("m_giveUp"));
    tap(item("m_primary"));
    newBodies(1);
    // An escape normally enables all four buttons, so the mission's lock has to be applied again
    // after it.
    answerCatch(1);
    EXPECT_FALSE(enabled("m_middle")) << "also after every refresh";

    setMissions({SMissionInfo{1, CatchPetScene::kLowCharmOnlyMission, 0, 1, 1}});
    runCatch();
    EXPECT_TRUE(enabled("m_middle")) << "a mission no longer open locks nothing";
}

TEST_F(CatchPetSceneTest, ACharmMissingFromTheMallRowIsNotBoughtAtIndexZero) {
    // The changed table goes into the test's own folder and is found there before the shipped one,
    // as the two index assertions confirm.
    const std::string folder = tempDir() + "/config/Config";
    ::mkdir(folder.c_str(), 0700);
    std::ifstream shipped(engine::FileUtils::getInstance()->fullPathForFilename("Config/mall.txt"), std::ios::binary);
    std::string mall((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::string row = "6\t40001\t0\t99000020$99000021$99000022\t99000020\t100\r\n";
    // If the shipped row ever differs, the test stops here rather than replacing at an invalid
    // position.
    ASSERT_NE(mall.find(row), std::string::npos);
    // The new list holds 11302041 at index 0 and the middle charm at 1. The low charm is gone, so
    // falling back to index 0 would buy a different item.
    mall.replace(mall.find(row), row.size(), "6\t40001\t0\t11302041$99000021\t11302041\t100\r\n");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tables are read again.
    std::ofstream(folder + "/mall.txt", std::ios::binary) << mall;
    // Drops the tables already loaded; otherwise the lookups below would still see the shipped
    // row.
    GlobalData::releaseData();
    ASSERT_EQ(CatchPetScene::charmMallIndex(99000020), -1);
    ASSERT_EQ(CatchPetScene::charmMallIndex(99000021), 1);

    setStones(100);
    SaveData::sharedData()->setGoldTipsEnabled(false);
    holdCharms(0);
    runCatch();
    newBodies();
    tap(item("m_primary"));
    EXPECT_THAT(newBodies(), IsEmpty());
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(loggedContaining("does not sell the charm 99000020"));
    tap(item("m_middle"));
    // The middle charm kept its place, so the same row still sells it.
    EXPECT_THAT(newBodies(1), ElementsAre(buyRequest(1)));
}

}  // namespace
