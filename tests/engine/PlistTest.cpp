/*
 * Checks the plist reader and writer on text in memory, then the FileUtils calls that load and
 * save plists on disk. Parsed trees are turned into short strings by describe, so a whole nested
 * value is compared in one expectation. LogCapture holds the log lines written during its scope,
 * which lets the tests demand silence on success and a fixed number of lines on failure. The file
 * tests point the shared FileUtils at a temporary folder and put its search paths back afterwards.
 */
#include <gtest/gtest.h>

#include "IoFixtures.h"
#include "engine/base/Array.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/String.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"

using namespace engine;

namespace {

// A compact, unambiguous picture of a plist value for comparisons.
std::string describe(const Ref* value) {
    if (!value) return "null";
    if (auto* d = dynamic_cast<const Dictionary*>(value)) {
        std::string out = "{";
        // Keys appear in the dictionary's own order, not that of the text: the "nested" row writes
        // list before empty and expects empty first.
        for (const auto& kv : *d) {
            // Anything beyond the opening brace means an entry is already there, so commas fall
            // only between entries.
            if (out.size() > 1) out += ",";
            out += kv.first + ":" + describe(kv.second);
        }
        return out + "}";
    }
    if (auto* a = dynamic_cast<const Array*>(value)) {
        std::string out = "[";
        for (const Ref* item : *a) {
            if (out.size() > 1) out += ",";
            out += describe(item);
        }
        return out + "]";
    }
    if (auto* s = dynamic_cast<const String*>(value)) return "\"" + s->getString() + "\"";
    if (auto* n = dynamic_cast<const Number*>(value)) {
        switch (n->kind()) {
            case Number::Kind::Boolean:
                return n->boolValue() ? "true" : "false";
            // The i and r prefixes keep an integer 2 and a real 2 from looking alike.
            case Number::Kind::Integer:
                return "i" + std::to_string(n->int64Value());
            case Number::Kind::Real:
                // Seventeen significant digits are enough to tell any two different doubles apart,
                // so a value changed by a round trip shows up.
                return formatString("r%.17g", n->doubleValue());
        }
    }
    if (auto* b = dynamic_cast<const ByteBuffer*>(value)) {
        // Built from pointer and length, so zero bytes inside the data do not cut it short.
        return "data(" + std::string(reinterpret_cast<const char*>(b->bytes()), b->length()) + ")";
    }
    return "?";
}

// Puts the XML declaration, the document type and the plist root element around a body, so the
// cases need to spell out only the part they test.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

}  // namespace

