package com.sdkcombine.sdkmobile;

import testkit.CallLog;

/** The payment SDK as the app's Java part offers it. */
public class CBIAppPaySDKResponder {
    public static void init(int mode, String appId, String appKey) {
        CallLog.call("init", mode, appId, appKey);
    }

    public static void login(int enable) {
        CallLog.call("login", enable);
    }

    public static void startPay(int mode, int offer, String order, int price, String extra, String extra2) {
        CallLog.call("startPay", mode, offer, order, price, extra, extra2);
    }

    public static String getChannelId() {
        CallLog.call("getChannelId");
        return CallLog.reply("getChannelId", "100023");
    }

    public static String getChildChannelId() {
        CallLog.call("getChildChannelId");
        return CallLog.reply("getChildChannelId", "7");
    }

    private static native void onSDKInitFinish();
    private static native void onLoginFinish(int code, String text);
    private static native void onPayFinish(int code, String text);

    /**
     * Reports an SDK result from a thread of its own, as the SDK does. When
     * this returns, the thread has ended and its copy of the text is garbage.
     */
    public static void fireResult(String result, int code, String text) throws InterruptedException {
        CallLog.onJavaThread(() -> {
            switch (result) {
                case "initFinish":
                    onSDKInitFinish();
                    break;
                case "loginFinish":
                    onLoginFinish(code, new String(text));
                    break;
                case "payFinish":
                    onPayFinish(code, new String(text));
                    break;
                default:
                    throw new IllegalArgumentException(result);
            }
        });
    }
}
