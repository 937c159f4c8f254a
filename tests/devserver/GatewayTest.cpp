// The gateway: its login, character creation with the name rules, entering
// the game with the initial game data, heartbeats, kicks and the client's
// configuration.

#include <cstring>

#include "Data/ServerRecords.h"
#include "DevServerFixture.h"
#include "Shell/SaveData.h"

namespace devtest {
namespace {

using GatewayTest = DevServerTest;

// Copies a record out of a message body at a byte offset. memcpy is used because offsets such as
// 11 or 37 need not suit T's alignment, so T has to be trivially copyable. A body too short for
// the record gives a zeroed one instead of a read past the end, so a comparison with 0 says little
// unless the body's size is checked as well.
template <class T>
T recordAt(const Bytes& body, std::size_t offset) {
    T record{};
    // A record may end exactly where the body does: the fourth bag item starts at 11 + 29 * 3 = 98
    // and fills the 127-byte item list to its end.
    if (offset + sizeof record <= body.size()) std::memcpy(&record, body.data() + offset, sizeof record);
    return record;
}

// The account connection stays open throughout, and three gateway connections try the same login:
// before a server is chosen, after it, and again once that choice has been used.
TEST_F(GatewayTest, GatewayLoginNeedsAServerChoiceAndUsesItOnce) {
    TestClient account(accountPort());
    const std::int64_t id = registerAndLogin(account, "alice");

    TestClient early(gatewayPort());
    early.send(gatewayLoginRequest(id));
    // The close is awaited before the log is searched, because the server handles the login on its
    // own time.
    EXPECT_TRUE(early.awaitClosed());
    EXPECT_TRUE(logHas("gateway login refused for account " + std::to_string(id)));

    chooseServer(account, id);
    TestClient admitted(gatewayPort());
    admitted.send(gatewayLoginRequest(id));
    // The 48 bytes are a 2-byte head, the account id at 2, the create-a-character flag at 10 and
    // 37 bytes of text from 11.
    const Bytes reply = admitted.expect(msg::kGatewayLoginResult, 48);
    ASSERT_FALSE(reply.empty());
    const CFMessageReader in(reply.data(), reply.size());
    EXPECT_EQ(in.i64(2), id);
    EXPECT_EQ(in.u8(10), 1) << "a new account creates its character";
    EXPECT_EQ(in.text(11, 37), "");

    // No server was chosen again since the admitted login, so the same request that succeeded
    // above is now turned away.
    TestClient again(gatewayPort());
    again.send(gatewayLoginRequest(id));
    EXPECT_TRUE(again.awaitClosed());
}

TEST_F(GatewayTest, RequestsBeforeTheGatewayLoginAreDropped) {
    TestClient gateway(gatewayPort());
    // These three requests get no reply, so the test cannot wait on them one by one. The refused
    // login sent last closes the connection, which shows that the ones before it were read and
    // makes the log checks below meaningful.
    gateway.send(createPlayerRequest(1, 2, "name", roleNpcType(2)));
    gateway.send(headOnly(msg::kEnterGame));
    gateway.send(configurationMessage("phone", "carrier"));
    // No account is registered and no server chosen in this test, so even the first account id is
    // not admitted.
    gateway.send(gatewayLoginRequest(devserver::AccountStore::kFirstAccountId));
    EXPECT_TRUE(gateway.awaitClosed()) << "and the unadmitted login closes the connection";
    EXPECT_TRUE(logHas("dropped a character creation: no gateway login on this connection"));
    EXPECT_TRUE(logHas("dropped entering the game: no gateway login on this connection"));
}

TEST_F(GatewayTest, CharacterNameRules) {
    {
        // The other player's session lives only in this block. Its name must still count as taken
        // afterwards, which ties the rule to the kept character and not to an open connection.
        std::int64_t other = 0;
        auto first = gatewaySession("taken", &other);
        createCharacter(*first, other, "剑仙");
    }
    std::int64_t id = 0;
    auto gateway = gatewaySession("alice", &id);
    // Result 3 stands for a bad length, 2 for forbidden content and 1 for a name in use. A Chinese
    // character counts as two units and a letter as one, with 12 as the limit, so seven characters
    // (14) and thirteen letters (13) both fail.
    const struct {
        std::string name;
        std::uint8_t result;
    } cases[] = {
        {"", 3},                // empty
        {"abcdefghijklm", 3},   // 13 letters
        {"七个汉字的名字", 3},  // seven Chinese characters, 14 units
        {"傻逼", 2},            // a sensitive word
        {"傻 逼", 2},           // with a space between its characters
        {"f u c k", 2},
        {"GM007", 2},
        {"tab\there", 2},    // a control byte
        {"bad\xff\xfe", 2},  // not UTF-8
        {"剑仙", 1},         // another account's character on this server
    };
    // A refusal leaves the account without a character and the session open, so one connection can
    // run through the whole table and still create its character at the end.
    for (const auto& c : cases) {
        gateway->send(createPlayerRequest(id, 2, c.name, roleNpcType(2)));
        const Bytes reply = gateway->expect(msg::kCreatePlayerResult, 11);
        ASSERT_FALSE(reply.empty());
        EXPECT_EQ(CFMessageReader(reply.data(), reply.size()).i64(2), id);
        EXPECT_EQ(reply[10], c.result) << c.name;
    }
    // Wrong role or account: an error.
    const struct {
        std::int64_t account;
        std::uint8_t head;
        // The rows are no role at all, a head of 7 with role 2's type, head 2 with role 1's type,
        // and a valid role under another account's id. The name sent with them keeps the name
        // rules, because a bad length would give the same result 3 and hide what is tested.
        std::uint32_t pet;
    } wrong[] = {{id, 0, 0}, {id, 7, roleNpcType(2)}, {id, 2, roleNpcType(1)}, {id + 1, 2, roleNpcType(2)}};
    for (const auto& w : wrong) {
        gateway->send(createPlayerRequest(w.account, w.head, "fine", w.pet));
        const Bytes reply = gateway->expect(msg::kCreatePlayerResult, 11);
        ASSERT_FALSE(reply.empty());
        EXPECT_EQ(reply[10], 3) << "head " << int(w.head);
    }

    // Five Chinese characters and two letters: 12 units.
    createCharacter(*gateway, id, "五个汉字名ab", 5);
    gateway->send(createPlayerRequest(id, 2, "second", roleNpcType(2)));
    const Bytes again = gateway->expect(msg::kCreatePlayerResult, 11);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[10], 3) << "one character per server";
}

TEST_F(GatewayTest, LongestNamesAreAccepted) {
    // Both names come to exactly 12 units: six characters at two each, and twelve letters at one
    // each.
    const char* names[] = {"六个汉字名字", "abcdefghijkl"};
    int n = 0;
    for (const char* name : names) {
        std::int64_t id = 0;
        // Each name gets an account of its own, since an account may have only one character on a
        // server.
        auto gateway = gatewaySession("player" + std::to_string(n++), &id);
        createCharacter(*gateway, id, name);
    }
}

TEST_F(GatewayTest, NamesAreUniquePerServer) {
    std::int64_t first = 0;
    // The last argument is the server. Both sessions are open at once, so the second creation
    // succeeds because its server differs, not because the first player has left.
    auto one = gatewaySession("alice", &first, nullptr, 1);
    createCharacter(*one, first, "同名");
    std::int64_t second = 0;
    auto two = gatewaySession("bob", &second, nullptr, 2);
    createCharacter(*two, second, "同名");
}

TEST_F(GatewayTest, EnteringStreamsTheNewCharactersGameData) {
    std::int64_t id = 0;
    auto gateway = gatewaySession("alice", &id);
    createCharacter(*gateway, id, "李逍遥", 2);
    const std::vector<Bytes> data = enterGame(*gateway);

    // The messages in the order they must arrive. A list is 11 bytes, the last of them its count,
    // followed by its records: 11 + 29 * 4 = 127 for four items, 11 + 10 * 10 = 111 for ten
    // dragon-ball tasks, and a bare 11 for an empty list.
    const struct {
        MessageKey key;
        std::size_t size;
    } expected[] = {
        {msg::kAvatarInfo, 171},      {msg::kAccountInfo, 23},  {msg::kAvatarCdInfo, 38},
        {msg::kBuildingInfo, 38},     {msg::kTechList, 190},    {msg::kItemList, 11 + 29 * 4},
        {msg::kNpcList, 11 + 67 * 2}, {msg::kFriendList, 11},   {msg::kMissionList, 11 + 11 * 3},
        {msg::kDragonBallList, 111},  {msg::kActivityList, 11}, {msg::kDiscountMallOpened, 11},
        {msg::kDataLoaded, 10},
    };
    // This has to stop the test on a mismatch, because the loop below uses one index for both
    // arrays and the later checks pick messages by fixed position.
    ASSERT_EQ(data.size(), std::size(expected));
    for (std::size_t i = 0; i < data.size(); ++i) {
        const CFMessageReader in(data[i].data(), data[i].size());
        EXPECT_TRUE(in.is(expected[i].key.category, expected[i].key.id)) << "message " << i;
        EXPECT_EQ(data[i].size(), expected[i].size) << "message " << i;
        EXPECT_EQ(std::string(data[i].begin() + 2, data[i].begin() + 10), std::string(8, '\0')) << "forward field";
    }

    // The character.
    EXPECT_EQ(std::string(data[0].begin() + 10, data[0].begin() + 28), std::string("24:01:01:10:00:00") + '\0');
    // The time takes 17 characters and a NUL, bytes 10 to 27. Nine zero bytes follow, which is why
    // the avatar record starts at 37.
    EXPECT_EQ(std::string(data[0].begin() + 28, data[0].begin() + 37), std::string(9, '\0'));
    const auto avatar = recordAt<SAvatarInfoToClient>(data[0], 37);
    EXPECT_EQ(recordText(avatar.name), "李逍遥");
    EXPECT_EQ(avatar.roleKind, 2);
    EXPECT_EQ(avatar.silver, 20000u);
    EXPECT_EQ(avatar.vigour, 100u);
    EXPECT_EQ(avatar.currentArea, 1001u);
    EXPECT_EQ(avatar.mainLineProgress, 10003u);
    EXPECT_EQ(avatar.savedManualStep, 0u);
    EXPECT_EQ(avatar.manualFinished, 0);
    // From here data[n] follows the row order of the table above: 1 the account, 3 the buildings,
    // 5 the bag, 6 the pets, 8 the missions, 9 the dragon-ball tasks and 11 the discount mall. A
    // message added in the middle shifts these indices.
    const auto account = recordAt<SPlayerAccountInfoToClient>(data[1], 10);
    EXPECT_EQ(account.giftGold, 100u);
    EXPECT_EQ(account.boughtGold, 50u);
    const auto buildings = recordAt<SBuildingInfoToClient>(data[3], 10);
    EXPECT_EQ(buildings.mainCity, 1001001u);
    EXPECT_EQ(buildings.refiningHouse, 6001001u);
    EXPECT_EQ(buildings.spirit, 0u);

    // The bag.
    EXPECT_EQ(data[5][10], 4);
    const std::uint32_t bag[] = {11400158, 10010004, 11110003, 11400104};
    for (std::size_t i = 0; i < 4; ++i) {
        // Records are 29 bytes apart, and bag positions count from 100, so the four items lie at
        // 100 to 103.
        const auto item = recordAt<SItemInfoToClient>(data[5], 11 + 29 * i);
        EXPECT_EQ(item.itemType, bag[i]);
        EXPECT_EQ(item.position, 100 + i);
    }

    // The main character (pet 0, of the chosen role) and the starting pet.
    EXPECT_EQ(data[6][10], 2);
    const auto main = recordAt<SNPCStateInfoToClient>(data[6], 11);
    EXPECT_EQ(main.key, 0);
    EXPECT_EQ(main.npcType, 2002001u);
    EXPECT_EQ(main.level, 1u);
    EXPECT_EQ(main.formationPos, 1);
    EXPECT_EQ(main.skill[0], 1011u);
    EXPECT_EQ(main.skill[3], 1014u);
    EXPECT_EQ(main.aptitude[APTITUDE_HP], 100);
    EXPECT_EQ(main.aptitudeLimit[APTITUDE_SPEED], 200);
    EXPECT_EQ(main.hpValue, 36u);  // 1 * (160 + 2 * 100) / 10
    // The second record follows the 67 bytes of the first, at offset 78.
    const auto pet = recordAt<SNPCStateInfoToClient>(data[6], 11 + 67);
    EXPECT_EQ(pet.key, 1);
    EXPECT_EQ(pet.npcType, 3010001u);
    EXPECT_EQ(pet.formationPos, 2);
    EXPECT_EQ(pet.skill[0], 2011u);

    // The first mission, a main-line one, then the daily ones, the first completed.
    const auto mission = recordAt<SMissionInfo>(data[8], 11);
    EXPECT_EQ(data[8][10], 3);
    EXPECT_EQ(mission.missionId, 100004u);
    EXPECT_EQ(mission.state, 0);
    EXPECT_EQ(mission.kind, 1);
    // Mission records are 11 bytes, so the second one starts at 11 + 11 = 22.
    const auto daily = recordAt<SMissionInfo>(data[8], 22);
    EXPECT_EQ(daily.key, 1);
    EXPECT_EQ(daily.missionId, 200001u);
    EXPECT_EQ(daily.state, 1);
    EXPECT_EQ(daily.kind, 3);
    EXPECT_EQ(data[11][10], 0) << "discount mall closed";

    // Today's dragon-ball tasks: one per Dragonball.txt row in table order,
    // keyed by their place; the world's two done ones with their counts.
    EXPECT_EQ(data[9][10], 10);
    for (std::uint8_t i = 0; i < 10; ++i) {
        // Records are 10 bytes apart. The key counts from 0 and the mission id from 1, so the
        // counts of 2 and 1 at keys 1 and 3 belong to missions 2 and 4.
        const auto task = recordAt<SDragonballInfo>(data[9], 11 + 10 * i);
        EXPECT_EQ(task.key, i);
        EXPECT_EQ(task.missionId, i + 1u);
        EXPECT_EQ(task.count, i == 1 ? 2u : i == 3 ? 1u : 0u) << "task " << i + 1;
        EXPECT_EQ(task.state, 0);
    }

    // The client's configuration answers the end of the data; a second entry
    // and a heartbeat ask from the client are dropped. The refused creation's
    // reply shows that all of them were read.
    gateway->send(configurationMessage("Pixel 7", "Carrier"));
    gateway->send(headOnly(msg::kEnterGame));
    gateway->send(headOnly(msg::kHeartbeatAsk));
    gateway->send(createPlayerRequest(id, 2, "again", roleNpcType(2)));
    const Bytes refused = gateway->expect(msg::kCreatePlayerResult, 11);
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused[10], 3);
    EXPECT_TRUE(logHas("client configuration: model \"Pixel 7\", carrier \"Carrier\""));
    EXPECT_TRUE(logHas("dropped entering the game a second time"));
    EXPECT_TRUE(logHas("dropped (12,0): not handled on the gateway port"));
}

