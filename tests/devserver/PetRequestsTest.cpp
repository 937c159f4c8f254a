// The pet list's and the formation's requests: a formation, a release and a
// pet slot, each checked against the character, with its pushes before the
// answer, and nothing changed by a refusal or a save that fails.

#include <gmock/gmock.h>

#include <filesystem>

#include "Data/PlayerStateTypes.h"
#include "PlayerFixture.h"
#include "devserver/PasswordHasher.h"

namespace devtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Stands for a position left empty in a formation request; pet numbers are sent in the same 16
// bits.
constexpr std::uint16_t kNone = 0xffff;

// Sends the three requests on the player's connection and turns what comes back into short lines.
// In the answers, result 0 is taken and 1 refused, and the operation tells the request: 0 a
// formation, 2 a release, 16 a pet slot.
class PetRequestsTest : public PlayerRequestsTest {
protected:
    // A new character of the shipped world in the game: the main character
    // (pet 0) in front, 小青龙 (pet 1) in the middle, 100 gift and 50 bought
    // gold, no pet slot bought of the pet room's 8.
    void play() {
        startServerAs();
        enterNewCharacter("alice", "阿强");
    }

    // The positions go out in the order front, middle, back: a head of 10 bytes and three 16-bit
    // numbers, 16 bytes in all.
    void formation(std::uint16_t front, std::uint16_t middle, std::uint16_t back) {
        m_gateway->send(devserver::messageOf(msg::kSetBattlePos).u16(front).u16(middle).u16(back));
    }
    void release(std::uint16_t pet) { m_gateway->send(devserver::messageOf(msg::kFreeNpc).u16(pet)); }
    void buySlot() { m_gateway->send(headOnly(msg::kOpenPetBag)); }

    // The next message as a line: its key and the fields that matter.
    std::string describe(const Bytes& body) const override {
        // The fields start at offset 10, behind the head. A (21,47) holds the pet at 10, the type
        // at 12 and the value at 13, which makes 17 bytes.
        const CFMessageReader in(body.data(), body.size());
        const std::string size = ", " + std::to_string(body.size()) + " bytes";
        if (in.is(21, 47))
            return "(21,47) pet " + std::to_string(in.u16(10)) + " type " + std::to_string(in.u8(12)) + " value " +
                   std::to_string(in.u32(13)) + size;
        if (in.is(21, 48)) return "(21,48) pet " + std::to_string(in.u16(10)) + size;
        // These two name no pet, so the type comes first and the value follows at 11.
        if (in.is(21, 85) || in.is(21, 86))
            return "(21," + std::to_string(in.id()) + ") type " + std::to_string(in.u8(10)) + " value " +
                   std::to_string(in.u32(11));
        if (in.is(21, 44))
            return "(21,44) result " + std::to_string(in.u32(10)) + " operation " + std::to_string(in.u32(14)) + size;
        // A message that no test here expects still becomes a line, so a failed comparison shows
        // its key and size.
        return "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ")" + size;
    }
};

// The cases run in order on one character, and each starts from the formation the one before left.
TEST_F(PetRequestsTest, AFormationOfOwnedPetsKeepingTheMainCharacterPushesEveryMovedPet) {
    const std::string taken = "(21,44) result 0 operation 0, 18 bytes";
    const std::string refused = "(21,44) result 1 operation 0, 18 bytes";
    // `to` is the new position: 1 front, 2 middle, 3 back and 0 for a pet that rests.
    auto moved = [](int pet, int to) {
        return "(21,47) pet " + std::to_string(pet) + " type 2 value " + std::to_string(to) + ", 17 bytes";
    };
    // At first pet 0 is at 1 and pet 1 at 2. Resting pet 1 pushes only its move to 0, and bringing
    // it back pushes its move to 3. The swap then moves pet 0 from 1 to 3 and pet 1 from 3 to 1,
    // pushed in the order of the pets. Sending the same formation again brings the answer alone.
    struct Case {
        const char* what;
        std::uint16_t front, middle, back;
        std::vector<std::string> answer;
    } cases[] = {
        {"the middle rests", 0, kNone, kNone, {moved(1, 0), taken}},
        {"it comes back behind", 0, kNone, 1, {moved(1, 3), taken}},
        {"the two swap", 1, kNone, 0, {moved(0, 3), moved(1, 1), taken}},
        {"nothing moves", 1, kNone, 0, {taken}},
        {"the main character out", 1, kNone, kNone, {refused}},
        {"nobody placed", kNone, kNone, kNone, {refused}},
        {"a pet not owned", 1, 7, 0, {refused}},
        {"a pet twice", 1, 1, 0, {refused}},
        // The refusals changed nothing: back to the start.
        {"as at first", 0, 1, kNone, {moved(0, 1), moved(1, 2), taken}},
    };
    play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        formation(c.front, c.middle, c.back);
        // Reads just as many messages as the case expects; one push too many would turn up as the
        // first line of the next case.
        EXPECT_THAT(next(static_cast<int>(c.answer.size())), ElementsAreArray(c.answer));
    }
    EXPECT_TRUE(logHas("formation refused: the main character keeps a position"));
    EXPECT_TRUE(logHas("formation refused: pet 7 is not owned"));
    EXPECT_TRUE(logHas("formation refused: pet 1 is placed twice"));
}

