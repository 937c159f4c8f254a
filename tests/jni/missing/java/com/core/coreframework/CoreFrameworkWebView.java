package com.core.coreframework;

import testkit.CallLog;

/** A web view that can be created but offers none of the view's operations. */
public class CoreFrameworkWebView {
    private final int index;

    private CoreFrameworkWebView() {
        index = CallLog.register(this);
    }

    public static CoreFrameworkWebView createView() {
        CallLog.call("createView");
        return new CoreFrameworkWebView();
    }

    public void init(int id) {
        CallLog.call("view" + index + ".init", id);
    }
}
