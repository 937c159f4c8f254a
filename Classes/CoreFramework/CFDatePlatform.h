#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace coreframework {

// A local date and time as the phone reports it; the date class builds its
// dates from these six counters.
struct CFDeviceDate {
    std::uint32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;

    bool operator==(const CFDeviceDate& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
               second == o.second;
    }
};

// The phone's clock, through the app's Java part.
class CFDatePlatform {
public:
    // The current local date and time; none when the Java part does not offer
    // it (no Java VM, no method) or sends something other than six numbers.
    // A source set below answers instead of the Java part.
    static std::optional<CFDeviceDate> getCurrentDate();

    // Where the date comes from when the app has no Java part (the headless
    // client's host clock, a test's fixed date); an empty source gives the
    // Java part back. Render thread only.
    using Source = std::function<std::optional<CFDeviceDate>()>;
    static void setSource(Source source);
    // The Java part's text: year, month, day, hour, minute and second as
    // decimal numbers separated by ":" ("2024:5:17:9:30:5").
    static std::optional<CFDeviceDate> parseDate(const std::string& text);
};

}  // namespace coreframework
