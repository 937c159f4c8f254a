/*
 * Drives Java web views through JNI and brings their page events back to native delegates. Calls
 * go out through findViewMethod, which looks a Java method up by name and signature and gives an
 * empty result when there is no Java view, so calls on such a view do nothing. Events come in
 * through the exported functions at the end, carrying a list id, and postWebViewEvent queues them
 * for the render thread, where the id is turned back into a view. The view list and the id counter
 * are the shared state: the constructor registers a view, the destructor takes it out.
 */
#include "CoreFramework/CFWebView.h"

#include <algorithm>
#include <vector>

#include "CoreFramework/CFJavaClasses.h"
#include "CoreFramework/CFJniHelper.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace coreframework {

namespace {

// The live views, in creation order. Render thread only.
std::vector<CFWebView*> g_vecWebViewList;
// Counts up only, so a late event of a destroyed view cannot match a newer one: after views 0 and
// 1 are gone, the next view gets 2.
int g_nextListID = 0;

// Returns nullptr for an id whose view is already destroyed, which is normal for events that were
// still queued.
CFWebView* findWebView(int listID) {
    for (CFWebView* view : g_vecWebViewList) {
        if (view->getAndroidListID() == listID) return view;
    }
    return nullptr;
}

// Hands a page event over to the render thread, where it goes to the delegate
// of the live view with that list id, if the view and a delegate are there then.
template <class Event>
void postWebViewEvent(int listID, Event event) {
    // Only the id is captured, and the lookup waits until the task runs. A view pointer taken here
    // could dangle by then, because the view may be destroyed between posting and running.
    engine::Director::getInstance()->getRenderQueue()->post([listID, event = std::move(event)] {
        CFWebView* view = findWebView(listID);
        CFWebViewDelegate* delegate = view ? view->getDelegate() : nullptr;
        if (!delegate) return;
        // The delegate may release the view inside its callback. This reference keeps it alive
        // until the event is done, which matters for stopLoading after a refused load.
        engine::RefPtr<CFWebView> keep(view);
        event(view, delegate);
    });
}

// Design units to screen pixels with the origin at the top left.
engine::Rect toScreenPixels(const engine::Rect& design) {
    engine::View* glView = engine::Director::getInstance()->getOpenGLView();
    const engine::Rect bottomUp = glView->designToFrame(design);
    // The top edge is the frame height less the rectangle's upper edge: with a frame 800 high, a
    // rectangle at y 100 with height 200 ends at 300, so its top is 500 from above.
    return engine::Rect(bottomUp.origin.x, glView->getFrameSize().height - bottomUp.getMaxY(), bottomUp.size.width,
                        bottomUp.size.height);
}

engine::Rect wholeWindow() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    return engine::Rect(0, 0, size.width, size.height);
}

// Callers test the result before using it, so a view whose Java side could not be created logs a
// line and skips the call.
CFJniMethod findViewMethod(jobject javaView, const char* methodName, const char* signature) {
    if (!javaView) {
        engine::log("%s not exist!", CFJniHelper::describe(kJavaWebViewClass, methodName).c_str());
        return CFJniMethod();
    }
    return CFJniMethod::findInstance(kJavaWebViewClass, methodName, signature);
}

}  // namespace

// Registers the view and takes its id, but makes no Java view; that is left to init. The
// conversion needs the director's OpenGL view to exist already.
CFWebView::CFWebView() : m_frame(toScreenPixels(wholeWindow())), m_listID(g_nextListID++) {
    g_vecWebViewList.push_back(this);
}

CFWebView::~CFWebView() {
    if (m_javaView) {
        // destroy has to be called before the global reference is deleted, since the call is made
        // through that reference.
        if (CFJniMethod method = CFJniMethod::findInstance(kJavaWebViewClass, "destroy", "()V")) {
            method.callVoid(m_javaView);
        }
        if (JNIEnv* env = CFJniHelper::getEnv()) env->DeleteGlobalRef(m_javaView);
    }
    // The constructor put this view in the list and nothing else takes it out, so find does not
    // return end(), which erase would not accept.
    g_vecWebViewList.erase(std::find(g_vecWebViewList.begin(), g_vecWebViewList.end(), this));
}

CFWebView* CFWebView::create() { return createWithFrame(wholeWindow()); }

// The view is autoreleased, so a caller that wants to keep it has to retain it.
CFWebView* CFWebView::createWithFrame(const engine::Rect& frame) {
    CFWebView* view = new CFWebView();
    view->initWithFrame(frame);
    view->autorelease();
    return view;
}

void CFWebView::openURL(const std::string& url) {
    if (CFJniMethod method = CFJniMethod::findStaticAndLog(kJavaWebViewClass, "openURL", "(Ljava/lang/String;)V")) {
        method.callStaticVoid(url);
    }
}

