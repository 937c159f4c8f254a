/*
 * Pins down the engine's text helpers: splitting, walking through characters, parsing numbers,
 * taking substrings and formatting, as free functions and through the String object. Characters
 * are measured by two rules, one that takes three bytes for a non-ASCII lead and one that follows
 * UTF-8, and a table sets both side by side. Several cases fix odd results on purpose, so a tidier
 * implementation would fail them.
 */
#include <gtest/gtest.h>

#include "engine/base/Array.h"
#include "engine/base/String.h"

using namespace engine;

TEST(Split, KeepsTheDoubledSeparatorQuirk) {
    // A separator right after another one becomes the first character of the next piece. In
    // "a$$$b" the first $ ends "a", the second starts a piece, the third ends that piece as "$",
    // and "b" is left. Separators at the very start or end add no empty piece.
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a$b$c", {"a", "b", "c"}},
        {"$a$", {"a"}},
        {"a$$b", {"a", "$b"}},
        {"a$$$b", {"a", "$", "b"}},
        {"", {}},
        {"$", {}},
        {"$$", {"$"}},
        {"abc", {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitString(c.text, '$'), c.pieces) << c.text;
}

TEST(Split, StringObjectGivesAnArrayOfStrings) {
    String* s = String::create("1,2,,3");
    Array* parts = s->componentsSeparatedBy(',');
    ASSERT_EQ(parts->count(), 3u);
    EXPECT_EQ(parts->at<String>(2)->getString(), ",3");
}

TEST(StringObject, CountsCharactersWithTheThreeByteRule) {
    EXPECT_EQ(characterLength(""), 0u);
    EXPECT_EQ(characterLength("abc"), 3u);
    EXPECT_EQ(characterLength("\xe4\xb8\xad\xe6\x96\x87"), 2u);  // two Chinese characters
    // The literal is split because b is a hex digit and would otherwise join the escape \xad.
    EXPECT_EQ(characterLength("a\xe4\xb8\xad" "b"), 3u);
    EXPECT_EQ(characterLength("\xc3\xa9"), 1u);  // a short sequence still counts once
    String* s = String::create("\xe6\x8f\x90\xe7\xa4\xba!");
    EXPECT_EQ(s->length(), 3u);
    // size counts bytes, 3 + 3 + 1, while length counts characters.
    EXPECT_EQ(s->size(), 7u);
}

TEST(StringObject, WalksCharactersByEitherRule) {
    // The game's rule: three bytes for any lead of 0x80 or more, cut at the end.
    struct Case {
        const char* text;
        // Bytes taken by the character at pos, first by the three-byte rule and then by UTF-8.
        std::size_t pos, threeByte, utf8;
    } cases[] = {
        {"a", 0, 1, 1},
        {"\xe4\xb8\xad", 0, 3, 3},
        {"\xc3\xa9x", 0, 3, 2},              // two-byte UTF-8: the game's rule takes the x too
        {"\xf0\x9f\x98\x80", 0, 3, 4},      // four-byte UTF-8
        {"\xe4\xb8", 0, 2, 2},               // cut short by the end
        {"\xe4" "a", 0, 2, 1},                // cut short by a byte that does not continue it
        {"\x80", 0, 1, 1},                    // a stray continuation byte
        {"\xff\x80", 0, 2, 1},               // no UTF-8 lead at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characterBytes(c.text, c.pos), c.threeByte) << c.text;
        EXPECT_EQ(utf8CharacterBytes(c.text, c.pos), c.utf8) << c.text;
    }
}

TEST(StringObject, FindsTheStartOfTheCharacterHoldingAByte) {
    // The character fills bytes 1 to 3, so positions 2 and 3 lead back to 1, while 4 is the b.
    const std::string text = "a\xe4\xb8\xad" "b";
    EXPECT_EQ(utf8CharacterStart(text, 0), 0u);
    EXPECT_EQ(utf8CharacterStart(text, 1), 1u);
    EXPECT_EQ(utf8CharacterStart(text, 2), 1u);
    EXPECT_EQ(utf8CharacterStart(text, 3), 1u);
    EXPECT_EQ(utf8CharacterStart(text, 4), 4u);
    EXPECT_EQ(utf8CharacterStart("\x80\x80", 1), 0u);  // never below the start
}

TEST(StringObject, ParsesNumbersLikeTheCLibrary) {
    // Leading blanks are skipped and reading stops at the first character that is no digit; a text
    // without a number gives 0.
    EXPECT_EQ(parseInt32("  -12abc"), -12);
    EXPECT_EQ(parseInt32("x12"), 0);
    EXPECT_EQ(parseUInt32("4294967295"), 4294967295u);
    // A minus sign wraps around as in strtoul, so -1 becomes the largest value.
    EXPECT_EQ(parseUInt32("-1"), 4294967295u);
    EXPECT_EQ(parseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parseUInt64("18446744073709551615"), UINT64_MAX);
    EXPECT_DOUBLE_EQ(parseDouble("1.5x"), 1.5);
    EXPECT_FALSE(String::create("0")->boolValue());
    EXPECT_FALSE(String::create("false")->boolValue());
    EXPECT_FALSE(String::create("")->boolValue());
    EXPECT_TRUE(String::create("2")->boolValue());
}

TEST(StringObject, SubstringIsClampedToTheText) {
    // The second argument is a count, not an end position: three characters from index 1.
    EXPECT_EQ(String::create("hello")->substring(1, 3)->getString(), "ell");
    EXPECT_EQ(String::create("hello")->substring(3)->getString(), "lo");
    // A start past the end is clamped, where std::string::substr would throw.
    EXPECT_EQ(String::create("hello")->substring(9)->getString(), "");
}

TEST(StringObject, FormatsShortAndLongTexts) {
    EXPECT_EQ(formatString("%s-%d", "a", 7), "a-7");
    EXPECT_EQ(formatString("%s", ""), "");
    const std::string longText(2000, 'x');  // past any stack buffer
    // The result has 2002 characters, so a helper that formats into a small fixed buffer has to
    // notice and make room.
    EXPECT_EQ(formatString("<%s>", longText.c_str()), "<" + longText + ">");
    EXPECT_EQ(String::createWithFormat("%s!", longText.c_str())->getString(), longText + "!");
}
