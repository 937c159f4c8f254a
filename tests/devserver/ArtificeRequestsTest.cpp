// The aptitude refinings and the cure refills: checked against the
// character, their pushes before the answer, nothing changed by a refusal or
// by a save that fails.

#include <gmock/gmock.h>

#include <filesystem>

#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"
#include "devserver/PasswordHasher.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Bag positions count from 100, where the refusal test finds a potion, so four items fill 100 to
// 103 and 104 is the first free one.
constexpr std::uint16_t kCardAt = 104;  // after the shipped world's four bag items
constexpr std::uint32_t kCard = 12110002;

// The helpers send a request and return at once. The tests then read the pushes and the answer in
// the order sent, as the lines describe() makes of them, so a missing or an extra message shows up
// as a shifted list.
class ArtificeRequestsTest : public PlayerRequestsTest {
protected:
    // A new character of the shipped world in the game: 小青龙 (pet 1, level
    // 1, quality 1) with aptitudes 100 of 200 (perception 0 of 800), 20000
    // silver, a pet card at 104; main city level 1 (5000 HP, 3000 SP).
    void play() {
        startServerAs();
        enterNewCharacter("alice", "阿强", [](devserver::CharacterState& c) {
            SItemInfoToClient card{};
            card.itemType = kCard;
            card.position = kCardAt;
            c.items.push_back(card);
        });
    }
    // The material is named by its bag position, not its item type. Code 0 asks for the six
    // aptitudes together, codes 12 to 17 for a single one.
    void refine(std::uint16_t pet, std::uint8_t code, std::uint16_t material) {
        m_gateway->send(devserver::messageOf(msg::kNpcRefine).u16(pet).u8(code).u16(material));
    }
    // No bag position is sent, as silver stands in for the material. The zero byte after the pet
    // refines the six aptitudes at once.
    void refineWithSilver(std::uint16_t pet) {
        m_gateway->send(devserver::messageOf(msg::kMoneyNpcRefine).u16(pet).u8(0));
    }
    // Both numbers are amounts to add to the reserves, not the levels to reach.
    void recover(std::uint32_t hp, std::uint32_t sp) {
        m_gateway->send(devserver::messageOf(msg::kRecover).u32(hp).u32(sp));
    }

    // Fields are read from offset 10, after the message head that holds category and id. A message
    // with no branch here still gives its two numbers, so an unexpected push fails a comparison
    // readably.
    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        if (in.is(21, 47))
            return "(21,47) pet " + std::to_string(in.u16(10)) + " type " + std::to_string(in.u8(12)) + " value " +
                   std::to_string(in.u32(13));
        if (in.is(21, 21)) return "(21,21) position " + std::to_string(in.u16(10));
        // The type takes one byte, so the value starts at 11; in (21,47) the pet number takes two
        // bytes first, which moves the type to 12 and the value to 13.
        if (in.is(21, 85)) return "(21,85) type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        if (in.is(21, 44))
            return "(21,44) result " + std::to_string(in.u32(10)) + " operation " + std::to_string(in.u32(14));
        // The size is part of the line because the answer's length is checked too: 10 bytes of
        // head and one of result make 11.
        if (in.is(21, 61))
            return "(21,61) result " + std::to_string(in.u8(10)) + ", " + std::to_string(body.size()) + " bytes";
        return "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
    }
};

const char* const kRefined = "(21,44) result 0 operation 3";
const char* const kRefused = "(21,44) result 1 operation 3";

