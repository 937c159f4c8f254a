// The message catalogue: ordered for its lookup, and its log lines safe on
// any body, however short or long.

#include "DevServerFixture.h"
#include "devserver/MessageCatalogue.h"

namespace devtest {
namespace {

TEST(MessageCatalogueTest, EntriesAreOrderedAndFound) {
    std::size_t count = 0;
    const devserver::MessageSpec* specs = devserver::messageCatalogue(count);
    ASSERT_GT(count, 0u);
    for (std::size_t i = 0; i < count; ++i) {
        if (i) {
            EXPECT_TRUE(specs[i - 1].key < specs[i].key) << specs[i].name << " out of order";
        }
        EXPECT_EQ(devserver::findMessage(specs[i].key), &specs[i]);
        EXPECT_GE(specs[i].size, 2u);
    }
    EXPECT_EQ(devserver::findMessage({1, 1}), nullptr);
    EXPECT_EQ(devserver::findMessage({255, 255}), nullptr);
}

TEST(MessageCatalogueTest, DescribingReadsNothingPastTheBody) {
    std::size_t count = 0;
    const devserver::MessageSpec* specs = devserver::messageCatalogue(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Counts of 255 in every byte that could be one.
        const std::size_t full = specs[i].size + 3 * specs[i].each;
        for (std::size_t length = 0; length <= full; ++length) {
            // A heap block of exactly the length, so a read past it is caught.
            std::unique_ptr<std::uint8_t[]> body(new std::uint8_t[length ? length : 1]);
            std::memset(body.get(), 0xff, length);
            if (length > 0) body[0] = specs[i].key.category;
            if (length > 1) body[1] = specs[i].key.id;
            const std::string line = devserver::describeMessage(body.get(), length);
            EXPECT_FALSE(line.empty());
        }
    }
    EXPECT_EQ(devserver::describeMessage(nullptr, 0), "a body of 0 bytes");
}

TEST(MessageCatalogueTest, QuotedTextEscapesWhatATerminalWouldObey) {
    EXPECT_EQ(devserver::quotedText("plain 名字"), "\"plain 名字\"");
    EXPECT_EQ(devserver::quotedText(std::string("a\"b\\c\n\x1b\x7f\0", 9)), "\"a\\\"b\\\\c\\x0a\\x1b\\x7f\\x00\"");
}

}  // namespace
}  // namespace devtest
