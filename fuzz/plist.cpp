// Arbitrary text through the plist reader, which reads the files the app
// ships (its configuration, sprite sheets, effects) and the user-default
// store it writes into its data folder. Besides the sanitizers' checks: the
// typed reads agree with what the root holds, and whatever is read comes
// back unchanged through the writer: writing it, reading that and writing
// again gives the same text.
//
// Input: the file's bytes.

#include "engine/io/Plist.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

using engine::PlistReader;
using engine::PlistWriter;

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "plist fuzz: %s\n%s\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    const std::string xml(reinterpret_cast<const char*>(data), size);
    engine::Ref* value = PlistReader::parseValue(xml, "fuzz");
    const bool isDictionary = dynamic_cast<engine::Dictionary*>(value) != nullptr;
    const bool isArray = dynamic_cast<engine::Array*>(value) != nullptr;
    if ((PlistReader::parse(xml, "fuzz") != nullptr) != isDictionary) fail("parse disagrees with the root", xml);
    if ((PlistReader::parseArray(xml, "fuzz") != nullptr) != isArray) fail("parseArray disagrees with the root", xml);

    if (value) {
        const std::string written = PlistWriter::write(value);
        engine::Ref* again = PlistReader::parseValue(written, "fuzz written");
        if (!again) fail("what the writer wrote cannot be read", written);
        if (PlistWriter::write(again) != written) fail("what the writer wrote reads back differently", written);
    }
    engine::AutoreleasePool::shared().drain();
    return 0;
}
