// The refining house's requests: the look-up by name, the starts by a
// formula and by a formula page with their checks and pushes, the quick
// finish, the list of running refinings, the world's refinings and the own
// one kept in the accounts file.

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

#include "Data/PlayerStateTypes.h"
#include "Data/ServerRecords.h"
#include "PlayerFixture.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The shipped world with two level-12 pets outside the line-up (pets 2 and
// 3: 小青龙 and 玉兔仙, what formula 1000001 takes), a level-9 小青龙 (pet 4),
// soul, custodian turns, and two refinings of others.
std::string refiningWorldText() {
    // The replacement text keeps the NewCharacter key, so the last replacement below can still
    // find it and put the refinings in front of it.
    std::string world = replaced(shippedWorldText(), "<key>NewCharacter</key>\n\t<dict>",
                                 "<key>NewCharacter</key>\n\t<dict>\n"
                                 "\t\t<key>Soul</key><integer>50</integer>\n"
                                 "\t\t<key>CustodianTurns</key><integer>3</integer>");
    // The three spare pets follow the two a new character already has (0, the main character, and
    // 1, in the formation), which makes them pets 2, 3 and 4. The tests address pets by these
    // numbers, so the order of the entries matters.
    world = replaced(world, "<key>SparePets</key>\n\t\t<array/>",
                                 "<key>SparePets</key><array>\n"
                                 "\t\t\t<dict><key>Pet</key><integer>3010001</integer><key>Level</key><integer>12</integer></dict>\n"
                                 "\t\t\t<dict><key>Pet</key><integer>3020001</integer><key>Level</key><integer>12</integer></dict>\n"
                                 "\t\t\t<dict><key>Pet</key><integer>3010001</integer><key>Level</key><integer>9</integer></dict>\n"
                                 "\t\t</array>");
    // Refinings stands beside NewCharacter, not inside it. The first entry runs 90 minutes
    // (5400000 ms) with two custodians. The second has no Custodians key, which must read as none.
    return replaced(world, "<key>NewCharacter</key>",
                    "<key>Refinings</key>\n\t<array>\n"
                    "\t\t<dict><key>Owner</key><string>云中客</string><key>Level</key><integer>35</integer>"
                    "<key>FormulaID</key><integer>1000002</integer><key>Minutes</key><integer>90</integer>"
                    "<key>Custodians</key><array><string>甲</string><string>乙</string></array></dict>\n"
                    "\t\t<dict><key>Owner</key><string>月下人</string><key>Level</key><integer>20</integer>"
                    "<key>FormulaID</key><integer>1000001</integer><key>Minutes</key><integer>6000</integer></dict>\n"
                    "\t</array>\n\t<key>NewCharacter</key>");
}

// The helpers send one request each through the session that play opens. The answers come back
// through next() as the lines that describe builds, so a test compares whole messages, their order
// included, as plain text.
class RefiningRequestsTest : public PlayerRequestsTest {
protected:
    // A new character in the game; the server's clock stands still and no
    // connection is closed for being idle while the test moves it on.
    void play(const std::string& world = refiningWorldText(), const std::string& account = "alice",
              const std::string& name = "阿强") {
        startServerAs({world, true, quiet});
        // The start, search and page helpers all send through m_gateway, so play has to come
        // before them. A test may call play again with another world, account and name.
        enterNewCharacter(account, name);
    }

    void search(const std::string& name) {
        // The name fills a fixed field of 37 bytes: up to 36 bytes and a closing zero. With the 10
        // bytes of the head the message has the 47 bytes the server asks for.
        m_gateway->send(devserver::messageOf(msg::kSearchCompose).text(name, 37));
    }
    void start(std::uint32_t formula, std::uint16_t main, std::uint16_t assistant) {
        // The pets go as their positions in the character's pet list, the main one first. 10 + 4 +
        // 2 + 2 gives the 18 bytes the server checks for.
        m_gateway->send(devserver::messageOf(msg::kComposeNormal).u32(formula).u16(main).u16(assistant));
    }
    void startByPage(std::uint16_t position, std::uint16_t main, std::uint16_t assistant) {
        // Here the formula is not named: the server finds it from the item at this bag position.
        // The size is 10 + 3 * 2 = 16 bytes.
        m_gateway->send(devserver::messageOf(msg::kCompose).u16(position).u16(main).u16(assistant));
    }

