package com.sdkcombine.sdkmobile;

import testkit.CallLog;

/** The carrier's game SDK as the app's Java part offers it. */
public class CBMobileSDKResponder {
    public static void initialize() { CallLog.call("initialize"); }
    public static void exit() { CallLog.call("exit"); }
    public static void viewMoreGames() { CallLog.call("viewMoreGames"); }

    public static int isMusicEnabled() {
        CallLog.call("isMusicEnabled");
        return CallLog.replyInt("isMusicEnabled", 1);
    }
}
