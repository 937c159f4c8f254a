/*
 * Plays the two ways of paying for an offer on the VIP screen against a scripted game server and
 * checks what is sent, shown and locked at each stage. A tapped offer either opens a choice panel
 * or goes straight to the SDK. The SDK road sends 21/109, waits for the order in 21/110 and ends
 * with onPayFinish; the text-message road sends 21/14, waits for a text and number in 21/23 and
 * reports the sending with 21/15. Each road has its own outstanding flag, and a reply counts while
 * that flag is set. Recharge results come separately as 21/25, with or without an order.
 */
#include "scenes/Shops/RechargeFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kNumber = "10658008";

class VipPaymentTest : public RechargeTest {
protected:
    // The config is written before the screen is run, so the list of billing numbers is in place
    // whenever the screen reads it. A fatal failure in here makes googletest skip the test body,
    // so the tests can use vip without checking it.
    void SetUp() override {
        RechargeTest::SetUp();
        writeConfig(m_peer.port(), "<key>SMS_BILLING_NUMBERS</key><array><string>" + std::string(kNumber) +
                                       "</string><string>+8610086</string></array>");
        ASSERT_NE(runVip(), nullptr);
        vip = screen<VipScene>();
        openOffers();
        newBodies();
    }
    bool chooseShown() const { return shownNode(VipScene::kChooseLayerName); }
    bool waitShown() const { return shownNode(VipScene::kWaitLayerName); }
    // An offer tapped and the text-message road taken.
    void orderBySms(std::uint32_t offer) {
        // ASSERT macros return from the function they stand in, so a failure here ends this helper
        // and marks the test failed, but the calling test runs on.
        ASSERT_TRUE(buy(offer));
        ASSERT_TRUE(tap(findByName(VipScene::kMobileItemName)));
    }
    // Both roads order with the same layout: the offer as 32 bits, then 14 zero bytes. The message
    // id alone tells an SDK order (109) from a text-message order (14).
    static Bytes orderRequest(std::uint8_t id, std::uint32_t offer) {
        return game(21, id).u32(offer).zeros(14);
    }

    // Borrowed from the running screen and not owned here; it must not be used once another screen
    // has replaced this one.
    VipScene* vip = nullptr;
};

