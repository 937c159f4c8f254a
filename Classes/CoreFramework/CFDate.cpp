/*
 * Does calendar arithmetic on six unsigned counters and renders them as text. Every create runs
 * init, which first carries overflowing counters upward and then derives the week day. Differences
 * and day shifts go through a running day number counted from year 0, so that month lengths and
 * leap years are handled in one place. Month 0 marks a duration, whose days are not turned into
 * months. Operations on dates return new objects and leave their arguments unchanged.
 */
#include "CoreFramework/CFDate.h"

#include <limits>
#include <utility>

#include "CoreFramework/CFDatePlatform.h"

namespace coreframework {

namespace {

// February is listed with 28 days; daysOfMonth adds the leap day.
constexpr std::uint32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// 400 * 365 days plus the 97 leap days of a 400-year cycle.
constexpr std::int64_t kDaysPer400Years = 146097;
const char* const kWeekDayNames[7] = {"日", "一", "二", "三", "四", "五", "六"};

std::int64_t daysOfYear(std::int64_t year) { return CFDate::isLeapYear(static_cast<std::uint32_t>(year)) ? 366 : 365; }

// Leap years in [0, year); year 0 is one.
std::int64_t leapYearsBefore(std::int64_t year) {
    if (year <= 0) return 0;
    const std::int64_t y = year - 1;
    // The quotients count the leap years from 1 to y and the last 1 stands for year 0. For 2001:
    // 500 - 20 + 5 + 1 = 486.
    return y / 4 - y / 100 + y / 400 + 1;
}

// Days from 0000-01-01 (day 1) to the given day of the month, which may lie
// past the month's end.
std::int64_t dayNumber(std::int64_t year, std::uint32_t month, std::int64_t day) {
    // For 2024-03-01: 365 * 2024 + 491 leap days + 1 = 739252, then 31 and 29 for January and
    // February give 739312.
    std::int64_t n = 365 * year + leapYearsBefore(year) + day;
    for (std::uint32_t m = 1; m < month; ++m) n += CFDate::daysOfMonth(m, static_cast<std::uint32_t>(year));
    return n;
}

struct CalendarDay {
    std::int64_t year;
    std::uint32_t month;
    std::uint32_t day;
};

// The calendar day of a day number of 1 or more; the calendar repeats every
// 400 years, so at most 400 years and 12 months are walked.
CalendarDay fromDayNumber(std::int64_t n) {
    // Counting from 0 keeps the last day of a cycle inside it: day 146097 gives cycle 0 and rest
    // 146096, which is December 31 of year 399.
    const std::int64_t cycles = (n - 1) / kDaysPer400Years;
    std::int64_t rest = (n - 1) % kDaysPer400Years;
    std::int64_t year = 400 * cycles;
    while (rest >= daysOfYear(year)) rest -= daysOfYear(year++);
    std::uint32_t month = 1;
    // Ends by December at the latest, since the rest is already smaller than the length of the
    // year.
    while (rest >= CFDate::daysOfMonth(month, static_cast<std::uint32_t>(year)))
        rest -= CFDate::daysOfMonth(month++, static_cast<std::uint32_t>(year));
    return {year, month, static_cast<std::uint32_t>(rest + 1)};
}

// Narrows to a 32-bit counter by limiting instead of wrapping: -5 becomes 0, and anything above
// 4294967295 becomes 4294967295.
std::uint32_t clampToCounter(std::int64_t v) {
    if (v < 0) return 0;
    constexpr std::int64_t max = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v > max ? max : v);
}

std::int64_t secondOfDay(const CFDate* d) {
    return static_cast<std::int64_t>(d->getHour()) * 3600 + static_cast<std::int64_t>(d->getMinute()) * 60 +
           d->getSecond();
}

std::int64_t dayNumberOf(const CFDate* d) { return dayNumber(d->getYear(), d->getMonth(), d->getDay()); }

// The last day a date can hold.
const std::int64_t kMaxDayNumber = dayNumber(std::numeric_limits<std::uint32_t>::max(), 12, 31);

std::string replaceAll(std::string text, const std::string& replacement, const std::string& token) {
    // An empty token is found at every position, so the loop below would never end.
    if (token.empty()) return text;
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
        text.replace(at, token.size(), replacement);
        // Skips the inserted text, so a replacement that contains the token is not replaced again:
        // "a" to "aa" ends after one pass.
        at += replacement.size();
    }
    return text;
}

}  // namespace

CFDate* CFDate::create(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                       std::uint32_t minute, std::uint32_t second) {
    return engine::createAutoreleased<CFDate>(year, month, day, hour, minute, second);
}

CFDate* CFDate::create(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
    return engine::createAutoreleased<CFDate>(year, month, day);
}

CFDate* CFDate::create() { return engine::createAutoreleased<CFDate>(); }

