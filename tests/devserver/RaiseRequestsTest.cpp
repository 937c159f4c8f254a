// The raising screens' requests: each checked against the character, with
// its pushes before the answer, and nothing changed by a refusal or by a
// save that fails.

#include <gmock/gmock.h>

#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"
#include "devserver/PasswordHasher.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;

// A test starts the server with play(), sends a request through m_gateway and compares the lines
// that describe() makes of what comes back. Pushes come first and the answer last; a refusal is
// the answer alone, so a stray push would shift the lines read next.
class RaiseRequestsTest : public PlayerRequestsTest {
protected:
    // A new character of the shipped world in the game, changed as a test needs it first.
    void play(const Edit& edit = nullptr) {
        // The 48 hours lie well above the longest time a test here moves the clock, about 12 hours
        // in all. With a shorter idle timeout a jump of the clock would close the connection.
        if (m_testClock) {
            // Cooldowns run for minutes: the connection is kept meanwhile.
            startServerAs({shippedWorldText(), true,
                           [](devserver::ServerOptions& options) { options.idleTimeout = std::chrono::hours(48); }});
        } else {
            startServerAs();
        }
        enterNewCharacter("alice", "阿强", edit);
    }

    void raise(std::uint32_t techId) { m_gateway->send(devserver::messageOf(msg::kTechUplevel).u32(techId)); }

    // The next message as a line: its key and the fields that matter.
    std::string describe(const Bytes& body) const override {
        // The fields read here start at offset 10, and numbers follow each other without padding.
        // A (21,52) of 14 bytes thus carries one 32-bit number, and a category 36 answer of 11
        // bytes a single result byte.
        const CFMessageReader in(body.data(), body.size());
        const std::string key = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        const std::string size = ", " + std::to_string(body.size()) + " bytes";
        // These pushes share one layout: a byte for the type, then the new value, which is a total
        // and not a difference.
        if (in.is(21, 85) || in.is(21, 86) || in.is(21, 87) || in.is(21, 59))
            return key + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        // The same pair of type and value, with the pet's number in front.
        if (in.is(21, 47))
            return key + " pet " + std::to_string(in.u16(10)) + " type " + std::to_string(in.u8(12)) + " value " +
                   std::to_string(in.u32(13));
        if (in.is(21, 44))
            return key + " result " + std::to_string(in.u32(10)) + " operation " + std::to_string(in.u32(14));
        if (in.is(21, 52) || in.is(21, 54) || in.is(21, 55)) return key + " " + std::to_string(in.u32(10)) + size;
        if (in.is(21, 21)) return key + " position " + std::to_string(in.u16(10));
        if (in.category() == 36) return key + " result " + std::to_string(in.u8(10)) + size;
        // Other messages are shown by key and size only, so an unexpected push still appears as a
        // line and fails the comparison.
        return key + size;
    }

    // Read once, in play(), so a fixture has to set it before the server starts; its SetUp does.
    bool m_testClock = false;
};

// ----------------------------------------------------------------- training

