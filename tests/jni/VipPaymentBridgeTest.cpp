// The VIP screen's payment roads through the real bridges: the recording Java
// classes take the SDK's order and the text message, and the SDK's result
// comes back from a Java thread of its own.
#include <gmock/gmock.h>

#include "CoreFramework/CBIAppPaySDK.h"
#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Shops/VipScene.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/LoadingDialog.h"
#include "engine/base/ByteBuffer.h"
#include "jni/support/JavaTestKit.h"

using coreframework::CBIAppPaySDK;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The responder whose fireResult sends a result back from a Java thread.
const char* const kPayClass = "com/sdkcombine/sdkmobile/CBIAppPaySDKResponder";

class VipPaymentBridge : public testkit::JniTest {
protected:
    // GlobalData is shared, so it is cleared before the screen starts and can read it. Java calls
    // made by the start are dropped, which lets the tests match complete lists.
    void SetUp() override {
        JniTest::SetUp();
        GlobalData::sharedData()->clear();
        runScene(VipScene::scene());
        vip = dynamic_cast<VipScene*>(runningScene()->getChildAt(0));
        ASSERT_NE(vip, nullptr);
        testkit::takeJavaCalls();
    }
    void TearDown() override {
        // The screen is taken down before the dialog, SDK object and configuration it works with
        // are released.
        director()->reset();
        stepFrames(2);
        LoadingDialog::releaseDialog();
        CBIAppPaySDK::releaseSDK();
        ApplicationConfig::releaseConfig();
        GlobalData::sharedData()->clear();
        JniTest::TearDown();
    }
    // A server message, as the network front hands it to the screen.
    void receive(const std::vector<std::uint8_t>& body) {
        vip->onSocketDidReadData(engine::ByteBuffer::create(body.data(), body.size()));
    }
    // Builds a 10-byte head, with 21 first and the id second, followed by two zero-padded fields
    // of fixed width. For id 110 with widths 51 and 20 that makes 81 bytes: the 11 characters of
    // "KMAB-000042" get 40 zeros, and the second text starts at offset 61. Text longer than its
    // width would be cut by resize.
    static std::vector<std::uint8_t> message(std::uint8_t id, const std::string& first, std::size_t width,
                                             const std::string& second, std::size_t secondWidth) {
        std::vector<std::uint8_t> body{21, id, 0, 0, 0, 0, 0, 0, 0, 0};
        std::string a = first, b = second;
        a.resize(width, '\0');
        b.resize(secondWidth, '\0');
        body.insert(body.end(), a.begin(), a.end());
        body.insert(body.end(), b.begin(), b.end());
        return body;
    }
    void fireResult(int code, const std::string& text) {
        testkit::JavaString jtext(text);
        testkit::callStaticVoid(kPayClass, "fireResult", "(Ljava/lang/String;ILjava/lang/String;)V",
                                testkit::JavaString("payFinish").get(), static_cast<jint>(code), jtext.get());
    }
    // The SDK road up to startPay for an offer.
    void pay(std::uint32_t offer) {
        // The order of steps matters: the offer is stored before the button handler runs, and the
        // server's reply with order number and callback text comes last. That reply leads to
        // startPay.
        GlobalData::sharedData()->set91ShopBuyID(offer);
        vip->pressedIAppPay(nullptr);
        receive(message(110, "KMAB-000042", 51, "回调-notify", 20));
    }

    VipScene* vip = nullptr;
};

// The offer decides the item number and the price: 10006 gives item 6 at 328, 10008 gives item 8
// at 998. Order number and callback text come unchanged from the server's reply.
TEST_F(VipPaymentBridge, TheSdkGetsTheServersOrderWithThePacksPrice) {
    pay(10006);
    EXPECT_THAT(testkit::takeJavaCalls(),
                ElementsAre("getChannelId()", "getChildChannelId()",
                            "startPay(1, 6, \"KMAB-000042\", 328, \"\", \"回调-notify\")"));
    // The second payment runs on the same screen, so the first must not block it. Contains is
    // enough, as the full sequence was matched above.
    pay(10008);
    EXPECT_THAT(testkit::takeJavaCalls(), Contains("startPay(1, 8, \"KMAB-000042\", 998, \"\", \"回调-notify\")"));
}

