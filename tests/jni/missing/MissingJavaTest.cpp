#include <gmock/gmock.h>

#include "CoreFramework/CFWebView.h"
#include "jni/support/BridgeCalls.h"
#include "jni/support/JavaTestKit.h"

using namespace coreframework;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The Java side here is an older one: CoreFrameworkCombine has only a
// getModel of another signature, the web view can only be created, the
// carrier responder has no methods and the payment responder is missing.
using MissingJava = testkit::JniTest;

TEST_F(MissingJava, EveryBridgeCallLogsTheMissingMethodAndYieldsItsNeutralValue) {
    for (const testkit::BridgeCall& call : testkit::staticBridgeCalls()) {
        EXPECT_TRUE(call.callIsNeutral()) << call.description;
        EXPECT_THAT(takeLog(), ElementsAre(call.description + " not exist!"));
    }
    EXPECT_THAT(testkit::takeJavaCalls(), IsEmpty()) << "getModel of another signature is not called";
}

TEST_F(MissingJava, AWebViewWithoutOperationsLogsEachAndStillGoes) {
    engine::RefPtr<CFWebView> view = CFWebView::createWithFrame(engine::Rect(0, 0, 240, 160));
    stepFrames();  // the pool lets go of the new view
    EXPECT_THAT(testkit::takeJavaCalls(),
                ElementsAre("createView()", "view0.init(" + std::to_string(view->getAndroidListID()) + ")"));
    const std::string webView = "Java Class com.core.coreframework.CoreFrameworkWebView.";
    EXPECT_THAT(takeLog(), ElementsAre(webView + "createView() find!", webView + "setFrame() not exist!"));

    view->show();
    EXPECT_FALSE(view->canGoBack());
    view->loadRequest("https://notice.example.cn/");
    EXPECT_THAT(takeLog(), ElementsAre(webView + "show() not exist!", webView + "canGoBack() not exist!",
                                       webView + "loadRequest() not exist!"));

    view.reset();
    EXPECT_THAT(takeLog(), ElementsAre(webView + "destroy() not exist!"));
    EXPECT_TRUE(testkit::isJavaObjectCollected(0)) << "the global reference was deleted all the same";
}
