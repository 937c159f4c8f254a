// The fate stones' requests: refines with the character's alchemist, the jump
// to the next alchemist, sales, stones set into the main character's slots
// and taken out, and smelting; each checked against the character, with its
// pushes before the answer, and nothing changed by a refusal or a save that
// fails.

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <set>

#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t kGold1 = 13010001;    // UpExp 100, sells for 200, level 1 to wear
constexpr std::uint32_t kGold2 = 13010002;    // UpExp 200, level 6 to wear
constexpr std::uint32_t kGold9 = 13010009;    // UpExp 900
// An experience need of 0 marks the top level, where a stone cannot be smelted further.
constexpr std::uint32_t kGoldTop = 13010010;  // UpExp 0
constexpr std::uint32_t kWood1 = 13020001;    // sells for 400
constexpr std::uint32_t kWood4 = 13020004;    // level 16 to wear

// Positions 196 to 215 are the twenty lattices of the fate-stone bag, and the main character's
// slots start at 216. The tests send category 35 requests with these positions as single bytes,
// then compare the pushes and the answer as text. Most answers have the request's id plus one, but
// a sale answers with (21,17), and a successful jump is seen by its pushes.
class FateRequestsTest : public PlayerRequestsTest {
protected:
    // A new character of the shipped world in the game (20000 silver, 100
    // gift and 50 bought gold, the first alchemist), changed first as a test needs it.
    void play(const Edit& edit = nullptr, const Adjust& adjust = nullptr) {
        startServerAs({shippedWorldText(), false, adjust});
        enterNewCharacter("alice", "阿强", edit);
    }

    // A stone's experience is kept in the item's value field.
    static SItemInfoToClient stone(std::uint32_t type, std::uint16_t position, std::uint32_t exp = 0) {
        SItemInfoToClient i{};
        i.itemType = type;
        i.position = position;
        i.value = exp;
        return i;
    }
    // The size is that of the whole message with its head of 10 bytes, and zeros fill what the
    // payload leaves. A list of positions therefore ends in zeros: {196, 200} with size 30 sends
    // two positions and eighteen zeros.
    void send(std::uint8_t id, const std::vector<std::uint8_t>& payload, std::size_t size) {
        coreframework::CFMessageWriter message = devserver::messageOf({35, id});
        for (std::uint8_t b : payload) message.u8(b);
        for (std::size_t n = 10 + payload.size(); n < size; ++n) message.u8(0);
        m_gateway->send(message);
    }
    // The first flag asks for every free lattice instead of one, the second pays in silver instead
    // of martial soul.
    void refine(bool all, bool silver) { send(0, {std::uint8_t(all), std::uint8_t(silver)}, 12); }

    std::string describe(const Bytes& body) const override {
        const CFMessageReader in(body.data(), body.size());
        const std::string key = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")";
        const std::string size = ", " + std::to_string(body.size()) + " bytes";
        // The experience at byte 35 is printed too, because smelting tests must tell a new stone
        // from one that carries some over.
        if (in.is(21, 20))
            return key + " item " + std::to_string(in.u32(10)) + " at " + std::to_string(in.u16(14)) + " exp " +
                   std::to_string(in.u32(35));
        if (in.is(21, 19))
            return key + " at " + std::to_string(in.u16(10)) + " type " + std::to_string(in.u8(12)) + " value " +
                   std::to_string(in.u16(13)) + size;
        if (in.is(21, 21)) return key + " at " + std::to_string(in.u16(10));
        if (in.is(21, 85) || in.is(21, 86))
            return key + " type " + std::to_string(in.u8(10)) + " value " + std::to_string(in.u32(11));
        if (in.is(21, 17))
            return key + " result " + std::to_string(in.u32(10)) + " operation " + std::to_string(in.u32(14));
        if (in.is(35, 3))
            return key + " result " + std::to_string(in.u8(10)) + " at " + std::to_string(in.u8(11)) + size;
        if (in.category() == 35) return key + " result " + std::to_string(in.u8(10)) + size;
        return key + size;
    }
    // Messages up to and including the first of category 35.
    std::vector<std::string> untilAnswer() {
        // A refine may or may not push a new alchemist, so the number of messages is not known
        // ahead. Reading stops at the answer or when nothing comes, and after 64 messages at the
        // latest.
        std::vector<std::string> out;
        for (int i = 0; i < 64; ++i) {
            out.push_back(next());
            if (out.back().rfind("(35,", 0) == 0 || out.back() == "nothing") break;
        }
        return out;
    }
};