class TrainingRequestsTest : public RaiseRequestsTest {
protected:
    void SetUp() override {
        // The base fixture is set up first; the flag is still in time, as the server starts only
        // in play().
        RaiseRequestsTest::SetUp();
        m_testClock = true;
    }
    // Buildings at 20 (1000 silver and 2000 experience a unit), 小青龙 (pet 1)
    // at level 10, two positions, VIP 5 (24 hours open).
    void playTraining(std::uint32_t gold = 300, std::uint8_t vip = 5, std::uint32_t freeQuick = 0) {
        // All the gold is gift gold, so a price shows in the (21,86) push of type 1 while type 2
        // stays at 0. With the pet's experience at 0, the experience pushed is exactly what was
        // gained.
        play([=](devserver::CharacterState& c) {
            c.buildings.trainingHouse = 2001020;
            c.avatar.silver = 100000;
            c.avatar.trainingPositions = 2;
            c.avatar.freeQuickTrainings = freeQuick;
            c.account.giftGold = gold;
            c.account.boughtGold = 0;
            c.account.vipLevel = vip;
            c.npcs[1].level = 10;
            c.npcs[1].exp = 0;
        });
    }
    // A unit is four hours: 2 units are 8 hours and 6 are 24. A nonzero exp120 asks for 120 %
    // experience at 20 gold a unit. Pet 0 is the main character.
    void train(std::uint8_t exp120, std::uint16_t pet, std::uint8_t units) {
        m_gateway->send(devserver::messageOf(msg::kNpcTrain).u8(exp120).u16(pet).u8(units));
    }
    void quick(std::uint16_t pet) { m_gateway->send(devserver::messageOf(msg::kNpcTrainQuick).u16(pet)); }
    void stop(std::uint16_t pet) { m_gateway->send(devserver::messageOf(msg::kNpcTrainCalcExp).u16(pet)); }
    void buy() { m_gateway->send(headOnly(msg::kOpenTrainBag)); }
};

