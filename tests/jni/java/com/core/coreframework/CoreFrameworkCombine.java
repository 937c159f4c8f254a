package com.core.coreframework;

import testkit.CallLog;

/** The device facts, the date and text messages of the app's Java part. */
public class CoreFrameworkCombine {
    public static String getModel() {
        CallLog.call("getModel");
        return CallLog.reply("getModel", "Pixel 8");
    }

    public static String getSystemName() {
        CallLog.call("getSystemName");
        return CallLog.reply("getSystemName", "Android");
    }

    public static String getSystemVersion() {
        CallLog.call("getSystemVersion");
        return CallLog.reply("getSystemVersion", "14");
    }

    public static String getProviderName() {
        CallLog.call("getProviderName");
        return CallLog.reply("getProviderName", "\u4e2d\u56fd\u79fb\u52a8");
    }

    public static String getIMSI() {
        CallLog.call("getIMSI");
        return CallLog.reply("getIMSI", "460001234567890");
    }

    public static String getCurrentDate() {
        CallLog.call("getCurrentDate");
        return CallLog.reply("getCurrentDate", "2024:5:17:9:30:5");
    }

    public static void sendSMS(String number, String text) {
        CallLog.call("sendSMS", number, text);
    }
}