bool CFDate::init(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour, std::uint32_t minute,
                  std::uint32_t second) {
    m_nYear = year;
    m_nMonth = month;
    m_nDay = day;
    m_nHour = hour;
    m_nMinute = minute;
    m_nSecond = second;
    // Must come before the week day, which is computed from the corrected fields.
    makeCorrection();
    calculateWeekDay();
    return true;
}

bool CFDate::init(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
    return init(year, month, day, 0, 0, 0);
}

bool CFDate::init() { return init(0, 0, 0, 0, 0, 0); }

CFDate* CFDate::getCurrentDate() {
    const std::optional<CFDeviceDate> now = CFDatePlatform::getCurrentDate();
    // Callers have to expect null here.
    if (!now) return nullptr;
    return create(now->year, now->month, now->day, now->hour, now->minute, now->second);
}

bool CFDate::isLeapYear(std::uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::uint32_t CFDate::daysOfMonth(std::uint32_t month, std::uint32_t year) {
    if (month < 1 || month > 12) return 31;
    if (month == 2 && isLeapYear(year)) return 29;
    return kMonthDays[month - 1];
}

void CFDate::makeCorrection() {
    // Goes from the smallest unit up, because each carry can overflow the next: 3700 seconds
    // become 61 minutes 40 seconds, then 1 hour 1 minute 40 seconds.
    if (m_nSecond >= 60) {
        m_nMinute += m_nSecond / 60;
        m_nSecond %= 60;
    }
    if (m_nMinute >= 60) {
        m_nHour += m_nMinute / 60;
        m_nMinute %= 60;
    }
    if (m_nHour > 23) {
        m_nDay += m_nHour / 24;
        m_nHour %= 24;
    }
    // A duration has no months to walk: its days stay whole in the day field.
    if (m_nMonth == 0) return;
    // Months past December belong to later years; the month table has twelve.
    if (m_nMonth > 12) {
        // Subtracting 1 keeps December in its year: month 24 gives 1 extra year and month 12,
        // month 25 gives 2 years and month 1. The year is taken before the month is overwritten,
        // in 64 bits so that it can be limited.
        const std::int64_t year = static_cast<std::int64_t>(m_nYear) + (m_nMonth - 1) / 12;
        m_nMonth = (m_nMonth - 1) % 12 + 1;
        m_nYear = clampToCounter(year);
    }
    // Only a day past the month's end needs the walk: February 31, 2023 turns into March 3. Day 0
    // passes this test and stays 0.
    if (m_nDay <= daysOfMonth(m_nMonth, m_nYear)) return;
    const CalendarDay d = fromDayNumber(dayNumber(m_nYear, m_nMonth, m_nDay));
    m_nYear = clampToCounter(d.year);
    m_nMonth = d.month;
    m_nDay = d.day;
}

void CFDate::calculateWeekDay() {
    std::int64_t m = m_nMonth;
    std::int64_t y = m_nYear;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m == 1 || m == 2) {
        m += 12;
        y -= 1;
    }
    // Floor division: January and February of year 0 belong to year -1.
    auto div = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // For 2024-05-17: 17 + 10 + 3 + 2024 + 506 - 20 + 5 + 1 = 2546, and 2546 % 7 = 5, a Friday.
    const std::int64_t w = (m_nDay + 2 * m + (3 * m + 3) / 5 + y + div(y, 4) - div(y, 100) + div(y, 400) + 1) % 7;
    m_nWeekDay = static_cast<std::uint32_t>(w < 0 ? w + 7 : w);
}

std::int64_t CFDate::countDays(const CFDate* date, bool fromStart) {
    if (!date) return 0;
    const std::uint32_t month = date->getMonth();
    const std::uint32_t year = date->getYear();
    std::int64_t days = 0;
    // The two modes add up to the length of the year: March 10, 2023 is day 69 and leaves 296
    // days.
    if (fromStart) {
        days = date->getDay();
        for (std::uint32_t m = 1; m < month; ++m) days += daysOfMonth(m, year);
    } else {
        days = static_cast<std::int64_t>(daysOfMonth(month, year)) - date->getDay();
        for (std::uint32_t m = month + 1; m <= 12; ++m) days += daysOfMonth(m, year);
    }
    return days;
}

std::int64_t CFDate::subDays(const CFDate* a, const CFDate* b) {
    // A missing date gives 0, the same answer as two equal days.
    if (!a || !b) return 0;
    return dayNumberOf(b) - dayNumberOf(a);
}

