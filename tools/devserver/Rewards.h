#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFramework/CFMessageWriter.h"
#include "Data/ConfigRecordsItems.h"
#include "Data/PlayerStateTypes.h"
#include "devserver/CharacterState.h"

namespace devserver {

class DevWorld;

// The pseudo item ids of the tables' reward lists that stand for currencies.
constexpr std::uint32_t kRewardSilver = 99000000;
constexpr std::uint32_t kRewardVigour = 99000001;
constexpr std::uint32_t kRewardCoupons = 98000001;  // gift gold
constexpr std::uint32_t kRewardSouls = 99000003;    // hero soul
constexpr std::uint32_t kFirstCurrencyId = 98000000;

// The single-field pushes (21,85), (21,86) and (21,87).
coreframework::CFMessageWriter avatarUpdate(eUPDATE_AVATAR_INFO_TYPE type, std::uint32_t value);
coreframework::CFMessageWriter accountUpdate(eUPDATE_ACCOUNT_TYPE type, std::uint32_t value);
coreframework::CFMessageWriter cooldownUpdate(eUPDATE_AVATAR_CD_TYPE type, std::uint32_t value);

// The bag cells the character may use that hold nothing, lowest first.
std::vector<std::uint16_t> freeBagCells(const DevWorld& world, const CharacterState& character);

// Gives the character a reward list of the tables: silver, vigour, souls and coupons
// are added to its records (capped at the field's largest value), each item
// takes the next free cell of the bag. Appends the pushes that tell the
// client ((21,85), (21,86), (21,20)), in list order. False, with nothing
// changed and `why` set, when the items do not fit the bag or a reward is
// neither a currency nor an item of itemtype.txt.
bool grantRewards(const DevWorld& world, CharacterState& character, const std::vector<GLOBAL_ITEM_REWARD>& rewards,
                  std::vector<coreframework::CFMessageWriter>& pushes, std::string& why);

// The catch screen's charms are counted on the character ((21,85) types 18
// to 20), not kept in the bag.
struct Charm {
    std::uint32_t itemType;
    eUPDATE_AVATAR_INFO_TYPE field;
};
// nullptr for an item that is not a charm.
const Charm* charmOf(std::uint32_t itemType);
std::uint16_t charmCount(const SAvatarInfoToClient& avatar, eUPDATE_AVATAR_INFO_TYPE field);
void setCharmCount(SAvatarInfoToClient& avatar, eUPDATE_AVATAR_INFO_TYPE field, std::uint16_t count);

}  // namespace devserver
