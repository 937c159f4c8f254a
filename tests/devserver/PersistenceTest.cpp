// Accounts and characters across restarts, the accounts file's safety and
// what it keeps of passwords.

#include <filesystem>

#include "DevServerFixture.h"
#include "engine/io/AtomicFile.h"

namespace devtest {
namespace {

using PersistenceTest = DevServerTest;

// Two accounts are made, one registered by name with a character and one by quick registration,
// and after a restart both are checked through logins and messages rather than by reading the
// file.
TEST_F(PersistenceTest, AccountsAndCharactersSurviveARestart) {
    std::int64_t id = 0;
    {
        auto gateway = gatewaySession("alice", &id);
        createCharacter(*gateway, id, "李逍遥", 3);
    }
    // `quick` lives until the end of the test, so it is closed by hand below; `gateway` is closed
    // by the end of its block. Neither connection is left open when the server restarts.
    TestClient quick(accountPort());
    quick.send(quickRegisterRequest());
    // The generated name and password are two texts of 25 bytes at offsets 3 and 28, which makes 3
    // + 25 + 25 = 53 bytes.
    const Bytes generated = quick.expect(msg::kQuickRegisterResult, 53);
    ASSERT_FALSE(generated.empty());
    const CFMessageReader in(generated.data(), generated.size());
    quick.close();

    startServer();
    TestClient account(accountPort());
    EXPECT_EQ(login(account, "alice", "pw"), id);
    EXPECT_EQ(login(account, "alice", "other"), 0);
    // The generated pair has to work as it was sent out. This account holds the id after alice's,
    // which is why bob, registered next, gets `id + 2`.
    EXPECT_NE(login(account, in.text(3, 25), in.text(28, 25)), 0);
    // Ids go on after the stored ones.
    EXPECT_EQ(registerAndLogin(account, "bob"), id + 2);

    // 99 is not the expected answer, so a 0 below shows that the session wrote the flag.
    std::uint8_t createNew = 99;
    auto gateway = gatewaySession("alice", nullptr, &createNew);
    EXPECT_EQ(createNew, 0);
    const std::vector<Bytes> data = enterGame(*gateway);
    // Stops the test before `data[0]` and `data[6]` are indexed if the entry brought fewer
    // messages.
    ASSERT_EQ(data.size(), 13u);
    EXPECT_EQ(CFMessageReader(data[0].data(), data[0].size()).text(37, 37), "李逍遥");
    EXPECT_EQ(data[6][10], 2) << "both pets";
}

// Both accounts use the same password, so equal hashes would give away a missing salt.
TEST_F(PersistenceTest, TheFileKeepsSaltedHashesNotPasswords) {
    TestClient client(accountPort());
    registerAndLogin(client, "alice", "correct-horse");
    registerAndLogin(client, "bob", "correct-horse");
    const std::string file = readText(accountsFile());
    EXPECT_EQ(file.find("correct-horse"), std::string::npos);
    const std::size_t first = file.find("$argon2id$");
    ASSERT_NE(first, std::string::npos);
    // Salted: the same password hashes differently.
    const std::size_t second = file.find("$argon2id$", first + 1);
    ASSERT_NE(second, std::string::npos);
    // Each piece runs from the hash's prefix to the end of its line, so the account names and ids
    // before it cannot cause the difference.
    EXPECT_NE(file.substr(first, file.find('\n', first) - first),
              file.substr(second, file.find('\n', second) - second));
    EXPECT_FALSE(std::filesystem::exists(engine::atomicTempPath(accountsFile())));
}

// Each case gets a new store on a file written for it. A failed load has to name the problem and
// leave the text exactly as it was.
TEST_F(PersistenceTest, AFileItCannotReadIsNeitherUsedNorOverwritten) {
    stopServer();
    const std::string character = "fc-devserver accounts 1\naccount 10001 a h\ncharacter 10001 1\n";
    // One hex digit short of a whole avatar. With the "g" appended the length is right and only
    // the last digit is bad, while "avatar 00" is too short, so the two cases fail for different
    // reasons.
    const std::string avatarHex(2 * sizeof(SAvatarInfoToClient) - 1, '0');
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"not an accounts file\n", "not an accounts file"},
        {"fc-devserver accounts 1\naccount 10001\n", "line 2: a broken account"},
        {"fc-devserver accounts 1\ncharacter 10001 1\n", "line 2: a character of an unknown account"},
        {character + "avatar 00\n", "line 4: a broken avatar"},
        {character + "avatar " + avatarHex + "g\n", "line 4: a broken avatar"},
        {"fc-devserver accounts 1\naccount 10001 a h\ncharacter 10001 1\n", "a character without its end"},
        {"fc-devserver accounts 1\nsurprise\n", "line 2: \"surprise\" outside a character"},
    };
    for (const auto& c : cases) {
        writeText(accountsFile(), c.text);
        devserver::AccountStore store(accountsFile());
        std::string error;
        EXPECT_FALSE(store.load(error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(readText(accountsFile()), c.text);
    }
}

// Values a new character might not have are set by hand, saved by one store and compared after a
// second one has loaded the file.
TEST_F(PersistenceTest, EveryKindOfRecordRoundTrips) {
    stopServer();
    devserver::AccountStore store(accountsFile(), devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
    std::string error;
    ASSERT_TRUE(store.load(error)) << error;
    std::int64_t id = 0;
    // The file separates its fields with spaces, so a name with a space, a percent sign and a
    // tilde comes back whole only if it is escaped on the way out and in.
    ASSERT_EQ(store.registerAccount("odd%name with~", "pw", &id), devserver::AccountStore::Registration::Registered);
    devserver::CharacterState c = m_world.newCharacter("名字 with space", 6);
    c.petEggs = {11400158, 7};
    c.discountMallOpened = true;
    c.tech[44] = 1045001;
    c.cooldowns.spiritCooldown = 77;
    c.worldBossDamage = 123456;
    // Times in milliseconds like this one do not fit in 32 bits, so a narrower field on the way
    // would show.
    c.worldBossCooldownUntil = 1700000060000;
    devserver::TradeSlot sale{};
    sale.good.goodsId = 12;
    sale.good.slot = 2;
    sale.good.timeLeft = 86400000;
    sale.saleEnds = 1700000000123;
    sale.pet = c.npcs[0];
    // The empty second slot has to be kept too: the list must come back with two entries, not one.
    c.trades = {sale, devserver::TradeSlot{}};
    ASSERT_TRUE(store.addCharacter(id, 3, c));

    // A second store on the same file has nothing in memory from the first, so what it returns was
    // read from the file.
    devserver::AccountStore again(accountsFile(), devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
    ASSERT_TRUE(again.load(error)) << error;
    ASSERT_NE(again.authenticate("odd%name with~", "pw"), nullptr);
    const devserver::CharacterState* back = again.character(id, 3);
    ASSERT_NE(back, nullptr);
    // Compares the raw bytes, so every field counts without being named here; it suits only plain
    // structs that hold no pointers or containers.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_TRUE(same(back->avatar, c.avatar));
    EXPECT_TRUE(same(back->account, c.account));
    EXPECT_TRUE(same(back->cooldowns, c.cooldowns));
    EXPECT_TRUE(same(back->buildings, c.buildings));
    EXPECT_EQ(back->tech, c.tech);
    // The sizes are asserted before each loop, because the loops index the loaded list by the
    // length of the original.
    ASSERT_EQ(back->npcs.size(), c.npcs.size());
    for (std::size_t i = 0; i < c.npcs.size(); ++i) EXPECT_TRUE(same(back->npcs[i], c.npcs[i]));
    ASSERT_EQ(back->items.size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) EXPECT_TRUE(same(back->items[i], c.items[i]));
    ASSERT_EQ(back->missions.size(), c.missions.size());
    EXPECT_TRUE(same(back->missions[0], c.missions[0]));
    EXPECT_EQ(back->petEggs, c.petEggs);
    ASSERT_EQ(back->trades.size(), 2u);
    for (std::size_t i = 0; i < c.trades.size(); ++i) EXPECT_TRUE(same(back->trades[i], c.trades[i]));
    EXPECT_TRUE(back->discountMallOpened);
    EXPECT_EQ(back->worldBossDamage, 123456u);
    EXPECT_EQ(back->worldBossCooldownUntil, 1700000060000);
    // A name is taken only under the number its character was added with: 3 here, not 4.
    EXPECT_TRUE(again.characterNameTaken(3, "名字 with space"));
    EXPECT_FALSE(again.characterNameTaken(4, "名字 with space"));
}

TEST_F(PersistenceTest, AFailedSaveRegistersNothing) {
    stopServer();
    devserver::AccountStore store(accountsFile(), devserver::PasswordHasher(devserver::PasswordHasher::Cost::Minimum));
    std::string error;
    // The load comes before the folder is made, so that only the save can fail.
    ASSERT_TRUE(store.load(error));
    // A folder where the file should be: the rename over it fails.
    std::filesystem::create_directory(accountsFile());
    EXPECT_EQ(store.registerAccount("alice", "pw"), devserver::AccountStore::Registration::Refused);
    EXPECT_FALSE(store.exists("alice"));
    EXPECT_EQ(store.authenticate("alice", "pw"), nullptr);
    // The folder is empty, so `remove` can delete it. The same store then registers the same name,
    // which it could not do if the failed attempt had left the name in memory.
    std::filesystem::remove(accountsFile());
    std::int64_t id = 0;
    EXPECT_EQ(store.registerAccount("alice", "pw", &id), devserver::AccountStore::Registration::Registered);
    EXPECT_EQ(id, devserver::AccountStore::kFirstAccountId) << "the failed registration took no id";
}

}  // namespace
}  // namespace devtest