TEST_F(GatewayTest, PetEggsArePushedOneByOne) {
    // The text to replace includes the newline and tabs of the shipped world, so it must match
    // that file's layout exactly. The server is started with the changed world before any session
    // is opened.
    startServer(replaced(shippedWorldText(), "<key>PetEggs</key>\n\t\t<array/>",
                         "<key>PetEggs</key>\n\t\t<array><integer>11400158</integer>"
                         "<integer>11400104</integer></array>"));
    std::int64_t id = 0;
    auto gateway = gatewaySession("alice", &id);
    createCharacter(*gateway, id, "name");
    const std::vector<Bytes> data = enterGame(*gateway);
    std::vector<std::uint32_t> eggs;
    for (const Bytes& body : data) {
        const CFMessageReader in(body.data(), body.size());
        // Each egg comes in a 14-byte message of its own, with the item type at 10. Collecting
        // them in order of arrival also checks that they keep the order of the world's list.
        if (in.is(21, 82)) {
            EXPECT_EQ(body.size(), 14u);
            eggs.push_back(in.u32(10));
        }
    }
    EXPECT_EQ(eggs, (std::vector<std::uint32_t>{11400158, 11400104}));
}

TEST_F(GatewayTest, ACharacterIsKeptForTheNextLogin) {
    std::int64_t id = 0;
    {
        auto gateway = gatewaySession("alice", &id);
        createCharacter(*gateway, id, "李逍遥", 4);
    }
    // 99 is neither of the two expected answers, 0 and 1, so a flag that was not filled in would
    // show up.
    std::uint8_t createNew = 99;
    auto gateway = gatewaySession("alice", nullptr, &createNew);
    EXPECT_EQ(createNew, 0);
    const std::vector<Bytes> data = enterGame(*gateway);
    ASSERT_FALSE(data.empty());
    const auto avatar = recordAt<SAvatarInfoToClient>(data[0], 37);
    EXPECT_EQ(recordText(avatar.name), "李逍遥");
    EXPECT_EQ(avatar.roleKind, 4);

    // On another server the same account has no character yet.
    std::uint8_t elsewhere = 99;
    auto other = gatewaySession("alice", nullptr, &elsewhere, 7);
    EXPECT_EQ(elsewhere, 1);
}