// The refusals all give the same answer, so the log is what tells which rule stopped the release.
TEST_F(PetRequestsTest, OnlyAnIdlePetThatWearsNothingAndIsNotTheMainCharacterIsReleased) {
    play();
    release(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 2, 18 bytes");
    EXPECT_TRUE(logHas("release refused: pet 1 is in the formation"));
    release(0);
    EXPECT_EQ(next(), "(21,44) result 1 operation 2, 18 bytes");
    EXPECT_TRUE(logHas("release refused: the main character cannot be released"));
    release(5);
    EXPECT_EQ(next(), "(21,44) result 1 operation 2, 18 bytes");

    // Rested, and wearing a sword as its weapon (pet 1's first position is 5).
    change([](devserver::CharacterState& c) {
        // The pet has to rest first; otherwise the formation rule would refuse it again and the
        // equipment would not be reached.
        c.npcs[1].formationPos = 0;
        SItemInfoToClient sword{};
        sword.itemType = 10010004;
        sword.position = 5;
        c.items.push_back(sword);
    });
    release(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 2, 18 bytes");
    EXPECT_TRUE(logHas("release refused: pet 1 wears equipment"));

    // The sword was added last, so `pop_back` takes just that item off. Pet 1 still rests from the
    // change before, and nothing stands in the way of its release.
    change([](devserver::CharacterState& c) { c.items.pop_back(); });
    release(1);
    EXPECT_THAT(next(2), ElementsAre("(21,48) pet 1, 12 bytes", "(21,44) result 0 operation 2, 18 bytes"));
    release(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 2, 18 bytes") << "it is gone";
    formation(0, 1, kNone);
    EXPECT_EQ(next(), "(21,44) result 1 operation 0, 18 bytes") << "and cannot be placed";
}

// In the pushes, type 1 is the gift gold left, type 2 the bought gold left and type 11 the number
// of slots bought.
TEST_F(PetRequestsTest, APetSlotCostsTheNextSlotsPriceGiftGoldFirstWhileThePetRoomSellsOne) {
    play();  // 100 gift gold, 50 bought
    // The first slot costs 50, all of it from the gift gold: 100 becomes 50 and the bought gold
    // stays at 50.
    buySlot();
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 50", "(21,86) type 2 value 50", "(21,85) type 11 value 1",
                                     "(21,44) result 0 operation 16, 18 bytes"));
    // The second costs 100: exactly what is left.
    buySlot();
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 0", "(21,85) type 11 value 2",
                                     "(21,44) result 0 operation 16, 18 bytes"));
    // Both kinds of gold are at 0 now, so the third slot at 200 is refused for its price.
    buySlot();
    EXPECT_EQ(next(), "(21,44) result 1 operation 16, 18 bytes");
    EXPECT_TRUE(logHas("pet slot purchase refused: it costs 200 gold"));

    // The pet room of level 1 sells 8.
    change([](devserver::CharacterState& c) {
        // The bought gold is raised along with the count, so that the room's limit is the reason
        // for the refusal and not the price.
        c.avatar.petSlotsBought = 8;
        c.account.boughtGold = 10000;
    });
    buySlot();
    EXPECT_EQ(next(), "(21,44) result 1 operation 16, 18 bytes");
    EXPECT_TRUE(logHas("pet slot purchase refused: the pet room sells no more slots"));
    // One below the limit. The refusal spent nothing, so 10000 bought gold is still there; the
    // eighth slot costs 800 and leaves 9200. The gift gold is pushed even though it stays at 0.
    change([](devserver::CharacterState& c) { c.avatar.petSlotsBought = 7; });
    buySlot();
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 0", "(21,86) type 2 value 9200", "(21,85) type 11 value 8",
                                     "(21,44) result 0 operation 16, 18 bytes"));
}