    // The next message as a line: its key and the fields that matter.
    std::string describe(const Bytes& body) const override {
        // The message head takes 10 bytes, so the fields of each message read below start at
        // offset 10.
        const CFMessageReader in(body.data(), body.size());
        const std::string size = ", " + std::to_string(body.size()) + " bytes";
        if (in.is(21, 48)) return "(21,48) pet " + std::to_string(in.u16(10));
        if (in.is(21, 21)) return "(21,21) item at " + std::to_string(in.u16(10));
        // Both messages carry a type byte and the new total, not the change. In (21,85) type 0 is
        // silver and type 2 is soul; in (21,86) type 1 is gift gold and type 2 is bought gold.
        if (in.is(21, 85) || in.is(21, 86))
            return "(21," + std::to_string(in.id()) + ") type " + std::to_string(in.u8(10)) + " value " +
                   std::to_string(in.u32(11));
        // The common answer to a request. The operation tells which one it belongs to: 7 a start,
        // 8 a quick finish, 12 the look-up, 13 the list. The size is printed too, so a change of
        // layout fails the comparison.
        if (in.is(21, 44))
            return "(21,44) result " + std::to_string(in.u32(10)) + " operation " + std::to_string(in.u32(14)) + size;
        if (in.is(21, 50)) {
            // After the formula and the 8-byte time left in milliseconds, the seats begin at 22.
            // Eight seats of 37 bytes end at 22 + 296 = 318, the size the tests expect.
            std::string line = "(21,50) formula " + std::to_string(in.u32(10)) + " left " + std::to_string(in.i64(14));
            // All eight seats are printed, empty ones as [], so a name in the wrong seat shows.
            for (std::size_t seat = 0; seat < 8; ++seat) line += " [" + in.text(22 + 37 * seat, 37) + "]";
            return line + size;
        }
        if (in.is(21, 49)) {
            std::string line = "(21,49) count " + std::to_string(in.u8(10)) + " pages " + std::to_string(in.u16(11));
            // The loop follows the count in the message, so a count that does not match the
            // entries shows up in the line or its size.
            for (std::size_t i = 0; i < in.u8(10); ++i) {
                // Entries of 52 bytes follow the 13 bytes of head, count and pages. Within one,
                // the name is at 4, the level at 41, the time left at 43 and the number of
                // custodians at 51. Two entries give 13 + 104 = 117 bytes.
                const std::size_t at = 13 + 52 * i;
                line += "; " + std::to_string(in.u32(at)) + " " + in.text(at + 4, 37) + " lv " +
                        std::to_string(in.u16(at + 41)) + " " + std::to_string(in.i64(at + 43)) + " ms " +
                        std::to_string(in.u8(at + 51));
            }
            return line + size;
        }
        // Any other message still yields a line, so an unexpected push makes a comparison fail and
        // names itself in the output.
        return "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")" + size;
    }
};

// Seven seats, not eight: the expected texts write the first [] themselves, right after the time
// left.
const std::string kEmptySeats = " [] [] [] [] [] [] []";