TEST_F(GatewayTest, EnteringWithoutACharacterIsDropped) {
    std::int64_t id = 0;
    auto gateway = gatewaySession("alice", &id);
    gateway->send(headOnly(msg::kEnterGame));
    createCharacter(*gateway, id, "name");  // the first reply is the creation's
    EXPECT_TRUE(logHas("dropped entering the game: no character yet"));
}

TEST_F(GatewayTest, HeartbeatsGoToGatewaySessionsAndAreAnswered) {
    TestClient account(accountPort());
    const std::int64_t other = registerAndLogin(account, "watcher");
    std::int64_t id = 0;
    auto gateway = gatewaySession("alice", &id);

    // Sends one round by hand, so this test does not depend on the timer. The account connection
    // is logged in but has no gateway session, which is what should keep it out of the round.
    server().sendHeartbeats();
    EXPECT_EQ(gateway->expect(msg::kHeartbeatAsk, 2), (Bytes{12, 0}));
    gateway->send(headOnly(msg::kHeartbeatAnswer));
    // The account connection was not asked: its next message is the login's.
    EXPECT_EQ(login(account, "watcher"), other);
    // The answer was taken, not dropped.
    createCharacter(*gateway, id, "name");
    EXPECT_TRUE(logHas("recv (12,1) MSG_CLIENT2GATEWAY_HAERTBEAT_CLIENT_ACK_GATEWAY_ASK_HAERTBEAT"));
    EXPECT_FALSE(logHas("dropped (12,1)"));
}