// The step is a tenth of what is still missing, not of the limit: speed goes 100, 110, then 119,
// since (200 - 110) / 10 = 9. Perception goes from 0 to 80 of 800.
TEST_F(ArtificeRequestsTest, AMaterialRefinesOneOrAllAptitudesATenthOfTheWayAndIsUsedUp) {
    play();
    // One aptitude: speed (code 16), 100 of 200 → 110; 2525 silver for level 1, quality 1.
    refine(1, 16, kCardAt);
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 17475", "(21,21) position 104",
                                     "(21,47) pet 1 type 16 value 110", kRefined));
    // The same request again finds the position empty. One message is read, as a refusal sends its
    // answer with no pushes before it.
    refine(1, 16, kCardAt);
    EXPECT_EQ(next(), kRefused) << "the card is gone";
    EXPECT_TRUE(logHas("refining refused: bag position 104 holds no material"));

    // All six: perception's limit is the npc row's 800; one short of a limit still rises by 1.
    change([](devserver::CharacterState& c) {
        // The first refining used up the card, so another is put at the same position.
        SItemInfoToClient card{};
        card.itemType = kCard;
        card.position = kCardAt;
        c.items.push_back(card);
        // At 199 of 200 a tenth of the remaining 1 would round to 0; the expected 200 shows the
        // minimum step of 1.
        c.npcs[1].aptitude[APTITUDE_SP] = 199;
        c.npcs[1].aptitude[APTITUDE_DEFENCE] = 200;
    });
    // Six aptitudes cost the same 2525 silver as one: 17475 - 2525 = 14950. Five of them are
    // pushed, because type 15, defence, is at 200 already and does not change.
    refine(1, 0, kCardAt);
    EXPECT_THAT(next(8),
                ElementsAre("(21,85) type 0 value 14950", "(21,21) position 104", "(21,47) pet 1 type 12 value 110",
                            "(21,47) pet 1 type 13 value 200", "(21,47) pet 1 type 14 value 110",
                            "(21,47) pet 1 type 16 value 119", "(21,47) pet 1 type 17 value 80", kRefined))
        << "defence stood at its limit";
}

TEST_F(ArtificeRequestsTest, ARefiningIsRefusedForAnUnfitPetCodeMaterialOrPurse) {
    // Codes 11 and 18 lie just outside the valid 12 to 17, and 65535 is the highest position the
    // field can carry. In the other fields a case is valid as far as the check it aims at, so the
    // log names that one reason.
    struct Case {
        const char* what;
        std::uint16_t pet;
        std::uint8_t code;
        std::uint16_t material;
        const char* log;
    } cases[] = {
        {"the main character", 0, 0, kCardAt, "the main character is not refined"},
        {"a pet not owned", 9, 0, kCardAt, "pet 9 is not owned"},
        {"code 11", 1, 11, kCardAt, "no aptitude has code 11"},
        {"code 18", 1, 18, kCardAt, "no aptitude has code 18"},
        {"a potion, no material", 1, 0, 100, "bag position 100 holds no material"},
        {"an empty position", 1, 0, 0xffff, "bag position 65535 holds no material"},
    };
    play();
    // The cases share one character and one card. They can follow one another because a refusal
    // changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        refine(c.pet, c.code, c.material);
        EXPECT_EQ(next(), kRefused);
        EXPECT_TRUE(logHas(std::string("refining refused: ") + c.log));
    }
    // One silver short of the price, with the card still in the bag, so the purse alone is at
    // fault.
    change([](devserver::CharacterState& c) { c.avatar.silver = 2524; });
    refine(1, 0, kCardAt);
    EXPECT_EQ(next(), kRefused);
    EXPECT_TRUE(logHas("refining refused: it costs 2525 silver"));
    change([](devserver::CharacterState& c) { c.avatar.silver = 2525; });
    // Speaks for the refusals above as well: the card is still at 104 and the aptitude rises from
    // an untouched 100 to 110.
    refine(1, 12, kCardAt);
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 0", "(21,21) position 104",
                                     "(21,47) pet 1 type 12 value 110", kRefined))
        << "exactly enough";
}