TEST(PlistReader, ReadsEveryKindOfValue) {
    // White space is treated by type: the integer written with blanks around the 7 reads as i7,
    // while strings keep their blanks and their CR LF pair. The data row splits its Base64 over
    // two indented lines and still gives one value. The last row shows that the plist wrapper may
    // be absent.
    struct Case {
        const char* name;
        std::string xml;
        std::string expected;
    } cases[] = {
        {"nested",
         plist("<dict>\n\t<key>list</key>\n\t<array>\n\t\t<integer>1</integer>\n\t\t<dict><key>on</key><true/>"
               "</dict>\n\t\t<array/>\n\t</array>\n\t<key>empty</key>\n\t<dict/>\n</dict>"),
         "{empty:{},list:[i1,{on:true},[]]}"},
        {"numbers",
         plist("<dict><key>neg</key><integer>-12</integer><key>max</key><integer>9223372036854775807"
               "</integer><key>half</key><real>1.5</real><key>exp</key><real>-2.5e3</real>"
               "<key>t</key><true/><key>f</key><false/><key>blank</key><integer>  7 </integer></dict>"),
         "{blank:i7,exp:r-2500,f:false,half:r1.5,max:i9223372036854775807,neg:i-12,t:true}"},
        {"unicode and escapes",
         plist("<dict><key>\xe5\x90\x8d \xf0\x9f\x98\x80</key><string>\xe6\x8f\x90\xe7\xa4\xba"
               " &lt;&amp;&gt;&quot;&apos; &#x4E2D;</string></dict>"),
         "{\xe5\x90\x8d \xf0\x9f\x98\x80:\"\xe6\x8f\x90\xe7\xa4\xba <&>\"' \xe4\xb8\xad\"}"},
        {"text kept as written",
         plist("<array><string/><string>  </string><string> a </string><string>l1\r\nl2"
               "</string><string><![CDATA[<raw>]]></string></array>"),
         "[\"\",\"  \",\" a \",\"l1\r\nl2\",\"<raw>\"]"},
        {"date and data",
         plist("<dict><key>when</key><date>2013-05-01T12:00:00Z</date><key>bytes</key>"
               "<data>\n\tSGVs\n\tbG8=\n</data></dict>"),
         "{bytes:data(Hello),when:\"2013-05-01T12:00:00Z\"}"},
        {"the last of a doubled key wins",
         plist("<dict><key>k</key><integer>1</integer><key>k</key><integer>2"
               "</integer></dict>"),
         "{k:i2}"},
        {"no plist element", "<dict><key>a</key><string>b</string><!-- note --></dict>", "{a:\"b\"}"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so a line logged by one case cannot be counted against the
        // next.
        LogCapture logs;
        EXPECT_EQ(describe(PlistReader::parseValue(c.xml)), c.expected) << c.name;
        EXPECT_TRUE(logs.lines().empty()) << c.name;
    }
}

TEST(PlistReader, BrokenTextGivesNullAndOneLogLine) {
    std::string deep;
    // Counting from 0 through kMaxDepth + 1 gives kMaxDepth + 2 nested arrays, which is past the
    // limit; the second loop closes the same number.
    for (int i = 0; i <= PlistReader::kMaxDepth + 1; ++i) deep += "<array>";
    for (int i = 0; i <= PlistReader::kMaxDepth + 1; ++i) deep += "</array>";
    struct Case {
        const char* name;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"empty text", "", "No document element"},
        {"not XML", "key = value", "No document element"},
        {"cut off", plist("<dict><key>a</key><string>b</str"), "Start-end tags mismatch"},
        {"empty plist", "<plist version=\"1.0\"></plist>", "empty <plist>"},
        {"value without key", plist("<dict><string>b</string></dict>"), "dict value without a key"},
        {"key at the end", plist("<dict><key>a</key></dict>"), "dict key without a value"},
        {"key after key", plist("<dict><key>a</key><key>b</key><true/></dict>"), "dict key without a value"},
        {"unknown element", plist("<array><integer>1</integer><number>2</number></array>"), "unknown element <number>"},
        {"bad data", plist("<data>@@@@</data>"), "data is not Base64"},
        {"too deep", plist(deep), "nested too deeply"},
        {"array where a dict is due", plist("<array/>"), "the root is not a dict"},
    };
    for (const Case& c : cases) {
        LogCapture logs;
        // The reader is asked for a dictionary here, so even a well-formed array counts as broken.
        // The name passed in serves to label the log line.
        EXPECT_EQ(PlistReader::parse(c.xml, "Broken.plist"), nullptr) << c.name;
        // An assertion that stops the test, since the next lines index the first entry.
        ASSERT_EQ(logs.lines().size(), 1u) << c.name;
        EXPECT_NE(logs.lines()[0].find("Plist Broken.plist is broken: "), std::string::npos) << logs.lines()[0];
        EXPECT_NE(logs.lines()[0].find(c.reason), std::string::npos) << c.name << ": " << logs.lines()[0];
    }
    LogCapture logs;
    // The mirror case: parseArray refuses a dictionary root.
    EXPECT_EQ(PlistReader::parseArray(plist("<dict/>"), "List.plist"), nullptr);
    EXPECT_EQ(logs.count("Plist List.plist is broken: the root is not an array"), 1u);
}

TEST(PlistWriter, WhatItWritesReadsBackTheSame) {
    Dictionary* root = Dictionary::create();
    Array* list = Array::create();
    // The smallest 64-bit integer. It is written as a subtraction because 9223372036854775808 does
    // not fit a signed 64-bit literal, even with a minus sign in front.
    list->addObject(Number::createInt(-9223372036854775807LL - 1));
    list->addObject(Number::createDouble(0.1));
    // A float widened to double has a long decimal expansion, so writing too few digits would
    // change it on the way back.
    list->addObject(Number::createDouble(static_cast<float>(1.0 / 3)));
    list->addObject(Number::createBool(true));
    list->addObject(Number::createBool(false));
    list->addObject(Dictionary::create());
    root->setObject(list, "list");
    // Mixes characters that need escaping, a CR LF pair, the control bytes 1 and 31 that XML 1.0
    // does not allow, and a trailing blank. Each is easily lost or altered in a careless round
    // trip.
    root->setObject(String::create("a<b & \"c\" 'd'\r\n\t\x01\x1f \xe6\x8f\x90\xe7\xa4\xba "), "text");
    // An empty string under an empty key; neither may be dropped.
    root->setObject(String::create(""), "");
    root->setObject(String::create("   "), " key with spaces <&> ");
    // The length is given because the first byte is zero and would otherwise end the literal at
    // once.
    root->setObject(ByteBuffer::create("\x00\xff\x10", 3), "bytes");
    const std::string before = describe(root);

    const std::string xml = PlistWriter::write(root);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist", 0), 0u) << xml;
    LogCapture logs;
    EXPECT_EQ(describe(PlistReader::parse(xml)), before);
    EXPECT_TRUE(logs.lines().empty());
}

