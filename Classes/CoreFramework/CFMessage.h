#pragma once

#include <cstddef>
#include <cstdint>

// Message heads shared by every message of the system. A message body starts
// with its category (byte 0) and id (byte 1). Account and gateway messages
// carry their payload from byte 2; game messages (categories 21 to 36) carry an
// 8-byte forward field at bytes 2 to 9, always 0 from the client, and their
// payload from byte 10. Every field is little-endian.

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "message records are copied byte for byte");

namespace coreframework {

constexpr std::size_t kMessageHeadSize = 2;
constexpr std::size_t kMessageForwardSize = 8;
constexpr std::size_t kGameMessageHeadSize = kMessageHeadSize + kMessageForwardSize;
constexpr std::uint8_t kFirstGameCategory = 21;
constexpr std::uint8_t kLastGameCategory = 36;

constexpr bool isGameCategory(std::uint8_t category) {
    return category >= kFirstGameCategory && category <= kLastGameCategory;
}

// Where the payload of a message of this category starts.
constexpr std::size_t payloadOffset(std::uint8_t category) {
    return isGameCategory(category) ? kGameMessageHeadSize : kMessageHeadSize;
}

#pragma pack(push, 1)

// The head of every message record.
struct MSG_BASE {
    std::uint8_t category = 0;
    std::uint8_t id = 0;

    MSG_BASE() = default;
    MSG_BASE(std::uint8_t c, std::uint8_t i) : category(c), id(i) {}
};

// The head of every game message record: the forward field is 0.
struct MSG_BASE_FORWARD {
    MSG_BASE base;
    std::uint8_t forward[kMessageForwardSize] = {};

    MSG_BASE_FORWARD() = default;
    MSG_BASE_FORWARD(std::uint8_t category, std::uint8_t id) : base(category, id) {}
};

#pragma pack(pop)

static_assert(sizeof(MSG_BASE) == kMessageHeadSize, "MSG_BASE is packed");
static_assert(sizeof(MSG_BASE_FORWARD) == kGameMessageHeadSize, "MSG_BASE_FORWARD is packed");

}  // namespace coreframework
