/*
 * Runs the framework's Java-facing calls with no Java VM present and checks that each one gives
 * its neutral value and logs the missing method. The web view is also driven from creation to
 * release, to show that its game-side state works alone.
 */
#include <gmock/gmock.h>

#include "CoreFramework/CFJniHelper.h"
#include "jni/support/BridgeCalls.h"
#include "support/ScreenTest.h"

using namespace coreframework;
using ::testing::ElementsAre;

// The headless client runs without a Java VM: nothing calls the load entry.
class NoJavaVM : public testkit::ScreenTest {
protected:
    // Empties the log after copying it, so each expectation sees just the lines written since the
    // previous one.
    std::vector<std::string> takeLog() {
        std::vector<std::string> lines = logLines();
        clearLog();
        return lines;
    }
};

TEST_F(NoJavaVM, EveryBridgeCallLogsTheMissingMethodAndYieldsItsNeutralValue) {
    ASSERT_EQ(CFJniHelper::getJavaVM(), nullptr);
    EXPECT_EQ(CFJniHelper::getEnv(), nullptr);
    for (const testkit::BridgeCall& call : testkit::staticBridgeCalls()) {
        EXPECT_TRUE(call.callIsNeutral()) << call.description;
        EXPECT_THAT(takeLog(), ElementsAre(call.description + " not exist!"));
    }
}

TEST_F(NoJavaVM, AWebViewStillWorksOnTheGameSide) {
    const std::string webView = "Java Class com.core.coreframework.CoreFrameworkWebView.";
    engine::RefPtr<CFWebView> view = CFWebView::createWithFrame(engine::Rect(40, 20, 400, 200));
    // The y axis is turned over: 320 - 20 - 200 = 100.
    EXPECT_EQ(view->getFrame(), engine::Rect(40, 100, 400, 200));  // pixels of the default 480 x 320 frame
    EXPECT_THAT(takeLog(), ElementsAre(webView + "createView() not exist!", webView + "setFrame() not exist!"));
    view->hide();
    EXPECT_FALSE(view->isLoading());
    EXPECT_THAT(takeLog(), ElementsAre(webView + "hide() not exist!", webView + "isLoading() not exist!"));
    // Letting the view go must log nothing.
    view.reset();
    stepFrames();
    EXPECT_THAT(takeLog(), ::testing::IsEmpty());
}