TEST_F(ArtificeRequestsTest, SilverAloneIsCountedAgainstTheVipLevelsAllowance) {
    play();
    // The purse holds exactly the price, so the refusal that follows can come from the allowance
    // alone.
    change([](devserver::CharacterState& c) { c.avatar.silver = 22525; });  // 2525 + 20000
    refineWithSilver(1);
    EXPECT_EQ(next(), kRefused) << "VIP 0 allows none";
    EXPECT_TRUE(logHas("refining refused: the 0 silver refinings of today are used"));
    change([](devserver::CharacterState& c) { c.account.vipLevel = 2; });  // one a day
    refineWithSilver(1);
    // Type 36 counts the silver refinings used today. No (21,21) appears among the nine messages,
    // since no bag position was emptied.
    EXPECT_THAT(next(9), ElementsAre("(21,85) type 0 value 0", "(21,85) type 36 value 1",
                                     "(21,47) pet 1 type 12 value 110", "(21,47) pet 1 type 13 value 110",
                                     "(21,47) pet 1 type 14 value 110", "(21,47) pet 1 type 15 value 110",
                                     "(21,47) pet 1 type 16 value 110", "(21,47) pet 1 type 17 value 80", kRefined))
        << "no material: the card stays";
    // Now the purse is empty and the allowance used up as well. The log names the price, so the
    // purse is checked before the allowance.
    refineWithSilver(1);
    EXPECT_EQ(next(), kRefused);
    EXPECT_TRUE(logHas("refining refused: it costs 22525 silver"));
    // With enough silver again the check reaches the allowance, which the one refining has used.
    change([](devserver::CharacterState& c) { c.avatar.silver = 30000; });
    refineWithSilver(1);
    EXPECT_EQ(next(), kRefused);
    EXPECT_TRUE(logHas("refining refused: the 1 silver refinings of today are used"));
    // The allowance is still used up, yet the log names the main character: the pet is checked
    // before the allowance.
    refineWithSilver(0);
    EXPECT_EQ(next(), kRefused);
    EXPECT_TRUE(logHas("refining refused: the main character is not refined"));
}

TEST_F(ArtificeRequestsTest, ACureRefillStaysWithinTheRoomsAndThePurse) {
    play();
    // The reserves are set so that the refill fills both exactly: 4000 + 1000 = 5000 HP and 2990 +
    // 10 = 3000 SP.
    change([](devserver::CharacterState& c) {
        c.avatar.hpReserve = 4000;
        c.avatar.spReserve = 2990;
        c.avatar.silver = 110;
    });
    // One silver buys 10 HP or 1 SP, so 1000 HP cost 100 and 10 SP cost 10, which empties the
    // purse of 110.
    recover(1000, 10);  // 100 + 10 silver
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 0", "(21,85) type 15 value 5000",
                                     "(21,85) type 16 value 3000", "(21,61) result 0, 11 bytes"));
    // A single HP over the full reserve is refused as a whole, not cut down to what fits.
    recover(1, 0);
    EXPECT_EQ(next(), "(21,61) result 1, 11 bytes");
    EXPECT_TRUE(logHas("cure refill refused: more than the reserves hold"));
    // The reserve has room again, so 100 HP at 10 silver fail on the one silver missing.
    change([](devserver::CharacterState& c) {
        c.avatar.hpReserve = 0;
        c.avatar.silver = 9;
    });
    recover(100, 0);
    EXPECT_EQ(next(), "(21,61) result 1, 11 bytes");
    EXPECT_TRUE(logHas("cure refill refused: it costs 10 silver"));
    // A refill of nothing still pushes the three values. They also show that the refusal before it
    // took no silver and added no HP.
    recover(0, 0);
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 9", "(21,85) type 15 value 0", "(21,85) type 16 value 3000",
                                     "(21,61) result 0, 11 bytes"))
        << "nothing bought is no refusal";
}

TEST_F(ArtificeRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play();
    // A directory in the file's place makes the save fail while the server keeps running. The
    // requests themselves are valid, so they get as far as the save.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    refine(1, 12, kCardAt);
    EXPECT_EQ(next(), kRefused);
    EXPECT_TRUE(logHas("refining refused: the accounts file cannot be written"));
    recover(10, 0);
    EXPECT_EQ(next(), "(21,61) result 1, 11 bytes");
    EXPECT_TRUE(logHas("cure refill refused: the accounts file cannot be written"));

    // remove() takes an empty directory too, which frees the path so that the next save can write
    // the file.
    std::filesystem::remove(accountsFile());
    refine(1, 12, kCardAt);
    // Silver is 20000 - 2525, one charge and not two, and the aptitude starts from 100: the failed
    // attempt was taken back in memory as well.
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 17475", "(21,21) position 104",
                                     "(21,47) pet 1 type 12 value 110", kRefined))
        << "the card and the silver were kept";
}