TEST_F(GatewayTest, HeartbeatsFollowTheirInterval) {
    // With a 20 ms interval the asks come from the server's timer. Three rounds show that it goes
    // on after an answer and does not fire just once.
    startServer(shippedWorldText(), Millis(20));
    auto gateway = gatewaySession("alice");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gateway->expect(msg::kHeartbeatAsk, 2), (Bytes{12, 0}));
        gateway->send(headOnly(msg::kHeartbeatAnswer));
    }
}

TEST_F(GatewayTest, ASecondGatewayLoginKicksTheFirst) {
    std::int64_t id = 0;
    auto first = gatewaySession("alice", &id);
    auto second = gatewaySession("alice");
    // The kick message must come before the close, so it is read first; after the close there
    // would be nothing left to receive it from.
    EXPECT_EQ(first->expect(msg::kKick, 2), (Bytes{13, 0}));
    EXPECT_TRUE(first->awaitClosed());
    // The new session carries on.
    createCharacter(*second, id, "name");
}

TEST_F(GatewayTest, SilentReconnectionChain) {
    std::int64_t id = 0;
    {
        auto gateway = gatewaySession("alice", &id, nullptr, 9);
        createCharacter(*gateway, id, "name");
    }
    // As the reconnection runs it: the saved login with empty channels, the
    // list, the last used server chosen from the packet that lists it (the
    // second: servers 7 to 12) while the rest of the list still comes in.
    TestClient account(accountPort());
    account.send(loginRequest("alice", "pw"));
    account.expect(msg::kLoginAccepted, 10);
    account.send(serverListRequest());
    account.expect(msg::kServerListVersion, 6);
    account.expect(msg::kServerList, 4 + 28 * 6);
    const Bytes second = account.expect(msg::kServerList, 4 + 28 * 6);
    ASSERT_FALSE(second.empty());
    // This packet begins at server 7, so server 9 is its third record, 28 * 2 bytes after the
    // 4-byte start.
    const auto record = recordAt<SServerInfo>(second, 4 + 28 * 2);
    ASSERT_EQ(record.serverID, 9);
    account.send(selectServerRequest(id, record.serverID, record.groupID));
    // The rest of the list, one more server and then a packet with none, still comes before the
    // address, although the choice has already been sent.
    account.expect(msg::kServerList, 4 + 28);
    account.expect(msg::kServerList, 4);
    const Bytes address = account.expect(msg::kGatewayAddress, 28);
    ASSERT_FALSE(address.empty());

    // The gateway's port is the last two bytes of the 28-byte address message, so the test
    // connects where the server says and not to a port it already knows.
    TestClient gateway(CFMessageReader(address.data(), address.size()).u16(26));
    gateway.send(gatewayLoginRequest(id));
    const Bytes reply = gateway.expect(msg::kGatewayLoginResult, 48);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[10], 0);
    // Thirteen messages, the same number as a new character gets in the streaming test above.
    EXPECT_EQ(enterGame(gateway).size(), 13u);
}

}  // namespace
}  // namespace devtest