bool CFWebView::init() {
    // A repeated call must not create a second Java view. After a failed attempt m_javaView is
    // still null, so a later call tries again.
    if (m_javaView) return true;
    CFJniMethod create = CFJniMethod::findStaticAndLog(kJavaWebViewClass, "createView",
                                                       "()Lcom/core/coreframework/CoreFrameworkWebView;");
    if (!create) return true;
    jobject local = create.callStaticObject();
    if (!local) return true;
    JNIEnv* env = create.getEnv();
    // A local reference is valid only on this thread and for a limited time; the global one lasts
    // until the destructor deletes it. The local one is dropped at once so that such references do
    // not pile up.
    m_javaView = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    if (CFJniMethod method = findViewMethod(m_javaView, "init", "(I)V")) method.callVoid(m_javaView, m_listID);
    return true;
}

bool CFWebView::initWithFrame(const engine::Rect& frame) {
    // Must come before setFrame, which can only reach Java once m_javaView is set.
    init();
    setFrame(frame);
    return true;
}

void CFWebView::setFrame(const engine::Rect& frame) {
    // Stored even without a Java view. It keeps its fractions, so getFrame may report 10.9 where
    // Java was given 10.
    m_frame = toScreenPixels(frame);
    if (CFJniMethod method = findViewMethod(m_javaView, "setFrame", "(IIII)V")) {
        // Whole pixels, cut towards 0.
        method.callVoid(m_javaView, static_cast<int>(m_frame.origin.x), static_cast<int>(m_frame.origin.y),
                        static_cast<int>(m_frame.size.width), static_cast<int>(m_frame.size.height));
    }
}

// Fits only Java methods without arguments that return void, as the signature is part of the
// lookup.
void CFWebView::callJava(const char* methodName) const {
    if (CFJniMethod method = findViewMethod(m_javaView, methodName, "()V")) method.callVoid(m_javaView);
}

// The Java side answers with an int, where anything but 0 means yes. A missing view or method
// reads as false, and callInt is then not reached.
bool CFWebView::askJava(const char* methodName) const {
    CFJniMethod method = findViewMethod(m_javaView, methodName, "()I");
    return method && method.callInt(m_javaView) != 0;
}

void CFWebView::show() { callJava("show"); }

void CFWebView::hide() { callJava("hide"); }

void CFWebView::loadRequest(const std::string& url) {
    if (CFJniMethod method = findViewMethod(m_javaView, "loadRequest", "(Ljava/lang/String;)V")) {
        method.callVoid(m_javaView, url);
    }
}

void CFWebView::reload() { callJava("reload"); }

void CFWebView::stopLoading() { callJava("stopLoading"); }

void CFWebView::goBack() { callJava("goBack"); }

void CFWebView::goForward() { callJava("goForward"); }

bool CFWebView::canGoBack() const { return askJava("canGoBack"); }

bool CFWebView::canGoForward() const { return askJava("canGoForward"); }

bool CFWebView::isLoading() const { return askJava("isLoading"); }

bool CFWebView::isScalesPageToFit() const { return askJava("isScalesPageToFit"); }

}  // namespace coreframework

// The Java web view's page events. They arrive on a Java thread; each copies
// its texts at once and hands the event to the render thread.

using coreframework::CFJniHelper;
using coreframework::CFWebView;
using coreframework::CFWebViewDelegate;

// The Java thread does not wait for the render thread (which stands still in
// the background): the load goes ahead, and a delegate that refuses it stops it.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_core_coreframework_CoreFrameworkWebView_nativeWebViewShouldStartLoadWithRequest(JNIEnv* env, jobject,
                                                                                         jint listID, jstring url) {
    // The text is converted before posting because env and the jstring belong to this Java call
    // and cannot be used later on the render thread.
    coreframework::postWebViewEvent(
        listID, [address = CFJniHelper::jstringToString(env, url)](CFWebView* view, CFWebViewDelegate* delegate) {
            if (!delegate->webViewShouldStartLoadWithRequest(view, address)) view->stopLoading();
        });
    return JNI_TRUE;
}

extern "C" JNIEXPORT void JNICALL
Java_com_core_coreframework_CoreFrameworkWebView_nativeWebViewDidStartLoad(JNIEnv*, jobject, jint listID) {
    // Only the id crosses to the render thread, as this event has no text to convert.
    coreframework::postWebViewEvent(
        listID, [](CFWebView* view, CFWebViewDelegate* delegate) { delegate->webViewDidStartLoad(view); });
}

extern "C" JNIEXPORT void JNICALL
Java_com_core_coreframework_CoreFrameworkWebView_nativeWebViewDidFinishLoad(JNIEnv*, jobject, jint listID) {
    coreframework::postWebViewEvent(
        listID, [](CFWebView* view, CFWebViewDelegate* delegate) { delegate->webViewDidFinishLoad(view); });
}

extern "C" JNIEXPORT void JNICALL
Java_com_core_coreframework_CoreFrameworkWebView_nativeWebViewDidFailLoadWithError(JNIEnv*, jobject, jint listID) {
    coreframework::postWebViewEvent(
        listID, [](CFWebView* view, CFWebViewDelegate* delegate) { delegate->webViewDidFailLoadWithError(view); });
}
