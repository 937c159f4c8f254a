/*
 * Checks how the Java date text becomes a CFDate, including the weekday and text that holds no
 * date.
 */
#include <gmock/gmock.h>

#include "CoreFramework/CFDate.h"
#include "jni/support/JavaTestKit.h"

using coreframework::CFDate;

using PhoneDate = testkit::JniTest;

TEST_F(PhoneDate, TheCurrentDateIsThePhonesLocalTime) {
    CFDate* now = CFDate::getCurrentDate();
    ASSERT_NE(now, nullptr);
    now->setFormat("Now Date: yyyy-MM-dd HH:mm:ss EEEE");
    EXPECT_EQ(now->getFormatString(), "Now Date: 2024-05-17 09:30:05 星期五");

    // Second 60 carries through every field into the new year, a Monday; parsing doesn't reject
    // it.
    testkit::answerJava("getCurrentDate", "2023:12:31:23:59:60");
    now = CFDate::getCurrentDate();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->descrption(), "2024:01:01:00:00:00, WeekDay: 1");

    testkit::answerJava("getCurrentDate", "yesterday");
    EXPECT_EQ(CFDate::getCurrentDate(), nullptr);
}
