/*
 * Checks what crosses between the device classes and their Java methods: texts, the date and an
 * outgoing message. Tests script an answer with answerJava(), call the C++ side, then compare the
 * result, the Java calls recorded and the log. The marks "!null" and "!throw" stand for a null
 * result and an exception. The date parser is also tested alone, without the Java fixture.
 */
#include <gmock/gmock.h>

#include "CoreFramework/CFDatePlatform.h"
#include "CoreFramework/CFDevice.h"
#include "CoreFramework/CFMessageComposeView.h"
#include "jni/support/JavaTestKit.h"

using namespace coreframework;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DeviceBridge = testkit::JniTest;

TEST_F(DeviceBridge, EachFactComesFromItsJavaMethod) {
    struct Case {
        const char* method;
        std::string (CFDevice::*getter)() const;
        const char* text;
    } cases[] = {
        {"getModel", &CFDevice::getModel, "Pixel 8"},
        {"getSystemName", &CFDevice::getSystemName, "Android"},
        {"getSystemVersion", &CFDevice::getSystemVersion, "14"},
        // Made from \u escapes on the Java side: Java's UTF-16 arrives as UTF-8.
        {"getProviderName", &CFDevice::getProviderName, "中国移动"},
        {"getIMSI", &CFDevice::getIMSI, "460001234567890"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((CFDevice::currentDevice()->*c.getter)(), c.text) << c.method;
        // Taking the calls empties the record, so each row proves that its getter made one call
        // and no other.
        EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre(std::string(c.method) + "()"));
    }
}

TEST_F(DeviceBridge, TheSubscriberIdentityIsNeverLogged) {
    testkit::answerJava("getIMSI", "460029876543210");
    EXPECT_EQ(CFDevice::currentDevice()->getIMSI(), "460029876543210");
    // The failing path is covered as well because it does write to the log, and that line must not
    // carry the number.
    testkit::answerJava("getIMSI", "!throw");
    EXPECT_EQ(CFDevice::currentDevice()->getIMSI(), "");
    EXPECT_FALSE(loggedContaining("460029876543210"));
}

TEST_F(DeviceBridge, AJavaNullOrExceptionGivesAnEmptyTextAndLaterCallsWork) {
    testkit::answerJava("getProviderName", "!null");
    EXPECT_EQ(CFDevice::currentDevice()->getProviderName(), "");
    // A null is an ordinary answer and logs nothing, unlike the exception below.
    EXPECT_THAT(takeLog(), IsEmpty());

    testkit::answerJava("getModel", "!throw");
    EXPECT_EQ(CFDevice::currentDevice()->getModel(), "");
    EXPECT_THAT(
        takeLog(),
        ElementsAre("Java Class com.core.coreframework.CoreFrameworkCombine.getModel() raised a Java exception!"));
    // A pending Java exception would upset the next JNI call, so this shows that it was cleared.
    EXPECT_EQ(CFDevice::currentDevice()->getSystemName(), "Android");
}

TEST_F(DeviceBridge, TextsCrossToJavaAndBackIntact) {
    struct Case {
        const char* sent;
        const char* back;
    } cases[] = {
        {"", ""},
        {"Pixel 8 Pro", "Pixel 8 Pro"},
        {"红米 Note 🎮", "红米 Note 🎮"},            // a character outside the BMP is a surrogate pair in Java
        {"a\xff!", "a\xEF\xBF\xBD!"},              // not UTF-8
        {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong '/'
        {"\xed\xa0\xbd", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
        {"end\xe4\xb8", "end\xEF\xBF\xBD\xEF\xBF\xBD"},            // cut short
    };
    // Each byte that can't be decoded comes back as its own U+FFFD (EF BF BD): the three bytes of
    // the encoded surrogate give three of them, the cut-off two-byte tail gives two.
    for (const Case& c : cases) {
        testkit::answerJava("getModel", c.sent);
        EXPECT_EQ(CFDevice::currentDevice()->getModel(), c.back) << c.sent;
    }
}

TEST_F(DeviceBridge, TheDateIsReadFromTheSixNumbersOfTheJavaText) {
    const std::optional<CFDeviceDate> date = CFDatePlatform::getCurrentDate();
    ASSERT_TRUE(date);
    // The extra parentheses keep the commas of the braces from splitting the macro's arguments.
    EXPECT_EQ(*date, (CFDeviceDate{2024, 5, 17, 9, 30, 5}));
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("getCurrentDate()"));

    // Three numbers are too few, so there is no date, and the rejected text is quoted in the log.
    testkit::answerJava("getCurrentDate", "2024:5:17");
    EXPECT_FALSE(CFDatePlatform::getCurrentDate());
    EXPECT_THAT(takeLog(), ElementsAre("Java Class com.core.coreframework.CoreFrameworkCombine.getCurrentDate() "
                                       "gave no date: \"2024:5:17\""));
}

TEST(DeviceDateText, OnlySixDecimalNumbersMakeADate) {
    struct Case {
        const char* text;
        std::optional<CFDeviceDate> date;
    } cases[] = {
        {"2024:5:17:9:30:5", CFDeviceDate{2024, 5, 17, 9, 30, 5}},
        {"2023:12:31:23:59:59", CFDeviceDate{2023, 12, 31, 23, 59, 59}},
        {"2024:05:07:09:03:00", CFDeviceDate{2024, 5, 7, 9, 3, 0}},
        {"2024:5:17:9:30", std::nullopt},
        {"2024:5:17:9:30:5:1", std::nullopt},
        {"2024:5:17:9:30:x", std::nullopt},
        {"2024:5:17:9:-30:5", std::nullopt},
        {"2024:5::17:9:30", std::nullopt},
        {"", std::nullopt},
    };
    // Leading zeros are accepted; a missing, extra, empty, signed or non-numeric field rejects the
    // whole text.
    for (const Case& c : cases) EXPECT_EQ(CFDatePlatform::parseDate(c.text), c.date) << c.text;
}

TEST_F(DeviceBridge, SendsATextMessageThroughJava) {
    CFMessageComposeView::sendSMS("10658008", "充值 100");
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("sendSMS(\"10658008\", \"充值 100\")"));
    // Success is logged too, with the method's name but neither the number nor the message.
    EXPECT_THAT(takeLog(), ElementsAre("Java Class com.core.coreframework.CoreFrameworkCombine.sendSMS() find!"));
}
