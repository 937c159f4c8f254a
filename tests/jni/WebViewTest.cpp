/*
 * Drives CFWebView through the JNI bridge in an embedded JVM and checks both directions of
 * traffic. Downward, a test operates a view and compares the Java side's call log; taking the log
 * also clears it, so several tests take and drop the creation calls before the part they check.
 * Upward, firePageEvent raises a page event from Java with a view's list id, and a recording
 * delegate notes what arrives once stepFrames has run. ElementsAre compares a whole list in order,
 * so an extra call fails a test just as a missing one does.
 */
#include <gmock/gmock.h>

#include <thread>

#include "CoreFramework/CFWebView.h"
#include "engine/core/Director.h"
#include "jni/support/JavaTestKit.h"

using namespace coreframework;
using engine::Rect;
using engine::RefPtr;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Records the page events it receives and the thread they ran on.
class RecordingWebViewDelegate : public CFWebViewDelegate {
public:
    // Refuses a url that contains "blocked" anywhere and lets others through. The request is
    // recorded either way.
    bool webViewShouldStartLoadWithRequest(CFWebView* view, const std::string& url) override {
        record(view, "shouldStart " + url);
        return url.find("blocked") == std::string::npos;
    }
    void webViewDidStartLoad(CFWebView* view) override { record(view, "didStart"); }
    void webViewDidFinishLoad(CFWebView* view) override { record(view, "didFinish"); }
    void webViewDidFailLoadWithError(CFWebView* view) override { record(view, "didFail"); }

    // The three lists grow together in record, so the same index in each belongs to one event.
    std::vector<std::string> events;
    std::vector<CFWebView*> views;
    std::vector<std::thread::id> threads;

private:
    void record(CFWebView* view, const std::string& event) {
        events.push_back(event);
        views.push_back(view);
        threads.push_back(std::this_thread::get_id());
    }
};

// The url stays empty for events other than shouldStart. Both Java strings outlive the call: jurl
// lasts to the end of the scope, the temporary for the event name to the end of the full
// expression.
void firePageEvent(const char* event, int listID, const std::string& url = "") {
    testkit::JavaString jurl(url);
    testkit::callStaticVoid("com/core/coreframework/CoreFrameworkWebView", "firePageEvent",
                            "(Ljava/lang/String;ILjava/lang/String;)V", testkit::JavaString(event).get(),
                            static_cast<jint>(listID), jurl.get());
}

// The index counts the Java views of a test from 0 in the order of their creation, while the list
// id is the native side's number, so the two need not agree. initCall(1, 7) gives "view1.init(7)".
std::string initCall(int index, int listID) {
    return "view" + std::to_string(index) + ".init(" + std::to_string(listID) + ")";
}

class WebView : public testkit::JniTest {
protected:
    // The frame size is set after the base set-up, so it is the one in force when the test body
    // starts.
    void SetUp() override {
        JniTest::SetUp();
        setFrameSize(960, 640);
    }
    // The design size is given again after each new frame size, so that scale and letterbox follow
    // it. ShowAll takes the smaller ratio: 1280x720 offers 1280 / 480 = 2.67 and 720 / 320 = 2.25,
    // so the scale is 2.25.
    static void setFrameSize(float width, float height) {
        engine::View* view = engine::Director::getInstance()->getOpenGLView();
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(480, 320, engine::View::Policy::ShowAll);
    }
};

}  // namespace

