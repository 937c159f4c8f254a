#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/String.h"

namespace coreframework {

// A calendar date and time of day, or a duration (year 0, month 0, the whole
// days in the day field), as six counters plus the day of the week (0 Sunday
// to 6 Saturday). Counters that overflow are carried into the next larger
// unit when the date is made; nothing is ever borrowed.
//
// It renders itself through a pattern of tokens (setFormat): yyyy, MM, dd,
// HH, hh (hour modulo 12), mm, ss, EEEE ("星期一"), EEE ("周一"), EE (the week
// day number, 2 digits) and the single letters M, d, H, h, m, s, E for the
// same values in as few digits as needed.
class CFDate : public engine::Ref {
public:
    CFDate() = default;

    // New autoreleased dates, normalised and with their week day computed.
    static CFDate* create(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                          std::uint32_t minute, std::uint32_t second);
    static CFDate* create(std::uint32_t year, std::uint32_t month, std::uint32_t day);
    // The empty duration.
    static CFDate* create();
    bool init(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour, std::uint32_t minute,
              std::uint32_t second);
    bool init(std::uint32_t year, std::uint32_t month, std::uint32_t day);
    bool init();

    // The phone's local date and time; nullptr when the Java part does not offer it.
    static CFDate* getCurrentDate();

    // The duration between two dates, whichever is earlier.
    static CFDate* subDate(const CFDate* a, const CFDate* b);
    CFDate* subDate(const CFDate* other) const { return subDate(this, other); }
    // Days from a to b by the calendar (negative when a is later).
    static std::int64_t subDays(const CFDate* a, const CFDate* b);
    // A new date from the sums of the six counters.
    static CFDate* addDate(const CFDate* a, const CFDate* b);
    // A new date `days` days after `date` (before it for a negative number).
    static CFDate* addDays(const CFDate* date, std::int64_t days);

    static bool isLeapYear(std::uint32_t year);
    // Days of `month` (1 to 12) in `year`; month 0, the month of a duration, counts 31.
    static std::uint32_t daysOfMonth(std::uint32_t month, std::uint32_t year);
    // From the start: the day of the year. Otherwise the days left in the year after that day.
    static std::int64_t countDays(const CFDate* date, bool fromStart);

    // Carries overflowing counters upward; a duration keeps its whole days in the day field.
    void makeCorrection();
    void calculateWeekDay();

    void setFormat(const std::string& format);
    // "" without a pattern.
    std::string getFormat() const;
    // The date through its pattern, or descrption() without one.
    std::string getFormatString() const;
    // "yyyy:MM:dd:HH:mm:ss, WeekDay: w".
    std::string descrption() const;
    // A new string in which every `token` of `text` is replaced, scanning on
    // after each inserted replacement.
    static engine::String* replaceFormatString(const std::string& text, const std::string& replacement,
                                               const std::string& token);

    virtual std::uint32_t getYear() const { return m_nYear; }
    virtual std::uint32_t getMonth() const { return m_nMonth; }
    virtual std::uint32_t getDay() const { return m_nDay; }
    virtual std::uint32_t getHour() const { return m_nHour; }
    virtual std::uint32_t getMinute() const { return m_nMinute; }
    virtual std::uint32_t getSecond() const { return m_nSecond; }
    virtual std::uint32_t getWeekDay() const { return m_nWeekDay; }

private:
    engine::RefPtr<engine::String> m_pFormat;  // or none
    std::uint32_t m_nYear = 0;
    std::uint32_t m_nMonth = 0;
    std::uint32_t m_nDay = 0;
    std::uint32_t m_nHour = 0;
    std::uint32_t m_nMinute = 0;
    std::uint32_t m_nSecond = 0;
    std::uint32_t m_nWeekDay = 0;
};

}  // namespace coreframework
