/*
 * Checks the Base64 codec and the authenticated encryption of SecretBox. The Base64 cases compare
 * bytes with their text form. The SecretBox cases share a fixture that makes a new key before the
 * test body runs, and one of them overwrites that key to match a published vector. The others seal
 * a text with associated data, open it again, then change one input at a time and expect no value
 * back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/Base64.h"
#include "engine/io/SecretBox.h"

using engine::SecretBox;

namespace {

// Takes two digits per byte, so "5051" gives 0x50 and 0x51; an odd last digit is left out.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Bytes first, first + 1, ... (the published test vectors use such keys and nonces).
std::string counting(unsigned char first, std::size_t size) {
    std::string out;
    // The cast keeps the low eight bits, so a long run wraps: counting(0, 1000) goes from 255 back
    // to 0 and holds zero bytes too.
    for (std::size_t i = 0; i < size; ++i) out += static_cast<char>(first + i);
    return out;
}

// ASSERT_EQ needs a void function, and its failure leaves this helper but not the test that called
// it.
void setKey(SecretBox::Key& key, const std::string& bytes) {
    ASSERT_EQ(bytes.size(), key.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) key.data()[i] = static_cast<unsigned char>(bytes[i]);
}

class SecretBoxTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a key.
    void SetUp() override {
        ASSERT_TRUE(SecretBox::isAvailable());
        ASSERT_TRUE(SecretBox::makeKey(key));
    }
    SecretBox::Key key;
};

}  // namespace

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    // One byte leaves two padding signs, two bytes leave one and three leave none. The last case
    // states its length because it starts with a zero byte, and its bits reach the signs / and +.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(engine::encodeBase64(bytes), text);
        EXPECT_EQ(engine::decodeBase64(text), bytes) << text;
    }
}

TEST(Base64, TakesOnlyAWholeTextWithItsPaddingAndSkipsOnlyWhatItIsTold) {
    for (const char* bad : {"Zg", "Zg=", "Zm9v!", "Zg==x", "Zm9v\n", " Zm9v", "Z===", "Zm9v-_"})
        EXPECT_FALSE(engine::decodeBase64(bad).has_value()) << bad;
    // The second argument lists the characters to skip; what is left, Zm9vYmFy, decodes as usual.
    EXPECT_EQ(engine::decodeBase64("Zm9v\r\n Ym\tFy\n", " \t\r\n"), "foobar");
    EXPECT_FALSE(engine::decodeBase64("Zm9v Ym!Fy", " ").has_value());
}

// The published XChaCha20-Poly1305 vector, laid out as seal lays it out: the
// nonce, then the cipher text with its tag. Values sealed by any earlier build open.
TEST_F(SecretBoxTest, OpensThePublishedVectorInItsSealedLayout) {
    setKey(key, counting(0x80, SecretBox::kKeyBytes));
    const std::string plain =
        "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would "
        "be it.";
    const std::string associated = fromHex("50515253c0c1c2c3c4c5c6c7");
    const std::string sealed =
        counting(0x40, SecretBox::kNonceBytes) +
        fromHex(
            "bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0b4aa6440bf3a82f4eda7e39ae64c67"
            "08c54c216cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3fff921f9664c97637da"
            "9768812f615c68b13b52e"
            "c0875924c1c7987947deafd8780acf49");
    EXPECT_EQ(SecretBox::open(key, sealed, associated), plain);
}

TEST_F(SecretBoxTest, SealedBytesOpenUnderTheirKeyAndAssociatedDataAndSealDifferentlyEachTime) {
    for (const std::string& plain : {std::string(), std::string("pw"), counting(0, 1000)}) {
        const std::optional<std::string> sealed = SecretBox::seal(key, plain, "alice");
        ASSERT_TRUE(sealed.has_value());
        // The size grows by the fixed overhead alone: the associated data is not stored, and the
        // caller must supply it again to open.
        EXPECT_EQ(sealed->size(), plain.size() + SecretBox::kOverheadBytes);
        EXPECT_EQ(SecretBox::open(key, *sealed, "alice"), plain);
        EXPECT_NE(SecretBox::seal(key, plain, "alice"), sealed) << "a fresh nonce each time";
    }
}

TEST_F(SecretBoxTest, NothingOpensWithOtherDataAnotherKeyAChangedByteOrTooFewBytes) {
    const std::string sealed = *SecretBox::seal(key, "secret", "alice");
    EXPECT_FALSE(SecretBox::open(key, sealed, "bob").has_value());
    EXPECT_FALSE(SecretBox::open(key, sealed, "").has_value());

    SecretBox::Key other;
    ASSERT_TRUE(SecretBox::makeKey(other));
    EXPECT_FALSE(SecretBox::open(other, sealed, "alice").has_value());

    // Flipping one bit of each byte in turn reaches the nonce, the cipher text and the tag.
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        std::string changed = sealed;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        EXPECT_FALSE(SecretBox::open(key, changed, "alice").has_value()) << "byte " << i;
    }
    EXPECT_FALSE(SecretBox::open(key, sealed.substr(0, sealed.size() - 1), "alice").has_value());
    // One byte less than the overhead cannot come from seal, whatever the text.
    EXPECT_FALSE(SecretBox::open(key, sealed.substr(0, SecretBox::kOverheadBytes - 1), "alice").has_value());
    EXPECT_FALSE(SecretBox::open(key, "", "alice").has_value());
}
