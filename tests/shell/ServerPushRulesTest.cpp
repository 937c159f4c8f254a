/*
 * Pins down the special cases of the server's messages: which records are refused, how texts are
 * cut, what is saved to disk and which dialogs appear. Each test prepares the store, feeds single
 * messages in through push() and then compares the store, the notifications collected in m_heard,
 * the log or the dialogs. The progress tests also use SaveData, whose content belongs to an active
 * user, so that user is chosen before an area is set or loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Shell/ApplicationConfig.h"
#include "Shell/SaveData.h"
#include "Tutorial/ManualManager.h"
#include "shell/PushFixture.h"

using coreframework::CFDialog;
using coreframework::CFMessageWriter;

namespace {

using ServerPushRulesTest = PushTest;

// The count is fixed at 1, so the attachment id alone decides whether a mail is kept.
SMailInfoToClent mailWith(std::uint32_t id, std::uint32_t attachment) {
    SMailInfoToClent r{};
    r.mailId = id;
    r.attachmentItem = attachment;
    r.attachmentCount = 1;
    return r;
}

std::vector<std::string> billboard(const GlobalData* d) {
    std::vector<std::string> out;
    // Copies the texts in list order, so the front of the billboard is element 0. The cast relies
    // on the list holding engine::String objects and nothing else.
    for (engine::Ref* line : *d->getBillboardStrings()) out.push_back(static_cast<engine::String*>(line)->getString());
    return out;
}

TEST_F(ServerPushRulesTest, AMailKeepsItsAttachmentOnlyWhenTheItemTableKnowsIt) {
    // The lookup answers an unknown id with a record whose Itemtype is 0. These two checks make
    // sure the table really separates the known id from the unknown one, without which the rest
    // would prove nothing.
    const std::uint32_t known = m_data->getItemInfo(99000000).Itemtype;
    ASSERT_EQ(known, 99000000u) << "the shipped item table lists silver";
    ASSERT_EQ(m_data->getItemInfo(12345678).Itemtype, 0u);

    push(withRecord(game(78), mailWith(1, 12345678)));
    EXPECT_TRUE(m_data->getMailList().empty()) << "an unknown attachment drops the mail";
    push(withRecord(game(78), mailWith(2, known)));
    // The same unknown attachment that (21,78) refused goes through (21,93). That one also posts a
    // notification, while (21,78) stays silent, so m_heard ends up with a single entry.
    push(withRecord(game(93), mailWith(3, 12345678)));
    const std::vector<SMailInfoToClent> mails = m_data->getMailList();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].mailId, 2u);
    EXPECT_EQ(mails[1].mailId, 3u) << "an added mail is not checked";
    EXPECT_EQ(m_heard, (std::vector<Heard>{{"MAILINFO", "2"}}));
}

TEST_F(ServerPushRulesTest, ADragonBallListWithoutEntriesGivesAnEmptyRecordPerMission) {
    // A count of 0 is a valid list. The store is then filled from its own mission ids, in their
    // order, with the key, count and state of each record at zero.
    push(game(80).u8(0).data());
    const std::vector<std::uint32_t> missions = m_data->getDragonBallMissionID();
    const std::vector<SDragonballInfo> stored = m_data->getDragonBallList();
    ASSERT_FALSE(missions.empty());
    ASSERT_EQ(stored.size(), missions.size());
    for (std::size_t i = 0; i < missions.size(); ++i) {
        EXPECT_EQ(stored[i].missionId, missions[i]);
        EXPECT_EQ(stored[i].key, 0);
        EXPECT_EQ(stored[i].count, 0u);
        EXPECT_EQ(stored[i].state, 0);
    }
}

TEST_F(ServerPushRulesTest, AnAnnouncementWithoutTheFlagOnlyAddsAChatLine) {
    // Seeds one line so that the checks below can tell an untouched billboard from one with
    // additions, and show where the additions go.
    m_data->addBillboardString("older", -1);
    push(CFMessageWriter(24, 2).u8(0).zeros(2).text("通知", 7).data());
    EXPECT_EQ(billboard(m_data), std::vector<std::string>{"older"});
    ASSERT_EQ(m_data->getChatList().size(), 1u);
    EXPECT_EQ(recordText(m_data->getChatList()[0].text), "通知");
    EXPECT_EQ(m_data->getUnreadChatMsg(), 1);

    // Only 1 is the flag.
    push(CFMessageWriter(24, 2).u8(2).zeros(2).text("也", 4).data());
    EXPECT_EQ(billboard(m_data), std::vector<std::string>{"older"});
    ASSERT_EQ(m_data->getChatList().size(), 2u);
    EXPECT_EQ(m_data->getUnreadChatMsg(), 2);

    // With the flag set the text goes onto the billboard three times, ahead of the older line, and
    // still adds just one chat line: the unread count moves from 2 to 3.
    push(CFMessageWriter(24, 2).u8(1).zeros(2).text("新", 4).data());
    EXPECT_EQ(billboard(m_data), (std::vector<std::string>{"新", "新", "新", "older"})) << "at the front";
    EXPECT_EQ(m_data->getUnreadChatMsg(), 3);
}

TEST_F(ServerPushRulesTest, AnnouncementTextsAreBoundedByTheMessageAndTheChatField) {
    // No terminator: the text ends with the message.
    push(CFMessageWriter(24, 2).u8(1).zeros(2).bytes("abc", 3).data());
    EXPECT_EQ(billboard(m_data), (std::vector<std::string>{"abc", "abc", "abc"}));

    // Longer than the chat field: the line keeps 149 bytes and its terminator.
    const std::string longText(400, 'x');
    push(CFMessageWriter(24, 2).u8(0).zeros(2).text(longText, longText.size() + 1).data());
    ASSERT_EQ(m_data->getChatList().size(), 2u);
    const auto line = m_data->getChatList()[1];
    EXPECT_EQ(recordText(line.text), std::string(149, 'x'));
    EXPECT_EQ(line.text[149], '\0');
    // The line is stored in the form of a chat message (24,1), although the push that caused it
    // was (24,2).
    EXPECT_EQ(line.category, 24);
    EXPECT_EQ(line.id, 1);

    // A format directive is only text.
    push(CFMessageWriter(24, 2).u8(0).zeros(2).text("%s%n%d", 7).data());
    EXPECT_EQ(recordText(m_data->getChatList()[2].text), "%s%n%d");
}

TEST_F(ServerPushRulesTest, AZeroPetIdAddsNothing) {
    // The message has its full length, so it is the id 0 itself that is refused and not the size.
    push(game(82).u32(0).data());
    EXPECT_TRUE(m_data->getPetList().empty());
}

TEST_F(ServerPushRulesTest, MessagesWithoutARowAreIgnoredWithoutALogLine) {
    const std::string before = stateOf(m_data);
    // Empties the log first, so that lines written during set-up do not count against the check
    // below.
    clearLog();
    // Besides types that are not handled here, the list ends with a lone category byte, an empty
    // message and a two-byte message of an unlisted type. The length check that logs a drop
    // therefore applies only to types that have a row.
    for (const Bytes& message :
         {game(99).u32(1).data(), game(2).u8(0).text("pw", 25).data(), game(4).u32(1).u16(100).data(),
          game(17).zeros(20).data(), CFMessageWriter(14, 0).u64(42).data(), CFMessageWriter(12, 1).data(),
          CFMessageWriter(1, 16).u8(1).data(), Bytes{12}, Bytes{}, Bytes{21, 200}}) {
        push(message);
    }
    EXPECT_EQ(stateOf(m_data), before);
    EXPECT_TRUE(m_heard.empty());
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(ServerPushRulesTest, ObserversRunInsideTheDispatchAndSeeTheChangeMade) {
    // Derives from engine::Ref because the notification centre calls its observers through a
    // member function of that base.
    struct CountingEar : engine::Ref {
        void hear(engine::Ref*) { counts.push_back(GlobalData::sharedData()->getItemList().size()); }
        std::vector<std::size_t> counts;
    } ear;
    // The null last argument lets notifications through whatever object they carry; the two pushes
    // below post different ones, "2" for the addition and "3" for the removal.
    engine::NotificationCenter::getInstance()->addObserver(&ear, callfuncO_selector(CountingEar::hear), "ITEMINFO",
                                                           nullptr);
    SItemInfoToClient item{};
    item.itemType = 20000001;
    item.position = 100;
    push(withRecord(game(20), item));
    push(game(21).u16(100).data());
    // The observer is a local object, so it has to be unregistered before it goes out of scope.
    engine::NotificationCenter::getInstance()->removeAllObservers(&ear);
    // The sizes are read during the dispatch: 1 after the addition, 0 after the removal. If the
    // notification went out before the store changed, they would be 0 and 1.
    EXPECT_EQ(ear.counts, (std::vector<std::size_t>{1, 0}));
}

TEST_F(ServerPushRulesTest, PetsPushedAreComputedIntoTheDetailCache) {
    SNPCStateInfoToClient hero{};
    hero.key = 0;
    hero.npcType = 2004001;
    hero.level = 10;
    SNPCStateInfoToClient other = hero;
    other.key = 1;
    push(game(45).u8(2).record(hero).record(other).data());
    // The list message fills the cache with one entry per pet, and the single addition below
    // appends a third without rebuilding the order.
    EXPECT_EQ(m_data->getNPCDetailCacheList().size(), 2u);
    other.key = 2;
    push(withRecord(game(46), other));
    ASSERT_EQ(m_data->getNPCDetailCacheList().size(), 3u);
    EXPECT_EQ(m_data->getNPCDetailCacheList()[2].petKey, 2u);
    EXPECT_EQ(m_data->getNPCDetailCacheList()[2].level, 10);
}

TEST_F(ServerPushRulesTest, TheEndOfTheLoginDataRestoresTheTutorialFromTheCharacter) {
    SAvatarInfoToClient avatar{};
    avatar.savedManualStep = 1203;
    avatar.manualFinished = 2;
    // The (21,84) message has no payload, so the tutorial state can come only from the character
    // record, which must be in the store before the push.
    m_data->setAvatarInfo(avatar);
    push(game(84).data());
    EXPECT_TRUE(m_data->getGameDataLoaded());
    EXPECT_EQ(ManualManager::sharedManager()->getSavedManualStepID(), 1203u);
    EXPECT_TRUE(ManualManager::sharedManager()->isManualCompleted());

    // The second round shows that the completed state is taken afresh from the record each time: 2
    // sets it and 0 clears it again.
    avatar.manualFinished = 0;
    m_data->setAvatarInfo(avatar);
    push(game(84).data());
    EXPECT_FALSE(ManualManager::sharedManager()->isManualCompleted());
}

// ---------------------------------------------------------------- progress

class ProgressRuleTest : public PushTest {
protected:
    void SetUp() override {
        PushTest::SetUp();
        // Chosen before any area is set, because the saved area is kept for the active user.
        SaveData::sharedData()->setActiveUser("tester");
    }
    // The area whose stage row ends with map 10004.
    void enterArea(std::uint32_t areaId) {
        const GLOBAL_AREA_INFO area = m_data->getAreaInfo(areaId);
        // An id missing from the table would return a record with another AreaID, and the tests
        // would then run on the wrong area.
        ASSERT_EQ(area.AreaID, areaId);
        SaveData::sharedData()->setLastEnterAreaInfo(area);
    }
    void passMap(std::uint32_t map) {
        // Works on a copy of the whole record and changes one field, so the rest of the character
        // stays as it was.
        SAvatarInfoToClient avatar = m_data->getAvatarInfo();
        avatar.mainLineProgress = map;
        m_data->setAvatarInfo(avatar);
    }
    static std::uint32_t savedArea() {
        // The user has to be selected again before load(), as the tests call this after
        // restartStore(). The value returned is then the one that was written, not the one a test
        // set in memory.
        SaveData::sharedData()->setActiveUser("tester");
        SaveData::sharedData()->load();
        return SaveData::sharedData()->getLastEnterAreaInfo().AreaID;
    }
};

TEST_F(ProgressRuleTest, PassingTheAreasLastMapForgetsTheAreaAndSaves) {
    enterArea(1001);
    // Writes area 1001 to the store first, so that reading 0 after the restart proves a second
    // write took place.
    SaveData::sharedData()->save();
    passMap(10003);
    ASSERT_EQ(m_data->getMapUnlocked(), 10004u) << "the next map is the area's last";
    push(game(85).u8(UPDATE_AVATAR_MAIN_LINE_PROGRESS).u32(10004).data());
    EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 0u);
    EXPECT_EQ(m_data->getAvatarInfo().mainLineProgress, 10004u);
    EXPECT_EQ(m_heard, (std::vector<Heard>{{"AVATAR_DATA", "1"}}));
    restartStore();
    EXPECT_EQ(savedArea(), 0u) << "written to the store";
}

TEST_F(ProgressRuleTest, AnAreaNotYetPassedIsKept) {
    enterArea(1001);
    SaveData::sharedData()->save();
    // The next step, to map 10002, stays below 10004, the last map of the area, so the area must
    // survive both in memory and in the store.
    passMap(10001);
    push(game(85).u8(UPDATE_AVATAR_MAIN_LINE_PROGRESS).u32(10002).data());
    EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 1001u);
    restartStore();
    EXPECT_EQ(savedArea(), 1001u);
}

TEST_F(ProgressRuleTest, WithoutASavedAreaNothingIsWritten) {
    passMap(10003);
    // Passes the same map as the first test. The progress is still applied, but with no area to
    // forget no store file is created.
    push(game(85).u8(UPDATE_AVATAR_MAIN_LINE_PROGRESS).u32(10004).data());
    EXPECT_EQ(m_data->getAvatarInfo().mainLineProgress, 10004u);
    EXPECT_FALSE(fileExists(storePath()));
}

TEST_F(ProgressRuleTest, OtherTypesLeaveTheAreaAlone) {
    enterArea(1001);
    passMap(10003);
    // Sends the value 10004 again under a different update type, so the type and not the number
    // triggers the rule. Nothing is saved beforehand here, which makes the missing file a valid
    // check.
    push(game(85).u8(UPDATE_AVATAR_CURRENT_AREA).u32(10004).data());
    EXPECT_EQ(SaveData::sharedData()->getLastEnterAreaInfo().AreaID, 1001u);
    EXPECT_FALSE(fileExists(storePath()));
}

// ----------------------------------------------------------------- dialogs

TEST_F(ServerPushRulesTest, PurchaseResultsAreShownAsAlerts) {
    // 3000000000 does not fit a signed 32-bit integer; handled as one it would show as
    // -1294967296.
    push(game(24).u8(0).u32(3000000000u).data());
    ASSERT_EQ(dialogs().size(), 1u);
    CFDialog* dialog = dialogs()[0];
    EXPECT_EQ(messageOf(dialog), "充值成功\n你已获得3000000000个仙石");
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "提示");
    EXPECT_EQ(dialog->getNumberOfButtons(), 1);
    EXPECT_EQ(dialog->buttonTitle(0), "OK");
    // No delegate and no tag: the alert only informs, unlike the dialog after a kick, whose button
    // leads back to login.
    EXPECT_EQ(dialog->getDelegate(), nullptr);
    EXPECT_EQ(dialog->getTag(), engine::Node::kInvalidTag);

    push(game(24).u8(2).u32(10).data());
    ASSERT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(messageOf(dialogs()[1]), "对不起，购买失败，请尝试重新购买或联系客服，电话：" +
                                           ApplicationConfig::sharedConfig()->getServicePhone() + "（合作伙伴客服）。");
}

TEST_F(ServerPushRulesTest, ARefusedLoginIsExplainedByItsReasonAndKeepsTheConnection) {
    const std::vector<std::pair<int, std::string>> reasons = {
        {1, "请更新最新版本！"}, {2, "服务器维护中"}, {3, "服务器繁忙，请稍后再试！"}};
    for (const auto& [reason, text] : reasons) {
        push(CFMessageWriter(1, 15).u8(static_cast<std::uint8_t>(reason)).data());
        ASSERT_FALSE(dialogs().empty());
        // Dialogs pile up because none is closed here, so the newest is read from the back.
        EXPECT_EQ(messageOf(dialogs().back()), text);
        EXPECT_EQ(dialogs().back()->getDelegate(), nullptr);
    }
    push(CFMessageWriter(1, 15).u8(4).data());
    push(CFMessageWriter(1, 15).u8(0).data());
    EXPECT_EQ(dialogs().size(), reasons.size()) << "other reasons show nothing";
}

}  // namespace
