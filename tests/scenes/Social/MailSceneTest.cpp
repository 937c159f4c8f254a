/*
 * Drives the mailbox screen with taps and scripted server answers, and checks both the request
 * bytes it sends and what it shows. A test first puts mail records into the shared GlobalData
 * store, then opens the screen, which builds its list from that store. Requests are read back with
 * newBodies and answers are injected with serverSends. Server pushes are imitated by changing the
 * store directly, so such a change has to be made before the answer that makes the screen rebuild.
 */
#include "scenes/Social/SocialFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::uint32_t kSword = 10010004;  // 青铜剑
constexpr std::uint32_t kPet = 3010001;

class MailSceneTest : public SocialTest {
protected:
    // Keeps the order of the list, so ElementsAre checks the sorting as well as which mails are
    // there.
    static std::vector<std::uint32_t> shownIds(MailScene* mail) {
        std::vector<std::uint32_t> ids;
        for (const SMailInfoToClent& m : mail->getShownMails()) ids.push_back(m.mailId);
        return ids;
    }
    // A cell carries its mail id as its tag. An id without a cell gives null, and the tests use
    // the result unchecked, so they pass ids that are listed.
    SVMailCell* cellOf(MailScene* mail, std::uint32_t id) const {
        engine::Array* cells = mail->getMailCells();
        for (std::size_t i = 0; i < cells->count(); ++i)
            if (cells->at<SVMailCell>(i)->getTag() == static_cast<int>(id)) return cells->at<SVMailCell>(i);
        return nullptr;
    }
    // Bag items at positions 100 on, and one fate stone (which the bag check leaves out).
    static void fillBag(std::uint32_t items) {
        GlobalData* data = GlobalData::sharedData();
        for (std::uint32_t i = 0; i < items; ++i)
            data->addItemInfo(SItemInfoToClient{kSword, static_cast<std::uint16_t>(100 + i), {}, 0, 0});
        // This extra entry proves its own exclusion: with capacity - 5 items plus this one, an
        // attachment of five must still be accepted.
        data->addItemInfo(SItemInfoToClient{kSword, 200, {}, 0, 0});
    }
    static void store(const SMailInfoToClent& mail) { GlobalData::sharedData()->addMailInfo(mail); }
    engine::Node* reward() const { return findByName("m_lyrReward"); }
    // The mailbox once its cells have slid in.
    MailScene* openMail() {
        // The list is built here, so the records a test wants listed at the start must be in the
        // store before this call.
        MailScene* mail = runMail();
        stepSeconds(0.5);
        return mail;
    }
};

TEST_F(MailSceneTest, AnEmptyMailboxShowsNothingToDelete) {
    MailScene* mail = openMail();
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_TRUE(logged("loading.....successed!"));
    // An empty list creates no scroll view at all, so users of this getter must expect null.
    EXPECT_EQ(mail->getMailScrollView(), nullptr);
    EXPECT_FALSE(item("m_btnDelete")->isEnabled());
    EXPECT_FALSE(reward()->isVisible());
    for (const char* label : {"m_lblTitle", "m_lblDate", "m_lblDetail", "m_lblReward"})
        EXPECT_EQ(labelText(label), "") << label;
    // Three comparisons cover all pairs of the three tags. Two buttons with one tag could not be
    // told apart by it.
    EXPECT_NE(item("m_btnClose")->getTag(), item("m_btnReceive")->getTag());
    EXPECT_NE(item("m_btnClose")->getTag(), item("m_btnDelete")->getTag());
    EXPECT_NE(item("m_btnReceive")->getTag(), item("m_btnDelete")->getTag());
    auto* tips = findByName<coreframework::CFLabelStroke>("m_lblMailTips");
    EXPECT_EQ(tips->getLineWidth(), 1.f);
    EXPECT_EQ(tips->getLineColor(), engine::colors::black);
}

