// The table scanner, 64 bytes at a time, against the one that went byte by
// byte (ConfigScanOracle.h): the same header, rows and cells for every input.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Data/ConfigTableScan.h"
#include "data/ConfigScanOracle.h"

namespace {

// Makes a failing input readable, separators included. The bytes are taken as unsigned because the
// high half indexes the digit string: 0x89 gives digits 8 and 9, where a negative value would
// index before its start.
std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c >= 0x7f)
            out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Runs both scanners over the same bytes. Header and rows are compared apart, so a failure tells
// which half differs, and the input is printed with it.
void expectAsTheOracle(const std::string& bytes) {
    const configoracle::Lines expected = configoracle::scan(bytes);
    const configoracle::Lines got = configoracle::load(bytes);
    EXPECT_EQ(got.header, expected.header) << printable(bytes);
    EXPECT_EQ(got.rows, expected.rows) << printable(bytes);
}

}  // namespace

// The scalar way is the reference for the others. Each mask has one bit for each byte of the
// block, and all ways have to agree on every bit, as the loader may use whichever the build
// offers.
TEST(ConfigTableScan, EveryWayToTheMasksGivesTheSameMasks) {
    std::mt19937 random(11);
    // Besides the separators this holds their near neighbours, 0x0b after LF and 0x0e after CR,
    // and bytes with the top bit set, which a signed comparison would take for small values.
    const char alphabet[] = {'\t', '\n', '\r', '\0', 'a', '\x0e', '\x01', '\x80', '\xff', '\x0b', ' '};
    for (int round = 0; round < 2000; ++round) {
        char block[64];
        for (char& c : block) c = alphabet[random() % sizeof alphabet];
        const configscan::Masks scalar = configscan::scanMasksScalar(block);
        auto same = [&](const configscan::Masks& m) {
            return m.tab == scalar.tab && m.lineFeed == scalar.lineFeed && m.carriageReturn == scalar.carriageReturn &&
                   m.nul == scalar.nul;
        };
        EXPECT_TRUE(same(configscan::scanMasks(block)));
        // With the template argument false the NUL mask must be 0 even when the block holds NUL
        // bytes, while the other three masks stay the same.
        auto sameWithoutNul = [&](const configscan::Masks& m) {
            return m.tab == scalar.tab && m.lineFeed == scalar.lineFeed && m.carriageReturn == scalar.carriageReturn &&
                   m.nul == 0;
        };
        EXPECT_TRUE(sameWithoutNul(configscan::scanMasks<false>(block)));
        EXPECT_TRUE(sameWithoutNul(configscan::scanMasksScalar<false>(block)));
#if defined(__GNUC__)
        EXPECT_TRUE(same(configscan::scanMasksVector(block)));
        EXPECT_TRUE(sameWithoutNul(configscan::scanMasksVector<false>(block)));
#endif
#if defined(__SSE2__)
        EXPECT_TRUE(same(configscan::scanMasksSse2(block)));
        EXPECT_TRUE(sameWithoutNul(configscan::scanMasksSse2<false>(block)));
#endif
    }
    char tabs[64];
    std::fill(std::begin(tabs), std::end(tabs), '\t');
    // A block of nothing but TABs sets all 64 bits, so a mask that loses its top bit or half its
    // width is caught.
    EXPECT_EQ(configscan::scanMasks(tabs).tab, ~std::uint64_t{0});
}

