package com.core.coreframework;

import testkit.CallLog;

/**
 * The web view of the app's Java part. Views are numbered in creation order
 * in the call log ("view0.show()"); the list id is what the game gave.
 */
public class CoreFrameworkWebView {
    private final String name;
    private int listId = -1;

    private CoreFrameworkWebView(boolean registered) {
        name = registered ? "view" + CallLog.register(this) : "carrier";
    }

    public static CoreFrameworkWebView createView() {
        CallLog.call("createView");
        return new CoreFrameworkWebView(true);
    }

    public static void openURL(String url) {
        CallLog.call("openURL", url);
    }

    private void log(String method, Object... args) {
        CallLog.call(name + "." + method, args);
    }

    public void init(int id) {
        listId = id;
        log("init", id);
    }

    public void setFrame(int x, int y, int width, int height) {
        log("setFrame", x, y, width, height);
    }

    public void show() { log("show"); }
    public void hide() { log("hide"); }
    public void reload() { log("reload"); }
    public void stopLoading() { log("stopLoading"); }
    public void goBack() { log("goBack"); }
    public void goForward() { log("goForward"); }
    public void destroy() { log("destroy"); }

    public void loadRequest(String url) {
        log("loadRequest", url);
    }

    public int canGoBack() { return ask("canGoBack"); }
    public int canGoForward() { return ask("canGoForward"); }
    public int isLoading() { return ask("isLoading"); }
    public int isScalesPageToFit() { return ask("isScalesPageToFit"); }

    private int ask(String method) {
        log(method);
        return CallLog.replyInt(method, 0);
    }

    private native boolean nativeWebViewShouldStartLoadWithRequest(int id, String url);
    private native void nativeWebViewDidStartLoad(int id);
    private native void nativeWebViewDidFinishLoad(int id);
    private native void nativeWebViewDidFailLoadWithError(int id);

    /** The list id the game gave the view created index-th. */
    public static int listIdOf(int index) {
        return ((CoreFrameworkWebView) CallLog.object(index)).listId;
    }

    /**
     * Sends a page event for a list id from a Java thread, as the Android web
     * view client does, and records what the native side answered.
     */
    public static void firePageEvent(String event, int id, String url) throws InterruptedException {
        CoreFrameworkWebView carrier = new CoreFrameworkWebView(false);
        CallLog.onJavaThread(() -> {
            switch (event) {
                case "shouldStart":
                    boolean allowed = carrier.nativeWebViewShouldStartLoadWithRequest(id, new String(url));
                    CallLog.call("shouldStartAnswered", allowed);
                    break;
                case "didStart":
                    carrier.nativeWebViewDidStartLoad(id);
                    break;
                case "didFinish":
                    carrier.nativeWebViewDidFinishLoad(id);
                    break;
                case "didFail":
                    carrier.nativeWebViewDidFailLoadWithError(id);
                    break;
                default:
                    throw new IllegalArgumentException(event);
            }
        });
    }
}