TEST_F(MailSceneTest, UnreadMailsComeFirstAndAnOddFlagIsListedOnce) {
    // The arguments are id, kind and read flag, then optionally attachment, count and text. The
    // flags 1, 0, 2, 1 give the order 2, 3, 1, 4: mails with flag 1 go last, the odd flag 2 goes
    // before them, and ids ascend within both groups.
    store(mailRecord(1, 0, 1));
    store(mailRecord(2, 1, 0));
    store(mailRecord(3, 2, 2));
    store(mailRecord(4, 3, 1));
    MailScene* mail = openMail();
    EXPECT_THAT(shownIds(mail), ElementsAre(2, 3, 1, 4));
    ASSERT_EQ(mail->getMailCells()->count(), 4u);
    engine::ScrollView* list = mail->getMailScrollView();
    EXPECT_EQ(list->getPosition(), engine::Point(16.5f, 35));
    EXPECT_EQ(list->getViewSize(), engine::Size(155, 193));
    // 39 per cell less the 2 that would follow the last one: 156 - 2 = 154 for four mails.
    EXPECT_EQ(list->getContentSize(), engine::Size(155, 39 * 4 - 2));
    // World y grows upwards, so the greater y is the cell nearer the top.
    EXPECT_GT(cellOf(mail, 2)->convertToWorldSpace(engine::Point()).y,
              cellOf(mail, 3)->convertToWorldSpace(engine::Point()).y);
    // Having mails in the list is enough to enable the button, even while nothing is selected.
    EXPECT_TRUE(item("m_btnDelete")->isEnabled());
    EXPECT_EQ(mail->getSelectedMail(), 0u) << "nothing selected when the list is built";
    EXPECT_EQ(labelText("m_lblTitle"), "");
}

TEST_F(MailSceneTest, OpeningAnUnreadMailAsksTheServerToMarkItAndShowsTheOpenEnvelope) {
    store(mailRecord(1, 0, 1, 0, 0, "早"));
    store(mailRecord(2, 12, 0, kSword, 3, "送你一把剑"));
    MailScene* mail = openMail();
    SVMailCell* unread = cellOf(mail, 2);
    EXPECT_TRUE(unread->getClosedIcon()->isVisible());
    tap(unread);
    // The request carries the mail id as its one field. No answer is sent in this test, so the
    // envelope checked next changes on the tap itself.
    EXPECT_THAT(newBodies(1), ElementsAre(game(25, 1).u32(2).bytes()));
    EXPECT_TRUE(unread->getOpenedIcon()->isVisible());
    EXPECT_FALSE(unread->getClosedIcon()->isVisible());
    // The title ends in a full-width space, which is part of the expected text.
    EXPECT_EQ(labelText("m_lblTitle"), "好友祝福　");
    EXPECT_EQ(labelText("m_lblDate"), "24-05-01 10:00");
    EXPECT_EQ(labelText("m_lblDetail"), "送你一把剑");
    EXPECT_TRUE(reward()->isVisible());
    std::vector<ItemIcon*> icons = findAll<ItemIcon>(findByName("m_spReward"));
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0]->getItemID(), kSword);
    EXPECT_EQ(icons[0]->getPos(), 0xffffu);
    EXPECT_STREQ(icons[0]->getExtraMessage(), "数量：3");

    // Mail 1 has flag 1 and no attachment, so opening it sends nothing and must hide the reward
    // panel left by mail 2.
    tap(cellOf(mail, 1));
    EXPECT_THAT(newBodies(), IsEmpty()) << "the store holds it as read";
    EXPECT_FALSE(reward()->isVisible());
    EXPECT_EQ(labelText("m_lblDetail"), "早");
    // The cell already shows the open envelope, but the record in the store still has flag 0, and
    // that decides whether the request goes out again.
    tap(cellOf(mail, 2));
    EXPECT_THAT(newBodies(1), ElementsAre(game(25, 1).u32(2).bytes())) << "until the mail push marks it read";
    EXPECT_EQ(findAll<ItemIcon>(findByName("m_spReward")).size(), 1u) << "the old icon went";
}

TEST_F(MailSceneTest, ASaleMailNamesTheGoodByTheNumberInItsText) {
    const std::string pet = GlobalData::sharedData()->getNPCInfo(kPet).name;
    // The first ten bytes are skipped. In "012345678910010004" the next eight, 10010004, are the
    // item id, and two more digits behind them change nothing. A dash after the ten bytes
    // announces a pet, here 3010001. A number that is unreadable or names nothing leaves the name
    // empty, while the sentence around it stays.
    struct Case {
        const char* what;
        std::string text;
        std::string good;
    } cases[] = {
        {"a pet after a dash", "0123456789-3010001", pet},
        {"a pet, the number ended by other text", "0123456789-3010001件", pet},
        {"an item", "012345678910010004", "青铜剑"},
        {"an item read from 8 bytes only", "01234567891001000499", "青铜剑"},
        {"no number", "0123456789-abc", ""},
        {"a number beyond 32 bits", "0123456789-9999999999", ""},
        {"a text too short", "0123", ""},
        {"an unknown item", "012345678912345678", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MailScene::mailText(mailRecord(1, MailScene::kSaleMail, 1, 0, 0, c.text)),
                  "您寄售在交易行的商品" + c.good + "已出售　");
    }
    EXPECT_EQ(MailScene::mailText(mailRecord(1, 0, 1, 0, 0, "0123456789-3010001")), "0123456789-3010001")
        << "only a sale";

    store(mailRecord(7, MailScene::kSaleMail, 1, 0, 0, "0123456789-3010001"));
    MailScene* mail = openMail();
    tap(cellOf(mail, 7));
    EXPECT_EQ(labelText("m_lblDetail"), "您寄售在交易行的商品" + pet + "已出售　");
    EXPECT_EQ(labelText("m_lblTitle"), "交易行售卖邮件　");
}

