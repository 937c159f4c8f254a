#pragma once

#include <string>

#include "engine/base/Array.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/String.h"

namespace engine {

// XML property lists into engine objects: dict -> Dictionary, array -> Array,
// string and date -> String, integer/real/true/false -> Number, data (Base64)
// -> ByteBuffer. Text is taken byte for byte (no line-end folding), so what
// PlistWriter writes comes back unchanged. Results are autoreleased; broken
// text gives nullptr and one log line naming `source`.
class PlistReader {
public:
    // The root dictionary.
    static Dictionary* parse(const std::string& xml, const std::string& source = "plist");
    // The root array.
    static Array* parseArray(const std::string& xml, const std::string& source = "plist");
    // Whatever the root holds.
    static Ref* parseValue(const std::string& xml, const std::string& source = "plist");

    // Deeper nesting is treated as a broken file rather than recursed into.
    static constexpr int kMaxDepth = 256;
};

// Engine objects into plist text (tab-indented, with the XML declaration and
// the plist doctype). A String holding a NUL byte, which XML text cannot
// carry, is written as data. Values of other classes are left out and logged.
class PlistWriter {
public:
    static std::string write(const Ref* root);
};

}  // namespace engine