// Each request is sent once while saving fails and again once it works; the second answer shows
// whether the first left anything behind in the running server.
TEST_F(PetRequestsTest, AChangeTheAccountsFileCannotKeepIsRefusedAndUndone) {
    play();
    // A folder where the file should be: the rename over it fails.
    std::filesystem::remove(accountsFile());
    // `create_directory` does not replace a file, so the accounts file has to be gone first.
    std::filesystem::create_directory(accountsFile());
    formation(0, kNone, kNone);
    EXPECT_EQ(next(), "(21,44) result 1 operation 0, 18 bytes");
    EXPECT_TRUE(logHas("formation refused: the accounts file cannot be written"));
    buySlot();
    EXPECT_EQ(next(), "(21,44) result 1 operation 16, 18 bytes");
    EXPECT_TRUE(logHas("pet slot purchase refused: the accounts file cannot be written"));

    std::filesystem::remove(accountsFile());
    // Only moved pets are pushed, so the push for pet 1 proves that the refused request had not
    // already put it to rest in memory.
    formation(0, kNone, kNone);
    EXPECT_THAT(next(2),
                ElementsAre("(21,47) pet 1 type 2 value 0, 17 bytes", "(21,44) result 0 operation 0, 18 bytes"))
        << "pet 1 still stood in the middle";
    // The formation just saved has written the file again, so it is swapped for a folder once
    // more.
    std::filesystem::remove(accountsFile());
    std::filesystem::create_directory(accountsFile());
    release(1);
    EXPECT_EQ(next(), "(21,44) result 1 operation 2, 18 bytes");
    EXPECT_TRUE(logHas("release refused: the accounts file cannot be written"));

    std::filesystem::remove(accountsFile());
    release(1);
    EXPECT_THAT(next(2), ElementsAre("(21,48) pet 1, 12 bytes", "(21,44) result 0 operation 2, 18 bytes"));
    // The price is again 50 out of 100 gift gold and the count becomes 1, as for a first purchase.
    buySlot();
    EXPECT_THAT(next(4), ElementsAre("(21,86) type 1 value 50", "(21,86) type 2 value 50", "(21,85) type 11 value 1",
                                     "(21,44) result 0 operation 16, 18 bytes"))
        << "nothing was spent";
}

TEST_F(PetRequestsTest, RequestsOutsideTheGameAndOfTheWrongSizeAreDropped) {
    startServer();
    std::int64_t id = 0;
    // This test holds its own session, since `play()` would go straight into the game and the
    // first three requests must be sent before that.
    auto gateway = gatewaySession("bob", &id);
    createCharacter(*gateway, id, "小明", 1);
    gateway->send(devserver::messageOf(msg::kSetBattlePos).u16(0).u16(kNone).u16(kNone));
    gateway->send(devserver::messageOf(msg::kFreeNpc).u16(1));
    gateway->send(headOnly(msg::kOpenPetBag));
    enterGame(*gateway);
    // Each one byte off its size.
    gateway->send(devserver::messageOf(msg::kSetBattlePos).u16(0).u16(kNone).u8(0));
    // The formation above is 10 + 2 + 2 + 1 = 15 bytes instead of 16. This release is 11 instead
    // of 12, and the purchase below is 11 instead of 10.
    gateway->send(devserver::messageOf(msg::kFreeNpc).u8(1));
    gateway->send(devserver::messageOf(msg::kOpenPetBag).u8(0));
    // The next answer is the first request's that goes through.
    gateway->send(devserver::messageOf(msg::kOpenPetBag));
    std::vector<std::string> keys;
    // One purchase brings three pushes and its answer. A reply to a dropped request would come
    // before them and shift the keys.
    for (int i = 0; i < 4; ++i) {
        std::optional<Bytes> body = gateway->next();
        ASSERT_TRUE(body);
        // The first two bytes of a message are its category and its id.
        keys.push_back(std::to_string((*body)[0]) + "," + std::to_string((*body)[1]));
    }
    EXPECT_THAT(keys, ElementsAre("21,86", "21,86", "21,85", "21,44"));
    EXPECT_TRUE(logHas("dropped a formation: not in the game on this connection"));
    EXPECT_TRUE(logHas("dropped a release: not in the game on this connection"));
    EXPECT_TRUE(logHas("dropped a pet slot purchase: not in the game on this connection"));
    EXPECT_TRUE(logHas("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SET_NPC_BATTLE_POS: 15 bytes, not 16"));
    EXPECT_TRUE(logHas("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FREE_NPC: 11 bytes, not 12"));
    EXPECT_TRUE(logHas("MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_PET_BAG: 11 bytes, not 10"));
}

}  // namespace
}  // namespace devtest