TEST_F(VipPaymentTest, TheSmallerPacksOfferBothRoadsAndTheOthersGoStraightToTheSdk) {
    struct Case {
        std::uint32_t offer;
        bool choice;
    } cases[] = {{10001, true}, {10003, true}, {10006, true}, {10007, false}, {10008, false}, {10009, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(buy(c.offer)) << c.offer;
        // The id is kept as soon as the offer is tapped, before a road is chosen, so both roads
        // can order from it.
        EXPECT_EQ(GlobalData::sharedData()->get91ShopBuyID(), c.offer);
        EXPECT_EQ(chooseShown(), c.choice) << c.offer;
        if (c.choice) {
            // With the choice open, the buttons behind it are off, so no second offer can be
            // tapped until a road is taken.
            EXPECT_FALSE(screenButtonsEnabled());
            for (const auto& menu : vip->getOfferMenus()) EXPECT_FALSE(menu->isEnabled());
            ASSERT_TRUE(tap(findByName(VipScene::kIAppPayItemName)));
        }
        EXPECT_FALSE(chooseShown());
        // Exactly one request may be there: an order sent twice, or one left from the round
        // before, would fail the match.
        EXPECT_THAT(sentOf(21, 109, 1), ElementsAre(orderRequest(109, c.offer))) << c.offer;
        EXPECT_TRUE(vip->isPayReceiver());
        EXPECT_TRUE(loadingShown());
        // The order's answer ends the wait.
        serverSends(*m_game, game(21, 110).text("order-" + std::to_string(c.offer), 51).text("x", 2));
        EXPECT_FALSE(loadingShown());
        EXPECT_TRUE(screenButtonsEnabled());
        for (const auto& menu : vip->getOfferMenus()) EXPECT_TRUE(menu->isEnabled());
        stepFrames(30);  // the loading dialog leaves the stage
    }
}

TEST_F(VipPaymentTest, AnOfferWithoutItsRowGoesToTheSdkAsOfferZero) {
    // No button in the list has this tag, so the item is made by hand and given straight to the
    // handler. An unknown tag falls back to offer 0, and the order is still sent.
    engine::MenuItem* stray = engine::MenuItem::create();
    stray->setTag(12345);
    vip->selectReplenishCell(stray);
    EXPECT_EQ(GlobalData::sharedData()->get91ShopBuyID(), 0u);
    EXPECT_FALSE(chooseShown());
    EXPECT_THAT(sentOf(21, 109, 1), ElementsAre(orderRequest(109, 0)));
}

TEST_F(VipPaymentTest, AnOrderIsTakenOnceAndOnlyWhileAskedAndWhole) {
    // Unasked: dropped.
    serverSends(*m_game, game(21, 110).text("o", 51).text("x", 2));
    EXPECT_TRUE(loggedContaining("an order nobody asked for dropped"));
    ASSERT_TRUE(buy(10008));
    // The flag is what makes the next 21/110 welcome. The broken bodies below must leave it set,
    // so that a whole answer can still end the wait.
    ASSERT_TRUE(vip->isPayOrderOutstanding());
    struct Case {
        Bytes body;
    } broken[] = {
        {game(21, 110).text("o", 51)},                                       // no second text
        {game(21, 110).text(std::string(51, 'o'), 51).text("x", 2)},        // the order fills its field
        {game(21, 110).text("o", 51).u8('x')},                              // the second text unended
    };
    for (const Case& c : broken) {
        clearLog();
        serverSends(*m_game, c.body);
        EXPECT_TRUE(loggedContaining("without its terminated texts dropped")) << c.body.size();
        EXPECT_TRUE(vip->isPayOrderOutstanding());
    }
    serverSends(*m_game, game(21, 110).text("o", 51).text("x", 2));
    EXPECT_FALSE(vip->isPayOrderOutstanding());
    clearLog();
    // The same whole body, taken a moment ago, is now refused because the first one cleared the
    // flag; a repeated answer cannot start a second payment.
    serverSends(*m_game, game(21, 110).text("o", 51).text("x", 2));
    EXPECT_TRUE(loggedContaining("an order nobody asked for dropped"));
}

TEST_F(VipPaymentTest, TheSdksWordShowsTheWaitOrTheFailureAndEndsTheReceiver) {
    struct Case {
        int code;
        bool wait;
        const char* dialog;
    } cases[] = {{0, true, nullptr}, {-1, false, nullptr}, {2, false, "支付已取消"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(buy(10007));
        serverSends(*m_game, game(21, 110).text("o", 51).text("x", 2));
        stepFrames(30);
        ASSERT_TRUE(vip->isPayReceiver());
        vip->onPayFinish(c.code, "支付已取消");
        stepFrames();
        EXPECT_FALSE(vip->isPayReceiver()) << c.code;
        EXPECT_EQ(waitShown(), c.wait) << c.code;
        if (c.dialog) {
            ASSERT_EQ(dialogs().size(), 1u);
            EXPECT_EQ(dialogs()[0]->getTitleLabel()->getString(), "充值失败");
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            // The dialog has to go before the next round, as the checks above count the dialogs on
            // show.
            dialogs()[0]->dismiss(0, false);
        } else {
            EXPECT_THAT(dialogs(), IsEmpty()) << c.code;
        }
        // Nothing is credited by the client: the wait hides after five seconds whatever comes.
        stepSeconds(5.1);
        EXPECT_FALSE(waitShown());
        EXPECT_TRUE(screenButtonsEnabled());
    }
}

TEST_F(VipPaymentTest, TheMobileRoadAsksForTheBillingMessageAndFreesTheScreenAtOnce) {
    orderBySms(10005);
    EXPECT_THAT(sentOf(21, 14, 1), ElementsAre(orderRequest(14, 10005)));
    EXPECT_FALSE(chooseShown());
    EXPECT_TRUE(screenButtonsEnabled());
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(shownNode("m_lyrMessageLayer"));
    // The panel's labels are filled when the order goes out, not when the reply comes, so they can
    // be read while the panel is still hidden.
    EXPECT_EQ(labelText("m_lblItemName"), "道具名称:1280仙石");
    EXPECT_EQ(labelText("m_lblItemDsc"), "资费说明:仅需128元即可获取1280仙石");

    serverSends(*m_game, smsReply("BILL 10005 A", kNumber));
    EXPECT_TRUE(shownNode("m_lyrMessageLayer"));
    EXPECT_EQ(labelText("m_lblMessageDetail"), "发送至:10658008 短信:BILL 10005 A");
    // The reply ends the order even though the player has not yet sent or cancelled the message,
    // so another pack can be ordered afterwards.
    EXPECT_FALSE(vip->isSmsOrderOutstanding());
}

TEST_F(VipPaymentTest, SendingHandsTheTextOnTellsTheServerAndWaits) {
    orderBySms(10005);
    serverSends(*m_game, smsReply("BILL 10005 A", kNumber));
    newBodies();
    stepFrames(30);
    ASSERT_TRUE(tap(item("m_btnSendMessage")));
    stepFrames();
    EXPECT_FALSE(shownNode("m_lyrMessageLayer"));
    EXPECT_TRUE(loggedContaining("sendSMS"));  // the bridge, headless, has no Java part
    // The field is 17 bytes, 16 of text and the terminator; these 12 bytes fit whole.
    EXPECT_THAT(sentOf(21, 15, 1), ElementsAre(game(21, 15).text("BILL 10005 A", 17)));
    EXPECT_TRUE(waitShown());
    EXPECT_FALSE(screenButtonsEnabled());
    stepSeconds(5.1);
    EXPECT_FALSE(waitShown());
    EXPECT_TRUE(screenButtonsEnabled());
}

TEST_F(VipPaymentTest, ALaterBillingMessageReplacesTheKeptOneAndCancelSendsNothing) {
    orderBySms(10005);
    serverSends(*m_game, smsReply("FIRST", kNumber));
    stepFrames(30);
    ASSERT_TRUE(tap(item("m_btnCancelMessage")));
    EXPECT_FALSE(shownNode("m_lyrMessageLayer"));
    EXPECT_THAT(sentOf(21, 15), IsEmpty());
    orderBySms(10004);
    EXPECT_THAT(sentOf(21, 14, 1), ElementsAre(orderRequest(14, 10004)));
    // The second listed number is used here, which shows that the whole list is accepted and not
    // just its first entry.
    serverSends(*m_game, smsReply("SECOND", "+8610086"));
    stepFrames(30);
    ASSERT_TRUE(tap(item("m_btnSendMessage")));
    EXPECT_THAT(sentOf(21, 15, 1), ElementsAre(game(21, 15).text("SECOND", 17)));
}

TEST_F(VipPaymentTest, OneBillingOrderIsOutAtATimeUntilItsReplyOrTheTimeout) {
    orderBySms(10005);
    // This order is dropped while the first one waits: one request is sent, and the label keeps
    // the first pack, 1280, so the panel cannot name a pack the reply is not for.
    orderBySms(10003);
    EXPECT_THAT(sentOf(21, 14, 1), ElementsAre(orderRequest(14, 10005)));
    EXPECT_EQ(labelText("m_lblItemName"), "道具名称:1280仙石") << "the panel names the pack asked for";
    stepSeconds(31);
    EXPECT_FALSE(vip->isSmsOrderOutstanding());
    orderBySms(10003);
    EXPECT_THAT(sentOf(21, 14, 1), ElementsAre(orderRequest(14, 10003)));
    // A lost connection ends it too.
    m_game->close();
    EXPECT_TRUE(stepUntil([&] { return !vip->isSmsOrderOutstanding(); }));
}

TEST_F(VipPaymentTest, ABillingMessageUnaskedShortUnendedOrToAnotherNumberIsRefused) {
    serverSends(*m_game, smsReply("UNASKED", kNumber));
    EXPECT_TRUE(loggedContaining("a billing message nobody asked for dropped"));
    EXPECT_FALSE(shownNode("m_lyrMessageLayer"));
    orderBySms(10005);
    // In turn: a body one byte short, a text that fills its 71 bytes, and a number that fills its
    // 16. The last begins with a listed number, so cutting it off instead of refusing it would be
    // a mistake.
    const Bytes broken[] = {
        game(21, 23).text("SHORT", 71).text(kNumber, 15),
        game(21, 23).text(std::string(71, 'T'), 71).text(kNumber, 16),
        game(21, 23).text("TEXT", 71).text("1065800812345678", 16),
    };
    for (const Bytes& body : broken) {
        clearLog();
        serverSends(*m_game, body);
        EXPECT_TRUE(loggedContaining("without its terminated texts dropped")) << body.size();
        EXPECT_FALSE(shownNode("m_lyrMessageLayer"));
        EXPECT_TRUE(vip->isSmsOrderOutstanding());
    }
    // The number must equal a listed one as a whole. "1065800" is the start of one, "10658008x"
    // runs past it, and "10086" is "+8610086" without its prefix; the 15 digits just fit the
    // field.
    for (const char* number : {"10086", "1065800", "+", "12", "10658008x", "123456789012345"}) {
        clearLog();
        // An order must be out each time, or the reply would be dropped as unasked before its
        // number is looked at.
        if (!vip->isSmsOrderOutstanding()) orderBySms(10005);
        serverSends(*m_game, smsReply("TEXT", number));
        EXPECT_TRUE(loggedContaining("not a listed billing number")) << number;
        EXPECT_FALSE(shownNode("m_lyrMessageLayer")) << number;
        EXPECT_THAT(dialogMessages(), ElementsAre("充值错误")) << number;
        for (auto* d : dialogs()) d->dismiss(0, false);
        stepFrames(10);
    }
}

TEST_F(VipPaymentTest, TheServerHearsTheTextsLastSixteenCharactersThatFitItsField) {
    struct Case {
        // The limit is 16 bytes, cut at a character's start. "ABCDEFGHIJKLMNOPQ充" is 17 + 3 = 20
        // bytes, so four letters go; ten three-byte characters are 30 bytes, and five of them (15)
        // fit where a sixth would need 18.
        std::string text, tail;
    } cases[] = {
        {"", ""},
        {"SHORT", "SHORT"},
        {"0123456789ABCDEFGHIJ", "456789ABCDEFGHIJ"},
        // Eleven characters in 19 bytes: the whole characters of the last 16 bytes.
        {"KS#充值1280仙石", "充值1280仙石"},
        // Three-byte characters only: five fit.
        {"充值一千二百八十仙石", "百八十仙石"},
        {"ABCDEFGHIJKLMNOPQ充", "EFGHIJKLMNOPQ充"},
        {"ABCDEFGHIJKLMNO充", "CDEFGHIJKLMNO充"},
    };
    for (const Case& c : cases) EXPECT_EQ(VipScene::billingTail(c.text), c.tail) << c.text;
    orderBySms(10005);
    serverSends(*m_game, smsReply("充值一千二百八十仙石", kNumber));
    stepFrames(30);
    ASSERT_TRUE(tap(item("m_btnSendMessage")));
    EXPECT_THAT(sentOf(21, 15, 1), ElementsAre(game(21, 15).text("百八十仙石", 17)));
}

TEST_F(VipPaymentTest, TheResultPushTellsSuccessOrError) {
    struct Case {
        std::uint8_t result;
        std::int32_t stones;
        const char* message;
    } cases[] = {{0, 300, "充值成功，充值仙石300"}, {1, 300, "充值错误"}, {7, 0, "充值错误"}};
    for (const Case& c : cases) {
        serverSends(*m_game, rechargeResult(c.result, c.stones));
        ASSERT_EQ(dialogs().size(), 1u);
        EXPECT_EQ(dialogs()[0]->getTitleLabel()->getString(), "提示");
        EXPECT_THAT(dialogMessages(), ElementsAre(c.message));
        dialogs()[0]->dismiss(0, false);
        stepFrames(10);
    }
    clearLog();
    // A 10-byte header, one byte of result and two of amount make the 13 bytes logged. The amount
    // is cut short, so nothing may be shown.
    serverSends(*m_game, game(21, 25).u8(0).u16(300));
    EXPECT_TRUE(loggedContaining("a recharge result of 13 bytes dropped"));
    EXPECT_THAT(dialogs(), IsEmpty());
}

TEST_F(VipPaymentTest, ARefusedOrderEndsTheLoadingDialog) {
    ASSERT_TRUE(buy(10009));
    ASSERT_TRUE(loadingShown());
    // The result comes in place of the 21/110 answer and must clear the order as well as the
    // dialog, or the screen would go on waiting.
    serverSends(*m_game, rechargeResult(1, 0));
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(vip->isPayOrderOutstanding());
    EXPECT_THAT(dialogMessages(), ElementsAre("充值错误"));
}

TEST_F(VipPaymentTest, LeavingTheScreenClearsTheReceiver) {
    ASSERT_TRUE(buy(10007));
    ASSERT_TRUE(vip->isPayReceiver());
    runTown();
    stepFrames(3);
    // The SDK object is shared and outlives the screen, so a delegate left set would point at a
    // screen that is gone.
    EXPECT_EQ(coreframework::CBIAppPaySDK::sharedSDK()->getDelegate(), nullptr);
}

}  // namespace
