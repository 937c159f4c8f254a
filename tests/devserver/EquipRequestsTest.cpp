// The equipment screens' requests: putting on and taking off, a
// strengthening step with its stones, and an inheritance, each checked by
// the client's rules against the character, with its pushes before the
// answer, and nothing changed by a refusal or a save that fails.

#include <gmock/gmock.h>

#include <filesystem>

#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t kSword = 10010004;       // 青铜剑, Req_lv 1, str_Req_coin 100, Qual 1
constexpr std::uint32_t kFineSword = 10011004;   // 青铜精制剑, Req_lv 10, str_Req_coin 200
constexpr std::uint32_t kLuckyStone = 11110003;  // 初级幸运石, D_value 2000
constexpr std::uint32_t kGuard = 11120001;       // 初级保护石, asked from level 4 to 7
constexpr std::uint32_t kMythSword = 10040004;   // 神话剑, Qual 4
// Sent as a stone's position when a strengthening step uses no stone of that kind.
constexpr std::uint16_t kNone = 0xffff;

// Each helper below sends one request through the gateway. The tests read back the pushes and the
// answer as lines of text built by describe(), then look at the character itself with stored(). A
// success is its pushes followed by (21,17) with result 0, while a refusal is the (21,17) line
// alone, so a push sent by mistake would show up as the next line read.
class EquipRequestsTest : public PlayerRequestsTest {
protected:
    // A new character of the shipped world in the game: 青铜剑 at 101,
    // 初级幸运石 at 102 among the bag's items; 20000 silver, 100 gift and 50
    // bought gold; 30 bag cells; the main character (pet 0) and 小青龙 (pet 1).
    void play() {
        startServerAs();
        enterNewCharacter("alice", "阿强");
    }
    // Returns a pointer into c.items, so it must not be used after c is gone or its items have
    // been added to. Null means that the cell or slot is empty, which some tests check for on
    // purpose.
    static const SItemInfoToClient* at(const devserver::CharacterState& c, std::uint16_t position) {
        for (const SItemInfoToClient& i : c.items)
            if (i.position == position) return &i;
        return nullptr;
    }

    void putOn(std::uint32_t pet, std::uint16_t position) {
        m_gateway->send(devserver::messageOf(msg::kEquipItem).u32(pet).u16(position));
    }
    // The destination cell goes first and the worn slot second, the reverse of the order in which
    // the move is usually told. Both are 16-bit, so swapped arguments would still compile.
    void takeOff(std::uint16_t to, std::uint16_t worn) {
        m_gateway->send(devserver::messageOf(msg::kUnequipItem).u16(to).u16(worn));
    }
    // A stone left out goes as kNone, so the message keeps its three positions whichever stones
    // are used.
    void strengthen(std::uint16_t position, std::uint16_t lucky = kNone, std::uint16_t guard = kNone) {
        m_gateway->send(devserver::messageOf(msg::kEquipLevelup).u16(position).u16(lucky).u16(guard));
    }
    // The level is what the sender expects the target to reach. The server works it out again and
    // refuses a different one.
    void inherit(std::uint16_t target, std::uint16_t level, std::uint16_t source) {
        m_gateway->send(devserver::messageOf(msg::kEquipInherit).u16(target).u16(level).u16(source));
    }

    // The fields of a message start at byte 10, after its head. The total size is printed for most
    // messages, so that a body with the right fields but the wrong length fails the comparison
    // too.
    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        const std::string size = ", " + std::to_string(body.size()) + " bytes";
        // Type 0 reports a new position for the item at the given one, and type 2 a new
        // strengthening level.
        if (in.is(21, 19))
            return "(21,19) at " + std::to_string(in.u16(10)) + " type " + std::to_string(in.u8(12)) + " value " +
                   std::to_string(in.u16(13)) + size;
        if (in.is(21, 20))
            return "(21,20) item " + std::to_string(in.u32(10)) + " at " + std::to_string(in.u16(14)) + size;
        if (in.is(21, 21)) return "(21,21) at " + std::to_string(in.u16(10)) + size;
        if (in.is(21, 85) || in.is(21, 86))
            return "(21," + std::to_string(in.id()) + ") type " + std::to_string(in.u8(10)) + " value " +
                   std::to_string(in.u32(11));
        // In these tests operation 1 is a put-on, 2 a take-off, 3 a strengthening step and 4 an
        // inheritance. Result 0 is a success, 1 a refusal, 3 a full bag and 5 a step that was paid
        // for but failed.
        if (in.is(21, 17))
            return "(21,17) result " + std::to_string(in.u32(10)) + " operation " + std::to_string(in.u32(14)) + size;
        return "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")" + size;
    }
    static SItemInfoToClient item(std::uint32_t type, std::uint16_t position, std::uint8_t level = 0) {
        // The braces zero the whole record, so fields not set here do not hold leftover memory.
        SItemInfoToClient i{};
        i.itemType = type;
        i.position = position;
        i.strengthenLevel = level;
        return i;
    }
    // A key that matches no pet changes nothing and reports nothing, so a mistyped key shows only
    // in the later expectations.
    static void petLevel(devserver::CharacterState& c, std::uint16_t key, std::uint16_t level) {
        for (SNPCStateInfoToClient& p : c.npcs)
            if (p.key == key) p.level = level;
    }
};

