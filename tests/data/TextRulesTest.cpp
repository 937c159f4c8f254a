/*
 * Checks the display texts, colours and small rules that GlobalData derives from numbers, server
 * messages and the shipped tables. Many tests walk a local table of cases and trace the current
 * row, so a failure tells which one broke. Local helpers build the chat and broadcast messages
 * from zeroed records. Two tests need other table contents: they release the store, put a changed
 * resource folder before the shipped one and fetch the store again, so m_data must be the new
 * pointer from then on. No test here adds the fixture's player.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Data/TextFill.h"
#include "RulesFixture.h"
#include "engine/ui/AnimationPacker.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture.h"

using namespace rulesfixture;

namespace {

using TextRules = RulesFixture;

// The record starts zeroed, so fields not set here are 0. setRecordText leaves room for a
// terminator, so a test that wants a field full to its last byte overwrites it with memset
// afterwards.
MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat(std::uint8_t channel, const std::string& sender,
                                                  const std::string& text) {
    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT r{};
    r.category = 24;
    r.id = 1;
    r.channel = channel;
    setRecordText(r.senderName, sender);
    setRecordText(r.text, text);
    return r;
}

// Shares category 24 with the chat message and differs in its id, 3 instead of 1. What the object
// id refers to depends on the announcement type.
MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST broadcast(std::uint16_t type, const std::string& name,
                                                             std::uint32_t object, std::uint32_t number) {
    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST r{};
    r.category = 24;
    r.id = 3;
    r.announcementType = type;
    setRecordText(r.playerName, name);
    r.objectId = object;
    r.number = number;
    return r;
}

// Copies the queue into plain strings, so that its whole order can be compared at once. The cast
// is unchecked: the array must hold engine::String entries.
std::vector<std::string> texts(engine::Array* array) {
    std::vector<std::string> out;
    for (engine::Ref* entry : *array) out.push_back(static_cast<engine::String*>(entry)->getString());
    return out;
}

}  // namespace

TEST_F(TextRules, FixedTexts) {
    // The index is the kind. Kinds 1 to 6 have their own icon; 0, 7 and 0xffff fall back to the
    // icon of kind 1.
    const char* const icons[] = {"NPCIcon/male_jianxia_icon.png",   "NPCIcon/male_jianxia_icon.png",
                                 "NPCIcon/male_qianjun_icon.png",   "NPCIcon/male_xiandao_icon.png",
                                 "NPCIcon/female_jianxia_icon.png", "NPCIcon/female_qianjun_icon.png",
                                 "NPCIcon/female_xiandao_icon.png", "NPCIcon/male_jianxia_icon.png"};
    for (std::uint16_t kind = 0; kind < std::size(icons); ++kind) EXPECT_EQ(GlobalData::getUserIcon(kind), icons[kind]);
    EXPECT_EQ(GlobalData::getUserIcon(0xffff), icons[1]);

    // The index is the mail type: 0 to 12 have a title, 13 and 255 give an empty one. Some titles
    // end in a full-width space, which belongs to the expected text and is easily lost when
    // editing.
    const char* const titles[] = {"系统邮件",         "平台邮件",
                                  "竞技场邮件　",     "炼妖邮件",
                                  "世界BOSS邮件",     "世界BOSS击杀邮件",
                                  "交易行售卖邮件　", "龙珠拾遗邮件　",
                                  "资源战邮件",       "充值到账邮件　",
                                  "新人王邮件　",     "跃龙门邮件　",
                                  "好友祝福　",       ""};
    for (std::uint8_t type = 0; type < std::size(titles); ++type)
        EXPECT_EQ(GlobalData::getMailTitle(type), titles[type]);
    EXPECT_EQ(GlobalData::getMailTitle(255), "");

    // Series 1 to 10 have names, and the values on either side, 0 and 11, give an empty one. Names
    // 1 to 9 end in a full-width space, the tenth does not.
    const char* const series[] = {"",     "龙　", "仙　", "妖　",   "魔　", "灵　",
                                  "兽　", "羽　", "海　", "机关　", "主角", ""};
    for (int s = 0; s < static_cast<int>(std::size(series)); ++s) {
        EXPECT_EQ(GlobalData::getSeriesName(static_cast<GLOBAL_NPC_SERIES>(s)), series[s]);
    }

    struct Grade {
        std::uint16_t value;
        const char* text;
        engine::Color3B color;
    };
    // Both ends of each band are tried: 0 to 399, 400 to 699, 700 to 1199, and 1200 up to the
    // largest 16-bit value.
    const Grade grades[] = {{0, "一般", {95, 204, 198}},    {399, "一般", {95, 204, 198}},
                            {400, "良好", {99, 120, 175}},  {699, "良好", {99, 120, 175}},
                            {700, "优秀", {199, 61, 51}},   {1199, "优秀", {199, 61, 51}},
                            {1200, "奇佳", {221, 214, 37}}, {65535, "奇佳", {221, 214, 37}}};
    for (const Grade& g : grades) {
        SCOPED_TRACE(g.value);
        const GLOBAL_ABILITY_STYLE style = GlobalData::getAbilityExStyle(g.value);
        EXPECT_STREQ(style.text, g.text);
        EXPECT_EQ(style.color, g.color);
    }

    // Qualities 1 to 4 have a colour of their own; 0 and 5, just outside them, are white.
    const engine::Color3B quality[] = {{255, 255, 255}, {95, 204, 198}, {125, 58, 223},
                                       {199, 61, 51},   {221, 214, 37}, {255, 255, 255}};
    for (std::uint16_t q = 0; q < std::size(quality); ++q) EXPECT_EQ(GlobalData::getQualityColor(q), quality[q]);
}

TEST_F(TextRules, ChatLines) {
    struct Case {
        std::uint8_t channel;
        const char* line;
        engine::Color3B color;
    };
    // Each row passes the same sender, but the lines of channels 2 and 3 leave it out.
    const Case cases[] = {
        {0, "【世界】阿飞 说：大家好", {221, 214, 37}},
        {1, "【私聊】阿飞 说：大家好", {95, 204, 198}},
        {2, "【系统】：大家好", {199, 61, 51}},
        {3, "【公告】：大家好", {199, 61, 51}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.channel});
        const auto line = chat(c.channel, "阿飞", "大家好");
        engine::String* text = GlobalData::getChatString(line);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), c.line);
        EXPECT_EQ(GlobalData::getChatColor(line), c.color);
    }
    // A channel without a line format gives a null string, which callers have to check for, while
    // its colour is still usable.
    const auto other = chat(4, "阿飞", "大家好");
    EXPECT_EQ(GlobalData::getChatString(other), nullptr);
    EXPECT_EQ(GlobalData::getChatColor(other), engine::colors::white);

    // Texts the server filled to the end of their fields stay within them;
    // a "%" in them is just a character.
    auto full = chat(0, "", "");
    // The expected text counts the field widths, 39 and 150. A read running on past the name would
    // take the channel byte, 1, into the sender.
    std::memset(full.senderName, 'n', sizeof full.senderName);
    std::memset(full.text, '%', sizeof full.text);
    full.channel = 1;  // the byte after the name
    EXPECT_EQ(GlobalData::getChatString(full)->getString(),
              "【私聊】" + std::string(39, 'n') + " 说：" + std::string(150, '%'));
}

TEST_F(TextRules, ItemNamesStatsAndNumbers) {
    // Level 0 adds no suffix. The potion shows none at level 3 either, so the suffix depends on
    // the item as well as on its level.
    EXPECT_EQ(GlobalData::getItemName(m_data->getItemDetailInfo(item(kSilverSword, 0, 0))), "白银精制剑");
    EXPECT_EQ(GlobalData::getItemName(m_data->getItemDetailInfo(item(kSilverSword, 0, 3))), "白银精制剑+3");
    EXPECT_EQ(GlobalData::getItemName(m_data->getItemDetailInfo(item(kSilverCharm, 0, 12))), "白银符+12");
    EXPECT_EQ(GlobalData::getItemName(m_data->getItemDetailInfo(item(kPotion, 101, 3))), "体力药水");
    // A name that fills its whole field is cut there, not read past it.
    GLOBAL_ITEM_DETAIL_INFO full;
    std::memset(full.Name, 'x', sizeof full.Name);
    EXPECT_EQ(GlobalData::getItemName(full), std::string(sizeof full.Name, 'x'));

    EXPECT_EQ(GlobalData::getItemPropertyString(NATURE_TYPE_ATTACK, 130), "攻击+130");
    EXPECT_EQ(GlobalData::getItemPropertyString(NATURE_TYPE_SP, 5), "SP+5");
    EXPECT_EQ(GlobalData::getItemPropertyString(NATURE_TYPE_DEFENCE, 0), "防御+0");
    // The largest 32-bit value is printed unsigned here, unlike the number in a broadcast, which
    // comes out as -1.
    EXPECT_EQ(GlobalData::getItemPropertyString(NATURE_TYPE_SPEED, 4294967295u), "速度+4294967295");
    EXPECT_EQ(GlobalData::getItemPropertyString(NATURE_TYPE_HP, 60), "HP+60");
    // Type 5 has no property name, so the whole text is empty, not just the name.
    EXPECT_EQ(GlobalData::getItemPropertyString(static_cast<GLOBAL_NATURE_TYPE>(5), 60), "");

    // Up to and including 1000000 the digits are shown in full. Above that the value is divided by
    // 10000 and the remainder dropped: 23456789 gives 2345, not a rounded 2346.
    EXPECT_EQ(GlobalData::getValueChangeDisplay(0), "0");
    EXPECT_EQ(GlobalData::getValueChangeDisplay(1000000), "1000000");
    EXPECT_EQ(GlobalData::getValueChangeDisplay(1000001), "100万");
    EXPECT_EQ(GlobalData::getValueChangeDisplay(23456789), "2345万");
    EXPECT_EQ(GlobalData::getValueChangeDisplay(4294967295u), "429496万");
}

TEST_F(TextRules, BillboardQueue) {
    std::vector<std::string> boxes;
    // Failed asserts in the store go to the message box sink. This one collects them as "title:
    // message", so the test can count and read them.
    engine::MessageBoxSink previous = engine::setMessageBoxSink(
        [&](const std::string& message, const std::string& title) { boxes.push_back(title + ": " + message); });
    // This is the live queue, not a copy: the later changes are seen through the same pointer.
    engine::Array* queue = m_data->getBillboardStrings();

    m_data->removeBillboardString(-1);  // empty: nothing
    // Index -1 appends when adding. The steps give a; a b; c a b; c d a b; c d a b e; and f goes
    // last because 9 is past the end.
    m_data->addBillboardString("a", -1);
    m_data->addBillboardString("b", -1);
    m_data->addBillboardString("c", 0);
    m_data->addBillboardString("d", 1);
    m_data->addBillboardString("e", 4);  // at the end
    m_data->addBillboardString("f", 9);  // past the end: appended
    EXPECT_EQ(texts(queue), (std::vector<std::string>{"c", "d", "a", "b", "e", "f"}));
    EXPECT_TRUE(boxes.empty());

    // An index below -1 is refused with a message box and leaves the queue as it is. The box names
    // the source file and the function, so moving or renaming either function changes what the
    // checks below must look for.
    m_data->addBillboardString("g", -2);
    m_data->removeBillboardString(-5);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("Assert error: "), std::string::npos);
    EXPECT_NE(boxes[0].find("GlobalDataTexts.cpp function:addBillboardString line:"), std::string::npos);
    EXPECT_NE(boxes[1].find("function:removeBillboardString line:"), std::string::npos);

    // For removal -1 means the front, not the end: it takes c and leaves d a b e f. Index 2 then
    // takes b, and index 4 is past the four that remain, so nothing happens.
    m_data->removeBillboardString(-1);
    m_data->removeBillboardString(2);
    m_data->removeBillboardString(4);  // past the end
    EXPECT_EQ(texts(queue), (std::vector<std::string>{"d", "a", "e", "f"}));
    engine::setMessageBoxSink(previous);
}

TEST_F(TextRules, BroadcastTexts) {
    struct Case {
        std::uint16_t type;
        std::uint32_t object;
        std::uint32_t number;
        const char* text;
    };
    // The type decides where the object id is looked up: 1 in the items, 2 and 4 in the npcs, 3 in
    // the skills. Type 4 also fills in the number. Type 6 uses neither name nor object, and the
    // unknown type 99 gives an empty text.
    const Case cases[] = {
        {1, kSilverSword, 0, "恭喜云中客获得了白银精制剑！"},
        {2, kAzureDragon, 0, "云中客成功捕捉了苍穹神龙！"},
        {3, 2011, 0, "云中客领悟了技能龙吟击！"},
        {4, kLittleDragon, 1234, "云中客击败了世界首领小青龙，获得1234银两！"},
        {4, kLittleDragon, 0xffffffffu, "云中客击败了世界首领小青龙，获得-1银两！"},  // written signed
        {5, 0, 0, "云中客在竞技场中连胜！"},
        {6, 0, 0, "服务器将于今晚维护，请提前下线。"},
        {1, 42, 0, "恭喜云中客获得了！"},  // no such item: an empty name
        {99, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(m_data->getBillboardStringByType(broadcast(c.type, "云中客", c.object, c.number)), c.text);
    }

    // A name the server filled to the end stays within its 37 bytes.
    auto full = broadcast(5, "", 0, 0);
    // Type 5 fills in the player name alone, so the expected text is the 37 letters and the fixed
    // words after them.
    std::memset(full.playerName, 'n', sizeof full.playerName);
    EXPECT_EQ(m_data->getBillboardStringByType(full), std::string(37, 'n') + "在竞技场中连胜！");
}

// Table texts are filled, never used as formats: a "%d" stays as it is and a
// name holding "%s" or "%n" is only text.
TEST_F(TextRules, BroadcastTextsAreNeverFormats) {
    // All three changes are for one file, so they build up in a single copy before the store is
    // built on it. A row is found by its line start with the tabs, which must match the shipped
    // file exactly.
    useShippedTablesWith({
        {"Config/Announcement.txt", "5\t5\t", "5\t5\t%s连胜%d场！\tnone"},
        {"Config/Announcement.txt", "6\t6\t", "6\t6\t%s%s%s%s\tnpc"},
        {"Config/Announcement.txt", "3\t3\t", "3\t3\t%s学会%s，100%\tskill"},
    });
    // The "%s" inside the player's name is not filled again after it is put in, and "%d" stays
    // although the message carries the number 7.
    EXPECT_EQ(m_data->getBillboardStringByType(broadcast(5, "%s%n%x", 0, 7)), "%s%n%x连胜%d场！");
    EXPECT_EQ(m_data->getBillboardStringByType(broadcast(6, "a", kLittleDragon, 0)), "");  // four: nothing
    EXPECT_EQ(m_data->getBillboardStringByType(broadcast(3, "a", 2011, 9)), "a学会龙吟击，100%");

    // With too few texts the remaining "%s" stays, and with too many the extra ones are ignored.
    // "%%" is no escape: in "%%s%s" the first "%" is plain text and the "%s" after it takes x.
    // countPercent counts single percent signs, so "100%%s" has two.
    EXPECT_EQ(textfill::fillTexts("%s和%s", {"甲"}), "甲和%s");
    EXPECT_EQ(textfill::fillTexts("%%s%s", {"x", "y"}), "%xy");
    EXPECT_EQ(textfill::fillTexts("无", {"x"}), "无");
    EXPECT_EQ(textfill::countPercent("100%%s"), 2u);
}

TEST_F(TextRules, SensitiveWords) {
    // The shipped words include "fuck" and "GM".
    struct Case {
        const char* text;
        bool sensitive;
    };
    // Spaces between the letters of a word are skipped, however many, and the word may stand
    // inside other text. Any other character between them breaks the match, as in "f-u-c-k", and
    // case counts. Trailing spaces do not stand in for a missing letter.
    const Case cases[] = {
        {"fuck", true},     {"xfuckx", true},    {"f u c k", true},  {"f  u   c k!", true}, {"fuc", false},
        {"fuc k", true},    {"fu ck", true},     {"f-u-c-k", false}, {"FUCK", false},       {"G M", true},
        {"你好外挂", true}, {"外 挂", true},     {"", false},        {"G", false},          {"fuc   ", false},
        {"    ", false},    {"我是客 服", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(m_data->checkSensitive(c.text), c.sensitive);
    }

    // The cases of the rule with the single word abc.
    const std::string root = makeResources({{"Config/SensitiveWords.txt", "Words\r\nabc\r\n"}});
    // The store has to be released before it is fetched again, as the tables are read when a new
    // one is built. The first search path supplies the one-word list, and the shipped folder the
    // other tables.
    GlobalData::releaseData();
    engine::FileUtils::getInstance()->setSearchPaths({root, shippedResources()});
    m_data = GlobalData::sharedData();
    EXPECT_TRUE(m_data->checkSensitive("xa b cx"));
    EXPECT_FALSE(m_data->checkSensitive("ab"));
    // After a and b comes d, which is not a space, so the c further on does not complete the word.
    EXPECT_FALSE(m_data->checkSensitive("abd c"));
    EXPECT_FALSE(m_data->checkSensitive("a"));
    // A text ending in spaces is walked to its end and no further.
    const std::string spaced = "ab  ";
    // The view covers "ab" and one space, with another space behind it instead of a terminator.
    // The walk must therefore stop by the view's length.
    EXPECT_FALSE(m_data->checkSensitive(std::string_view(spaced.data(), 3)));
}

TEST_F(TextRules, RectanglesAndFirstFrames) {
    engine::RefPtr<engine::String> text = engine::String::create("100,200,30,40");
    EXPECT_EQ(GlobalData::getRectFromString(text.get()), engine::Rect(100, 200, 30, 40));
    // Numbers missing from the text count as 0, so two numbers give a position without a size.
    text = engine::String::create("-5,6");
    EXPECT_EQ(GlobalData::getRectFromString(text.get()), engine::Rect(-5, 6, 0, 0));
    EXPECT_EQ(GlobalData::getRectFromString(nullptr), engine::Rect());

    const std::string xml = "Effect/BattleResult/BattleResult.xml";
    engine::AnimationPacker* packer = engine::AnimationPacker::getInstance();
    // The first frame of "success" is 64 by 32; the centre of (0, 0, 16, 8),
    // counted from the top, becomes the anchor.
    engine::Sprite* frame = GlobalData::getAnimationFirstFrame(xml, engine::Rect(0, 0, 16, 8), "success");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getContentSize(), engine::Size(64, 32));
    EXPECT_EQ(frame->getAnchorPoint(), engine::Point(0.125f, 0.875f));
    EXPECT_FALSE(packer->isLoaded(xml));  // freed again
    // An empty rectangle leaves the anchor alone.
    frame = GlobalData::getAnimationFirstFrame(xml, engine::Rect(), "fail");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getAnchorPoint(), engine::Point(0.5f, 0.5f));

    // A png is used as a whole picture. Its name argument needs no match, and the anchor stays in
    // the middle although the rectangle is not empty.
    engine::Sprite* picture =
        GlobalData::getAnimationFirstFrame("Effect/BattleResult/BattleResult.png", engine::Rect(0, 0, 16, 8), "x");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getContentSize(), engine::Size(256, 64));
    EXPECT_EQ(picture->getAnchorPoint(), engine::Point(0.5f, 0.5f));

    LogCapture quiet;
    // Four ways to get null: an extension that is not handled, no extension, a name the animation
    // file lacks, and a file that does not exist.
    EXPECT_EQ(GlobalData::getAnimationFirstFrame("Effect/BattleResult/BattleResult.jpg", engine::Rect(), ""), nullptr);
    EXPECT_EQ(GlobalData::getAnimationFirstFrame("Effect/BattleResult/BattleResult", engine::Rect(), ""), nullptr);
    EXPECT_EQ(GlobalData::getAnimationFirstFrame(xml, engine::Rect(), "none"), nullptr);
    EXPECT_EQ(GlobalData::getAnimationFirstFrame("Effect/missing.xml", engine::Rect(), "success"), nullptr);
    // The packer and the texture cache are shared instances, so what this test loaded would
    // otherwise outlast it.
    packer->freeAllAnimations();
    engine::TextureCache::getInstance()->removeAllTextures();
}

TEST_F(TextRules, ForcedWorldMap) {
    struct Case {
        std::vector<SMissionInfo> missions;
        bool forced;
    };
    // The map is forced by mission 100001 in state 1 or mission 100002 in state 0, provided the
    // kind is 1, the helper's default. One such mission among others is enough, as the last row
    // shows.
    const Case cases[] = {
        {{}, false},
        {{mission(1, 100001, 1)}, true},
        {{mission(1, 100002, 1)}, false},
        {{mission(1, 100002, 0)}, true},
        {{mission(1, 100003, 0)}, false},
        {{mission(1, 100001, 2)}, false},
        {{mission(1, 100001, 1, 3)}, false},  // not a main-line mission
        {{mission(1, 100005, 0), mission(2, 100001, 1)}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The rows share one store and reuse key 1, so the missions of the row before have to go
        // first.
        m_data->clear();
        for (const SMissionInfo& m : cases[i].missions) m_data->addMissionInfo(m);
        EXPECT_EQ(m_data->forceWorldMap(), cases[i].forced);
    }
}