TEST_F(RefiningRequestsTest, TheLookUpFindsTheWorldsRefiningsByOwnerAndTheirTimeRunsOn) {
    play();
    search("云中客");
    EXPECT_EQ(next(), "(21,50) formula 1000002 left 5400000 [甲] [乙] [] [] [] [] [] [], 318 bytes");
    // The server's clock moves only here, so the time left falls by exactly one minute, from
    // 5400000 to 5340000 ms.
    advanceClock(Millis(60000));
    search("云中客");
    EXPECT_EQ(next(), "(21,50) formula 1000002 left 5340000 [甲] [乙] [] [] [] [] [] [], 318 bytes");
    // 5460000 ms have now passed, 60000 more than the refining lasts. The remainder is held at 0,
    // and a world refining that has run out is still found.
    advanceClock(Millis(5400000));
    search("云中客");
    EXPECT_EQ(next(), "(21,50) formula 1000002 left 0 [甲] [乙] [] [] [] [] [] [], 318 bytes") << "never below 0";

    // Nobody of that name, and the player without a refining.
    search("无名");
    EXPECT_EQ(next(), "(21,44) result 6 operation 12, 18 bytes");
    EXPECT_TRUE(logHas("no refining of \"无名\" runs"));
    // The player's own name goes through the same look-up, and with nothing started it gets the
    // same answer as an unknown name.
    search("阿强");
    EXPECT_EQ(next(), "(21,44) result 6 operation 12, 18 bytes");
}

TEST_F(RefiningRequestsTest, TheListHoldsTheWorldsRefiningsOrTellsThePageIsEmpty) {
    play();
    m_gateway->send(headOnly(msg::kLookBehelp));
    // 6000 minutes are 360000000 ms, still well inside the 8-byte field. The last number of each
    // entry is its count of custodians, 2 and 0.
    EXPECT_EQ(next(), "(21,49) count 2 pages 1; 1 云中客 lv 35 5400000 ms 2; 1 月下人 lv 20 360000000 ms 0, 117 bytes");

    // Ten refinings: the first page's eight.
    std::string many;
    // These entries have no Level, so the list must show the default, level 1.
    for (int i = 0; i < 10; ++i)
        many += "<dict><key>Owner</key><string>炼者" + std::to_string(i) +
                "</string><key>FormulaID</key><integer>1000001</integer><key>Minutes</key><integer>1</integer></dict>";
    play(replaced(shippedWorldText(), "<key>NewCharacter</key>",
                  "<key>Refinings</key><array>" + many + "</array><key>NewCharacter</key>"),
         "bob", "阿明");
    m_gateway->send(headOnly(msg::kLookBehelp));
    // The count says how many entries this message carries, 8 of the 10, and the size agrees: 13 +
    // 8 * 52 = 429 bytes. The entries keep the order of the world file, so the last is 炼者7.
    const std::string page = next();
    EXPECT_THAT(page, HasSubstr("(21,49) count 8 pages 1; 1 炼者0 lv 1 60000 ms 0"));
    EXPECT_THAT(page, HasSubstr("炼者7 lv 1 60000 ms 0, 429 bytes"));

    // The shipped world has no refinings. The answer is then a result message for operation 13,
    // not a list with count 0.
    play(shippedWorldText(), "carol", "阿亮");
    m_gateway->send(headOnly(msg::kLookBehelp));
    EXPECT_EQ(next(), "(21,44) result 5 operation 13, 18 bytes");
}