TEST_F(EquipRequestsTest, APutOnMovesTheItemAndSwapsTheWornOneOut) {
    play();
    change([](devserver::CharacterState& c) {
        // Level 10 is exactly what 青铜精制剑 needs, so the second put-on passes at its limit.
        petLevel(c, 1, 10);
        c.items.push_back(item(kFineSword, 110));
    });
    putOn(1, 101);
    EXPECT_THAT(next(2),
                ElementsAre("(21,19) at 101 type 0 value 5, 15 bytes", "(21,17) result 0 operation 1, 18 bytes"));
    // Slot 5 already holds 青铜剑. One move is pushed for the swap, that of the item at 110; the
    // stored character below shows that the other sword took the cell left free.
    putOn(1, 110);
    EXPECT_THAT(next(2),
                ElementsAre("(21,19) at 110 type 0 value 5, 15 bytes", "(21,17) result 0 operation 1, 18 bytes"));
    const devserver::CharacterState c = stored();
    // The assertion ends the test on a null pointer, before the next line reads through it.
    ASSERT_NE(at(c, 5), nullptr);
    EXPECT_EQ(at(c, 5)->itemType, kFineSword);
    ASSERT_NE(at(c, 110), nullptr);
    EXPECT_EQ(at(c, 110)->itemType, kSword);
}

TEST_F(EquipRequestsTest, APutOnIsRefusedWhatTheClientWouldRefuse) {
    play();
    change([](devserver::CharacterState& c) {
        // One level below the 10 that 青铜精制剑 needs.
        petLevel(c, 1, 9);
        c.items.push_back(item(kFineSword, 110));
    });
    struct Case {
        std::uint32_t pet;
        std::uint16_t position;
        const char* why;
    };
    const Case cases[] = {
        {1, 110, "put-on refused: it needs pet level 10"},
        {1, 102, "put-on refused: item 11110003 is not equipment"},
        {1, 150, "put-on refused: no bag item at 150"},
        {7, 101, "put-on refused: no pet 7 to dress"},
        // Only the low 16 bits of a 32-bit id name no pet.
        {0x10001, 101, "put-on refused: no pet 65537 to dress"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        putOn(c.pet, c.position);
        EXPECT_EQ(next(), "(21,17) result 1 operation 1, 18 bytes");
        // The answer is the same for every case, so only the log tells that the refusal came from
        // the intended rule.
        EXPECT_TRUE(logHas(c.why));
    }
    EXPECT_EQ(at(stored(), 110)->itemType, kFineSword);
}

// The bag's usable cells are 100 to 129. Each refusal breaks one condition, and the take-off that
// follows them, to cell 104, meets them all.
TEST_F(EquipRequestsTest, ATakeOffWantsAFreeUsableCell) {
    play();
    change([](devserver::CharacterState& c) { c.items.push_back(item(kSword, 5)); });
    takeOff(150, 5);
    EXPECT_EQ(next(), "(21,17) result 1 operation 2, 18 bytes") << "beyond the 30 usable cells";
    takeOff(101, 5);
    EXPECT_EQ(next(), "(21,17) result 1 operation 2, 18 bytes") << "held";
    takeOff(104, 6);
    EXPECT_EQ(next(), "(21,17) result 1 operation 2, 18 bytes") << "nothing worn";
    takeOff(104, 5);
    EXPECT_THAT(next(2),
                ElementsAre("(21,19) at 5 type 0 value 104, 15 bytes", "(21,17) result 0 operation 2, 18 bytes"));
    EXPECT_EQ(at(stored(), 104)->itemType, kSword);

    change([](devserver::CharacterState& c) {
        c.items.push_back(item(kSword, 6));
        // Fills the cells that are still empty, so no two items share a position. The pointer from
        // at() is only tested, never kept, because push_back may move the items.
        for (std::uint16_t p = 100; p < 130; ++p)
            if (!at(c, p)) c.items.push_back(item(kLuckyStone, p));
    });
    // Cell 130 lies just past the usable ones, yet the result is 3 and not the 1 given above for
    // cell 150. A full bag is therefore reported ahead of a bad destination.
    takeOff(130, 6);
    EXPECT_EQ(next(), "(21,17) result 3 operation 2, 18 bytes");
    EXPECT_TRUE(logHas("take-off refused: the bag is full"));
}

TEST_F(EquipRequestsTest, AStepSucceedsFromARateOf50AndSpendsSilverAndStones) {
    play();
    // Level 1 of 青铜剑 shows 96, with the lucky stone 99: a success, the stone spent.
    change([](devserver::CharacterState& c) {
        for (SItemInfoToClient& i : c.items)
            if (i.position == 101) i.strengthenLevel = 1;
    });
    strengthen(101, 102);
    // The step from level 1 costs 100 x 2 = 200 silver, so 20000 becomes 19800. The silver comes
    // first, then the spent stone, then the new level, then the answer.
    EXPECT_THAT(next(4),
                ElementsAre("(21,85) type 0 value 19800", "(21,21) at 102, 12 bytes",
                            "(21,19) at 101 type 2 value 2, 15 bytes", "(21,17) result 0 operation 3, 18 bytes"));
    const devserver::CharacterState c = stored();
    EXPECT_EQ(at(c, 101)->strengthenLevel, 2);
    EXPECT_EQ(at(c, 102), nullptr);
    EXPECT_EQ(c.avatar.silver, 19800u);
}

TEST_F(EquipRequestsTest, AFailureLosesALevelUnlessProtected) {
    play();
    // 神话剑 (quality 4) at level 9 shows 49: a failure, and level 9's row loses a level.
    change([](devserver::CharacterState& c) {
        c.items.push_back(item(kMythSword, 110, 9));
        // The protection stone for levels 8 to 13, used by the third step.
        c.items.push_back(item(11120002, 111));
    });
    strengthen(110);
    // A failed step is still paid for: 400 x 10 = 4000 silver from level 9. Its result is 5,
    // unlike the 1 of a refusal, which costs nothing.
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 0 value 16000", "(21,19) at 110 type 2 value 8, 15 bytes",
                                     "(21,17) result 5 operation 3, 18 bytes"));
    // Level 8 shows 53 and succeeds; back at 9, the protection stone of levels 8 to 13 keeps it.
    strengthen(110);
    // From level 8 the price is 400 x 9 = 3600, which takes 16000 to 12400.
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 0 value 12400", "(21,19) at 110 type 2 value 9, 15 bytes",
                                     "(21,17) result 0 operation 3, 18 bytes"));
    strengthen(110, kNone, 111);
    // With the stone the failure costs the same 4000, but the stone's removal takes the place of
    // the level push, since the level did not change.
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 0 value 8400", "(21,21) at 111, 12 bytes",
                                     "(21,17) result 5 operation 3, 18 bytes"));
    EXPECT_EQ(at(stored(), 110)->strengthenLevel, 9);
}

