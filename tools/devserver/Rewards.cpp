/*
 * Turns reward lists into changes on a character and into the pushes that show them to the client.
 * A grant first checks the whole list against the item table and the free bag cells, then applies
 * it entry by entry, so a refusal leaves nothing half given. Saving and sending are left to the
 * caller, which must keep its own copy of the character if it may need to undo a grant. Charms are
 * handled apart from this, as counters on the avatar looked up by item id.
 */
#include "devserver/Rewards.h"

#include <limits>
#include <set>

#include "devserver/DevMessages.h"
#include "devserver/DevWorld.h"

namespace devserver {

namespace {

using coreframework::CFMessageWriter;

// Bag positions run from 100 to 195, both included, which is 96 cells at most.
constexpr std::uint16_t kBagFirst = 100;
constexpr std::uint16_t kBagLast = 195;

// Adds but stops at the largest 32-bit value. The room left is compared before adding, because the
// sum itself could wrap and turn a large purse into a small one.
std::uint32_t added(std::uint32_t value, std::uint32_t more) {
    const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - value;
    return more > room ? std::numeric_limits<std::uint32_t>::max() : value + more;
}

}  // namespace

std::vector<std::uint16_t> freeBagCells(const DevWorld& world, const CharacterState& c) {
    std::set<std::uint16_t> taken;
    // Every item's position is noted, also those outside the bag; they do no harm, as only bag
    // positions are looked up.
    for (const SItemInfoToClient& item : c.items) taken.insert(item.position);
    const std::uint32_t cells = world.bagCells(c.buildings.warehouse) + c.avatar.bagCellsBought;
    std::vector<std::uint16_t> out;
    // Ends at the cells the character owns or at the last bag position, whichever comes first: 30
    // cells give positions 100 to 129, and 120 cells still stop at 195.
    for (std::uint32_t i = 0; i < cells && kBagFirst + i <= kBagLast; ++i) {
        const auto position = static_cast<std::uint16_t>(kBagFirst + i);
        if (!taken.count(position)) out.push_back(position);
    }
    return out;
}

// The value is the field's new total and not the change, so callers update the character first and
// then build the push.
CFMessageWriter avatarUpdate(eUPDATE_AVATAR_INFO_TYPE type, std::uint32_t value) {
    return messageOf(msg::kUpdateAvatar).u8(static_cast<std::uint8_t>(type)).u32(value);
}

CFMessageWriter accountUpdate(eUPDATE_ACCOUNT_TYPE type, std::uint32_t value) {
    return messageOf(msg::kUpdateAccount).u8(static_cast<std::uint8_t>(type)).u32(value);
}

CFMessageWriter cooldownUpdate(eUPDATE_AVATAR_CD_TYPE type, std::uint32_t value) {
    return messageOf(msg::kUpdateAvatarCd).u8(static_cast<std::uint8_t>(type)).u32(value);
}

bool grantRewards(const DevWorld& world, CharacterState& c, const std::vector<GLOBAL_ITEM_REWARD>& rewards,
                  std::vector<CFMessageWriter>& pushes, std::string& why) {
    // Summed in 64 bits, so large counts cannot wrap to a number that seems to fit the bag.
    std::uint64_t items = 0;
    for (const GLOBAL_ITEM_REWARD& reward : rewards) {
        if (reward.ItemID == kRewardSilver || reward.ItemID == kRewardVigour || reward.ItemID == kRewardCoupons ||
            reward.ItemID == kRewardSouls)
            continue;
        // An id in the currency range that is not one of the four above is refused without asking
        // the item table. The charms' ids lie in that range, so a charm in a reward list is
        // refused too.
        if (reward.ItemID >= kFirstCurrencyId || !world.isItem(reward.ItemID)) {
            why = "reward " + std::to_string(reward.ItemID) + " is not played here";
            return false;
        }
        items += reward.Count;
    }
    const std::vector<std::uint16_t> cells = freeBagCells(world, c);
    // Each single item needs its own cell: an entry with count 3 takes three, as nothing is
    // stacked.
    if (items > cells.size()) {
        why = "the bag has " + std::to_string(cells.size()) + " free cells for " + std::to_string(items) + " items";
        return false;
    }

    std::size_t nextCell = 0;
    // Nothing can fail from here on. A currency listed twice gives two pushes, the second carrying
    // the total of both.
    for (const GLOBAL_ITEM_REWARD& reward : rewards) {
        switch (reward.ItemID) {
            case kRewardSilver:
                c.avatar.silver = added(c.avatar.silver, reward.Count);
                pushes.push_back(avatarUpdate(UPDATE_AVATAR_SILVER, c.avatar.silver));
                break;
            case kRewardVigour:
                c.avatar.vigour = added(c.avatar.vigour, reward.Count);
                pushes.push_back(avatarUpdate(UPDATE_AVATAR_VIGOUR, c.avatar.vigour));
                break;
            case kRewardSouls:
                c.avatar.heroSoul = added(c.avatar.heroSoul, reward.Count);
                pushes.push_back(avatarUpdate(UPDATE_AVATAR_HERO_SOUL, c.avatar.heroSoul));
                break;
            case kRewardCoupons:
                c.account.giftGold = added(c.account.giftGold, reward.Count);
                pushes.push_back(accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c.account.giftGold));
                break;
            default:
                for (std::uint32_t n = 0; n < reward.Count; ++n) {
                    SItemInfoToClient item{};
                    item.itemType = reward.ItemID;
                    // Stays within the list, because the check above found at least as many free
                    // cells as there are items.
                    item.position = cells[nextCell++];
                    c.items.push_back(item);
                    pushes.push_back(messageOf(msg::kAddItem).record(item));
                }
                break;
        }
    }
    return true;
}

namespace {
// Ties each charm's item id to the avatar field that counts it, for use with charmCount and
// setCharmCount.
constexpr Charm kCharms[] = {{99000020, UPDATE_AVATAR_LOW_TALISMANS},
                             {99000021, UPDATE_AVATAR_MIDDLE_TALISMANS},
                             {99000022, UPDATE_AVATAR_HIGH_TALISMANS}};
}  // namespace

// The pointer leads into a constant table, so it stays valid and must not be freed.
const Charm* charmOf(std::uint32_t itemType) {
    for (const Charm& charm : kCharms)
        if (charm.itemType == itemType) return &charm;
    return nullptr;
}

// Any field other than low or middle reads the high count, so pass only a field taken from a
// Charm.
std::uint16_t charmCount(const SAvatarInfoToClient& avatar, eUPDATE_AVATAR_INFO_TYPE field) {
    switch (field) {
        case UPDATE_AVATAR_LOW_TALISMANS:
            return avatar.lowTalismans;
        case UPDATE_AVATAR_MIDDLE_TALISMANS:
            return avatar.middleTalismans;
        default:
            return avatar.highTalismans;
    }
}

// Writes the count as given, without a limit or a push; its cases must match those of charmCount.
void setCharmCount(SAvatarInfoToClient& avatar, eUPDATE_AVATAR_INFO_TYPE field, std::uint16_t count) {
    switch (field) {
        case UPDATE_AVATAR_LOW_TALISMANS:
            avatar.lowTalismans = count;
            break;
        case UPDATE_AVATAR_MIDDLE_TALISMANS:
            avatar.middleTalismans = count;
            break;
        default:
            avatar.highTalismans = count;
            break;
    }
}

}  // namespace devserver
