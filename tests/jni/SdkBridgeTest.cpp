/*
 * Checks the carrier and payment bridges in both directions. Downward, a C++ call must reach its
 * Java responder with the right arguments, read back from the kit's record of calls. Upward, a
 * result fired on a Java thread is held until the next frame and then given to the delegate set at
 * that moment. Tests of results therefore fire first, step a frame and then look at the delegate.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <thread>

#include "CoreFramework/CBIAppPaySDK.h"
#include "CoreFramework/CBMobileSDK.h"
#include "jni/support/JavaTestKit.h"

using namespace coreframework;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// JNI looks classes up with slashes; the log lines checked below name the same package with dots.
const char* const kPayClass = "com/sdkcombine/sdkmobile/CBIAppPaySDKResponder";

// Records the results it receives and the thread they ran on.
class RecordingPayDelegate final : public CBIAppPaySDKDelegate {
public:
    void onSDKInitFinish() override { record("initFinish"); }
    void onLoginFinish(int code, const std::string& text) override {
        record("loginFinish " + std::to_string(code) + " " + text);
    }
    void onPayFinish(int code, const std::string& text) override {
        record("payFinish " + std::to_string(code) + " " + text);
    }

    std::vector<std::string> results;
    std::vector<std::thread::id> threads;

private:
    // Both lists grow together, so the thread at an index belongs to the result at that index.
    void record(const std::string& result) {
        results.push_back(result);
        threads.push_back(std::this_thread::get_id());
    }
};

// The SDK reports a result from a thread of its own, which has ended when this returns.
void fireResult(const char* result, int code = 0, const std::string& text = "") {
    // The Java string is a named local, so it outlives the call that uses its reference. The
    // temporary for the result name lives until the end of that full call as well.
    testkit::JavaString jtext(text);
    testkit::callStaticVoid(kPayClass, "fireResult", "(Ljava/lang/String;ILjava/lang/String;)V",
                            testkit::JavaString(result).get(), static_cast<jint>(code), jtext.get());
}

class SdkBridge : public testkit::JniTest {
protected:
    // The delegates are locals of the tests and are gone by now, so the SDK object that may still
    // point to one is released here.
    void TearDown() override {
        CBIAppPaySDK::releaseSDK();
        CBMobileSDK::releaseSDK();
        JniTest::TearDown();
    }
};

}  // namespace

TEST_F(SdkBridge, CarrierCallsReachTheResponder) {
    CBMobileSDK* sdk = CBMobileSDK::sharedSDK();
    sdk->initialize();
    sdk->viewMoreGames();
    sdk->exit();
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("initialize()", "viewMoreGames()", "exit()"));
    EXPECT_THAT(takeLog(), ElementsAre("Java Class com.sdkcombine.sdkmobile.CBMobileSDKResponder.initialize() find!",
                                       "Java Class com.sdkcombine.sdkmobile.CBMobileSDKResponder.viewMoreGames() find!",
                                       "Java Class com.sdkcombine.sdkmobile.CBMobileSDKResponder.exit() find!"));
}

// Just "1" switches music on among real answers; "2" does not count as true. "!throw" stands for a
// call that gives no answer, and then music stays on.
TEST_F(SdkBridge, MusicIsOnForAnAnswerOfOneOrNoAnswer) {
    struct Case {
        const char* answer;
        bool enabled;
    } cases[] = {{"1", true}, {"2", false}, {"0", false}, {"-1", false}, {"!throw", true}};
    for (const Case& c : cases) {
        testkit::answerJava("isMusicEnabled", c.answer);
        EXPECT_EQ(CBMobileSDK::sharedSDK()->isMusicEnabled(), c.enabled) << c.answer;
        EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("isMusicEnabled()"));
    }
}

// The short init(0) sends the stored id and key, while the long form sends the pair it is given.
// The log is matched line for line, so any extra line showing the key would fail.
TEST_F(SdkBridge, PaymentInitPassesTheConfiguredIdAndKeyAndNoLogShowsThem) {
    CBIAppPaySDK* sdk = CBIAppPaySDK::sharedSDK();
    sdk->setApplicationInfo("3002469813", "MIICXAIBAAKBgQCvY5secret");
    sdk->init(0);
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("init(0, \"3002469813\", \"MIICXAIBAAKBgQCvY5secret\")"));
    sdk->init(0, "3002469814", "otherKey");
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("init(0, \"3002469814\", \"otherKey\")"));
    EXPECT_THAT(takeLog(), ElementsAre("Java Class com.sdkcombine.sdkmobile.CBIAppPaySDKResponder.init() find!",
                                       "Java Class com.sdkcombine.sdkmobile.CBIAppPaySDKResponder.init() find!"));
}

TEST_F(SdkBridge, PaymentCallsPassTheirArgumentsInOrder) {
    CBIAppPaySDK* sdk = CBIAppPaySDK::sharedSDK();
    // The flag crosses to Java as a number: true arrives as 1, false as 0.
    sdk->login(true);
    sdk->login(false);
    // Chinese text and empty strings are part of the check: neither may be altered or left out on
    // the way.
    sdk->startPay(1, 42, "订单-20240517-0001", 12, "", "reply-text");
    sdk->startPay(1, 7, "o", 6, "", "");
    EXPECT_THAT(testkit::takeJavaCalls(),
                ElementsAre("login(1)", "login(0)", "startPay(1, 42, \"订单-20240517-0001\", 12, \"\", \"reply-text\")",
                            "startPay(1, 7, \"o\", 6, \"\", \"\")"));
}

// A channel id is copied into a field of fixed size with room for six characters and a closing
// zero, so "1234567890" becomes "123456".
TEST_F(SdkBridge, ChannelIdsComeFromJavaAndGoBoundedIntoTheirFields) {
    CBIAppPaySDK* sdk = CBIAppPaySDK::sharedSDK();
    EXPECT_EQ(sdk->getChannelId(), "100023");
    EXPECT_EQ(sdk->getChildChannelId(), "7");
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("getChannelId()", "getChildChannelId()"));

    struct Case {
        std::string id;
        const char field[CBIAppPaySDK::kChannelIdFieldSize];
    } cases[] = {
        {"100023", {'1', '0', '0', '0', '2', '3', 0}},
        {"7", {'7', 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0}},
        {"1234567890", {'1', '2', '3', '4', '5', '6', 0}},
    };
    for (const Case& c : cases) {
        testkit::answerJava("getChannelId", c.id);
        char field[CBIAppPaySDK::kChannelIdFieldSize];
        // Filling the field with 'x' first shows whether the copy clears the rest: for "7", the
        // bytes after the digit must all be zero, not leftover letters.
        std::memset(field, 'x', sizeof field);
        CBIAppPaySDK::copyChannelId(sdk->getChannelId(), field);
        EXPECT_EQ(std::memcmp(field, c.field, sizeof field), 0) << c.id;
    }
}

TEST_F(SdkBridge, APaymentResultFromAJavaThreadReachesTheDelegateOnTheRenderThreadNextFrame) {
    RecordingPayDelegate delegate;
    CBIAppPaySDK::sharedSDK()->setDelegate(&delegate);
    fireResult("payFinish", 0, "支付成功 🎉 order-0001");
    EXPECT_THAT(delegate.results, IsEmpty()) << "not on the Java thread";
    stepFrames();
    EXPECT_THAT(delegate.results, ElementsAre("payFinish 0 支付成功 🎉 order-0001"));
    EXPECT_THAT(delegate.threads, ElementsAre(std::this_thread::get_id()));
    stepFrames();
    // A second frame must not deliver the same result again.
    EXPECT_EQ(delegate.results.size(), 1u);
}

TEST_F(SdkBridge, InitAndLoginResultsReachTheirOperations) {
    RecordingPayDelegate delegate;
    CBIAppPaySDK::sharedSDK()->setDelegate(&delegate);
    fireResult("initFinish");
    // Both results wait for the same frame and must arrive in the order they were fired.
    fireResult("loginFinish", 3, "登录失败");
    stepFrames();
    EXPECT_THAT(delegate.results, ElementsAre("initFinish", "loginFinish 3 登录失败"));
}

TEST_F(SdkBridge, AResultWithoutDelegateIsDropped) {
    fireResult("payFinish", 0, "ok");
    // The frame runs while no delegate is set. A result that was kept for later would reach the
    // delegate set below and fail the test.
    stepFrames();
    RecordingPayDelegate delegate;
    CBIAppPaySDK::sharedSDK()->setDelegate(&delegate);
    stepFrames();
    EXPECT_THAT(delegate.results, IsEmpty());
}

// The delegate has to be looked up at delivery, not when the result is fired. A pointer taken at
// firing would lead to a destroyed object here.
TEST_F(SdkBridge, AScreenThatClearedItselfAsDelegateBeforeTheFrameIsNotCalled) {
    auto screen = std::make_unique<RecordingPayDelegate>();
    CBIAppPaySDK::sharedSDK()->setDelegate(screen.get());
    fireResult("payFinish", 1, "cancelled");
    // The screen goes before the result is delivered; its destructor clears the delegate.
    CBIAppPaySDK::sharedSDK()->setDelegate(nullptr);
    // Destroys the delegate while its result is still waiting for the frame.
    screen.reset();
    stepFrames();
    EXPECT_EQ(CBIAppPaySDK::sharedSDK()->getDelegate(), nullptr);
}