TEST_F(RefiningRequestsTest, AStartTakesThePetsSilverAndSoulAndTheRefiningRunsUntilItsQuickFinish) {
    play();  // 20000 silver, 50 soul, 100 gift and 50 bought gold
    start(1000001, 2, 3);
    // The costs come off first: 20000 - 2000 = 18000 silver and 50 - 50 = 0 soul. Then both pets
    // are removed, and the result comes last, after all the changes it confirms.
    EXPECT_THAT(next(5), ElementsAre("(21,85) type 0 value 18000", "(21,85) type 2 value 0", "(21,48) pet 2",
                                     "(21,48) pet 3", "(21,44) result 0 operation 7, 18 bytes"));
    EXPECT_TRUE(logHas("refining 1000001 started with pets 2 and 3 for 60 minutes"));
    search("阿强");
    EXPECT_EQ(next(), "(21,50) formula 1000001 left 3600000 []" + kEmptySeats + ", 318 bytes");
    // Pet 4 is below the level and pet 1 is in the formation, yet the log names the running
    // refining: that check comes before those of the pets.
    start(1000001, 4, 1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 7, 18 bytes");
    EXPECT_TRUE(logHas("refining start refused: a refining runs already"));

    // Kept in the accounts file: the server starts again and it runs on.
    EXPECT_EQ(stored().refining.formulaId, 1000001u);
    // The calendar starts again from the wall clock, which went on meanwhile.
    change([](devserver::CharacterState&) {});
    advanceClock(Millis(600000));
    search("阿强");
    // The message is read by hand because the time left cannot be matched with a fixed text after
    // the restart.
    const std::optional<Bytes> record = m_gateway->next();
    ASSERT_TRUE(record);
    const CFMessageReader in(record->data(), record->size());
    ASSERT_TRUE(in.is(21, 50));
    EXPECT_EQ(in.u32(10), 1000001u);
    // 3600000 - 600000 = 3000000 is the most that can be left. Wall time spent on the restart
    // lowers it further, so the check allows up to 100 seconds of that.
    EXPECT_LE(in.i64(14), 3000000);
    EXPECT_GT(in.i64(14), 2900000);

    // The quick finish costs the formula's 10 gold, gift gold first.
    m_gateway->send(headOnly(msg::kFinishCompose));
    // 100 - 10 = 90 gift gold. The bought gold stays at 50 but is sent as well, so both totals are
    // expected.
    EXPECT_THAT(next(3), ElementsAre("(21,86) type 1 value 90", "(21,86) type 2 value 50",
                                     "(21,44) result 0 operation 8, 18 bytes"));
    EXPECT_TRUE(logHas("refining 1000001 finished for 10 gold; the egg 12110002 is mailed"));
    // The finish must also clear the refining in the accounts file. After that the look-up finds
    // nothing, and a second finish is refused instead of charging again.
    EXPECT_FALSE(stored().refining.running());
    search("阿强");
    EXPECT_EQ(next(), "(21,44) result 6 operation 12, 18 bytes");
    m_gateway->send(headOnly(msg::kFinishCompose));
    EXPECT_EQ(next(), "(21,44) result 1 operation 8, 18 bytes");
    EXPECT_TRUE(logHas("quick finish refused: no refining runs"));
}

TEST_F(RefiningRequestsTest, AStartIsRefusedUnlessBothPetsAndTheCostsFitTheFormula) {
    const std::string refused = "(21,44) result 1 operation 7, 18 bytes";
    // All cases run on one character, and the edits stay from case to case. From the training case
    // on, each edit first undoes the one before it, so the order of the cases must be kept.
    struct Case {
        const char* what;
        // Null where the case needs no change to the character.
        std::function<void(devserver::CharacterState&)> edit;
        std::uint32_t formula;
        std::uint16_t main, assistant;
        const char* why;
    } cases[] = {
        {"a formula the house has not unlocked", nullptr, 1000002, 2, 3,
         "the refining house has not unlocked formula 1000002"},
        {"a special formula by id", nullptr, 2000001, 2, 3, "the refining house has not unlocked formula 2000001"},
        {"an unknown formula", nullptr, 901, 2, 3, "the refining house has not unlocked formula 901"},
        {"the same pet twice", nullptr, 1000001, 2, 2, "the same pet twice"},
        {"a pet not owned", nullptr, 1000001, 2, 9, "pet 9 is not owned"},
        {"the main character", nullptr, 1000001, 0, 3, "pet 0 is the main character"},
        {"a pet in the formation", nullptr, 1000001, 1, 3, "pet 1 is in the formation"},
        {"the wrong type", nullptr, 1000001, 3, 2, "pet 3 is not of npc type 3010001"},
        {"below the level", nullptr, 1000001, 4, 3, "pet 4 is below level 10"},
        {"training", [](devserver::CharacterState& c) { c.npcs[3].trainingState = 1; }, 1000001, 2, 3,
         "pet 3 is training"},
        {"wearing a sword (pet 2's weapon is at 10)",
         [](devserver::CharacterState& c) {
             // Ends the training of the case before, which would otherwise be the reason given.
             c.npcs[3].trainingState = 0;
             SItemInfoToClient sword{};
             sword.itemType = 10010004;
             sword.position = 10;
             // Added at the end of the items, which lets the next case take it off again with
             // pop_back.
             c.items.push_back(sword);
         },
         1000001, 2, 3, "pet 2 wears equipment"},
        {"short of silver",
         [](devserver::CharacterState& c) {
             c.items.pop_back();
             // One silver short of the 2000. The 50 soul still suffice, so silver is the only cost
             // that does not fit.
             c.avatar.silver = 1999;
         },
         1000001, 2, 3, "it costs 2000 silver"},
        {"short of soul",
         [](devserver::CharacterState& c) {
             // Silver is now exactly enough, which lets the start get as far as the soul check
             // with one soul too few.
             c.avatar.silver = 2000;
             c.avatar.heroSoul = 49;
         },
         1000001, 2, 3, "it costs 50 soul"},
    };
    play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty std::function throws when called, so cases without an edit are skipped here.
        if (c.edit) change(c.edit);
        start(c.formula, c.main, c.assistant);
        EXPECT_EQ(next(), refused);
        // Every refusal sends the same answer to the client. Only the logged reason shows that the
        // intended check refused it and not an earlier one.
        EXPECT_TRUE(logHas(std::string("refining start refused: ") + c.why));
    }
    // Exactly the costs pass.
    change([](devserver::CharacterState& c) { c.avatar.heroSoul = 50; });
    // The 2000 silver are left from the last case, so both totals end at 0. The start also shows
    // that the refusals took neither of the pets.
    start(1000001, 2, 3);
    EXPECT_THAT(next(5), ElementsAre("(21,85) type 0 value 0", "(21,85) type 2 value 0", "(21,48) pet 2",
                                     "(21,48) pet 3", "(21,44) result 0 operation 7, 18 bytes"));
}