TEST_F(EquipRequestsTest, AStepIsRefusedWhatTheClientWouldRefuse) {
    play();
    change([](devserver::CharacterState& c) {
        // Level 20 is the top. The swords at levels 3 and 4 stand on either side of the lowest
        // level at which the stone at 112 can be used.
        c.items.push_back(item(kSword, 110, 20));
        c.items.push_back(item(kSword, 111, 3));
        c.items.push_back(item(kGuard, 112));
        c.items.push_back(item(kSword, 113, 4));
    });
    struct Case {
        std::uint16_t position, lucky, guard;
        const char* why;
    };
    const Case cases[] = {
        {110, kNone, kNone, "strengthening step refused: it is at the top level"},
        {102, kNone, kNone, "strengthening step refused: no equipment at 102"},
        {101, 101, kNone, "strengthening step refused: no lucky stone at 101"},
        {111, kNone, 112, "strengthening step refused: no protection stone for level 3 at 112"},
        {113, kNone, 102, "strengthening step refused: no protection stone for level 4 at 102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        strengthen(c.position, c.lucky, c.guard);
        EXPECT_EQ(next(), "(21,17) result 1 operation 3, 18 bytes");
        EXPECT_TRUE(logHas(c.why));
    }
    // The step from level 4 costs 100 x 5 = 500, so this is one silver short.
    change([](devserver::CharacterState& c) { c.avatar.silver = 499; });
    strengthen(113);
    EXPECT_EQ(next(), "(21,17) result 1 operation 3, 18 bytes");
    EXPECT_TRUE(logHas("strengthening step refused: it costs 500 silver"));
    EXPECT_EQ(stored().avatar.silver, 499u);
}

TEST_F(EquipRequestsTest, AnInheritanceMovesTheLevelForThirtyGold) {
    // The factors 1, 3 and 6 are running sums of the step prices 1, 2 and 3. The sword's 600 pays
    // for level 1 of the target, at 600, but not for level 2, at 1200.
    play();
    // 青铜剑+2 is worth 6 x 100; 青铜精制剑 costs 200, 600, 1200 to levels 0, 1, 2.
    change([](devserver::CharacterState& c) {
        for (SItemInfoToClient& i : c.items)
            if (i.position == 101) i.strengthenLevel = 2;
        c.items.push_back(item(kFineSword, 110));
    });
    inherit(110, 2, 101);
    EXPECT_EQ(next(), "(21,17) result 1 operation 4, 18 bytes");
    EXPECT_TRUE(logHas("inheritance refused: level 2 asked, the rule gives 1"));
    // Source and target change places here: the sword at 101 already has level 2 and so cannot
    // receive one.
    inherit(101, 1, 110);
    EXPECT_EQ(next(), "(21,17) result 1 operation 4, 18 bytes");
    EXPECT_TRUE(logHas("inheritance refused: the target is strengthened"));
    inherit(110, 1, 101);
    // The 30 gold comes out of the 100 gift gold first, leaving 70. The bought gold is pushed as
    // well, although it stays at 50.
    EXPECT_THAT(next(5), ElementsAre("(21,19) at 110 type 2 value 1, 15 bytes",
                                     "(21,19) at 101 type 2 value 0, 15 bytes", "(21,86) type 1 value 70",
                                     "(21,86) type 2 value 50", "(21,17) result 0 operation 4, 18 bytes"));
    const devserver::CharacterState c = stored();
    EXPECT_EQ(at(c, 110)->strengthenLevel, 1);
    EXPECT_EQ(at(c, 101)->strengthenLevel, 0);
    EXPECT_EQ(c.account.giftGold, 70u);
}

TEST_F(EquipRequestsTest, AnInheritanceIsRefusedWhatTheClientWouldRefuse) {
    play();
    change([](devserver::CharacterState& c) {
        c.items.push_back(item(kSword, 110, 3));
        c.items.push_back(item(kFineSword, 111));
        c.items.push_back(item(kSword, 112, 0));
    });
    inherit(112, 1, 110);
    EXPECT_EQ(next(), "(21,17) result 1 operation 4, 18 bytes");
    EXPECT_TRUE(logHas("inheritance refused: the target needs no higher level than the source"));
    // At level 0 the sword is worth 1 x 100, less than the 200 that even level 0 of the target
    // costs.
    inherit(111, 0, 101);
    EXPECT_EQ(next(), "(21,17) result 1 operation 4, 18 bytes") << "青铜剑+0 is worth nothing";
    inherit(111, 1, 102);
    EXPECT_EQ(next(), "(21,17) result 1 operation 4, 18 bytes");
    EXPECT_TRUE(logHas("inheritance refused: no pair of equipment at 102 and 111"));
    // Together 29 gold, one short of the price.
    change([](devserver::CharacterState& c) {
        c.account.giftGold = 20;
        c.account.boughtGold = 9;
    });
    // The sword at +3 is worth 10 x 100 = 1000, between the 600 of level 1 and the 1200 of level
    // 2. Level 1 is thus the right one to ask for, and the gold alone causes the refusal.
    inherit(111, 1, 110);
    EXPECT_EQ(next(), "(21,17) result 1 operation 4, 18 bytes");
    EXPECT_TRUE(logHas("inheritance refused: it costs 30 gold"));
}

TEST_F(EquipRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play();
    change([](devserver::CharacterState& c) { c.items.push_back(item(kSword, 5)); });
    // A directory in the file's place makes the write fail. The file must go first, because a
    // directory cannot be created over it.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    putOn(1, 101);
    EXPECT_EQ(next(), "(21,17) result 1 operation 1, 18 bytes");
    takeOff(104, 5);
    EXPECT_EQ(next(), "(21,17) result 1 operation 2, 18 bytes");
    strengthen(101);
    EXPECT_EQ(next(), "(21,17) result 1 operation 3, 18 bytes");
    EXPECT_TRUE(logHas("strengthening step refused: the accounts file cannot be written"));
    // This removes the directory, which works because it is empty, and lets the next save succeed.
    std::filesystem::remove(accountsFile());
    takeOff(104, 5);
    EXPECT_THAT(next(2),
                ElementsAre("(21,19) at 5 type 0 value 104, 15 bytes", "(21,17) result 0 operation 2, 18 bytes"))
        << "the sword was still worn";
    // One step from level 0 costs 100. Silver or a level kept from the failed attempt would show
    // here as 19800 or level 2.
    strengthen(101);
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 0 value 19900", "(21,19) at 101 type 2 value 1, 15 bytes",
                                     "(21,17) result 0 operation 3, 18 bytes"))
        << "the silver was as before";
}

}  // namespace
}  // namespace devtest