TEST_F(FateRequestsTest, ARefineForSilverPutsOneOfTheAlchemistsStonesInTheFirstFreeLattice) {
    // A stone in the first lattice, so the first free one is 197.
    play([](devserver::CharacterState& c) { c.items.push_back(stone(kGold1, 196)); });
    refine(false, true);
    const std::vector<std::string> got = untilAnswer();
    // This must hold before the entries are read by index below.
    ASSERT_GE(got.size(), 3u);
    const std::set<std::string> firstAlchemists = {
        "(21,20) item 13010001 at 197 exp 0", "(21,20) item 13020001 at 197 exp 0",
        "(21,20) item 13030001 at 197 exp 0", "(21,20) item 13040001 at 197 exp 0"};
    // The draw is random, so each of the four stones is accepted, but the position and experience
    // are fixed.
    EXPECT_EQ(firstAlchemists.count(got[0]), 1u) << got[0];
    EXPECT_EQ(got[1], "(21,85) type 0 value 19000");
    EXPECT_EQ(got.back(), "(35,1) result 0, 11 bytes");
    // The alchemist moved on (type 39) or stayed the first.
    if (got.size() == 4) {
        EXPECT_EQ(got[2], "(21,85) type 39 value 2");
    }
    // The stored alchemist has to agree with what was pushed: four messages mean that he changed
    // to 2, three that he stayed at 1.
    EXPECT_EQ(character().avatar.fateHunter, got.size() == 4 ? 2 : 1);
    EXPECT_EQ(character().avatar.silver, 19000u);
    EXPECT_EQ(character().items.size(), 6u) << "the bag's four and two stones";
}

TEST_F(FateRequestsTest, ARefineOfEveryLatticeFillsTheBagForItsPrice) {
    play([](devserver::CharacterState& c) {
        c.items.clear();
        // Eighteen stones leave 214 and 215 free, and 2000 silver pays for exactly two refines at
        // 1000 each.
        for (std::uint16_t p = 196; p < 214; ++p) c.items.push_back(stone(kGold1, p));
        c.avatar.silver = 2000;
    });
    refine(true, true);
    const std::vector<std::string> got = untilAnswer();
    ASSERT_GE(got.size(), 4u);
    // Only the start of the item number is compared, since which stone is drawn is left to chance.
    EXPECT_EQ(got[0].substr(0, 14), "(21,20) item 1");
    EXPECT_NE(got[0].find(" at 214 "), std::string::npos);
    EXPECT_NE(got[1].find(" at 215 "), std::string::npos);
    EXPECT_EQ(got[2], "(21,85) type 0 value 0");
    EXPECT_EQ(got.back(), "(35,1) result 0, 11 bytes");
    EXPECT_EQ(character().items.size(), 20u);
}

TEST_F(FateRequestsTest, OneSeedDrawsTheSameStones) {
    auto seeded = [](devserver::ServerOptions& options) { options.seed = 7; };
    // Used before both refines, so that they start from the same bag, silver and alchemist.
    // Without the reset the second would meet a full bag. The silver covers the 20 x 1000 that an
    // empty bag costs.
    auto empty = [](devserver::CharacterState& c) {
        c.items.clear();
        c.avatar.silver = 100000;
        c.avatar.fateHunter = 1;
    };
    play(empty, seeded);
    refine(true, true);
    const std::vector<std::string> first = untilAnswer();
    change(empty);
    refine(true, true);
    // The whole list is compared, so the order of the stones, the silver and a change of alchemist
    // must match as well.
    EXPECT_EQ(untilAnswer(), first);
}