TEST_F(RefiningRequestsTest, AFormulaPageStartsItsSpecialFormulaAndIsTakenWithThePets) {
    // Formula 2000002 (秘方·2) takes a level-30 千年蛇妖 and any series-5 pet at 30.
    play();
    // The spare pets are turned into ones that fit the formula, and the currencies are set above
    // its costs so that the remainders can be checked.
    change([](devserver::CharacterState& c) {
        c.npcs[2].npcType = 3030003;
        c.npcs[2].level = 30;
        c.npcs[3].npcType = 3050002;
        c.npcs[3].level = 30;
        c.avatar.silver = 30000;
        c.avatar.heroSoul = 400;
        SItemInfoToClient page{};
        // This item type is the page of formula 2000002, as the look-up at the end confirms.
        // Position 120 is a bag cell the new character has free.
        page.itemType = 11500002;
        page.position = 120;
        c.items.push_back(page);
    });
    startByPage(121, 2, 3);
    EXPECT_EQ(next(), "(21,44) result 1 operation 7, 18 bytes");
    EXPECT_TRUE(logHas("refining start refused: no formula page at position 121"));
    startByPage(100, 2, 3);  // the bag's first item is no formula page
    EXPECT_EQ(next(), "(21,44) result 1 operation 7, 18 bytes");
    startByPage(120, 2, 3);
    // 30000 - 20000 = 10000 silver and 400 - 300 = 100 soul. The page is taken after the pets and
    // before the result.
    EXPECT_THAT(next(6), ElementsAre("(21,85) type 0 value 10000", "(21,85) type 2 value 100", "(21,48) pet 2",
                                     "(21,48) pet 3", "(21,21) item at 120", "(21,44) result 0 operation 7, 18 bytes"));
    search("阿强");
    // 14400000 ms are 240 minutes. The running refining is kept under the formula's id, as with a
    // start by id.
    EXPECT_EQ(next(), "(21,50) formula 2000002 left 14400000 []" + kEmptySeats + ", 318 bytes");
}