TEST(PlistWriter, TextWithANulByteGoesOutAsData) {
    Array* root = Array::create();
    // The explicit length of 3 keeps the zero byte and the b behind it.
    root->addObject(String::create(std::string("a\0b", 3)));
    Array* back = PlistReader::parseArray(PlistWriter::write(root));
    ASSERT_NE(back, nullptr);
    // The value changes type on the way: it went in as a String and comes back as a ByteBuffer
    // holding the same three bytes.
    ByteBuffer* bytes = back->at<ByteBuffer>(0);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->bytes()), bytes->length()), std::string("a\0b", 3));
}

class PlistFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.path().empty());
        // FileUtils is shared with other tests, so its paths are saved here and restored in
        // TearDown.
        m_savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({m_folder.path()});
    }
    void TearDown() override { FileUtils::getInstance()->setSearchPaths(m_savedPaths); }

    // Built with the fixture, before SetUp asks for its path, and still alive while TearDown runs.
    TempFolder m_folder;
    std::vector<std::string> m_savedPaths;
};

TEST_F(PlistFileTest, LoadsDictionariesAndArraysFromTheSearchPaths) {
    writeFile(m_folder.file("ApplicationConfig.plist"),
              plist("<dict><key>ApplyConfigIndex</key><integer>1</integer><key>ConfigList</key><array><dict><key>"
                    "SERVER_LOGIN_IP</key><string>a</string></dict><dict><key>SERVER_LOGIN_IP</key><string>b"
                    "</string><key>SERVER_LOGIN_PORT</key><string>9000</string></dict></array></dict>"));
    writeFile(m_folder.file("List.plist"), plist("<array><string>x</string><integer>3</integer></array>"));

    Dictionary* config = FileUtils::getInstance()->dictionaryWithContentsOfFile("ApplicationConfig.plist");
    ASSERT_NE(config, nullptr);
    // ApplyConfigIndex is 1, which picks the second entry of ConfigList, the one with address "b".
    const int index = config->objectForKey<Number>("ApplyConfigIndex")->intValue();
    Dictionary* chosen = config->objectForKey<Array>("ConfigList")->at<Dictionary>(static_cast<std::size_t>(index));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->valueForKey("SERVER_LOGIN_IP"), "b");
    // The port is stored as a string element in the plist, hence the conversion.
    EXPECT_EQ(parseInt32(chosen->valueForKey("SERVER_LOGIN_PORT")), 9000);

    EXPECT_EQ(describe(FileUtils::getInstance()->arrayWithContentsOfFile("List.plist")), "[\"x\",i3]");
}

TEST_F(PlistFileTest, MissingOrBrokenFilesGiveNullAndALogLine) {
    // The header before the root element takes 142 characters, so a cut at 150 ends inside the
    // opening plist tag.
    writeFile(m_folder.file("Half.plist"), plist("<dict><key>a</key><string>b</string></dict>").substr(0, 150));
    LogCapture logs;
    EXPECT_EQ(FileUtils::getInstance()->dictionaryWithContentsOfFile("Missing.plist"), nullptr);
    EXPECT_EQ(logs.count("Get data from file(Missing.plist) failed!"), 1u);
    EXPECT_EQ(FileUtils::getInstance()->arrayWithContentsOfFile("Half.plist"), nullptr);
    EXPECT_EQ(logs.count("Plist Half.plist is broken"), 1u);
    // One line per failure: a missing file is not reported a second time as a broken one.
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST_F(PlistFileTest, WritesPlistFilesInPlace) {
    Dictionary* root = Dictionary::create();
    root->setObject(String::create("v"), "k");
    const std::string path = m_folder.file("Out.plist");
    // An older file is already there, so the write has to replace it.
    writeFile(path, "old");
    ASSERT_TRUE(FileUtils::getInstance()->writeToFile(root, path));
    EXPECT_EQ(describe(FileUtils::getInstance()->dictionaryWithContentsOfFile("Out.plist")), "{k:\"v\"}");
    // The text goes to a neighbour with .tmp added to its name, as the failure message below
    // shows; after a success that file must be gone.
    EXPECT_FALSE(fileExists(path + ".tmp"));

    LogCapture logs;
    // Missing parent folders are not created, so opening the temporary file fails.
    EXPECT_FALSE(FileUtils::getInstance()->writeStringToFile("x", m_folder.file("no/such/folder/Out.plist")));
    EXPECT_EQ(logs.count("Write of " + m_folder.file("no/such/folder/Out.plist.tmp") + " failed: open:"), 1u);
}