// The refining tour's world: ten refinings of others, 赤霞 (the ninth) with
// no guardian, 白鹤仙 (the second) with eight; three guards a day.
class CustodianRequestsTest : public ArtificeRequestsTest {
protected:
    void playTour() {
        startServerAs({readText(FC_DEVSERVER_RESOURCES "/../tools/demo/aptitude-cure-guard-world.plist")});
        enterNewCharacter("alice", "阿强");
    }
    // Pages are numbered from 0.
    void lookPage(std::uint32_t page) { m_gateway->send(devserver::messageOf(msg::kLookComposeList).u32(page)); }
    // The owner is named by text in a field of fixed width, 37 bytes, the same width the page
    // records use.
    void guard(const std::string& owner) {
        auto m = devserver::messageOf(msg::kHelpNpcCompose);
        m.text(owner, 37);
        m_gateway->send(m);
    }
    // A page push as a line: count, pages, the owners with their guardians.
    std::string page() {
        // Reads the raw body instead of a described line, since the records have to be unpacked.
        // Failures come back as text, so the caller's comparison shows them.
        std::optional<Bytes> body = m_gateway->next();
        if (!body) return "nothing";
        const CFMessageReader in(body->data(), body->size());
        if (!in.is(21, 49)) return "not a page";
        std::string line = std::to_string(in.u8(10)) + " of " + std::to_string(in.u16(11)) + " pages:";
        // Records of 52 bytes start at 13, with the owner's name 4 bytes in and the guardians in
        // the last byte. The second record starts at 65, its name at 69 and its guardians at 116.
        for (std::size_t i = 0; i < in.u8(10); ++i)
            line += " " + in.text(13 + 52 * i + 4, 37) + "/" + std::to_string(in.u8(13 + 52 * i + 51));
        return line;
    }
};

// Ten refinings at eight a page give two pages, the second with two. A page past the end gets an
// error answer, not an empty page.
TEST_F(CustodianRequestsTest, PagesOfEightAndNoneBeyond) {
    playTour();
    lookPage(0);
    EXPECT_EQ(page(), "8 of 2 pages: 青松客/1 白鹤仙/8 紫霄真人/0 落霞/1 寒江雪/0 风清扬/0 云游僧/1 碧波仙子/0");
    lookPage(1);
    EXPECT_EQ(page(), "2 of 2 pages: 赤霞/0 玄机子/1");
    lookPage(2);
    EXPECT_EQ(next(), "(21,44) result 5 operation 13");
}

// The turns left after the first accepted guard are 2 of 3, so the two refusals before it used
// none.
TEST_F(CustodianRequestsTest, AGuardIsCheckedAndSpendsATurn) {
    playTour();
    struct Case {
        const char* owner;
        const char* answer;
        const char* log;
    } refusals[] = {
        {"无名氏", "(21,44) result 6 operation 9", "no refining of"},
        {"白鹤仙", "(21,44) result 4 operation 9", "is full"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.owner);
        guard(c.owner);
        EXPECT_EQ(next(), c.answer);
        EXPECT_TRUE(logHas(c.log));
    }
    guard("赤霞");
    EXPECT_THAT(next(2), ElementsAre("(21,85) type 17 value 2", "(21,44) result 0 operation 9"));
    // This refusal depends on the guard accepted just above; the order of the two calls matters.
    guard("赤霞");
    EXPECT_EQ(next(), "(21,44) result 1 operation 9");
    EXPECT_TRUE(logHas("guard refused: the player guards it already"));
    // The page shows one guardian where the tour began with none: the accepted guard was counted
    // and the repeated one was not.
    lookPage(1);
    EXPECT_EQ(page(), "2 of 2 pages: 赤霞/1 玄机子/1");
}

}  // namespace
}  // namespace devtest