TEST_F(RefiningRequestsTest, ANewCharacterHasTheWorldsSparePetsAtTheirLevelsAndItsCustodianTurns) {
    play();
    const devserver::CharacterState c = stored();
    // Two pets of the new character and three spare ones. An assertion, because the lines below
    // index up to 4.
    ASSERT_EQ(c.npcs.size(), 5u);
    EXPECT_EQ(c.npcs[2].npcType, 3010001u);
    EXPECT_EQ(c.npcs[2].level, 12u);
    EXPECT_EQ(c.npcs[3].npcType, 3020001u);
    EXPECT_EQ(c.npcs[4].level, 9u);
    EXPECT_EQ(c.avatar.helpingUsesLeft, 3);
    EXPECT_EQ(c.avatar.heroSoul, 50u);
}

TEST_F(RefiningRequestsTest, AnAccountsFileWithoutRefiningsReadsAsNoneRunning) {
    play();
    // The session is dropped before its server stops, and the file is read only after that.
    m_gateway.reset();
    stopServer();
    // A file of before the refinings were kept: the line is absent.
    std::string text = readText(accountsFile());
    EXPECT_EQ(text.find("refining "), std::string::npos) << "none runs, none is written";
    // The same accounts file is used again, so alice still has her character and only needs to
    // enter the game.
    startServerOnTestClock(refiningWorldText());
    m_gateway = gatewaySession("alice");
    enterGame(*m_gateway);
    search("阿强");
    EXPECT_EQ(next(), "(21,44) result 6 operation 12, 18 bytes");
}

TEST_F(RefiningRequestsTest, AStartOrFinishTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play();
    std::filesystem::remove(accountsFile());
    // A directory in the place of the file makes the write fail, which is the case the start has
    // to handle.
    std::filesystem::create_directory(accountsFile());
    start(1000001, 2, 3);
    EXPECT_EQ(next(), "(21,44) result 1 operation 7, 18 bytes");
    EXPECT_TRUE(logHas("refining start refused: the accounts file cannot be written"));
    // The look-up asks the running server, so this shows the start was undone in memory and not
    // just left out of the file.
    search("阿强");
    EXPECT_EQ(next(), "(21,44) result 6 operation 12, 18 bytes") << "nothing started";

    // With the directory gone, writing works again. The same start then succeeds, which it could
    // not if the refused one had kept the pets, the silver or the soul.
    std::filesystem::remove(accountsFile());
    start(1000001, 2, 3);
    EXPECT_EQ(next(5).back(), "(21,44) result 0 operation 7, 18 bytes") << "the pets were still there";
    // The successful start has written a file again, so it has to be removed before the directory
    // can take its place.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    m_gateway->send(headOnly(msg::kFinishCompose));
    // The refusal is the very next message: no gold total was pushed ahead of it.
    EXPECT_EQ(next(), "(21,44) result 1 operation 8, 18 bytes");
    search("阿强");
    EXPECT_THAT(next(), HasSubstr("(21,50) formula 1000001")) << "it still runs";
}

