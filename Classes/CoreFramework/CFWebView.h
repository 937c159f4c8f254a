#pragma once

#include <jni.h>

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/String.h"

namespace coreframework {

class CFWebView;

// Receives a web view's page events, on the render thread.
class CFWebViewDelegate {
public:
    // Asked when a page is about to load; false stops the load.
    virtual bool webViewShouldStartLoadWithRequest(CFWebView* /*view*/, const std::string& /*url*/) { return true; }
    virtual void webViewDidStartLoad(CFWebView* /*view*/) {}
    virtual void webViewDidFinishLoad(CFWebView* /*view*/) {}
    virtual void webViewDidFailLoadWithError(CFWebView* /*view*/) {}

protected:
    ~CFWebViewDelegate() = default;
};

// A web page shown over the game by the app's Java part. The view holds its
// Java counterpart for its whole life and tells it to go when it goes.
//
// Every view has a list id that is never given to another view; the Java view
// passes it back with each page event, and an event for a view that is gone
// reaches nobody. Page events come from a Java thread and run on the render
// thread at the start of the next frame.
class CFWebView : public engine::Ref {
public:
    // A view over the whole window.
    static CFWebView* create();
    // A view with a frame in design units.
    static CFWebView* createWithFrame(const engine::Rect& frame);
    // Opens an address in the phone's browser, outside the game.
    static void openURL(const std::string& url);

    ~CFWebView() override;

    virtual CFWebViewDelegate* getDelegate() const { return m_delegate; }
    // Not owned; a delegate that goes first clears itself here.
    virtual void setDelegate(CFWebViewDelegate* delegate) { m_delegate = delegate; }
    // The address; nothing sets it.
    virtual engine::String* getURL() const { return m_url.get(); }
    // The frame in screen pixels, origin top left.
    virtual const engine::Rect& getFrame() const { return m_frame; }
    virtual int getAndroidListID() const { return m_listID; }

    // Creates the Java view and gives it the list id. True also when the Java
    // part lacks the methods.
    bool init();
    bool initWithFrame(const engine::Rect& frame);

    // Places the view: design units to screen pixels with the view's
    // show-all scale and letterbox offsets, origin moved to the top left.
    void setFrame(const engine::Rect& frame);
    void show();
    void hide();
    void loadRequest(const std::string& url);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    bool isScalesPageToFit() const;
    // Has no effect; the flag is neither kept nor passed on.
    void setScalesPageToFit(bool /*scales*/) {}

private:
    CFWebView();

    void callJava(const char* methodName) const;
    bool askJava(const char* methodName) const;

    jobject m_javaView = nullptr;  // global reference
    engine::Rect m_frame;
    engine::RefPtr<engine::String> m_url;
    CFWebViewDelegate* m_delegate = nullptr;
    int m_listID;
};

}  // namespace coreframework
