/*
 * Supplies the current date as six numbers, from an installed source or else from a text returned
 * by Java, which is split and checked before use.
 */
#include "CoreFramework/CFDatePlatform.h"

#include <vector>

#include "CoreFramework/CFJavaClasses.h"
#include "CoreFramework/CFJniHelper.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

namespace coreframework {

namespace {

// Built on first use, so a source can be set even while other static objects are being
// initialised.
CFDatePlatform::Source& source() {
    static CFDatePlatform::Source instance;
    return instance;
}

}  // namespace

void CFDatePlatform::setSource(Source newSource) { source() = std::move(newSource); }

std::optional<CFDeviceDate> CFDatePlatform::getCurrentDate() {
    // The source's answer is final: when it has no date, Java is not asked instead.
    if (source()) return source()();
    CFJniMethod method = CFJniMethod::findStatic(kJavaCombineClass, "getCurrentDate", "()Ljava/lang/String;");
    if (!method) return std::nullopt;
    const std::string text = method.callStaticString();
    std::optional<CFDeviceDate> date = parseDate(text);
    if (!date) engine::log("%s gave no date: \"%s\"", method.getDescription().c_str(), text.c_str());
    return date;
}

std::optional<CFDeviceDate> CFDatePlatform::parseDate(const std::string& text) {
    const std::vector<std::string> fields = engine::splitString(text, ':');
    if (fields.size() != 6) return std::nullopt;
    // Rejects signs, spaces and letters before the conversion. Ranges are not checked: 75 seconds
    // pass, and CFDate carries them into the minutes.
    for (const std::string& field : fields) {
        if (field.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    }
    CFDeviceDate date;
    date.year = engine::parseUInt32(fields[0]);
    date.month = engine::parseUInt32(fields[1]);
    date.day = engine::parseUInt32(fields[2]);
    date.hour = engine::parseUInt32(fields[3]);
    date.minute = engine::parseUInt32(fields[4]);
    date.second = engine::parseUInt32(fields[5]);
    return date;
}

}  // namespace coreframework
