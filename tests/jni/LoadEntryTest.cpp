/*
 * Checks how the native library is tied to the Java VM: which VM it keeps, how long a thread of
 * its own stays attached, and whether its calls release their local references. The tests call the
 * ordinary bridge classes and read the outcome from the kit's thread count, recorded calls and VM
 * messages.
 */
#include <gmock/gmock.h>

#include <thread>

#include "CoreFramework/CBIAppPaySDK.h"
#include "CoreFramework/CBMobileSDK.h"
#include "CoreFramework/CFDatePlatform.h"
#include "CoreFramework/CFDevice.h"
#include "CoreFramework/CFJniHelper.h"
#include "CoreFramework/CFMessageComposeView.h"
#include "CoreFramework/CFWebView.h"
#include "jni/support/JavaTestKit.h"

using coreframework::CFDevice;
using coreframework::CFJniHelper;

using LoadEntry = testkit::JniTest;

TEST_F(LoadEntry, KeepsTheVmThatLoadedTheLibraryAndAnswersJni14) {
    // The VM called the load entry when the Java side loaded the library.
    EXPECT_EQ(CFJniHelper::getJavaVM(), testkit::javaVM());
    // Calling the entry a second time with the same VM must be harmless: it returns the same
    // version and the kept pointer does not change.
    EXPECT_EQ(JNI_OnLoad(testkit::javaVM(), nullptr), JNI_VERSION_1_4);
    EXPECT_EQ(CFJniHelper::getJavaVM(), testkit::javaVM());
}

TEST_F(LoadEntry, ANativeThreadIsAttachedForItsCallsAndDetachedWhenItEnds) {
    const int before = testkit::javaThreadCount();
    std::string model;
    int during = 0;
    std::thread worker([&] {
        model = CFDevice::currentDevice()->getModel();
        // Counted on the worker after its call, so the attachment must last beyond the single
        // call.
        during = testkit::javaThreadCount();
    });
    // After the join the thread has ended, so its detaching is done before the last count, and
    // model and during can be read without a race.
    worker.join();
    EXPECT_EQ(model, "Pixel 8");
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(testkit::javaThreadCount(), before);
    EXPECT_THAT(testkit::takeJavaCalls(), ::testing::ElementsAre("getModel()"));
}

TEST_F(LoadEntry, BridgeCallsLeaveNoLocalReferencesBehind) {
    // Local references of a thread outside any native call live until the
    // thread ends; -Xcheck:jni reports more than 32 of them.
    for (int i = 0; i < 40; ++i) {
        CFDevice::currentDevice()->getModel();
        coreframework::CFDatePlatform::getCurrentDate();
        coreframework::CFMessageComposeView::sendSMS("10658008", "1");
        engine::RefPtr<coreframework::CFWebView> view = coreframework::CFWebView::create();
        view->loadRequest("https://notice.example.cn/");
        view->isLoading();
        coreframework::CBIAppPaySDK::sharedSDK()->startPay(1, 2, "order", 3, "", "");
        coreframework::CBIAppPaySDK::sharedSDK()->getChannelId();
        coreframework::CBMobileSDK::sharedSDK()->isMusicEnabled();
        stepFrames();
    }
    testkit::takeJavaCalls();
    EXPECT_EQ(testkit::takeJvmMessages(), "");
}