TEST_F(TrainingRequestsTest, ATrainingStartsForItsSilverAndThe120PercentGold) {
    playTraining();
    train(1, 1, 6);
    // The silver falls from 100000 by 6 x 1000, the gold from 300 by 120, and type 23 gives the 24
    // hours as 86400000 ms.
    EXPECT_THAT(next(7),
                ElementsAre("(21,47) pet 1 type 3 value 1", "(21,47) pet 1 type 4 value 18",
                            "(21,47) pet 1 type 23 value 86400000", "(21,85) type 0 value 94000",
                            "(21,86) type 1 value 180", "(21,86) type 2 value 0", "(21,44) result 0 operation 4"))
        << "24 hours at 120 %: 6000 silver and 6 x 20 gold";
    train(0, 1, 1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 4") << "already training";
    train(0, 0, 3);
    EXPECT_EQ(next(), "(21,44) result 1 operation 4") << "no such duration";
    train(0, 9, 1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 4");
    train(0, 0, 1);
    // Training without the 120 % costs no gold, so the two (21,86) pushes are missing and five
    // messages come instead of seven.
    EXPECT_EQ(next(5)[4], "(21,44) result 0 operation 4") << "the main character, below the house, in position 2";
    EXPECT_TRUE(logHas("training start refused: pet 1 is training"));
    EXPECT_TRUE(logHas("training start refused: 3 units is no duration"));
    EXPECT_TRUE(logHas("training start refused: pet 9 is not owned"));
}

// The requests fail one after the other for different reasons: before each new one, the state is
// changed so that the earlier obstacle is gone and the next one decides.
TEST_F(TrainingRequestsTest, TheVipLevelThePositionsTheHouseAndTheGoldLimitATraining) {
    playTraining(119, 0);
    train(0, 1, 2);
    EXPECT_EQ(next(), "(21,44) result 1 operation 4");
    EXPECT_TRUE(logHas("training start refused: the VIP level allows no 8 hours"));
    // Edits the character between two requests and brings it into the game again, so m_gameData
    // then holds the messages of the new entry.
    change([](devserver::CharacterState& c) { c.account.vipLevel = 5; });
    // The VIP level now allows 24 hours, but 6 x 20 gold is one more than the 119 there are.
    train(1, 1, 6);
    EXPECT_EQ(next(), "(21,44) result 1 operation 4");
    EXPECT_TRUE(logHas("training start refused: it costs 120 gold"));
    // The level has to be strictly below the house's: 20 against a house of 20 is refused.
    change([](devserver::CharacterState& c) { c.npcs[1].level = 20; });
    train(0, 1, 1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 4");
    EXPECT_TRUE(logHas("training start refused: the pet is not below the training house's level"));
    // The pet could train again, but the single position left is taken by the main character
    // first.
    change([](devserver::CharacterState& c) {
        c.npcs[1].level = 10;
        c.avatar.trainingPositions = 1;
    });
    train(0, 0, 1);
    next(5);
    train(0, 1, 1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 4");
    EXPECT_TRUE(logHas("training start refused: no training position is free"));
}

TEST_F(TrainingRequestsTest, QuickTrainingGivesAFifthOfAUnitFreeFirstThenForGold) {
    // One free quick training and gold for exactly one more, so the third has nothing to draw on.
    playTraining(20, 5, 1);
    quick(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 5") << "not training";
    train(0, 1, 1);
    // Takes the start's messages out of the way; otherwise the next comparison would begin with
    // them.
    next(5);
    quick(1);
    // A fifth of the unit's 2000 experience is 400. The free one lowers the counter of type 22 and
    // pushes no gold.
    EXPECT_THAT(next(3), ElementsAre("(21,47) pet 1 type 5 value 400", "(21,85) type 22 value 0",
                                     "(21,44) result 0 operation 5"));
    quick(1);
    // The experience is a running total, 400 + 400, and the 20 gold are used up.
    EXPECT_THAT(next(4), ElementsAre("(21,47) pet 1 type 5 value 800", "(21,86) type 1 value 0",
                                     "(21,86) type 2 value 0", "(21,44) result 0 operation 5"));
    quick(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 5");
    EXPECT_TRUE(logHas("quick training refused: it costs 20 gold"));
}

TEST_F(TrainingRequestsTest, AStopSettlesTheMinutesTrainedAndFreesThePosition) {
    playTraining();
    stop(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 6");
    train(0, 1, 1);
    next(5);
    // Only whole minutes count: 120 of 240 give 1000 experience. If the 59 s were counted too, the
    // result would be about 1008.
    advanceClock(Millis(120 * 60000 + 59000));  // two hours and 59 s
    stop(1);
    EXPECT_THAT(next(5), ElementsAre("(21,47) pet 1 type 3 value 0", "(21,47) pet 1 type 4 value 0",
                                     "(21,47) pet 1 type 23 value 0", "(21,47) pet 1 type 5 value 1000",
                                     "(21,44) result 0 operation 6"))
        << "2000 x 120 / 240";
    train(1, 1, 1);
    next(7);
    // Ten hours pass but the run was one unit, so 240 minutes are settled: 2000 x 1.2 = 2400 on
    // top of the 1000 from before.
    advanceClock(Millis(10 * 3600000));
    stop(1);
    EXPECT_EQ(next(5)[3], "(21,47) pet 1 type 5 value 3400") << "at most the run's 240 minutes, at 120 %";
}

TEST_F(TrainingRequestsTest, ATrainingIsKeptWithTheCharacterAndItsTimeCountsOn) {
    playTraining();
    train(0, 1, 2);
    next(5);
    // This edit changes nothing. It looks at the stored training, and the new entry it causes
    // fills m_gameData with the pet list examined below.
    change([](devserver::CharacterState& c) {
        ASSERT_EQ(c.trainings.size(), 1u);
        EXPECT_EQ(c.trainings[0].key, 1);
        EXPECT_EQ(c.trainings[0].units, 2);
    });
    EXPECT_NE(readText(accountsFile()).find("training 1 "), std::string::npos);
    // The pets in the game data: 小青龙 with its time left as it stands.
    for (const Bytes& body : m_gameData) {
        if (body.size() < 11 || body[0] != 21 || body[1] != 45) continue;
        const CFMessageReader in(body.data(), body.size());
        // The records start at offset 11 with the main character's, so one record has to be
        // skipped to reach pet 1.
        const std::size_t at = 11 + sizeof(SNPCStateInfoToClient);  // pet 1
        ASSERT_GE(body.size(), at + sizeof(SNPCStateInfoToClient));
        const std::uint32_t left = in.u32(at + 63);
        // Two units are 8 hours, in milliseconds. The lower bound leaves a minute for the time
        // that passed since the start; a training that began anew or lost its time at the entry
        // would show here.
        EXPECT_GT(left, 8u * 3600000u - 60000u);
        EXPECT_LE(left, 8u * 3600000u);
        EXPECT_EQ(in.u8(at + 11), 1) << "training";
    }
}

TEST_F(TrainingRequestsTest, APositionIsBoughtForFiftyTwoHundredAndFiveHundredGoldAtItsVipLevel) {
    // Starting from two positions, the third costs 50 gold, which leaves 750.
    playTraining(800, 1);
    buy();
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 750", "(21,86) type 2 value 0", "(21,85) type 21 value 3",
                                     "(21,44) result 0 operation 15"));
    buy();
    EXPECT_EQ(next(), "(21,44) result 1 operation 15");
    EXPECT_TRUE(logHas("training position purchase refused: position 4 needs VIP 2"));
    change([](devserver::CharacterState& c) { c.account.vipLevel = 4; });
    buy();
    // The fourth costs 200 and the fifth 500, which the 750 gold just cover. Index 2 picks the
    // push with the new number of positions.
    EXPECT_EQ(next(4)[2], "(21,85) type 21 value 4");
    buy();
    EXPECT_EQ(next(4)[2], "(21,85) type 21 value 5");
    buy();
    EXPECT_EQ(next(), "(21,44) result 1 operation 15");
    EXPECT_TRUE(logHas("training position purchase refused: position 6 is not for sale"));
}

TEST_F(TrainingRequestsTest, ATrainingChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    playTraining();
    // While saving fails, the server must put its own state back as well: a training left behind
    // would make the later start fail as "already training".
    breakSaving();
    train(0, 1, 1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 4");
    buy();
    EXPECT_EQ(next(), "(21,44) result 1 operation 15");
    mendSaving();
    train(0, 1, 1);
    // 100000 less one charge of 1000. Had the failed start kept its charge, 98000 would be left.
    EXPECT_EQ(next(5)[3], "(21,85) type 0 value 99000") << "the silver was as before";
}

// ------------------------------------------------------------------- skills

constexpr std::uint16_t kNoBook = 0xffff;

// The requests act on pet 1, whose first two slots hold skills while the third and fourth are
// locked, so opening, learning and forgetting can each be tried without further preparation.
class SkillRequestsTest : public RaiseRequestsTest {
protected:
    // 小青龙 (pet 1, series 1) at level 10 with 龙吟击 and 龙吟阵 in slots 1 and 2, books in the bag.
    void playWithBooks(std::uint32_t silver = 200000, std::uint32_t gold = 300) {
        play([=](devserver::CharacterState& c) {
            c.avatar.silver = silver;
            c.account.giftGold = gold;
            c.account.boughtGold = 0;
            c.npcs[1].level = 10;
            // The bag is emptied first so that positions 100 to 102 hold exactly these: a book of
            // the pet's series, one of series 3 and a weapon.
            c.items.clear();
            for (const auto& [type, position] : {std::pair{11302014u, 100}, {11302031u, 101}, {10010004u, 102}}) {
                SItemInfoToClient item{};
                item.itemType = type;
                item.position = static_cast<std::uint16_t>(position);
                c.items.push_back(item);
            }
        });
    }
    // The book is given by its bag position, and kNoBook in its place asks to forget the slot's
    // skill. Slots count from 0 in the request but from 1 in the log: slot 2 here is "slot 3"
    // there.
    void learn(std::uint16_t book, std::uint16_t pet, std::uint8_t slot) {
        m_gateway->send(devserver::messageOf(msg::kLearnSkill).u16(book).u16(pet).u8(slot));
    }
    void open(std::uint16_t pet) { m_gateway->send(devserver::messageOf(msg::kOpenNpcSkill).u16(pet)); }
};

TEST_F(SkillRequestsTest, ASlotOpensForTwentyFiftyAndAHundredGold) {
    playWithBooks();
    open(1);
    // Types 8 to 11 are the pet's four slots. The value 1 means open and empty, a larger one is
    // the skill it holds; here type 10, the third slot, becomes open.
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 250", "(21,86) type 2 value 0",
                                     "(21,47) pet 1 type 10 value 1", "(21,44) result 0 operation 17"))
        << "two open: the third costs 50";
    open(1);
    // The fourth slot costs 100 gold: 250 - 100 = 150.
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 150", "(21,86) type 2 value 0",
                                     "(21,47) pet 1 type 11 value 1", "(21,44) result 0 operation 17"));
    open(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 17") << "all four are open";
    open(0);
    EXPECT_EQ(next(), "(21,44) result 1 operation 17");
    open(9);
    EXPECT_EQ(next(), "(21,44) result 1 operation 17");
    EXPECT_TRUE(logHas("skill slot opening refused: 4 slots are open"));
    EXPECT_TRUE(logHas("skill slot opening refused: the main character's slots open by level"));
    EXPECT_TRUE(logHas("skill slot opening refused: pet 9 is not owned"));
}

TEST_F(SkillRequestsTest, ASlotOfALowPetOrBeyondTheGoldStaysLocked) {
    playWithBooks(200000, 49);
    // One gold short of the third slot's 50.
    open(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 17");
    EXPECT_TRUE(logHas("skill slot opening refused: it costs 50 gold"));
    // The gold is still short, yet the log names the level, so the level is checked before the
    // price.
    change([](devserver::CharacterState& c) { c.npcs[1].level = 4; });
    open(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 17");
    EXPECT_TRUE(logHas("skill slot opening refused: the pet is below level 5"));
}

TEST_F(SkillRequestsTest, ABookOfThePetsSeriesOrOfAnyGoesIntoAnOpenEmptySlotForSilver) {
    playWithBooks();
    // None of the refusals up to the successful request may use up the book or fill the slot,
    // since that request needs both.
    learn(100, 1, 2);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11") << "slot 3 is locked";
    open(1);
    next(4);
    learn(101, 1, 2);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11") << "the fox book is for series 3";
    learn(102, 1, 2);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11") << "a weapon teaches nothing";
    learn(100, 1, 0);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11") << "slot 1 holds a skill";
    learn(100, 1, 4);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11");
    // 龙吟魂: (3 + 1) x 10 x 200 silver.
    learn(100, 1, 2);
    // 200000 - 8000 leaves 192000. The (21,21) push names the bag position whose book is used up,
    // and the slot's value is now the skill, 2014.
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 0 value 192000", "(21,21) position 100",
                                     "(21,47) pet 1 type 10 value 2014", "(21,44) result 0 operation 11"));
    // The slot is filled by now as well, but the log names the missing item, so the bag is looked
    // at before the slot.
    learn(100, 1, 2);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11") << "the book is gone";
    EXPECT_TRUE(logHas("learn refused: slot 3 is not open and empty"));
    EXPECT_TRUE(logHas("learn refused: the skill is for series 3"));
    EXPECT_TRUE(logHas("learn refused: item 10010004 is no skill book"));
    EXPECT_TRUE(logHas("learn refused: a pet has no slot 5"));
    EXPECT_TRUE(logHas("learn refused: no item at position 100"));
}

TEST_F(SkillRequestsTest, LearningNeedsTheSilverOfTheSkillsQualityAndThePetsLevel) {
    // One silver short of the 8000 that this book costs a pet of level 10.
    playWithBooks(7999);
    // The third slot is opened first, so that a locked slot can't be what refuses the book.
    open(1);
    next(4);
    learn(100, 1, 2);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11");
    EXPECT_TRUE(logHas("learn refused: it costs 8000 silver"));
}

TEST_F(SkillRequestsTest, ForgettingEmptiesTheSlotForTenGold) {
    // Gold for exactly one forgetting.
    playWithBooks(200000, 10);
    learn(kNoBook, 1, 0);
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 0", "(21,47) pet 1 type 8 value 1",
                                     "(21,44) result 0 operation 11"));
    learn(kNoBook, 1, 1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11") << "no gold left";
    // There is no gold either, but the reason logged is the empty slot: that is checked before the
    // price.
    learn(kNoBook, 1, 0);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11") << "slot 1 is empty now";
    EXPECT_TRUE(logHas("forget refused: it costs 10 gold"));
    EXPECT_TRUE(logHas("forget refused: slot 1 holds no skill"));
}

TEST_F(SkillRequestsTest, ASkillChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    playWithBooks();
    breakSaving();
    open(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 17");
    // Both refused requests would have cost gold. The 250 left after the later opening, 300 - 50,
    // shows that neither charge stayed.
    learn(kNoBook, 1, 0);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11");
    mendSaving();
    open(1);
    EXPECT_EQ(next(4)[0], "(21,86) type 1 value 250") << "the gold was as before";
    // Saving breaks only after the slot was opened, so the book fails for the file alone.
    breakSaving();
    learn(100, 1, 2);
    EXPECT_EQ(next(), "(21,44) result 1 operation 11");
    mendSaving();
    learn(100, 1, 2);
    EXPECT_EQ(next(4)[1], "(21,21) position 100") << "the book was still there";
}

// ------------------------------------------------------------------ talents

TEST_F(RaiseRequestsTest, ATalentRisesOneLevelAtATimeForItsSoulWhileTheRoomAllowsIt) {
    play([](devserver::CharacterState& c) {
        // A tech id is the talent's number followed by three digits for its level: 1001002 is
        // level 2 of the first talent. The room's id ends in its level in the same way, here 2.
        c.avatar.heroSoul = 600;
        c.buildings.techRoom = 5001002;
    });
    raise(1001002);
    EXPECT_EQ(next(), "(21,52) 1, 14 bytes") << "level 1 comes first";
    raise(1001001);
    // The soul falls from 600 by 100. A talent's first level is announced by (21,54), a later one
    // by (21,55).
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 2 value 500", "(21,54) 1001001, 14 bytes", "(21,52) 0, 14 bytes"));
    raise(1001002);
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 2 value 100", "(21,55) 1001002, 14 bytes", "(21,52) 0, 14 bytes"));
    raise(1001003);
    EXPECT_EQ(next(), "(21,52) 1, 14 bytes") << "a tech room of level 3 is needed";
    raise(1002001);
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 2 value 0", "(21,54) 1002001, 14 bytes", "(21,52) 0, 14 bytes"))
        << "soul equal to the cost is enough";
    raise(1003001);
    EXPECT_EQ(next(), "(21,52) 1, 14 bytes") << "no soul left";
    raise(1006001);
    EXPECT_EQ(next(), "(21,52) 1, 14 bytes") << "no sixth talent";
    EXPECT_TRUE(logHas("talent raise refused: tech 1001002 is not the talent's next level"));
    EXPECT_TRUE(logHas("talent raise refused: it needs a tech room of level 3"));
    EXPECT_TRUE(logHas("talent raise refused: it costs 100 soul"));

    // What was raised is kept with the character.
    change([](devserver::CharacterState& c) {
        // Slot 0 holds the first talent's id at its new level; the refused third level left no
        // trace.
        EXPECT_EQ(c.tech[0], 1001002u);
        EXPECT_EQ(c.tech[1], 1002001u);
        EXPECT_EQ(c.avatar.heroSoul, 0u);
    });
}

TEST_F(RaiseRequestsTest, TheLastLevelOfATalentHasNoNextOne) {
    play([](devserver::CharacterState& c) {
        // Soul and room are far more than enough, so the missing entry in tech.txt is the only
        // thing left to refuse level 11.
        c.avatar.heroSoul = 100000;
        c.buildings.techRoom = 5001030;
        c.tech[0] = 1001010;
    });
    raise(1001011);
    EXPECT_EQ(next(), "(21,52) 1, 14 bytes");
    EXPECT_TRUE(logHas("talent raise refused: tech.txt has no tech 1001011"));
}

TEST_F(RaiseRequestsTest, ARaiseTheAccountsFileCannotKeepIsRefusedAndUndone) {
    // Soul for exactly one raise: had the failed one kept its charge, the second would be refused.
    play([](devserver::CharacterState& c) { c.avatar.heroSoul = 100; });
    breakSaving();
    raise(1001001);
    EXPECT_EQ(next(), "(21,52) 1, 14 bytes");
    EXPECT_TRUE(logHas("talent raise refused: the accounts file cannot be written"));
    mendSaving();
    raise(1001001);
    EXPECT_THAT(next(3), ElementsAre("(21,85) type 2 value 0", "(21,54) 1001001, 14 bytes", "(21,52) 0, 14 bytes"))
        << "the soul and the talent were as before";
}

// ------------------------------------------------------------------- spirit

class SpiritRequestsTest : public RaiseRequestsTest {
protected:
    void SetUp() override {
        RaiseRequestsTest::SetUp();
        m_testClock = true;
    }
    // The main character at a level, soul and gold, the spirit at V.
    void playAt(std::uint32_t spirit, std::uint32_t level = 20, std::uint32_t soul = 10000, std::uint32_t gold = 100) {
        // npcs[0] is the main character. Its level bounds the steps that can be taken, so the
        // defaults of level 20 and 10000 soul leave only the cooldown to wait for.
        play([=](devserver::CharacterState& c) {
            c.buildings.spirit = spirit;
            c.npcs[0].level = level;
            c.avatar.heroSoul = soul;
            c.account.giftGold = gold;
            c.account.boughtGold = 0;
        });
    }
    void step() { m_gateway->send(headOnly(msg::kUpgradeSpirit)); }
    void clear() { m_gateway->send(headOnly(msg::kClearSpiritCooldown)); }
    // The spirit cooldown of the last entry's cooldowns (21,76).
    std::uint32_t enteredCooldown() const {
        // The length is checked before the read because the 32-bit value at offset 34 ends at byte
        // 38.
        for (const Bytes& body : m_gameData)
            if (body.size() >= 38 && body[0] == 21 && body[1] == 76)
                return CFMessageReader(body.data(), body.size()).u32(34);
        // A missing message gives the largest number, which fails both the comparison with 0 and
        // the upper bound of 300 instead of passing for "no cooldown".
        return 0xffffffff;
    }
};

TEST_F(SpiritRequestsTest, EachStepFollowsTheOneBeforeAfterItsCooldown) {
    playAt(0);
    step();
    // The first step costs 100 soul and starts a cooldown of 300 s; the second below costs 200 and
    // starts 360 s.
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 2 value 9900", "(21,59) type 7 value 110011",
                                     "(21,87) type 7 value 300", "(36,1) result 0, 11 bytes"));
    step();
    EXPECT_EQ(next(), "(36,1) result 1, 11 bytes");
    EXPECT_TRUE(logHas("spirit step refused: 300 s of the cooldown are left"));
    // One second is still missing here; the step succeeds at exactly 300 s, so the cooldown's end
    // already counts as over.
    advanceClock(Millis(299000));
    step();
    EXPECT_EQ(next(), "(36,1) result 1, 11 bytes");
    advanceClock(Millis(1000));
    step();
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 2 value 9700", "(21,59) type 7 value 110012",
                                     "(21,87) type 7 value 360", "(36,1) result 0, 11 bytes"));
}