TEST(ConfigTableScan, EveryWayToCutABlockMakesItsSeparatorsNulAndKeepsTheRest) {
    std::mt19937 random(13);
    // 0x0b and 0x0c lie between LF and CR, so a plain range check would wrongly cut them. 0x89 is
    // a TAB with the top bit set and has to survive as well.
    const char alphabet[] = {'\t', '\n', '\r', '\0', 'a', '\x0b', '\x0c', '\x0e', '\x01', '\x80', '\x89', '\xff', ' '};
    for (int round = 0; round < 2000; ++round) {
        // A block with bytes of its neighbours on both sides, which no way may touch.
        char bytes[66];
        for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
        std::string expected(bytes, sizeof bytes);
        // Only places 1 to 64 change. Places 0 and 65 keep their byte even when it's a separator.
        for (std::size_t i = 1; i < 65; ++i)
            if (expected[i] == '\t' || expected[i] == '\n' || expected[i] == '\r') expected[i] = '\0';
        // Gives each way a fresh copy and hands back all 66 bytes, so a write outside the block
        // shows as a difference.
        auto cut = [&](void (*way)(char*)) {
            char copy[66];
            std::memcpy(copy, bytes, sizeof copy);
            way(copy + 1);
            return std::string(copy, sizeof copy);
        };
        EXPECT_EQ(cut(configscan::cutSeparatorsScalar), expected);
        EXPECT_EQ(cut(configscan::cutSeparators), expected);
#if defined(__GNUC__)
        EXPECT_EQ(cut(configscan::cutSeparatorsVector), expected);
#endif
#if defined(__SSE2__)
        EXPECT_EQ(cut(configscan::cutSeparatorsSse2), expected);
#endif
        // Stops at the first bad round instead of printing the same fault thousands of times.
        if (HasFailure()) return;
    }
}

// For each set bit the result is the place just after that byte, lowest first. With base 64 and
// bits 0 and 2 set, that is 65 and 67: where the next cells start.
TEST(ConfigTableScan, EveryWayToThePlacesAfterTheBitsGivesThePlacesInOrder) {
    std::mt19937_64 random(19);
    std::vector<std::uint64_t> masks = {0,
                                        ~std::uint64_t{0},
                                        1,
                                        std::uint64_t{1} << 63,
                                        0x8000000000000001ULL,
                                        0x5555555555555555ULL,
                                        0xAAAAAAAAAAAAAAAAULL,
                                        0x00FF00FF00FF00FFULL};
    // Odd rounds combine three random words and set about 8 of 64 bits; even rounds combine two
    // and set about 16. The fixed masks above cover empty, full and the outermost bits.
    for (int i = 0; i < 3000; ++i) masks.push_back(random() & random() & (i % 2 ? random() : ~std::uint64_t{0}));
    constexpr std::uint32_t kUntouched = 0xDEADBEEF;
    for (const std::uint64_t mask : masks) {
        // Bases are multiples of 64, like block starts, and stay below 6.4 million, so adding 64
        // can't overflow 32 bits.
        const std::uint32_t base = static_cast<std::uint32_t>(random() % 100000) * 64;
        std::vector<std::uint32_t> expected;
        for (unsigned i = 0; i < 64; ++i)
            if ((mask >> i) & 1) expected.push_back(base + i + 1);
        // Room for 64 places and a guard after them that no way may write.
        auto places = [&](std::size_t (*way)(std::uint32_t*, std::uint64_t, std::uint32_t)) {
            std::vector<std::uint32_t> out(65, kUntouched);
            const std::size_t count = way(out.data(), mask, base);
            EXPECT_EQ(out[64], kUntouched) << std::hex << mask;
            // Slots from the count up to the guard may hold leftovers, so they are dropped before
            // comparing.
            out.resize(count);
            return out;
        };
        EXPECT_EQ(places(configscan::placesAfterBitsScalar), expected) << std::hex << mask;
        EXPECT_EQ(places(configscan::placesAfterBits), expected) << std::hex << mask;
#if defined(__SSE2__)
        EXPECT_EQ(places(configscan::placesAfterBitsSse2), expected) << std::hex << mask;
#endif
        if (HasFailure()) return;
    }
}