TEST_F(MailSceneTest, AnItemAttachmentNeedsAsManyFreeBagPlacesACurrencyNone) {
    const std::uint32_t capacity = GlobalData::sharedData()->getBackpackNum();
    // The cases subtract up to 5 from this unsigned value, which would wrap to a huge count if the
    // bag were smaller.
    ASSERT_GT(capacity, 5u);
    // An attachment takes one place per unit: with capacity - 4 items four places are free and
    // five swords are refused, with capacity - 5 they just fit. Read as a signed number,
    // 0x80000000 would be negative and pass as fitting.
    struct Case {
        const char* what;
        std::uint32_t bagItems;
        std::uint32_t attachment;
        std::uint32_t count;
        bool sent;
    } cases[] = {
        {"five items, four places", capacity - 4, kSword, 5, false},
        {"five items, five places", capacity - 5, kSword, 5, true},
        {"silver into a full bag", capacity, 99000000, 5, true},
        // A count past the signed range still needs its places.
        {"2^31 items into an empty bag", 0, kSword, 0x80000000u, false},
    };
    // A new id per round, from 11 on, keeps the request of one round from matching that of
    // another.
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the bag and the mails of the round before, which would otherwise add up. The
        // building level is set after it, on the emptied store.
        GlobalData::sharedData()->clear();
        setBuildingLevel(15);
        fillBag(c.bagItems);
        store(mailRecord(++id, 0, 1, c.attachment, c.count));
        MailScene* mail = openMail();
        tap(cellOf(mail, id));
        tap(item("m_btnReceive"));
        if (c.sent) {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            EXPECT_THAT(newBodies(1), ElementsAre(game(25, 5).u32(id).bytes()));
            EXPECT_TRUE(loadingShown());
            // A result of 1 is a refusal, and it has to close the loading dialog just as a success
            // does.
            serverSends(*m_game, answer(25, 6, 1));
            EXPECT_FALSE(loadingShown());
        } else {
            EXPECT_THAT(dialogMessages(), ElementsAre("背包已满，请清理背包！"));
            EXPECT_THAT(newBodies(), IsEmpty());
        }
    }
}

TEST_F(MailSceneTest, ACollectedAttachmentShowsTheSameMailAgainWithWhatTheServerLeft) {
    store(mailRecord(1, 0, 1, 0, 0, "旧"));
    store(mailRecord(2, 0, 1, 99000000, 500, "银两"));
    MailScene* mail = openMail();
    tap(cellOf(mail, 2));
    tap(item("m_btnReceive"));
    ASSERT_THAT(newBodies(1), ElementsAre(game(25, 5).u32(2).bytes()));
    // The mail pushes empty the attachment before the answer.
    GlobalData::sharedData()->updateMailInfo(2, UPDATE_MAIL_ATTACHMENT_ITEM, 0);
    GlobalData::sharedData()->updateMailInfo(2, UPDATE_MAIL_ATTACHMENT_COUNT, 0);
    // A result of 0 makes the screen show the selected mail afresh from the store. That is why the
    // attachment had to be emptied first: the reward panel follows what the store holds now.
    serverSends(*m_game, answer(25, 6, 0));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "收取附件成功!");
    EXPECT_EQ(mail->getSelectedMail(), 2u);
    EXPECT_EQ(labelText("m_lblDetail"), "银两") << "shown again";
    EXPECT_FALSE(reward()->isVisible()) << "nothing left to collect";
    EXPECT_TRUE(cellOf(mail, 2)->isSelected());

    // Takes away the toast of the first answer, so that an empty text below proves the second
    // answer raised none.
    TipsDialog::sharedTipsDialog("")->hide();
    serverSends(*m_game, answer(25, 6, 0));
    EXPECT_EQ(toast(), "") << "nothing was asked";
}