TEST_F(SpiritRequestsTest, ABreakLeadsToTheNextStageWhoseLevelTheMainCharacterNeeds) {
    // The last digit counts the steps of a stage up to 6, so after 110016 comes 110021, the first
    // step of the next stage.
    playAt(110016, 12);
    step();
    EXPECT_EQ(next(), "(36,1) result 1, 11 bytes");
    EXPECT_TRUE(logHas("spirit step refused: step 110021 needs the main character at level 13"));
    // The level named in the log is itself enough; it doesn't have to be exceeded.
    change([](devserver::CharacterState& c) { c.npcs[0].level = 13; });
    step();
    // This step costs 700 soul, 10000 - 700 = 9300, and its cooldown is 660 s.
    EXPECT_THAT(next(4), ElementsAre("(21,85) type 2 value 9300", "(21,59) type 7 value 110021",
                                     "(21,87) type 7 value 660", "(36,1) result 0, 11 bytes"));
}

TEST_F(SpiritRequestsTest, NothingFollowsTheLastBreakAndSoulMustCoverTheStep) {
    // Level 99 makes sure that it is the end of the steps, not the main character's level, that
    // refuses.
    playAt(110366, 99);
    step();
    EXPECT_EQ(next(), "(36,1) result 1, 11 bytes");
    EXPECT_TRUE(logHas("spirit step refused: no step follows 110366"));
    change([](devserver::CharacterState& c) {
        c.buildings.spirit = 110013;
        // One soul short of the step after 110013.
        c.avatar.heroSoul = 399;
    });
    step();
    EXPECT_EQ(next(), "(36,1) result 1, 11 bytes");
    EXPECT_TRUE(logHas("spirit step refused: it costs 400 soul"));
}