TEST_F(WebView, CreationMakesTheJavaViewGivesItTheListIdAndPlacesIt) {
    RefPtr<CFWebView> view = CFWebView::createWithFrame(Rect(40, 60, 400, 200));
    const int id = view->getAndroidListID();
    // Scale 2 turns x 40 into 80 and the size 400x200 into 800x400. Design y runs up from the
    // bottom and Java's down from the top, so the top edge is 320 - 60 - 200 = 60, or 120 pixels.
    EXPECT_THAT(testkit::takeJavaCalls(),
                ElementsAre("createView()", initCall(0, id), "view0.setFrame(80, 120, 800, 400)"));
    // getFrame returns the pixel rectangle sent to Java, not the design rectangle passed in.
    EXPECT_EQ(view->getFrame(), Rect(80, 120, 800, 400));
    EXPECT_EQ(view->getDelegate(), nullptr);
    EXPECT_EQ(view->getURL(), nullptr);
    EXPECT_THAT(takeLog(), ElementsAre("Java Class com.core.coreframework.CoreFrameworkWebView.createView() find!"));

    // Without a frame the view covers the whole 480x320 design, which is 960x640 pixels here.
    RefPtr<CFWebView> whole = CFWebView::create();
    EXPECT_THAT(testkit::takeJavaCalls(),
                ElementsAre("createView()", initCall(1, whole->getAndroidListID()), "view1.setFrame(0, 0, 960, 640)"));
}

TEST_F(WebView, FramesGoToJavaInWholeScreenPixelsFromTheTopLeft) {
    // In the third case 100 + 10 * 2.25 = 122.5 goes out as 122, (320 - 20 - 50) * 2.25 = 562.5 as
    // 562 and 50 * 2.25 = 112.5 as 112. In the last the scale is 1 and the top is 320 - 300 - 20 =
    // 0.
    struct Case {
        float frameWidth, frameHeight;
        Rect design;
        const char* call;
    } cases[] = {
        {960, 640, Rect(40, 60, 400, 200), "view0.setFrame(80, 120, 800, 400)"},
        // Scale 2.25 with a letterbox of 100 pixels left and right.
        {1280, 720, Rect(0, 0, 480, 320), "view0.setFrame(100, 0, 1080, 720)"},
        {1280, 720, Rect(10, 20, 100, 50), "view0.setFrame(122, 562, 225, 112)"},
        {480, 320, Rect(0, 300, 480, 20), "view0.setFrame(0, 0, 480, 20)"},
    };
    RefPtr<CFWebView> view = CFWebView::create();
    testkit::takeJavaCalls();
    for (const Case& c : cases) {
        // The screen changes before setFrame, which converts with the scale then in force.
        setFrameSize(c.frameWidth, c.frameHeight);
        view->setFrame(c.design);
        EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre(c.call));
    }
}

TEST_F(WebView, OperationsReachTheJavaView) {
    RefPtr<CFWebView> view = CFWebView::create();
    testkit::takeJavaCalls();
    view->loadRequest("https://notice.example.cn/公告?sid=7");
    view->show();
    // Adds no entry to the Java log: the expected list goes from show straight to hide.
    view->setScalesPageToFit(true);
    view->hide();
    view->reload();
    view->stopLoading();
    view->goBack();
    view->goForward();
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("view0.loadRequest(\"https://notice.example.cn/公告?sid=7\")",
                                                      "view0.show()", "view0.hide()", "view0.reload()",
                                                      "view0.stopLoading()", "view0.goBack()", "view0.goForward()"));

    // "2" shows that an answer other than 1 counts as true too. canGoForward and isScalesPageToFit
    // have no answer set and come back false.
    testkit::answerJava("canGoBack", "1");
    testkit::answerJava("isLoading", "2");
    EXPECT_TRUE(view->canGoBack());
    EXPECT_FALSE(view->canGoForward());
    EXPECT_TRUE(view->isLoading());
    EXPECT_FALSE(view->isScalesPageToFit());
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("view0.canGoBack()", "view0.canGoForward()", "view0.isLoading()",
                                                      "view0.isScalesPageToFit()"));
}

TEST_F(WebView, OpensAnAddressInTheBrowser) {
    CFWebView::openURL("https://portal.example.cn/");
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("openURL(\"https://portal.example.cn/\")"));
    EXPECT_THAT(takeLog(), ElementsAre("Java Class com.core.coreframework.CoreFrameworkWebView.openURL() find!"));
}

TEST_F(WebView, DestructionTellsTheJavaViewAndLetsItGo) {
    RefPtr<CFWebView> view = CFWebView::create();
    stepFrames();  // the pool lets go of the new view
    testkit::takeJavaCalls();
    EXPECT_FALSE(testkit::isJavaObjectCollected(0)) << "the view holds its Java view";
    // With the pool's reference gone this drops the last one, so the view is destroyed here and
    // not at a later frame.
    view.reset();
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("view0.destroy()"));
    EXPECT_TRUE(testkit::isJavaObjectCollected(0)) << "the global reference was deleted";
}