TEST_F(MailSceneTest, DeletingAsksAndSendsWithoutALoadingDialog) {
    store(mailRecord(1, 0, 1, kSword, 1, "一"));
    store(mailRecord(2, 0, 1, 0, 0, "二"));
    MailScene* mail = openMail();
    tap(cellOf(mail, 1));
    tap(item("m_btnDelete"));
    ASSERT_THAT(dialogMessages(), ElementsAre("是否删除？"));
    EXPECT_EQ(dialogs()[0]->buttonTitle(0), "否");
    EXPECT_EQ(dialogs()[0]->buttonTitle(1), "是");
    tap(dialogs()[0]->getButton(0));
    // Gives the declined dialog time to go, so that dialogs()[0] below is the new one.
    stepSeconds(0.2);
    EXPECT_THAT(newBodies(), IsEmpty());

    tap(item("m_btnDelete"));
    tap(dialogs()[0]->getButton(1));
    EXPECT_THAT(newBodies(1), ElementsAre(game(25, 3).u32(1).bytes()));
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(shownIds(mail), ElementsAre(1, 2)) << "listed until the store drops it";

    // A mail pushed meanwhile shows with the next rebuild only.
    store(mailRecord(3, 0, 0, 0, 0, "三"));
    EXPECT_THAT(shownIds(mail), ElementsAre(1, 2));
    GlobalData::sharedData()->deleteMailInfo(1);
    serverSends(*m_game, answer(25, 4, 0));
    // Mail 1 has left the store and the unread mail 3 has joined it, so the rebuild puts 3 ahead
    // of the read mail 2. It also drops the selection's texts.
    EXPECT_THAT(shownIds(mail), ElementsAre(3, 2));
    for (const char* label : {"m_lblTitle", "m_lblDate", "m_lblDetail", "m_lblReward"})
        EXPECT_EQ(labelText(label), "") << label;
    EXPECT_FALSE(reward()->isVisible());

    serverSends(*m_game, answer(25, 4, 0));
    GlobalData::sharedData()->deleteMailInfo(2);
    EXPECT_THAT(shownIds(mail), ElementsAre(3, 2)) << "an answer nobody waits for changes nothing";
}

TEST_F(MailSceneTest, ARefusedDeleteChangesNothing) {
    store(mailRecord(1, 0, 1, 0, 0, "一"));
    MailScene* mail = openMail();
    tap(cellOf(mail, 1));
    tap(item("m_btnDelete"));
    tap(dialogs()[0]->getButton(1));
    ASSERT_THAT(newBodies(1), ElementsAre(game(25, 3).u32(1).bytes()));
    serverSends(*m_game, answer(25, 4, 1));
    // A rebuild would have emptied this label, as after a successful delete, so the text shows
    // that none took place.
    EXPECT_EQ(labelText("m_lblDetail"), "一");
}

TEST_F(MailSceneTest, RequestsOutWhenTheConnectionGoesDownAreOver) {
    // The attachment is silver, which needs no bag place, so the request goes out whatever the bag
    // holds.
    store(mailRecord(1, 0, 1, 99000000, 10, "一"));
    MailScene* mail = openMail();
    tap(cellOf(mail, 1));
    tap(item("m_btnReceive"));
    ASSERT_THAT(newBodies(1), ElementsAre(game(25, 5).u32(1).bytes()));
    ASSERT_TRUE(mail->isAwaitingAnswer());
    m_game->abort();
    // The loss is noticed while frames run, so the test steps until the screen has given up its
    // request, and only then connects again.
    ASSERT_TRUE(stepUntil([&] { return !mail->isAwaitingAnswer(); }));
    connectGame();
    // The count of bodies already read belongs to the old connection and starts over with the new
    // one.
    m_seenBodies = 0;
    // A toast still up from before would be mistaken for one raised by the late answer.
    TipsDialog::sharedTipsDialog("")->hide();
    serverSends(*m_game, answer(25, 6, 0));
    EXPECT_EQ(toast(), "") << "the answer on a new connection is nobody's";
}

TEST_F(MailSceneTest, TheCloseButtonAndTheBackKeyReturnToTheTown) {
    // The screen is opened anew in both rounds, as the first round ends in the town.
    for (bool back : {false, true}) {
        openMail();
        if (back)
            pressBack();
        else
            tap(item("m_btnClose"));
        EXPECT_TRUE(awaitScreen("MainScene"));
    }
}

}  // namespace
