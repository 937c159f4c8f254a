/*
 * Checks the calendar arithmetic and formatting of CFDate, mostly with tables of inputs and
 * expected strings. date() builds a value from a row of counters and text() flattens the result,
 * week day included, so that one comparison covers seven fields. A value whose year and month are
 * both 0 is treated as a duration, which several tests contrast with real dates. The last two
 * tests replace the log sink and the date source, which are shared by the whole process, and put
 * them back before they end.
 */
#include <gmock/gmock.h>

#include <string>

#include "CoreFramework/CFDate.h"
#include "CoreFramework/CFDatePlatform.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDate;

namespace {

// The fields follow the argument order of CFDate::create, and those left out of a table row stay
// 0, so {2023, 12, 31} means midnight.
struct Counters {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

std::string text(const CFDate* d) {
    // A null result becomes a readable mismatch instead of a crash.
    if (!d) return "none";
    // Week days run from w0 for Sunday to w6 for Saturday.
    return engine::formatString("%04u-%02u-%02u %02u:%02u:%02u w%u", d->getYear(), d->getMonth(), d->getDay(),
                                d->getHour(), d->getMinute(), d->getSecond(), d->getWeekDay());
}

CFDate* date(const Counters& c) { return CFDate::create(c.year, c.month, c.day, c.hour, c.minute, c.second); }

std::string formatted(CFDate* d, const std::string& pattern) {
    // The pattern stays set on the date afterwards, so a second call on the same object replaces
    // it.
    d->setFormat(pattern);
    return d->getFormatString();
}

}  // namespace

// Excess carries upwards through the fields: 3725 seconds give 1 h 2 min 5 s, and 1500 minutes
// give a day and an hour. Day 146098 of January lies 146097 days after the first, exactly 400
// Gregorian years and whole weeks, so the week day is the same again. A day 0 stays 0, yet its
// week day is that of the day before 1 March, Thursday 29 February.
TEST(CalendarDate, CreationNormalisesOverflowingCountersAndComputesTheWeekDay) {
    struct Case {
        Counters in;
        const char* out;
    } cases[] = {
        {{2024, 1, 1, 0, 0, 0}, "2024-01-01 00:00:00 w1"},
        {{2024, 5, 17, 9, 30, 5}, "2024-05-17 09:30:05 w5"},
        {{2024, 2, 29, 0, 0, 0}, "2024-02-29 00:00:00 w4"},      // leap day kept
        {{2024, 2, 30, 0, 0, 0}, "2024-03-01 00:00:00 w5"},      // past the leap day
        {{2023, 2, 29, 0, 0, 0}, "2023-03-01 00:00:00 w3"},      // no leap day
        {{1900, 2, 29, 0, 0, 0}, "1900-03-01 00:00:00 w4"},      // a century is no leap year
        {{2000, 2, 29, 0, 0, 0}, "2000-02-29 00:00:00 w2"},      // but every fourth one is
        {{2024, 4, 31, 0, 0, 0}, "2024-05-01 00:00:00 w3"},      // a 30-day month
        {{2023, 12, 31, 23, 59, 60}, "2024-01-01 00:00:00 w1"},  // a second carries into the next year
        {{2023, 12, 32, 0, 0, 0}, "2024-01-01 00:00:00 w1"},
        {{2024, 12, 31, 24, 0, 0}, "2025-01-01 00:00:00 w3"},
        {{2024, 1, 1, 0, 0, 3725}, "2024-01-01 01:02:05 w1"},
        {{2024, 1, 1, 0, 1500, 0}, "2024-01-02 01:00:00 w2"},
        {{2024, 1, 366, 0, 0, 0}, "2024-12-31 00:00:00 w2"},
        {{2024, 1, 367, 0, 0, 0}, "2025-01-01 00:00:00 w3"},
        {{2024, 1, 146098, 0, 0, 0}, "2424-01-01 00:00:00 w1"},  // 400 years on
        {{2023, 13, 1, 0, 0, 0}, "2024-01-01 00:00:00 w1"},      // a month past December
        {{2023, 25, 31, 0, 0, 0}, "2025-01-31 00:00:00 w5"},
        {{2024, 3, 0, 0, 0, 0}, "2024-03-00 00:00:00 w4"},  // no borrowing
    };
    for (const Case& c : cases) EXPECT_EQ(text(date(c.in)), c.out) << text(date(c.in));
}

TEST(CalendarDate, ADurationKeepsItsWholeDaysInTheDayField) {
    // A duration has a week day too, which has no calendar meaning: no days give 1, and 43 days
    // give 43 % 7 + 1 = 2.
    EXPECT_EQ(text(CFDate::create()), "0000-00-00 00:00:00 w1");
    CFDate* forty = CFDate::create(0, 0, 40);
    EXPECT_EQ(forty->getMonth(), 0u);
    EXPECT_EQ(forty->getDay(), 40u);
    EXPECT_EQ(formatted(forty, "dd"), "40");
    // 49 hours carry as two days and one hour, giving 402 days. Without a month there is no month
    // length to overflow into, so not even 400 days become a year.
    CFDate* long_ = CFDate::create(0, 0, 400, 49, 0, 0);
    EXPECT_EQ(long_->getYear(), 0u);
    EXPECT_EQ(long_->getMonth(), 0u);
    EXPECT_EQ(long_->getDay(), 402u);
    EXPECT_EQ(long_->getHour(), 1u);
}

TEST(CalendarDate, SubtractingGivesTheDurationInEitherOrder) {
    struct Case {
        Counters a, b;
        unsigned days, hours, minutes, seconds;
    } cases[] = {
        {{2024, 3, 10, 10, 0, 0}, {2024, 3, 8, 12, 0, 0}, 1, 22, 0, 0},
        {{2023, 12, 31, 0, 0, 0}, {2024, 1, 1, 0, 0, 0}, 1, 0, 0, 0},   // into a leap year
        {{2024, 12, 31, 0, 0, 0}, {2025, 1, 1, 0, 0, 0}, 1, 0, 0, 0},   // out of a leap year
        {{2023, 12, 31, 23, 0, 0}, {2024, 1, 1, 1, 0, 0}, 0, 2, 0, 0},  // two hours over New Year
        {{2024, 2, 28, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, 2, 0, 0, 0},
        {{2023, 2, 28, 0, 0, 0}, {2023, 3, 1, 0, 0, 0}, 1, 0, 0, 0},
        {{2024, 1, 1, 0, 0, 0}, {2024, 2, 10, 0, 0, 0}, 40, 0, 0, 0},  // past 31 days
        {{2000, 1, 1, 0, 0, 0}, {2100, 1, 1, 0, 0, 0}, 36525, 0, 0, 0},
        {{1900, 1, 1, 0, 0, 0}, {2000, 1, 1, 0, 0, 0}, 36524, 0, 0, 0},
        {{2024, 1, 1, 0, 0, 0}, {2024, 1, 1, 23, 59, 59}, 0, 23, 59, 59},
        {{2024, 6, 1, 8, 30, 15}, {2024, 6, 1, 8, 30, 15}, 0, 0, 0, 0},
        {{2024, 6, 30, 23, 59, 59}, {2024, 7, 1, 0, 0, 1}, 0, 0, 0, 2},
    };
    // The result is the distance without a sign, so both orders must agree: 8 March 12:00 to 10
    // March 10:00 is 46 hours, or 1 day 22 hours. The century from 2000 has 25 leap days (36525)
    // and the one from 1900 has 24, as 1900 is no leap year.
    for (const Case& c : cases) {
        for (bool swapped : {false, true}) {
            CFDate* a = date(swapped ? c.b : c.a);
            CFDate* b = date(swapped ? c.a : c.b);
            CFDate* d = CFDate::subDate(a, b);
            ASSERT_NE(d, nullptr);
            // The week day is copied from the result itself, so this comparison leaves it
            // unchecked.
            EXPECT_EQ(text(d), engine::formatString("0000-00-%02u %02u:%02u:%02u w%u", c.days, c.hours, c.minutes,
                                                    c.seconds, d->getWeekDay()))
                << text(a) << " and " << text(b);
            EXPECT_EQ(text(a->subDate(b)), text(d));
        }
    }
}

TEST(CalendarDate, DaysCountByTheCalendar) {
    CFDate* nov30 = CFDate::create(2023, 11, 30);
    // With true the count runs from 1 January up to and including the date, with false it is the
    // days left after it. The two add up to the length of the year: 334 + 31 = 365.
    EXPECT_EQ(CFDate::countDays(nov30, true), 334);
    EXPECT_EQ(CFDate::countDays(nov30, false), 31);
    EXPECT_EQ(CFDate::countDays(CFDate::create(2024, 12, 31), true), 366);
    EXPECT_EQ(CFDate::countDays(CFDate::create(2024, 12, 31), false), 0);
    EXPECT_EQ(CFDate::countDays(CFDate::create(2024, 3, 1), true), 61);
    EXPECT_EQ(CFDate::countDays(CFDate::create(2023, 3, 1), true), 60);
    EXPECT_EQ(CFDate::countDays(CFDate::create(2024, 1, 1), false), 365);

    struct Case {
        Counters a, b;
        long long days;
    } cases[] = {
        {{2023, 12, 31}, {2024, 1, 1}, 1},
        {{2024, 1, 1}, {2023, 12, 31}, -1},
        {{2023, 1, 1}, {2025, 1, 1}, 731},
        {{2024, 3, 1}, {2024, 2, 1}, -29},
        {{2023, 3, 1}, {2023, 2, 1}, -28},
        {{1999, 12, 31}, {2001, 1, 1}, 367},
        {{2024, 5, 17, 23, 59, 59}, {2024, 5, 18}, 1},  // the time of day does not count
    };
    // Unlike subDate, subDays keeps the sign: it is positive when the second date is the later
    // one.
    for (const Case& c : cases) EXPECT_EQ(CFDate::subDays(date(c.a), date(c.b)), c.days) << text(date(c.a));

    // Year 0 is divisible by 400, so the Gregorian rule makes it a leap year.
    EXPECT_TRUE(CFDate::isLeapYear(0));
    EXPECT_TRUE(CFDate::isLeapYear(2024));
    EXPECT_TRUE(CFDate::isLeapYear(2000));
    EXPECT_FALSE(CFDate::isLeapYear(1900));
    EXPECT_FALSE(CFDate::isLeapYear(2023));
}

TEST(CalendarDate, EveryDayOfTwoCenturiesFollowsItsPredecessor) {
    // 1899-12-31 was a Sunday.
    const engine::RefPtr<CFDate> startRef = CFDate::create(1899, 12, 31);
    CFDate* start = startRef.get();
    ASSERT_EQ(start->getWeekDay(), 0u);
    // 73200 days reach 31 May 2100, so the walk passes February of 1900 and 2100, which have no
    // leap day, and of 2000, which has one.
    for (long long i = 1; i <= 200 * 366; ++i) {
        CFDate* d = CFDate::addDays(start, i);
        ASSERT_EQ(d->getWeekDay(), i % 7) << text(d);
        ASSERT_EQ(CFDate::subDays(start, d), i) << text(d);
        ASSERT_EQ(CFDate::subDate(start, d)->getDay(), i) << text(d);
        // Overflowing the day field of December must land on the same date as addDays.
        ASSERT_EQ(text(CFDate::create(1899, 12, 31 + static_cast<unsigned>(i))), text(d));
        // Each round leaves several autoreleased dates behind. Draining comes last in the body
        // because d is dead afterwards.
        if (i % 5000 == 0) engine::AutoreleasePool::shared().drain();
    }
}

// The lower limit depends on the kind of value: a calendar date stops at 0000-01-01, a duration at
// zero days.
TEST(CalendarDate, AddingShiftsOverMonthAndYearEnds) {
    struct Case {
        Counters from;
        long long days;
        const char* out;
    } cases[] = {
        {{2024, 2, 28, 10, 0, 0}, 1, "2024-02-29 10:00:00 w4"},
        {{2024, 2, 28, 10, 0, 0}, 2, "2024-03-01 10:00:00 w5"},
        {{2023, 12, 31, 0, 0, 0}, 366, "2024-12-31 00:00:00 w2"},
        {{2023, 12, 31, 0, 0, 0}, 367, "2025-01-01 00:00:00 w3"},
        {{2024, 1, 1, 0, 0, 0}, -1, "2023-12-31 00:00:00 w0"},
        {{2024, 3, 1, 0, 0, 0}, -1, "2024-02-29 00:00:00 w4"},
        {{2024, 3, 1, 0, 0, 0}, -366, "2023-03-01 00:00:00 w3"},
        {{2024, 5, 17, 0, 0, 0}, 0, "2024-05-17 00:00:00 w5"},
        {{0, 1, 1, 0, 0, 0}, -5, "0000-01-01 00:00:00 w6"},  // nothing before the first day
        {{0, 0, 3, 0, 0, 0}, -5, "0000-00-00 00:00:00 w1"},  // a duration stops at none
        {{0, 0, 3, 0, 0, 0}, 40, "0000-00-43 00:00:00 w2"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(CFDate::addDays(date(c.from), c.days)), c.out) << text(date(c.from));

    EXPECT_EQ(text(CFDate::addDate(CFDate::create(2024, 1, 31, 23, 0, 0), CFDate::create(0, 0, 0, 2, 0, 0))),
              "2024-02-01 01:00:00 w4");
    // The month is added first, giving 31 February, and the two days beyond the 29th carry into
    // March.
    EXPECT_EQ(text(CFDate::addDate(CFDate::create(2024, 1, 31), CFDate::create(0, 1, 0))), "2024-03-02 00:00:00 w6");
}

// Text that is no token passes through unchanged. EEEE and EEE give the long and short week day
// names, EE and E its number with and without padding. hh is the hour modulo 12, so noon prints
// 00, not 12. In "MMM" the first two letters become 05 and the remaining M becomes 5, hence 055.
TEST(CalendarDate, FormatsThroughItsPattern) {
    struct Case {
        Counters at;
        const char* pattern;
        const char* out;
    } cases[] = {
        {{2024, 5, 17, 9, 30, 5}, "Now Date: yyyy-MM-dd HH:mm:ss EEEE", "Now Date: 2024-05-17 09:30:05 星期五"},
        {{0, 0, 2, 5, 0, 0}, "还剩下dd天HH小时", "还剩下02天05小时"},
        {{2024, 5, 19, 0, 0, 0}, "EEEE EEE EE E", "星期日 周日 00 0"},
        {{2024, 5, 18, 0, 0, 0}, "EEEE|EEE|EE|E", "星期六|周六|06|6"},
        {{2024, 5, 13, 0, 0, 0}, "EEEE", "星期一"},
        {{2024, 5, 14, 0, 0, 0}, "EEEE", "星期二"},
        {{2024, 5, 15, 0, 0, 0}, "EEEE", "星期三"},
        {{2024, 5, 16, 0, 0, 0}, "EEEE", "星期四"},
        {{2024, 5, 7, 9, 3, 5}, "y/M/d H:m:s E", "y/5/7 9:3:5 2"},  // a lone y is no token
        {{2024, 5, 7, 12, 0, 0}, "hh h HH", "00 0 12"},             // noon
        {{2024, 5, 7, 0, 0, 0}, "hh h HH", "00 0 00"},              // midnight
        {{2024, 5, 7, 23, 0, 0}, "hh h HH", "11 11 23"},
        {{5, 1, 1, 0, 0, 0}, "yyyy", "0005"},
        {{2024, 5, 7, 0, 0, 0}, "yyyyy MMM", "2024y 055"},  // the longer token first, then what stands alone
        {{2024, 11, 27, 0, 0, 0}, "MMdd", "1127"},
        {{2024, 11, 27, 0, 0, 0}, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(formatted(date(c.at), c.pattern), c.out) << c.pattern;
}

TEST(CalendarDate, WithoutAPatternItDescribesItself) {
    CFDate* d = CFDate::create(2024, 1, 1);
    EXPECT_EQ(d->getFormat(), "");
    // With an empty pattern getFormatString falls back to the same text that descrption() returns.
    EXPECT_EQ(d->getFormatString(), "2024:01:01:00:00:00, WeekDay: 1");
    d->setFormat("yyyy");
    d->setFormat("MM");
    EXPECT_EQ(d->getFormat(), "MM");
    EXPECT_EQ(d->getFormatString(), "01");
    EXPECT_EQ(CFDate::create(2024, 11, 27, 13, 5, 9)->descrption(), "2024:11:27:13:05:09, WeekDay: 3");
}

TEST(CalendarDate, ReplacingATokenNeverReplacesTheReplacementAgain) {
    // The arguments are the text, the replacement and the token sought. Searching on from inside
    // the inserted "XX" would find the token again without end. An empty token matches nothing and
    // leaves the text as it is.
    EXPECT_EQ(CFDate::replaceFormatString("aXbX", "XX", "X")->getString(), "aXXbXX");
    EXPECT_EQ(CFDate::replaceFormatString("dddd", "1", "dd")->getString(), "11");
    EXPECT_EQ(CFDate::replaceFormatString("abc", "1", "")->getString(), "abc");
    EXPECT_EQ(CFDate::replaceFormatString("", "1", "d")->getString(), "");
}

TEST(CalendarDate, WithoutTheJavaPartThereIsNoCurrentDate) {
    std::vector<std::string> lines;
    const engine::LogSink previous = engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(CFDate::getCurrentDate(), nullptr);
    // The sink writes to a local vector, so the previous one has to be back before the test
    // returns.
    engine::setLogSink(previous);
    EXPECT_THAT(lines, ::testing::ElementsAre(
                           "Java Class com.core.coreframework.CoreFrameworkCombine.getCurrentDate() not exist!"));
}

TEST(CalendarDate, ASourceSetInPlaceOfTheJavaPartGivesTheCurrentDateUntilItIsTakenAway) {
    using coreframework::CFDatePlatform;
    using coreframework::CFDeviceDate;
    // Second 61 goes through the same carrying as in create and rolls 29 February over into March.
    CFDatePlatform::setSource([] { return CFDeviceDate{2024, 2, 29, 23, 59, 61}; });
    CFDate* now = CFDate::getCurrentDate();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(text(now), "2024-03-01 00:00:01 w5") << "made like any date";
    CFDatePlatform::setSource([] { return std::optional<CFDeviceDate>(); });
    EXPECT_EQ(CFDate::getCurrentDate(), nullptr) << "a source may know no date";
    // A null source restores the lookup through Java, which yields no date here. Leaving the
    // lambda installed would change what later tests get from getCurrentDate.
    CFDatePlatform::setSource(nullptr);
    const engine::LogSink previous = engine::setLogSink([](const std::string&) {});
    EXPECT_EQ(CFDate::getCurrentDate(), nullptr) << "the Java part again";
    engine::setLogSink(previous);
}