TEST_F(RefiningRequestsTest, TheWorldsRefiningsAreChecked) {
    // Each body is placed between head and tail as the only entry of Refinings, in front of the
    // NewCharacter key that the replacement takes away and tail puts back.
    const std::string head = "<key>Refinings</key><array><dict>";
    const std::string tail = "</dict></array><key>NewCharacter</key>";
    // A valid owner and formula, so that the key added behind them is what the check stops at.
    const std::string good = "<key>Owner</key><string>某人</string><key>FormulaID</key><integer>1000001</integer>";
    struct Case {
        std::string body;
        // The whole message is compared. It counts refinings from 1 but the entries of Custodians
        // from 0.
        const char* error;
    } cases[] = {
        {"<key>FormulaID</key><integer>1000001</integer>", "refining 1: Owner must have 1 to 36 bytes"},
        {"<key>Owner</key><string>" + std::string(37, 'a') + "</string><key>FormulaID</key><integer>1000001</integer>",
         "refining 1: Owner must have 1 to 36 bytes"},
        {"<key>Owner</key><string>某人</string><key>FormulaID</key><integer>901</integer>",
         "refining 1: FormulaID 901 is not in formula.txt"},
        {good + "<key>Custodians</key><array><string>1</string><string>2</string><string>3</string><string>4</string>"
                "<string>5</string><string>6</string><string>7</string><string>8</string><string>9</string></array>",
         "refining 1: Custodians holds more than 8 names"},
        {good + "<key>Custodians</key><array><string></string></array>",
         "refining 1: Custodians entry 0 is not a name of 1 to 36 bytes"},
        {good + "<key>Level</key><integer>0</integer>", "refining 1: Level lies outside 1 to 999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A fresh world for each case, so that nothing of a failed load carries over.
        devserver::DevWorld world;
        std::string error;
        EXPECT_FALSE(world.loadFromText(replaced(shippedWorldText(), "<key>NewCharacter</key>", head + c.body + tail),
                                        FC_DEVSERVER_RESOURCES, error));
        EXPECT_EQ(error, c.error);
    }
    devserver::DevWorld world;
    std::string error;
    // The counterpart of the cases above: the world the other tests play on must load.
    EXPECT_TRUE(world.loadFromText(refiningWorldText(), FC_DEVSERVER_RESOURCES, error)) << error;
    ASSERT_EQ(world.refinings().size(), 2u);
    EXPECT_EQ(world.refinings()[0].custodians, (std::vector<std::string>{"甲", "乙"}));
}

TEST_F(RefiningRequestsTest, RequestsOutsideTheGameAndOfTheWrongSizeAreDropped) {
    startServer(refiningWorldText());
    std::int64_t id = 0;
    auto gateway = gatewaySession("bob", &id);
    // The character exists but has not entered the game, so the next two requests come too early
    // and must be dropped without an answer.
    createCharacter(*gateway, id, "小明", 1);
    gateway->send(devserver::messageOf(msg::kSearchCompose).text("云中客", 37));
    gateway->send(headOnly(msg::kLookBehelp));
    enterGame(*gateway);
    // From here on the player is in the game and only the size is wrong: a field one byte short
    // gives 46 bytes, not 47.
    gateway->send(devserver::messageOf(msg::kSearchCompose).text("云中客", 36));
    gateway->send(devserver::messageOf(msg::kComposeNormal).u32(1000001).u16(2));
    gateway->send(devserver::messageOf(msg::kCompose).u16(120).u16(2).u8(3));
    gateway->send(devserver::messageOf(msg::kFinishCompose).u8(0));
    gateway->send(devserver::messageOf(msg::kLookBehelp).u8(0));
    // The one request of the right size. Messages of a connection are handled in order, so if its
    // answer is the first to arrive, the ones before it got none.
    gateway->send(headOnly(msg::kFinishCompose));
    std::optional<Bytes> body = gateway->next();
    ASSERT_TRUE(body);
    // Operation 8 is the quick finish. An answer to one of the dropped requests would carry
    // another number here.
    EXPECT_EQ(CFMessageReader(body->data(), body->size()).u32(14), 8u) << "the first request that goes through";
    EXPECT_TRUE(logHas("dropped a refining search: not in the game on this connection"));
    EXPECT_TRUE(logHas("dropped a look at the refinings: not in the game on this connection"));
    EXPECT_TRUE(logHas("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SEARCH_COMPOSE: 46 bytes, not 47"));
    EXPECT_TRUE(logHas("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE_NORMAL: 16 bytes, not 18"));
    EXPECT_TRUE(logHas("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE: 15 bytes, not 16"));
    EXPECT_TRUE(logHas("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FINISH_COMPOSE: 11 bytes, not 10"));
    EXPECT_TRUE(logHas("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LOOK_BEHELP: 11 bytes, not 10"));
}

}  // namespace
}  // namespace devtest