CFDate* CFDate::subDate(const CFDate* a, const CFDate* b) {
    if (!a || !b) return nullptr;
    std::int64_t dayA = dayNumberOf(a);
    std::int64_t dayB = dayNumberOf(b);
    std::int64_t secondA = secondOfDay(a);
    std::int64_t secondB = secondOfDay(b);
    // The later date lends a day when its time of day is the earlier one.
    if (dayB < dayA && secondA < secondB) {
        // January 2, 01:00 against January 1, 23:00: the day difference drops to 0 and the seconds
        // become 90000 - 82800 = 7200, so 2 hours.
        dayA -= 1;
        secondA += 86400;
    } else if (dayA < dayB && secondB < secondA) {
        dayB -= 1;
        secondB += 86400;
    }
    const std::int64_t days = dayA > dayB ? dayA - dayB : dayB - dayA;
    const std::int64_t seconds = secondA > secondB ? secondA - secondB : secondB - secondA;
    // The seconds go in as one number, below 86400 after the loan, and create splits them into
    // hours and minutes. Month 0 keeps the days whole.
    return create(0, 0, clampToCounter(days), 0, 0, clampToCounter(seconds));
}

CFDate* CFDate::addDate(const CFDate* a, const CFDate* b) {
    if (!a || !b) return nullptr;
    // Only sums are formed here; the carrying is left to create. January 30, 2023 plus a duration
    // of 3 days is passed on as January 33 and becomes February 2.
    return create(a->getYear() + b->getYear(), a->getMonth() + b->getMonth(), a->getDay() + b->getDay(),
                  a->getHour() + b->getHour(), a->getMinute() + b->getMinute(), a->getSecond() + b->getSecond());
}

CFDate* CFDate::addDays(const CFDate* date, std::int64_t days) {
    if (!date) return nullptr;
    const std::uint32_t hour = date->getHour();
    const std::uint32_t minute = date->getMinute();
    const std::uint32_t second = date->getSecond();
    if (date->getMonth() == 0) {
        // A duration just gets its day count changed, and a negative outcome stops at 0.
        return create(date->getYear(), 0, clampToCounter(static_cast<std::int64_t>(date->getDay()) + days), hour,
                      minute, second);
    }
    // Through the day number, so that a negative count walks back over month and year ends.
    std::int64_t n = dayNumberOf(date);
    // Compares days with the remaining distance instead of adding first, so that an extreme count
    // cannot overflow 64 bits. Results are held between day 1 and the last day.
    if (days < 1 - n) {
        n = 1;
    } else if (days > kMaxDayNumber - n) {
        n = kMaxDayNumber;
    } else {
        n += days;
    }
    const CalendarDay d = fromDayNumber(n);
    // The time of day is taken over unchanged; the pattern of the old date is not.
    return create(clampToCounter(d.year), d.month, d.day, hour, minute, second);
}

void CFDate::setFormat(const std::string& format) { m_pFormat = engine::String::create(format); }

std::string CFDate::getFormat() const { return m_pFormat ? m_pFormat->getString() : std::string(); }

std::string CFDate::descrption() const {
    return engine::formatString("%.4u:%.2u:%.2u:%.2u:%.2u:%.2u, WeekDay: %u", m_nYear, m_nMonth, m_nDay, m_nHour,
                                m_nMinute, m_nSecond, m_nWeekDay);
}

engine::String* CFDate::replaceFormatString(const std::string& text, const std::string& replacement,
                                            const std::string& token) {
    return engine::String::create(replaceAll(text, replacement, token));
}

std::string CFDate::getFormatString() const {
    if (!m_pFormat) return descrption();
    using engine::formatString;
    // Both 0 and 12 o'clock give 0, and 15 gives 3.
    const std::uint32_t hour12 = m_nHour % 12;
    const char* dayName = kWeekDayNames[m_nWeekDay % 7];
    // Two-letter tokens first, so a single letter is replaced only where it
    // stands alone; no replacement holds a token letter.
    const std::pair<const char*, std::string> tokens[] = {
        {"yyyy", formatString("%.4u", m_nYear)}, {"MM", formatString("%.2u", m_nMonth)},
        {"dd", formatString("%.2u", m_nDay)},    {"HH", formatString("%.2u", m_nHour)},
        {"hh", formatString("%.2u", hour12)},    {"mm", formatString("%.2u", m_nMinute)},
        {"ss", formatString("%.2u", m_nSecond)}, {"EEEE", formatString("星期%s", dayName)},
        {"EEE", formatString("周%s", dayName)},  {"EE", formatString("%.2u", m_nWeekDay)},
        {"M", formatString("%u", m_nMonth)},     {"d", formatString("%u", m_nDay)},
        {"H", formatString("%u", m_nHour)},      {"h", formatString("%u", hour12)},
        {"m", formatString("%u", m_nMinute)},    {"s", formatString("%u", m_nSecond)},
        {"E", formatString("%u", m_nWeekDay)},
    };
    std::string text = m_pFormat->getString();
    // For May 17, 2024, "yyyy-M-d" becomes "2024-M-d", "2024-5-d" and then "2024-5-17". There is
    // no escape: a token letter in the pattern's literal text is replaced as well.
    for (const auto& [token, value] : tokens) text = replaceAll(std::move(text), value, token);
    return text;
}

}  // namespace coreframework
