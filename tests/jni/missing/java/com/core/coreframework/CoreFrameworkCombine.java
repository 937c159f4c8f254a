package com.core.coreframework;

import testkit.CallLog;

/** An older Java part: the device facts are missing, getModel has another signature. */
public class CoreFrameworkCombine {
    public static int getModel() {
        CallLog.call("getModel");
        return 7;
    }
}