TEST_F(WebView, PageEventsReachTheLiveViewOfTheirIdOnTheRenderThreadNextFrame) {
    // Declared before the views and so destroyed after them, since setDelegate is given a plain
    // pointer.
    RecordingWebViewDelegate first, second, third;
    RefPtr<CFWebView> a = CFWebView::create();
    RefPtr<CFWebView> b = CFWebView::create();
    stepFrames();  // the pool lets go of the new views
    a->setDelegate(&first);
    b->setDelegate(&second);
    const int idA = a->getAndroidListID();
    const int idB = b->getAndroidListID();

    a.reset();
    EXPECT_EQ(b->getAndroidListID(), idB) << "ids are never moved";
    RefPtr<CFWebView> c = CFWebView::create();
    c->setDelegate(&third);
    EXPECT_NE(c->getAndroidListID(), idA) << "ids are never reused";
    EXPECT_NE(c->getAndroidListID(), idB);

    // The Java view of b sends the id it was given.
    firePageEvent("didFinish", testkit::callStaticInt("com/core/coreframework/CoreFrameworkWebView", "listIdOf", "(I)I",
                                                      static_cast<jint>(1)));
    EXPECT_THAT(second.events, IsEmpty()) << "not before the frame";
    stepFrames();
    EXPECT_THAT(second.events, ElementsAre("didFinish"));
    EXPECT_THAT(second.views, ElementsAre(b.get()));
    EXPECT_THAT(second.threads, ElementsAre(std::this_thread::get_id()));

    // Events for the destroyed view and for an id nobody has reach no one.
    firePageEvent("didStart", idA);
    firePageEvent("didFail", c->getAndroidListID() + 1);
    stepFrames();
    EXPECT_THAT(first.events, IsEmpty());
    EXPECT_THAT(second.events, ElementsAre("didFinish"));
    EXPECT_THAT(third.events, IsEmpty());

    // A delegate cleared before the frame is not called.
    firePageEvent("didFail", idB);
    // The event is already on its way when the delegate is cleared, so the delegate has to be
    // looked up at delivery, not at firing.
    b->setDelegate(nullptr);
    firePageEvent("didStart", c->getAndroidListID());
    stepFrames();
    EXPECT_THAT(second.events, ElementsAre("didFinish"));
    EXPECT_THAT(third.events, ElementsAre("didStart"));
}

TEST_F(WebView, ShouldStartIsAnsweredAtOnceAndARefusalStopsTheLoad) {
    RecordingWebViewDelegate delegate;
    RefPtr<CFWebView> view = CFWebView::create();
    view->setDelegate(&delegate);
    testkit::takeJavaCalls();

    firePageEvent("shouldStart", view->getAndroidListID(), "https://notice.example.cn/公告");
    firePageEvent("shouldStart", view->getAndroidListID(), "https://blocked.example.com/");
    // Java gets true for both urls before the delegate has been asked, so the answer cannot carry
    // its refusal.
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("shouldStartAnswered(true)", "shouldStartAnswered(true)"));
    EXPECT_THAT(delegate.events, IsEmpty());

    stepFrames();
    EXPECT_THAT(delegate.events,
                ElementsAre("shouldStart https://notice.example.cn/公告", "shouldStart https://blocked.example.com/"));
    // The refusal takes effect here instead, as one stopLoading for the second url.
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("view0.stopLoading()"));
}

TEST_F(WebView, AViewWithoutDelegateIgnoresItsEvents) {
    RefPtr<CFWebView> view = CFWebView::create();
    testkit::takeJavaCalls();
    // A recording delegate would refuse this url; without one there is no refusal and so no
    // stopLoading.
    firePageEvent("shouldStart", view->getAndroidListID(), "https://blocked.example.com/");
    firePageEvent("didFinish", view->getAndroidListID());
    stepFrames();
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("shouldStartAnswered(true)"));
}