TEST_F(FateRequestsTest, RefinesAreRefusedForEachShortfall) {
    // The amounts are each one short of the price: 999 of 1000 silver, 19999 of 20 x 1000, and 9
    // of 10 martial soul. Result 2 stands for silver, 4 for soul, 3 for a full bag and 1 for the
    // rest. The soul case for every lattice has plenty of soul, so the refusal is about the way of
    // paying.
    const struct {
        const char* what;
        std::function<void(devserver::CharacterState&)> edit;
        bool all, silver;
        const char* answer;
        const char* log;
    } cases[] = {
        {"silver", [](devserver::CharacterState& c) { c.avatar.silver = 999; }, false, true,
         "(35,1) result 2, 11 bytes", "fate-stone refine refused: it costs 1000 silver"},
        {"every lattice", [](devserver::CharacterState& c) { c.avatar.silver = 19999; }, true, true,
         "(35,1) result 2, 11 bytes", "it costs 20000 silver"},
        {"soul", [](devserver::CharacterState& c) { c.avatar.heroSoul = 9; }, false, false, "(35,1) result 4, 11 bytes",
         "it costs 10 martial soul"},
        {"every lattice for soul", [](devserver::CharacterState& c) { c.avatar.heroSoul = 1000; }, true, false,
         "(35,1) result 1, 11 bytes", "every lattice is refined for silver only"},
        {"a full bag",
         [](devserver::CharacterState& c) {
             for (std::uint16_t p = 196; p <= 215; ++p) c.items.push_back(stone(kGold1, p));
         },
         false, true, "(35,1) result 3, 11 bytes", "the fate-stone bag is full"},
        {"an unknown alchemist", [](devserver::CharacterState& c) { c.avatar.fateHunter = 9; }, false, true,
         "(35,1) result 1, 11 bytes", "no alchemist 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.edit);
        // A copy taken before the request, to compare with afterwards.
        const devserver::CharacterState before = character();
        refine(c.all, c.silver);
        EXPECT_EQ(next(), c.answer);
        EXPECT_TRUE(logHas(c.log));
        EXPECT_EQ(character().items.size(), before.items.size());
        EXPECT_EQ(character().avatar.silver, before.avatar.silver);
        // Each case starts a server of its own. The connection is closed first, then the server,
        // and the accounts file is removed so that the same account and character names can be
        // created again.
        m_gateway.reset();
        stopServer();
        std::filesystem::remove(accountsFile());
    }
}

TEST_F(FateRequestsTest, AJumpForTwoHundredGoldBringsTheNextAlchemistAndTheLastStays) {
    play([](devserver::CharacterState& c) {
        // The price of 200 takes all 150 gift gold first and then 50 of the 100 bought, leaving
        // 50.
        c.account.giftGold = 150;
        c.account.boughtGold = 100;
    });
    send(9, {}, 10);
    EXPECT_THAT(next(3), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 50", "(21,85) type 39 value 2"));
    EXPECT_EQ(character().avatar.fateHunter, 2);
    // The 50 gold left over is too little for a second jump.
    send(9, {}, 10);
    EXPECT_EQ(next(), "(35,1) result 1, 11 bytes") << "50 gold left";
    EXPECT_TRUE(logHas("alchemist jump refused: it costs 200 gold"));
    change([](devserver::CharacterState& c) {
        c.account.giftGold = 200;
        // Alchemist 5 is the last. The jump from him is still paid for, and the push repeats 5.
        c.avatar.fateHunter = 5;
    });
    send(9, {}, 10);
    EXPECT_THAT(next(3), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 50", "(21,85) type 39 value 5"));
}

TEST_F(FateRequestsTest, ASaleTakesDistinctStonesThatSell) {
    play([](devserver::CharacterState& c) {
        c.items.push_back(stone(kGold1, 196));
        c.items.push_back(stone(kWood1, 200));
        c.items.push_back(stone(11400158, 201));  // 新手礼包 does not sell
    });
    // The same stone twice would be paid twice, so the whole sale is refused. The later sale of
    // 196 shows that this one took nothing.
    send(8, {196, 196}, 30);
    EXPECT_EQ(next(), "(21,17) result 1 operation 6");
    send(8, {201}, 30);
    EXPECT_EQ(next(), "(21,17) result 1 operation 6");
    send(8, {202}, 30);
    EXPECT_EQ(next(), "(21,17) result 1 operation 6");
    // Nothing but zeros is sent here, which counts as an empty list and is refused.
    send(8, {}, 30);
    EXPECT_EQ(next(), "(21,17) result 1 operation 6");
    // 200 + 400 = 600 silver. The stones leave in the order they were listed, before the silver is
    // pushed.
    send(8, {196, 200}, 30);
    EXPECT_THAT(next(4), ElementsAre("(21,21) at 196", "(21,21) at 200", "(21,85) type 0 value 20600",
                                     "(21,17) result 0 operation 6"));
    EXPECT_EQ(character().items.size(), 5u) << "the four bag items and the box";
}

TEST_F(FateRequestsTest, AStoneGoesIntoAnEmptySlotAtTheMainCharactersLevel) {
    play([](devserver::CharacterState& c) {
        // Level 16 is exactly what the stone at 196 needs. The stone placed at 216 makes that slot
        // occupied.
        c.npcs[0].level = 16;
        c.items.push_back(stone(kWood4, 196));
        c.items.push_back(stone(kGold1, 197));
        c.items.push_back(stone(kGold2, 216));
    });
    send(4, {196, 216}, 12);
    EXPECT_EQ(next(), "(35,5) result 1, 11 bytes") << "slot 216 holds a stone";
    send(4, {198, 217}, 12);
    EXPECT_EQ(next(), "(35,5) result 1, 11 bytes") << "no stone at 198";
    // The same stone goes into 217 right after this, so the slot 220 is what gets it refused.
    send(4, {196, 220}, 12);
    EXPECT_EQ(next(), "(35,5) result 1, 11 bytes");
    send(4, {196, 217}, 12);
    EXPECT_THAT(next(2), ElementsAre("(21,19) at 196 type 0 value 217, 15 bytes", "(35,5) result 0, 11 bytes"));
    // One level below what kWood4 needs, while kGold1 asks for level 1 and can still be set.
    change([](devserver::CharacterState& c) { c.npcs[0].level = 15; });
    send(4, {197, 218}, 12);
    EXPECT_THAT(next(2), ElementsAre("(21,19) at 197 type 0 value 218, 15 bytes", "(35,5) result 0, 11 bytes"));
    // Puts both stones back into the bag, so that the next request has a stone at 196 and an empty
    // slot to go to, and its level is what stops it.
    change([](devserver::CharacterState& c) {
        for (SItemInfoToClient& i : c.items)
            if (i.position == 218) i.position = 197;
        for (SItemInfoToClient& i : c.items)
            if (i.position == 217) i.position = 196;
    });
    send(4, {196, 219}, 12);
    EXPECT_EQ(next(), "(35,5) result 1, 11 bytes") << "level 16 to wear, the main character 15";
    EXPECT_TRUE(logHas("fate stone set refused: stone 13020004 needs level 16"));
}

TEST_F(FateRequestsTest, AStoneTakenOutGoesToTheFirstFreeLatticeWhileThereIsOne) {
    play([](devserver::CharacterState& c) {
        c.items.push_back(stone(kGold1, 196));
        c.items.push_back(stone(kGold2, 218));
    });
    // Slot 217 is empty, so there is nothing to take out.
    send(6, {217}, 11);
    EXPECT_EQ(next(), "(35,7) result 1, 11 bytes");
    // Lattice 196 is held, so the stone goes to 197. The request names only the slot; the server
    // picks the lattice.
    send(6, {218}, 11);
    EXPECT_THAT(next(2), ElementsAre("(21,19) at 218 type 0 value 197, 15 bytes", "(35,7) result 0, 11 bytes"));
    change([](devserver::CharacterState& c) {
        c.items.clear();
        // All twenty lattices are taken, which leaves the stone in 216 nowhere to go.
        for (std::uint16_t p = 196; p <= 215; ++p) c.items.push_back(stone(kGold1, p));
        c.items.push_back(stone(kGold2, 216));
    });
    send(6, {216}, 11);
    EXPECT_EQ(next(), "(35,7) result 1, 11 bytes");
    EXPECT_TRUE(logHas("fate stone taken out refused: the fate-stone bag is full"));
}

TEST_F(FateRequestsTest, SmeltingLevelsTheMainStoneWithItsMaterialsExperience) {
    play([](devserver::CharacterState& c) {
        c.items.clear();
        c.items.push_back(stone(kGold1, 196));
        c.items.push_back(stone(kGold1, 197, 10));  // 10 + 50
        c.items.push_back(stone(kWood1, 198));      // 0 + 50
        c.items.push_back(stone(kGold1, 199));
    });
    // The first position is the main stone and the rest are its materials. They bring 60 + 50 =
    // 110 experience; 100 of it raises the stone to kGold2 and 10 remains. As the new level is
    // another item type, the old stone is pushed as removed and the new one as added at the same
    // position.
    send(2, {196, 197, 198}, 32);
    EXPECT_THAT(next(5), ElementsAre("(21,21) at 197", "(21,21) at 198", "(21,21) at 196",
                                     "(21,20) item 13010002 at 196 exp 10", "(35,3) result 0 at 196, 12 bytes"));
    // Experience alone.
    send(2, {196, 199}, 32);
    // 10 + 50 = 60 stays below the 200 that kGold2 needs, so the item keeps its type and one value
    // push of type 3 is enough.
    EXPECT_THAT(next(3), ElementsAre("(21,21) at 199", "(21,19) at 196 type 3 value 60, 15 bytes",
                                     "(35,3) result 0 at 196, 12 bytes"));
}

TEST_F(FateRequestsTest, SmeltingStopsAtTheTopLevelAndRefusesWhatIsNotAStoneOfTheBag) {
    play([](devserver::CharacterState& c) {
        c.items.clear();
        // 880 of the 900 it needs. The material brings 100 + 50 = 150, making 1030, so the stone
        // reaches the top and the 130 left over is dropped: the new stone has experience 0.
        c.items.push_back(stone(kGold9, 196, 880));
        c.items.push_back(stone(kGold1, 197, 100));
        c.items.push_back(stone(kGoldTop, 198));
        c.items.push_back(stone(kGold1, 216));
    });
    // Result 1 is about the main stone, at its top or not there, and result 2 about the materials.
    // None of these refusals may use up the stone at 197, which the last smelting still needs.
    send(2, {198, 197}, 32);
    EXPECT_EQ(next(), "(35,3) result 1 at 0, 12 bytes") << "at its top";
    send(2, {200, 197}, 32);
    EXPECT_EQ(next(), "(35,3) result 1 at 0, 12 bytes") << "no stone";
    send(2, {196, 196}, 32);
    EXPECT_EQ(next(), "(35,3) result 2 at 0, 12 bytes") << "itself";
    send(2, {196, 216}, 32);
    EXPECT_EQ(next(), "(35,3) result 2 at 0, 12 bytes") << "a slot's";
    send(2, {196}, 32);
    EXPECT_EQ(next(), "(35,3) result 2 at 0, 12 bytes") << "no material";
    send(2, {196, 197}, 32);
    EXPECT_THAT(next(4), ElementsAre("(21,21) at 197", "(21,21) at 196", "(21,20) item 13010010 at 196 exp 0",
                                     "(35,3) result 0 at 196, 12 bytes"));
}

// The refine, smelting, setting and sale would each succeed with these two stones, so the failed
// save is what refuses them. Each must also be undone before the next, because they share the
// stone at 196.
TEST_F(FateRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play([](devserver::CharacterState& c) {
        c.items.push_back(stone(kGold1, 196));
        c.items.push_back(stone(kGold1, 197));
    });
    breakSaving();
    refine(false, true);
    EXPECT_EQ(next(), "(35,1) result 1, 11 bytes");
    send(2, {196, 197}, 32);
    EXPECT_EQ(next(), "(35,3) result 2 at 0, 12 bytes");
    send(4, {196, 216}, 12);
    EXPECT_EQ(next(), "(35,5) result 1, 11 bytes");
    send(8, {196}, 30);
    EXPECT_EQ(next(), "(21,17) result 1 operation 6");
    EXPECT_TRUE(logHas("fate-stone refine refused: the accounts file cannot be written"));
    // The bag's four items and the two stones: nothing drawn was kept and nothing sold or smelted
    // was lost.
    EXPECT_EQ(character().items.size(), 6u);
    EXPECT_EQ(character().avatar.silver, 20000u);
}

}  // namespace
}  // namespace devtest