TEST_F(VipPaymentBridge, TheTextMessageGoesToTheServersListedNumberWithItsText) {
    vip->sendChinaMobileMessage(10005);
    // Asking for a message reads the channel ids but sends nothing yet; the text goes out once the
    // server has replied and the button is pressed.
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("getChannelId()", "getChildChannelId()"));
    // The first field holds the text to send and the second the number, the reverse of the order
    // in which sendSMS takes them.
    receive(message(23, "KS10005#短信计费", 71, "10658008", 16));
    vip->pressedButton(findByName("m_btnSendMessage"));
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("sendSMS(\"10658008\", \"KS10005#短信计费\")"));
    // Each reply bills once, and a number off the list never reaches the phone.
    vip->pressedButton(findByName("m_btnSendMessage"));
    EXPECT_THAT(testkit::takeJavaCalls(), IsEmpty());
    vip->sendChinaMobileMessage(10005);
    receive(message(23, "KS10005#短信计费", 71, "10669999", 16));
    vip->pressedButton(findByName("m_btnSendMessage"));
    // This reply differs from the first just in its number. The two channel calls belong to the
    // new request, and no sendSMS follows them.
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("getChannelId()", "getChildChannelId()"));
}

// The receiver state has to end for each result code. What the player sees differs: 0 shows the
// wait layer, -1 shows nothing, and 3 shows a failure dialog with the SDK's text.
TEST_F(VipPaymentBridge, TheSdksResultFromAJavaThreadEndsTheReceiverEveryTime) {
    struct Case {
        int code;
        bool wait;
        bool dialog;
    } cases[] = {{0, true, false}, {-1, false, false}, {3, false, true}};
    for (const Case& c : cases) {
        pay(10007);
        ASSERT_TRUE(vip->isPayReceiver());
        fireResult(c.code, "用户取消");
        EXPECT_TRUE(vip->isPayReceiver()) << "delivered on the render thread, at the next frame";
        stepFrames(2);
        EXPECT_FALSE(vip->isPayReceiver()) << c.code;
        EXPECT_EQ(findByName(VipScene::kWaitLayerName)->isVisible(), c.wait) << c.code;
        const auto dialogs = shown<coreframework::CFDialog>();
        bool failed = false;
        // Loading dialogs are passed over, and the flag is set only if the dialog titled "充值失败"
        // carries the text sent by Java.
        for (coreframework::CFDialog* d : dialogs)
            if (!dynamic_cast<LoadingDialog*>(d) && d->getTitleLabel()->getString() == "充值失败") {
                failed = d->getMessageLabel()->getString() == "用户取消";
                // Closed at once, so it does not stay open into later steps.
                d->dismiss(0, false);
            }
        EXPECT_EQ(failed, c.dialog) << c.code;
        // The wait layer is showing after code 0, but the next case expects it hidden, so 5.1 s
        // pass between rounds.
        stepSeconds(5.1);
    }
}

TEST_F(VipPaymentBridge, ALateResultAfterTheScreenWentReachesNobody) {
    pay(10007);
    ASSERT_TRUE(vip->isPayReceiver());
    // Replaces the VIP screen with a bare layer while the payment is still open. From here on vip
    // must not be used.
    runNode(engine::Layer::create());
    stepFrames(2);
    // The leaving screen has to clear itself as delegate; otherwise the late result below would be
    // delivered to an object that is gone.
    EXPECT_EQ(CBIAppPaySDK::sharedSDK()->getDelegate(), nullptr);
    fireResult(0, "ok");
    stepFrames(2);
    EXPECT_EQ(CBIAppPaySDK::sharedSDK()->getDelegate(), nullptr);
}

}  // namespace