TEST(ConfigTableScan, EveryByteCaseAtEveryPlaceAroundTheBlockEdges) {
    // Each case is put where it straddles or touches the edge between two
    // 64-byte blocks (and the end of the bytes), inside a well-formed table.
    const std::vector<std::string> cases = {
        "\t",
        "\t\t",
        "\t\t\t",
        "\t\t\t\t",
        "\r\n",
        "\r",
        "\n",
        "\r\r\n",
        "\n\r",
        "\t\r\n",
        "\t\n",
        "\t\t\r\n",
        "\r\n\r\n",
        std::string("\0", 1),
        std::string("x\0y\t", 4),
        std::string("\t\0\t", 3),
        std::string("\0\r\n", 3),
        "\x0e\t",
        "\t\x0e",
        "\x01\t\x0d",
        "\xe5\x89\x91\t",
    };
    const std::string header = "a\tb\tc\r\n";
    for (const std::string& c : cases) {
        // Padding makes the case start exactly at this offset, and the range crosses the edges at
        // 64 and 128. At 63, the CR of a CR LF pair ends one block and its LF opens the next.
        for (std::size_t at = 50; at < 140; ++at) {
            std::string bytes = header;
            bytes += "1\t";
            while (bytes.size() < at) bytes += 'x';
            bytes += c;
            // The same case at the very end, and followed by more lines.
            expectAsTheOracle(bytes);
            expectAsTheOracle(bytes + "2\t3\r\n4\t5\t6\r\n");
        }
    }
}

// The name grows to 402 bytes and the cell to 2200, both past their limits and made of multi-byte
// characters. The shifts move the cut through the places of a block.
TEST(ConfigTableScan, LongCellsAndNamesAcrossBlocks) {
    std::string name;
    while (name.size() < 400) name += "名";
    std::string cell;
    while (cell.size() < 2200) cell += "剑x";
    for (std::size_t shift = 0; shift < 70; ++shift) {
        const std::string pad(shift, 'p');
        expectAsTheOracle(pad + name + "\tb\r\n" + cell + "\t" + std::string(2100, 'y') + "\r\n1\t2\r\n");
        expectAsTheOracle(pad + "a\tb\n" + cell + "\t\t" + cell + "\n");
        // A lone name or cell that its cut leaves empty.
        expectAsTheOracle(pad + "\xff" + std::string(300, '\x85') + "\n" + name + "\r\n1\r\n");
        // The same bytes as a data row: the short header comes first, so the longer cell limit
        // applies.
        expectAsTheOracle("a\r\n" + pad + "\xff" + std::string(2100, '\x85') + "\n1\r\n");
    }
}

TEST(ConfigTableScan, BlocksOfManyShortCellsAndLineEnds) {
    // Up to 64 cell ends in one block (empty lines, lone CRs, a TAB after a
    // line end), at every shift against the block edges.
    const std::vector<std::string> units = {"1\t", "12\t", "123\t4\r\n", "\n", "\r", "\r\n", "\n\t", "\r\t", "a\tb\n"};
    for (const std::string& unit : units) {
        std::string dense;
        while (dense.size() < 300) dense += unit;
        // More than 64 shifts, so the dense run starts at each place a block has.
        for (std::size_t shift = 0; shift < 66; ++shift) {
            const std::string bytes = "a\tb\r\n" + std::string(shift, 'p') + "\t" + dense;
            expectAsTheOracle(bytes);
            // The added line closes whatever the dense part left open, which takes another path
            // than running into the end of the bytes.
            expectAsTheOracle(bytes + "x\ty\r\n");
        }
    }
    // Mixes the units at random, so neighbours meet that the uniform runs above never put
    // together.
    std::mt19937 random(17);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = "a\tb\tc\r\n";
        while (bytes.size() < 400) bytes += units[random() % units.size()];
        expectAsTheOracle(bytes);
        if (HasFailure()) return;
    }
}

TEST(ConfigTableScan, RandomBytesOfEveryKind) {
    std::mt19937 random(5);
    // The length is given because the literal holds a NUL and would otherwise end there. Repeated
    // characters weight the draw: a TAB comes up 3 times in 18.
    const std::string alphabet = std::string("\t\t\t\n\r\r\n\0aaaa\x0e\x01\xe5\x89\x91 ", 18);
    for (int round = 0; round < 20000; ++round) {
        // Sizes run from 0 to 399, so empty input and input shorter than one block are included.
        const std::size_t size = random() % 400;
        std::string bytes(size, 'a');
        for (char& c : bytes) c = alphabet[random() % alphabet.size()];
        expectAsTheOracle(bytes);
        if (HasFailure()) return;
    }
}
