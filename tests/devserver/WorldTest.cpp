// The world file and the tables behind it.

#include "DevServerFixture.h"
#include "engine/base/Ref.h"

namespace devtest {
namespace {

// These tests need no server or connection: they load a world text into m_world and look at the
// result, or at the error when the load is refused.
class WorldTest : public ::testing::Test {
protected:
    // Releases what the test left in the shared autorelease pool, so it does not pile up from test
    // to test.
    void TearDown() override { engine::AutoreleasePool::shared().drain(); }

    // Takes the contents of a world file, not its path, so a test can edit the text first. The
    // resources folder is where the tables behind the world are read from.
    bool load(const std::string& text, std::string& error, const std::string& resources = FC_DEVSERVER_RESOURCES) {
        return m_world.loadFromText(text, resources, error);
    }

    // Some tests load more than once into this same world, so they also show that a later load
    // replaces what an earlier one put there.
    devserver::DevWorld m_world;
};

TEST_F(WorldTest, TheShippedWorld) {
    std::string error;
    ASSERT_TRUE(m_world.load(FC_DEVSERVER_WORLD, FC_DEVSERVER_RESOURCES, error)) << error;
    ASSERT_EQ(m_world.servers().size(), 13u);
    for (std::size_t i = 0; i < 13; ++i) {
        // The ids run from 1 in the order of the file, so the server at index 0 has id 1.
        EXPECT_EQ(m_world.servers()[i].id, i + 1);
        // The limit counts bytes, and a Chinese character takes three of them in UTF-8: eight
        // characters fill the 24.
        EXPECT_LE(m_world.servers()[i].name.size(), 24u);
        EXPECT_EQ(m_world.servers()[i].state, devserver::ServerState::Open);
    }
    EXPECT_EQ(m_world.serverListVersion(), 1u);
    EXPECT_EQ(m_world.serversPerPacket(), 6u);
    for (std::uint8_t head = 1; head <= 6; ++head) EXPECT_EQ(m_world.roleNpcType(head), roleNpcType(head));
    // Heads run from 1 to 6; the values just outside both ends give 0 and not a neighbour's npc
    // type.
    EXPECT_EQ(m_world.roleNpcType(0), 0u);
    EXPECT_EQ(m_world.roleNpcType(7), 0u);
    // Both timed gifts are due at once.
    const devserver::CharacterState c = m_world.newCharacter("阿强", 1);
    EXPECT_EQ(c.avatar.onlineGift, 101);
    // The world gives the time in minutes and the character holds it in milliseconds: 1 minute is
    // 60000. It equals the minutes the gift asks for, which is what makes it due. The talisman
    // gift works the same way with 10 minutes and 600000.
    EXPECT_EQ(c.cooldowns.onlineGiftTime, 60000u);
    EXPECT_EQ(m_world.onlineAward(101)->minutes, 1u);
    EXPECT_EQ(c.avatar.talismanGift, 11);
    EXPECT_EQ(c.cooldowns.talismanGiftTime, 600000u);
    EXPECT_EQ(m_world.onlineAward(11)->minutes, 10u);
    ASSERT_EQ(m_world.residents().size(), 3u);
    EXPECT_FALSE(m_world.residents()[2].online) << "one of them offline";
    EXPECT_EQ(m_world.findResident("紫霞仙")->level, 27);
    // A name that is not a resident gives a null pointer, so a caller has to check before using
    // the result.
    EXPECT_EQ(m_world.findResident("无名氏"), nullptr);
    EXPECT_TRUE(c.friends.empty());
    EXPECT_TRUE(c.mails.empty());
}

TEST_F(WorldTest, WithoutTheirKeysANewCharactersTimedGiftsStartAtTheDaysFirst) {
    std::string world = shippedWorldText();
    // All four keys go at once, and the world must still load: they are optional.
    for (const char* key : {"OnlineGift", "OnlineMinutes", "TalismanGift", "TalismanMinutes"}) {
        const std::size_t at = world.find(std::string("<key>") + key + "</key>");
        ASSERT_NE(at, std::string::npos) << key;
        // Cuts from the start of the key through the end of its value; 10 is the length of
        // "</integer>". Key and value must go together, or the plist would no longer pair them.
        world.erase(at, world.find("</integer>", at) + 10 - at);
    }
    std::string error;
    ASSERT_TRUE(load(world, error)) << error;
    const devserver::CharacterState c = m_world.newCharacter("阿强", 1);
    EXPECT_EQ(c.avatar.onlineGift, 101);
    // The gift falls back to 101 but no time has been spent on it, so it is not due yet.
    EXPECT_EQ(c.cooldowns.onlineGiftTime, 0u);
    // 255 is the value for no open gift; it is a default here and not a row looked up in the
    // table.
    EXPECT_EQ(c.avatar.talismanGift, 255) << "no talisman gift is open";
    EXPECT_EQ(c.cooldowns.talismanGiftTime, 0u);
}

TEST_F(WorldTest, AWorldNamingWhatTheTablesLackIsRefused) {
    const std::string world = shippedWorldText();
    std::string twentyOneStones;
    // One more than the 20 cells of the fate-stone bag, the smallest number that must be refused.
    for (int i = 0; i < 21; ++i) twentyOneStones += "<integer>13010001</integer>";
    // Each case makes one edit to the shipped world and names the message it must bring. Most
    // edits point at a row the tables lack, go just past a limit, give a value of the wrong kind,
    // or repeat something that must be unique.
    const struct {
        // Must be found in the shipped world as it stands, tabs and line breaks included. An edit
        // that matched nothing would leave a world that loads, and the case would fail on that.
        std::string from;
        // Where a value is to get another kind, the new text gives the key its new value and then
        // opens a key such as Unused. The old value in the file now belongs to that key, so the
        // plist stays well formed and the check of the kind is what refuses it.
        std::string to;
        // Some limits come from units. OnlineMinutes ends at 71582 because 71582 * 60000 =
        // 4294920000 ms still fits 32 unsigned bits and 71583 * 60000 does not. SaleSeconds ends
        // at 2147483, which in milliseconds still fits a signed 32-bit number. Text limits count
        // bytes: a server name of nine Chinese characters has 27 and breaks the limit of 24.
        const char* error;
    } cases[] = {
        {"<integer>3010001</integer>", "<integer>3999999</integer>", "StartingPet 3999999 is not in npc.txt"},
        {"<integer>10010004</integer>", "<integer>42</integer>", "BagItems names item 42, not in itemtype.txt"},
        {"<integer>100004</integer>", "<integer>100999</integer>", "FirstMission 100999 is not in mission.txt"},
        {"<integer>10003</integer>", "<integer>10999</integer>", "MainLineProgress 10999 is not in map.txt"},
        {"<integer>40001</integer>", "<integer>40999</integer>", "DragonLandMap 40999 is not in map.txt"},
        {"<key>ID</key>\n\t\t\t\t<integer>4</integer>", "<key>ID</key>\n\t\t\t\t<integer>11</integer>",
         "DragonBallTasks 1: ID 11 is not in Dragonball.txt"},
        {"<key>Count</key>\n\t\t\t\t<integer>1</integer>",
         "<key>Count</key>\n\t\t\t\t<integer>1</integer><key>State</key><integer>3</integer>",
         "DragonBallTasks 1: State lies outside 0 to 2"},
        {"<key>DragonBallTasks</key>", "<key>DragonBallTasks</key><integer>1</integer><key>Unread</key>",
         "DragonBallTasks is not an array"},
        {"<integer>2013001</integer>", "<integer>5</integer>", "Roles names npc type 5"},
        {"\t\t\t<integer>2013001</integer>\n", "", "Roles must list six npc types"},
        {"<integer>1001</integer>", "<integer>1</integer>", "Area 1 is not in Area.txt"},
        {"<key>BuildingLevel</key>\n\t\t<integer>1</integer>", "<key>BuildingLevel</key>\n\t\t<integer>99</integer>",
         "BuildingLevel 99 is not a level of every building"},
        {"<string>24:01:01:10:00:00</string>", "<string>2024-01-01</string>", "OpenServerTime is not"},
        {"<integer>6</integer>\n\t<!--", "<integer>0</integer>\n\t<!--", "ServersPerPacket lies outside 1 to 255"},
        {"<string>一区 青龙</string>", "<string>一二三四五六七八九</string>", "Name must have 1 to 24 bytes"},
        {"<integer>2</integer>\n\t\t\t<key>Name</key>", "<integer>1</integer>\n\t\t\t<key>Name</key>",
         "ID 1 is listed twice"},
        {"<key>Group</key>\n\t\t\t<integer>1</integer>", "<key>Group</key>\n\t\t\t<integer>256</integer>",
         "server 0: Group lies outside 0 to 255"},
        {"<key>Silver</key>\n\t\t<integer>20000</integer>", "<key>Silver</key>\n\t\t<string>rich</string>",
         "Silver is not an integer"},
        {"<key>ID</key>\n\t\t\t<integer>1</integer>",
         "<key>ID</key>\n\t\t\t<integer>1</integer><key>State</key><string>closed</string>",
         "State must be open, maintenance or busy"},
        {"<key>Servers</key>", "<key>Elsewhere</key>", "Servers must be a non-empty array"},
        {"<string>紫霞仙</string>", "<string>青云子</string>", "Name 青云子 is listed twice"},
        {"<string>紫霞仙</string>", "<string>外挂</string>", "resident 1: Name is no character name"},
        {"<key>Portrait</key>\n\t\t\t<integer>5</integer>", "<key>Portrait</key><integer>7</integer>",
         "Portrait lies outside 1 to 6"},
        {"<string>今晚谁一起去打世界BOSS？</string>", "<string>" + std::string(150, 'a') + "</string>",
         "Line is longer than 149 bytes"},
        {"<key>Friends</key>\n\t\t<array/>", "<key>Friends</key><array><string>无名氏</string></array>",
         "Friends must name residents"},
        {"<key>Mails</key>\n\t\t<array/>",
         "<key>Mails</key><array><dict><key>Type</key><integer>13</integer></dict></array>",
         "mail 0: Type lies outside 0 to 12"},
        {"<key>Mails</key>\n\t\t<array/>",
         "<key>Mails</key><array><dict><key>Attachment</key><integer>42</integer></dict></array>",
         "Attachment 42 is not in itemtype.txt"},
        {"<dict>", "<array>", "not a plist dictionary"},
        {"<key>OnlineGift</key>\n\t\t<integer>101</integer>", "<key>OnlineGift</key>\n\t\t<integer>1</integer>",
         "OnlineGift 1 is not in onlineaward.txt"},
        {"<key>TalismanGift</key>\n\t\t<integer>11</integer>", "<key>TalismanGift</key>\n\t\t<integer>10</integer>",
         "TalismanGift 10 is not in onlineaward.txt"},
        {"<key>TalismanGift</key>\n\t\t<integer>11</integer>", "<key>TalismanGift</key>\n\t\t<integer>256</integer>",
         "TalismanGift lies outside 0 to 255"},
        {"<key>OnlineMinutes</key>\n\t\t<integer>1</integer>", "<key>OnlineMinutes</key>\n\t\t<integer>71583</integer>",
         "OnlineMinutes lies outside 0 to 71582"},
        {"<key>SparePets</key>\n\t\t<array/>", "<key>SparePets</key><array><integer>2004001</integer></array>",
         "SparePets names npc type 2004001, not a pet of npc.txt"},
        {"<key>BagItems</key>", "<key>FateStones</key><array><integer>10010004</integer></array><key>BagItems</key>",
         "FateStones names item 10010004, not a fate stone of itemtype.txt"},
        {"<key>BagItems</key>", "<key>FateStones</key><array>" + twentyOneStones + "</array><key>BagItems</key>",
         "FateStones holds more than the fate-stone bag's 20 cells"},
        {"<key>BagItems</key>", "<key>Hunter</key><integer>9</integer><key>BagItems</key>",
         "Hunter 9 is not in HuntFate.txt"},
        {"<key>Good</key>\n\t\t\t<integer>12110001</integer>", "<key>Good</key><integer>42</integer>",
         "offer 1: Good 42 is not in itemtype.txt"},
        {"<key>Good</key>\n\t\t\t<integer>12110001</integer>", "<key>Pet</key><integer>2004001</integer>",
         "offer 1: Pet 2004001 is not a pet of npc.txt"},
        {"<key>Good</key>\n\t\t\t<integer>12110001</integer>",
         "<key>Good</key><integer>12110001</integer><key>Pet</key><integer>3010001</integer>",
         "offer 1: Good or Pet must be given, not both"},
        {"<key>Price</key>\n\t\t\t<integer>30</integer>", "<key>Price</key><integer>0</integer>",
         "offer 1: Price lies outside 1 to"},
        {"<key>Price</key>\n\t\t\t<integer>30</integer>", "", "offer 1: Price is missing"},
        {"<key>SaleSeconds</key>\n\t<integer>86400</integer>", "<key>SaleSeconds</key><integer>0</integer>",
         "SaleSeconds lies outside 1 to 2147483"},
        {"<key>TradeHouse</key>", "<key>TradeHouse</key><dict/><key>Unused</key>", "TradeHouse is not an array"},
        {"<key>OpenWorldBoss</key>\n\t<integer>1001</integer>", "<key>OpenWorldBoss</key><integer>1005</integer>",
         "OpenWorldBoss 1005 is not a BossType of worldboss.txt"},
        {"<string>剑影</string>", "<string>" + std::string(41, 'a') + "</string>",
         "WorldBossDamage 0: Name must have 1 to 40 bytes"},
        {"<key>Damage</key>\n\t\t\t<integer>52340</integer>", "<key>Damage</key><integer>-1</integer>",
         "WorldBossDamage 0: Damage lies outside 0 to 4294967295"},
        {"<key>WorldBossDamage</key>", "<key>WorldBossDamage</key><dict/><key>Unused</key>",
         "WorldBossDamage is not an array"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(load(replaced(world, c.from, c.to), error)) << c.error;
        // Only a part of the message has to match, so a case may leave out what stands before or
        // after it, such as the number of the server or the rest of a range.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    // The world text itself is good here; only the folder is wrong. The message names npc.txt, the
    // first table that could not be read, with its full path.
    EXPECT_FALSE(load(world, error, "/nonexistent"));
    EXPECT_NE(error.find("cannot read the table /nonexistent/Config/npc.txt"), std::string::npos) << error;
}

TEST_F(WorldTest, TheWorldBossOfTheShippedAndTheVeteranWorlds) {
    // Both files hold the same boss and the same three entries, so one set of checks serves for
    // both.
    for (const std::string& file :
         {std::string(FC_DEVSERVER_WORLD), std::string(FC_DEVSERVER_RESOURCES "/../tools/demo/veteran-world.plist")}) {
        SCOPED_TRACE(file);
        std::string error;
        ASSERT_TRUE(load(readText(file), error)) << error;
        EXPECT_EQ(m_world.openWorldBoss(), 1001u);
        ASSERT_EQ(m_world.worldBossDamage().size(), 3u);
        EXPECT_EQ(m_world.worldBossDamage()[0].name, "剑影");
        EXPECT_EQ(m_world.worldBossDamage()[0].damage, 52340u);
    }
    // Without the keys: boss 1001 open, nobody else has hit it.
    std::string error;
    // Renaming a key hides it from the loader while its value stays in the file, which is simpler
    // than cutting both out.
    ASSERT_TRUE(load(replaced(replaced(shippedWorldText(), "<key>OpenWorldBoss</key>", "<key>Other</key>"),
                              "<key>WorldBossDamage</key>", "<key>Elsewhere</key>"),
                     error))
        << error;
    EXPECT_EQ(m_world.openWorldBoss(), 1001u);
    // The loads above left three entries in this world, so an empty list also shows that they were
    // cleared.
    EXPECT_TRUE(m_world.worldBossDamage().empty());
}

TEST_F(WorldTest, TheBattleModesKeysAreCheckedAgainstTheRoulettes) {
    std::string error;
    ASSERT_TRUE(m_world.load(FC_DEVSERVER_WORLD, FC_DEVSERVER_RESOURCES, error)) << error;
    // The parentheses are needed: without them the comma between 3 and 1 would split the macro's
    // arguments.
    EXPECT_EQ(m_world.rouletteSlots(), (std::vector<std::uint32_t>{3, 1}));
    ASSERT_TRUE(m_world.load(FC_RESOURCES_DIR "/../tools/demo/veteran-world.plist", FC_DEVSERVER_RESOURCES, error))
        << error;
    EXPECT_EQ(m_world.rouletteSlots(), (std::vector<std::uint32_t>{3, 1}));
    // Ends after the first number, so the rest of the array stays in the file behind the
    // replacement. Each replacement below therefore has to leave an array open for that rest to
    // close.
    const std::string slots = "<key>RouletteSlots</key>\n\t<array>\n\t\t<integer>3</integer>";
    const struct {
        std::string to;
        const char* error;
    } cases[] = {
        {"<key>RouletteSlots</key><array><integer>12</integer>", "RouletteSlots holds 12, not a slot 0 to 11"},
        {"<key>RouletteSlots</key><array/><key>Unused</key><array><integer>3</integer>",
         "RouletteSlots must list at least one slot"},
        {"<key>RouletteSlots</key><integer>3</integer><key>Unused</key><array><integer>3</integer>",
         "RouletteSlots is not an array"},
    };
    const std::string world = shippedWorldText();
    // Without this text in the world the edits would change nothing and the cases would fail with
    // a misleading message.
    ASSERT_NE(world.find(slots), std::string::npos);
    for (const auto& c : cases) {
        EXPECT_FALSE(load(replaced(world, slots, c.to), error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Without the key: an item, then a monster.
    const std::size_t at = world.find("<key>RouletteSlots</key>");
    std::string without = world;
    // Cuts the key and its whole array; 8 is the length of "</array>".
    without.erase(at, world.find("</array>", at) + 8 - at);
    ASSERT_TRUE(load(without, error)) << error;
    // The default equals the shipped list, so a world without the key plays as the shipped one
    // does.
    EXPECT_EQ(m_world.rouletteSlots(), (std::vector<std::uint32_t>{3, 1}));
}

TEST_F(WorldTest, TheTradeWorldsOffersSparePetAndSales) {
    std::string error;
    ASSERT_TRUE(load(readText(FC_DEVSERVER_RESOURCES "/../tools/demo/trade-world.plist"), error)) << error;
    const std::vector<devserver::TradeOffer>& offers = m_world.tradeOffers();
    ASSERT_EQ(offers.size(), 11u);
    // The goods ids count from 1 in the order of the list, so the offer at index 8 has id 9.
    EXPECT_EQ(offers[0].goodsId, 1u);
    EXPECT_EQ(offers[0].good, 12110001u);
    EXPECT_EQ(offers[0].price, 30u);
    EXPECT_EQ(offers[8].goodsId, 9u);
    // An item and a pet share this one field. The top bit tells them apart, and the bits below it
    // hold the npc type, here 3010003.
    EXPECT_EQ(offers[8].good, 0x80000000u | 3010003u) << "a pet's top bit";
    EXPECT_EQ(offers[8].aptitude, 1300u);
    EXPECT_EQ(offers[8].aptitudeLimit, 1250u);
    EXPECT_EQ(m_world.saleSeconds(), 86400u);
    const devserver::CharacterState c = m_world.newCharacter("阿商", 2);
    ASSERT_EQ(c.npcs.size(), 3u);
    // The spare pet comes last and takes the next key, 2. Its formation position is 0, so
    // positions in the line-up start from 1.
    EXPECT_EQ(c.npcs[2].key, 2u);
    EXPECT_EQ(c.npcs[2].npcType, 3020002u);
    EXPECT_EQ(c.npcs[2].formationPos, 0u) << "outside the line-up";
    EXPECT_EQ(c.npcs[1].formationPos, 2u);
    // Without the keys: no offers, a day's sale.
    ASSERT_TRUE(load(replaced(replaced(shippedWorldText(), "<key>TradeHouse</key>", "<key>Elsewhere</key>"),
                              "<key>SaleSeconds</key>", "<key>Other</key>"),
                     error))
        << error;
    EXPECT_TRUE(m_world.tradeOffers().empty());
    EXPECT_EQ(m_world.saleSeconds(), 86400u);
}

TEST_F(WorldTest, SensitiveWordsAreFoundWithSpacesBetweenTheirBytes) {
    std::string error;
    ASSERT_TRUE(load(shippedWorldText(), error)) << error;
    // Spaces before, inside and after a word are passed over, and other text around it does not
    // hide it. No other sign is skipped, so a hyphen breaks the match, and a part of a word is not
    // enough.
    const struct {
        const char* text;
        bool sensitive;
    } cases[] = {
        {"fuck", true}, {"xf u c kx", true}, {" f uck ", true}, {"fuc", false}, {"fu-ck", false},
        {"GMT", true},  {"gm", false},       {"傻 逼", true},   {"傻", false},  {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(m_world.isSensitive(c.text), c.sensitive) << c.text;
}

TEST_F(WorldTest, NameVerdicts) {
    std::string error;
    ASSERT_TRUE(load(shippedWorldText(), error)) << error;
    using devserver::NameVerdict;
    // Invalid is about length, Illegal about content. The length is not counted in bytes: six
    // Chinese characters take 18 bytes and pass, while 13 letters are too long and 12 are not. A
    // space inside a name is allowed.
    const struct {
        std::string name;
        // The Illegal cases are control characters, broken UTF-8 and a forbidden word. C0 AF
        // spells "/" in two bytes where one is due, E5 AD lacks its third byte, ED A0 80 would be
        // U+D800, and C2 85 is well formed but stands for the control U+0085. The last case is
        // proper text, refused for its meaning.
        NameVerdict verdict;
    } cases[] = {
        {"abcdefghijkl", NameVerdict::Accepted},
        {"六个汉字名字", NameVerdict::Accepted},
        {"名字 name", NameVerdict::Accepted},
        {"abcdefghijklm", NameVerdict::Invalid},
        {"", NameVerdict::Invalid},
        {std::string(37, 'a'), NameVerdict::Invalid},
        {"a\x7f", NameVerdict::Illegal},
        {"\xc0\xaf", NameVerdict::Illegal},      // an overlong form
        {"\xe5\xad", NameVerdict::Illegal},      // cut short
        {"\xed\xa0\x80", NameVerdict::Illegal},  // a surrogate
        {"\xc2\x85name", NameVerdict::Illegal},  // a C1 control
        {"外挂", NameVerdict::Illegal},
    };
    for (const auto& c : cases) EXPECT_EQ(m_world.checkCharacterName(c.name), c.verdict) << c.name;
}

}  // namespace
}  // namespace devtest
