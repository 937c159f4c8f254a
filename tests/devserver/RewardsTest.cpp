// Rewards of the tables given to a character: currencies into its records,
// items into free bag cells, all or nothing.

#include <gmock/gmock.h>

#include "DevServerFixture.h"
#include "devserver/Rewards.h"

namespace devtest {
namespace {

using devserver::CharacterState;

// The tests call grantRewards directly on a character, without a client. What would go to the
// client is collected in m_pushes and read back from there.
class RewardsTest : public DevServerTest {
protected:
    // A new character of the shipped world: 20000 silver, 100 vigour, 100
    // coupons, four items in bag cells 100 to 103 of the warehouse's 30.
    void SetUp() override {
        // The base class comes first, since the world the character is made from belongs to it.
        DevServerTest::SetUp();
        m_character = m_world.newCharacter("阿强", 2);
    }

    CharacterState m_character;
    // Filled by grantRewards in the order the rewards are given. It must stay empty when a grant
    // is refused.
    std::vector<CFMessageWriter> m_pushes;
    std::string m_why;

    bool grant(const std::vector<GLOBAL_ITEM_REWARD>& rewards) {
        return devserver::grantRewards(m_world, m_character, rewards, m_pushes, m_why);
    }
    // Each push as (category, id) with its type and value, or its item and cell.
    std::vector<std::string> pushes() const {
        std::vector<std::string> out;
        for (const CFMessageWriter& push : m_pushes) {
            const CFMessageReader in(push.data().data(), push.size());
            std::string line = "(" + std::to_string(in.category()) + "," + std::to_string(in.id()) + ") ";
            // Only (21,20) carries an item record. The others are currency totals, with the type
            // byte at 10 and the value at 11.
            if (in.is(21, 20)) {
                SItemInfoToClient item{};
                in.record(10, item);
                out.push_back(line + std::to_string(item.itemType) + " at " + std::to_string(item.position));
            } else {
                out.push_back(line + std::to_string(in.u8(10)) + " " + std::to_string(in.u32(11)));
            }
        }
        return out;
    }
};

TEST_F(RewardsTest, CurrenciesAndItemsAreGivenInListOrder) {
    // The totals grow from the new character's: silver 20000 to 21000, coupons 100 to 110, vigour
    // 100 to 105, souls 0 to 60. A count of 2 makes two items, each with its own cell and push.
    ASSERT_TRUE(grant({{devserver::kRewardSilver, 1000},
                       {11400101, 2},
                       {devserver::kRewardCoupons, 10},
                       {devserver::kRewardVigour, 5},
                       {devserver::kRewardSouls, 60}}))
        << m_why;
    EXPECT_THAT(pushes(),
                ::testing::ElementsAre("(21,85) 0 21000", "(21,20) 11400101 at 104", "(21,20) 11400101 at 105",
                                       "(21,86) 1 110", "(21,85) 1 105", "(21,85) 2 60"));
    EXPECT_EQ(m_character.avatar.heroSoul, 60u);
    EXPECT_EQ(m_character.avatar.silver, 21000u);
    EXPECT_EQ(m_character.avatar.vigour, 105u);
    EXPECT_EQ(m_character.account.giftGold, 110u);
    ASSERT_EQ(m_character.items.size(), 6u);
    EXPECT_EQ(m_character.items.back().position, 105);
}

TEST_F(RewardsTest, ItemsGoIntoTheCellsLeftFree) {
    // Leaves a gap between cells 100 and 102. The gap is filled first, and the second item goes
    // behind the last used cell, to 104.
    m_character.items.erase(m_character.items.begin() + 1);  // cell 101
    ASSERT_TRUE(grant({{11400102, 2}}));
    EXPECT_THAT(pushes(), ::testing::ElementsAre("(21,20) 11400102 at 101", "(21,20) 11400102 at 104"));
}

TEST_F(RewardsTest, WhatCannotBeGivenWholeChangesNothing) {
    // Four of the 30 cells are used, so 26 are free and 27 items do not fit. The silver stands
    // ahead of the reward that fails: it must not be given before the whole list has been checked.
    const struct {
        std::vector<GLOBAL_ITEM_REWARD> rewards;
        const char* why;
    } cases[] = {
        {{{devserver::kRewardSilver, 1000}, {11400101, 27}}, "the bag has 26 free cells for 27 items"},
        {{{devserver::kRewardSilver, 1000}, {99000002, 1}}, "reward 99000002 is not played here"},
        {{{12345, 1}}, "reward 12345 is not played here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A copy to compare with, since a refused grant must leave the character as it was.
        const CharacterState before = m_character;
        EXPECT_FALSE(grant(c.rewards));
        EXPECT_EQ(m_why, c.why);
        EXPECT_TRUE(m_pushes.empty());
        EXPECT_EQ(m_character.avatar.silver, before.avatar.silver);
        EXPECT_EQ(m_character.items.size(), before.items.size());
    }
    // The bag's bought cells count: 26 free and one bought.
    m_character.avatar.bagCellsBought = 1;
    // With the bought cell 27 are free, so the list refused above for its items now just fits.
    EXPECT_TRUE(grant({{11400101, 27}})) << m_why;
}

TEST_F(RewardsTest, ACurrencyStopsAtItsLargestValue) {
    // 16 below 2^32. Adding 1000 in 32 bits would wrap round to 984; the sum must stop at
    // 0xffffffff instead, and the grant still counts as given.
    m_character.avatar.silver = 0xfffffff0u;
    ASSERT_TRUE(grant({{devserver::kRewardSilver, 1000}}));
    EXPECT_EQ(m_character.avatar.silver, 0xffffffffu);
}

}  // namespace
}  // namespace devtest