TEST_F(SpiritRequestsTest, TheCooldownClearsForTwoGoldAMinuteBegun) {
    // Eleven gold pay for the first clearing, 4 x 2 = 8, and leave 3.
    playAt(0, 20, 10000, 11);
    clear();
    EXPECT_EQ(next(), "(36,3) result 1, 11 bytes") << "no cooldown runs";
    step();
    next(4);
    advanceClock(Millis(60500));  // 239.5 s left: four minutes begun
    clear();
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 3", "(21,86) type 2 value 0", "(21,87) type 7 value 0",
                                     "(36,3) result 0, 11 bytes"));
    step();
    EXPECT_EQ(next(4)[3], "(36,1) result 0, 11 bytes") << "the next step at once";
    clear();
    // Lack of gold has its own answer, result 2, apart from result 1 for no running cooldown.
    EXPECT_EQ(next(), "(36,3) result 2, 11 bytes") << "6 gold for 360 s, 3 left";
    EXPECT_TRUE(logHas("spirit cooldown clearing refused: it costs 12 gold"));
}

TEST_F(SpiritRequestsTest, TheCooldownIsKeptWithTheCharacter) {
    playAt(0);
    // A new character has no cooldown; this reading is compared with the one after the next entry.
    EXPECT_EQ(enteredCooldown(), 0u);
    step();
    next(4);
    // The edit only checks the stored end of the cooldown, but the entry it brings about sends the
    // cooldowns again, and those must carry the time left.
    change([](devserver::CharacterState& c) { EXPECT_GT(c.spiritCooldownUntil, 0); });
    EXPECT_GT(enteredCooldown(), 0u);
    // The step's cooldown is 300 s, so more than that would mean it was started again at the
    // entry.
    EXPECT_LE(enteredCooldown(), 300u);
    EXPECT_NE(readText(accountsFile()).find("spirit-cooldown-until "), std::string::npos);
}

TEST_F(SpiritRequestsTest, ASpiritChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    playAt(0);
    // A failed step must leave neither its number nor its cooldown behind: the next try would
    // otherwise push 110012 or be refused for the time left.
    breakSaving();
    step();
    EXPECT_EQ(next(), "(36,1) result 1, 11 bytes");
    mendSaving();
    step();
    EXPECT_EQ(next(4)[1], "(21,59) type 7 value 110011") << "still the first step";
}

}  // namespace
}  // namespace devtest
