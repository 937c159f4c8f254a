// The player-state mirror: add, update, delete and the logout reset.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Data/GlobalData.h"
#include "engine/base/Log.h"

namespace {

// Where a single-field update writes: offset and width inside its record; a
// width of 0 is a type that names no field.
struct FieldSlot {
    // Offset and width are single bytes, so a field can be named here only if it starts within the
    // first 256 bytes of its record.
    std::uint8_t offset;
    std::uint8_t width;
};

// Offset and width come from the record's own declaration, so a table entry follows its field when
// the layout moves. The casts cut without a warning: a field at offset 260 would come out as 4.
#define FC_SLOT(Record, field) \
    FieldSlot { static_cast<std::uint8_t>(offsetof(Record, field)), static_cast<std::uint8_t>(sizeof(Record::field)) }
constexpr FieldSlot kNoField{0, 0};

// By eUPDATE_AVATAR_INFO_TYPE.
constexpr FieldSlot kAvatarFields[] = {
    FC_SLOT(SAvatarInfoToClient, silver),               // 0
    FC_SLOT(SAvatarInfoToClient, vigour),               // 1
    FC_SLOT(SAvatarInfoToClient, heroSoul),             // 2
    FC_SLOT(SAvatarInfoToClient, counter50),            // 3
    FC_SLOT(SAvatarInfoToClient, arenaChallengesLeft),  // 4
    kNoField,                                           // 5
    kNoField,                                           // 6
    FC_SLOT(SAvatarInfoToClient, freeCollectsUsed),     // 7
    FC_SLOT(SAvatarInfoToClient, paidCollectsUsed),     // 8
    FC_SLOT(SAvatarInfoToClient, bagCellsBought),       // 9
    kNoField,                                           // 10
    FC_SLOT(SAvatarInfoToClient, petSlotsBought),       // 11
    kNoField,                                           // 12
    FC_SLOT(SAvatarInfoToClient, currentArea),          // 13
    FC_SLOT(SAvatarInfoToClient, mainLineProgress),     // 14
    FC_SLOT(SAvatarInfoToClient, hpReserve),            // 15
    FC_SLOT(SAvatarInfoToClient, spReserve),            // 16
    FC_SLOT(SAvatarInfoToClient, helpingUsesLeft),      // 17
    FC_SLOT(SAvatarInfoToClient, lowTalismans),         // 18
    FC_SLOT(SAvatarInfoToClient, middleTalismans),      // 19
    FC_SLOT(SAvatarInfoToClient, highTalismans),        // 20
    FC_SLOT(SAvatarInfoToClient, trainingPositions),    // 21
    FC_SLOT(SAvatarInfoToClient, freeQuickTrainings),   // 22
    FC_SLOT(SAvatarInfoToClient, flags),                // 23
    FC_SLOT(SAvatarInfoToClient, signInReward),         // 24
    FC_SLOT(SAvatarInfoToClient, onlineGift),           // 25
    FC_SLOT(SAvatarInfoToClient, vigourPurchases),      // 26
    kNoField,                                           // 27
    kNoField,                                           // 28
    FC_SLOT(SAvatarInfoToClient, talismanGift),         // 29
    FC_SLOT(SAvatarInfoToClient, dragonBalls),          // 30
    FC_SLOT(SAvatarInfoToClient, dragonBallRewards),    // 31
    FC_SLOT(SAvatarInfoToClient, dragonLandMap),        // 32
    FC_SLOT(SAvatarInfoToClient, fruitState),           // 33
    FC_SLOT(SAvatarInfoToClient, giftsTakenToday),      // 34
    FC_SLOT(SAvatarInfoToClient, levelGiftsTaken),      // 35
    FC_SLOT(SAvatarInfoToClient, directRefinesUsed),    // 36
    FC_SLOT(SAvatarInfoToClient, flowers),              // 37
    FC_SLOT(SAvatarInfoToClient, charmPoints),          // 38
    FC_SLOT(SAvatarInfoToClient, fateHunter),           // 39
    FC_SLOT(SAvatarInfoToClient, value124),             // 40
    FC_SLOT(SAvatarInfoToClient, value125),             // 41
    FC_SLOT(SAvatarInfoToClient, value126),             // 42
    FC_SLOT(SAvatarInfoToClient, value130),             // 43
};

// By eUPDATE_NPC_DATA_TYPE; the skills, aptitudes and limits follow each other.
constexpr FieldSlot npcField(int type) {
    using R = SNPCStateInfoToClient;
    // These types have no regular spacing, so each is mapped by hand; the types that run in
    // sequence are computed from their distance to the first of the run further down.
    switch (type) {
        case UPDATE_NPC_TYPE:
            return FC_SLOT(R, npcType);
        case UPDATE_NPC_LEVEL:
            return FC_SLOT(R, level);
        case UPDATE_NPC_FORMATION:
            return FC_SLOT(R, formationPos);
        case UPDATE_NPC_TRAINING:
            return FC_SLOT(R, trainingState);
        case UPDATE_NPC_STATE:
            return FC_SLOT(R, stateByte);
        case UPDATE_NPC_EXP:
            return FC_SLOT(R, exp);
        case UPDATE_NPC_HP_VALUE:
            return FC_SLOT(R, hpValue);
        case UPDATE_NPC_SP_VALUE:
            return FC_SLOT(R, spValue);
        case UPDATE_NPC_TIME_LEFT:
            return FC_SLOT(R, timedStateLeft);
        default:
            break;
    }
    // Four skills of 4 bytes each. UPDATE_NPC_SKILL4 is 3 past the first, so it lands 12 bytes
    // into the array: 25 + 12 = 37, the offset asserted below. This needs the enum values of a run
    // to stay consecutive and in array order.
    if (type >= UPDATE_NPC_SKILL1 && type <= UPDATE_NPC_SKILL4) {
        return {static_cast<std::uint8_t>(offsetof(R, skill) + 4 * (type - UPDATE_NPC_SKILL1)), 4};
    }
    // Aptitudes are 2 bytes wide, so the step is 2 for each type; a type that lies n places after
    // the HP aptitude writes element n.
    if (type >= UPDATE_NPC_HP_APTITUDE && type <= UPDATE_NPC_PERCEPTION_APTITUDE) {
        return {static_cast<std::uint8_t>(offsetof(R, aptitude) + 2 * (type - UPDATE_NPC_HP_APTITUDE)), 2};
    }
    // The limits have an array of their own but use the same 2-byte step. The run ends at the
    // speed limit, so a type beyond it falls through to kNoField.
    if (type >= UPDATE_NPC_HP_APTITUDE_LIMIT && type <= UPDATE_NPC_SPEED_APTITUDE_LIMIT) {
        return {static_cast<std::uint8_t>(offsetof(R, aptitudeLimit) + 2 * (type - UPDATE_NPC_HP_APTITUDE_LIMIT)), 2};
    }
    // An unmapped type is no error at this level; updateNPCInfo sees the width of 0, logs it and
    // writes nothing.
    return kNoField;
}
#undef FC_SLOT

// Each assert takes the last type of a run, so a wrong array start, a wrong step or an enum value
// inserted inside the run stops the build instead of writing into a neighbouring field. The
// offsets are odd although the fields are 2 and 4 bytes wide, which is why writeField copies bytes
// rather than assigning through a typed pointer.
static_assert(npcField(UPDATE_NPC_SPEED_APTITUDE_LIMIT).offset == 61, "type 22 is the speed aptitude limit");
static_assert(npcField(UPDATE_NPC_PERCEPTION_APTITUDE).offset == 51, "type 17 is the perception aptitude");
static_assert(npcField(UPDATE_NPC_SKILL4).offset == 37, "type 11 is the fourth skill");

// The value's low `width` bytes into the record (both little-endian).
template <class Record>
void writeField(Record& record, FieldSlot slot, std::uint32_t value) {
    // With a width of 1, a value of 0x0105 stores 0x05 and the bytes beside the field stay
    // untouched. The width must not exceed 4, the size of the value, and the slot must have been
    // built for this same Record type, since nothing here checks either.
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + slot.offset, &value, slot.width);
}

// Gives the end iterator when nothing matches, so callers compare with end() before they
// dereference. If two records share a key, the earlier one wins.
template <class Record, class Match>
auto findFirst(std::vector<Record>& list, Match match) {
    return std::find_if(list.begin(), list.end(), match);
}

// Removes one record at most and keeps the order of the rest. The result tells deleteNPCInfo
// whether there is a cache entry to drop as well; the other deletes ignore it.
template <class Record, class Match>
bool eraseFirst(std::vector<Record>& list, Match match) {
    auto it = findFirst(list, match);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// The keys the lists are matched on. (Lambdas, not member pointers: a member
// pointer would lose the knowledge that the field is unaligned.)
auto itemAt(std::uint16_t position) {
    // The key is captured by value because the lambda is used after this function has returned; a
    // reference to the parameter would dangle. The same holds for the matchers below.
    return [position](const SItemInfoToClient& r) { return r.position == position; };
}
auto petWithKey(std::uint16_t key) {
    return [key](const SNPCStateInfoToClient& r) { return r.key == key; };
}
auto mailWithId(std::uint32_t id) {
    return [id](const SMailInfoToClent& r) { return r.mailId == id; };
}
auto missionWithKey(std::uint8_t key) {
    return [key](const SMissionInfo& r) { return r.key == key; };
}
auto friendWithKey(std::uint8_t key) {
    return [key](const SFriendInfoToClient& r) { return r.key == key; };
}
auto tradeInSlot(std::uint8_t slot) {
    return [slot](const TradeGoodInfo& r) { return r.slot == slot; };
}
auto ballWithKey(std::uint8_t key) {
    return [key](const SDragonballInfo& r) { return r.key == key; };
}
// Dragon balls are matched in two ways: deletes go by key, but an update goes by mission, because
// the update itself may give the ball a new key.
auto ballForMission(std::uint32_t missionId) {
    return [missionId](const SDragonballInfo& r) { return r.missionId == missionId; };
}
// Activities and their times.
auto activityWithId(std::uint32_t id) {
    // The parameter is generic so that one matcher serves both activity lists, whose record types
    // differ but both carry an activityId.
    return [id](const auto& r) { return r.activityId == id; };
}

}  // namespace

// Has to run before clear() and the billboard functions, which use the array through its pointer
// without testing it.
void GlobalData::initPlayerState() {
    m_billboardStrings = engine::Array::create();
    // The headers' own constructors name their message; the store starts them
    // all 0, as every other record.
    std::memset(static_cast<void*>(&m_battleResult), 0, sizeof(m_battleResult));
    std::memset(static_cast<void*>(&m_teamBattleResult), 0, sizeof(m_teamBattleResult));
}

// -------------------------------------------------------------- activities

void GlobalData::addActivityInfo(const SSpecialInfoToClient& info) {
    // The first record for an id is kept and a repeated add is dropped, so fresh data for a known
    // activity has to go through updateSpecialInfo.
    if (findFirst(m_activityList, activityWithId(info.activityId)) == m_activityList.end()) {
        m_activityList.push_back(info);
    }
}

// Unlike addActivityInfo, a repeated id overwrites the stored record, so the latest times win and
// the list still has one entry per id.
void GlobalData::addOpenActivityInfo(const SSpecialTimeToClient& info) {
    auto it = findFirst(m_openActivityList, activityWithId(info.activityId));
    if (it != m_openActivityList.end()) {
        *it = info;
    } else {
        m_openActivityList.push_back(info);
    }
}

// Replaces the whole record but adds nothing: an id that is not in the list is ignored without a
// log line.
void GlobalData::updateSpecialInfo(SSpecialInfoToClient info) {
    auto it = findFirst(m_activityList, activityWithId(info.activityId));
    if (it != m_activityList.end()) *it = info;
}

// ------------------------------------------------------- single-field updates

void GlobalData::updateAvatarInfo(eUPDATE_AVATAR_INFO_TYPE type, std::uint32_t value) {
    const int index = type;
    const int count = static_cast<int>(sizeof(kAvatarFields) / sizeof(kAvatarFields[0]));
    // The range is tested first, so the width is read only from inside the table. It has 44
    // entries: type 43 is the last one accepted, 44 is refused, and a gap such as type 5 is
    // refused by its width of 0.
    if (index < 0 || index >= count || kAvatarFields[index].width == 0) {
        engine::log("updateAvatarInfo: unknown type %d ignored", index);
        return;
    }
    // A field narrower than 4 bytes receives just the low bytes of the value, so 300 sent to a
    // 1-byte field would be stored as 44.
    writeField(m_avatarInfo, kAvatarFields[index], value);
}

void GlobalData::updateAccountInfo(int type, std::uint32_t value) {
    switch (type) {
        case UPDATE_ACCOUNT_GIFT_GOLD:
            m_accountInfo.giftGold = value;
            break;
        case UPDATE_ACCOUNT_BOUGHT_GOLD:
            m_accountInfo.boughtGold = value;
            break;
        case UPDATE_ACCOUNT_VIP_LEVEL:
            // The level is one byte in the record: anything above 255 loses its upper bits.
            m_accountInfo.vipLevel = static_cast<std::uint8_t>(value);
            break;
        case UPDATE_ACCOUNT_RECHARGED:
            m_accountInfo.recharged = value;
            break;
        default:
            engine::log("updateAccountInfo: unknown type %d ignored", type);
            break;
    }
}

void GlobalData::updateAvatarCDInfo(eUPDATE_AVATAR_CD_TYPE type, std::uint32_t value) {
    switch (type) {
        case UPDATE_AVATAR_CD_ARENA:
            m_avatarCDInfo.arenaCooldown = value;
            break;
        // A known type with no field behind it: the value is logged as undefined and dropped, and
        // no cooldown changes.
        case UPDATE_AVATAR_CD_LEAVETIME:
            engine::log("Update AvaterCD: not define UPDATE_AVATAR_CD_LEAVETIME");
            break;
        case UPDATE_AVATAR_CD_ONLINE_GIFT:
            m_avatarCDInfo.onlineGiftTime = value;
            break;
        case UPDATE_AVATAR_CD_COLLECT:
            m_avatarCDInfo.collectCooldown = value;
            break;
        case UPDATE_AVATAR_CD_TALISMAN_GIFT:
            m_avatarCDInfo.talismanGiftTime = value;
            break;
        case UPDATE_AVATAR_CD_CHAT_FRIEND:
            m_avatarCDInfo.chatFriendCooldown = value;
            break;
        case UPDATE_AVATAR_CD_RESOURCE_WAR:
            m_avatarCDInfo.resourceWarCooldown = value;
            break;
        case UPDATE_AVATAR_CD_SPIRIT:
            m_avatarCDInfo.spiritCooldown = value;
            break;
        default:
            engine::log("updateAvatarCDInfo: unknown type %d ignored", static_cast<int>(type));
            break;
    }
}

void GlobalData::updateBuildingInfo(eBUILDING_DATA_TYPE type, std::uint32_t value) {
    switch (type) {
        case BUILDING_DATA_MAIN_CITY:
            m_buildingInfo.mainCity = value;
            break;
        case BUILDING_DATA_TRAINING_HOUSE:
            m_buildingInfo.trainingHouse = value;
            break;
        case BUILDING_DATA_PET_ROOM:
            m_buildingInfo.petRoom = value;
            break;
        case BUILDING_DATA_WAREHOUSE:
            m_buildingInfo.warehouse = value;
            break;
        case BUILDING_DATA_TECH_ROOM:
            m_buildingInfo.techRoom = value;
            break;
        case BUILDING_DATA_REFINING_HOUSE:
            m_buildingInfo.refiningHouse = value;
            break;
        // Accepted in silence and stores nothing, unlike an unknown number, which is logged.
        case BUILDING_DATA_NONE:
            break;
        case BUILDING_DATA_SPIRIT:
            m_buildingInfo.spirit = value;
            break;
        default:
            engine::log("updateBuildingInfo: unknown type %d ignored", static_cast<int>(type));
            break;
    }
}

void GlobalData::updateItemInfo(std::uint16_t position, eUPDATE_ITEM_DATA_TYPE type, std::uint32_t value) {
    // The enum may hold a number outside its named values, so the type is checked before the
    // search. A refused type returns here and also skips the stat refresh at the end, whereas a
    // valid type for an empty position still runs it.
    if (type < UPDATE_ITEM_POSITION || type > UPDATE_ITEM_VALUE) {
        engine::log("updateItemInfo: unknown type %d ignored", static_cast<int>(type));
        return;
    }
    auto item = findFirst(m_itemList, itemAt(position));
    if (item != m_itemList.end()) {
        switch (type) {
            case UPDATE_ITEM_STRENGTHEN:
                item->strengthenLevel = static_cast<std::uint8_t>(value);
                break;
            case UPDATE_ITEM_VALUE:
                item->value = value;
                break;
            case UPDATE_ITEM_NONE:
                break;
            case UPDATE_ITEM_POSITION: {
                // Positions are 16 bits: compare what would be stored, so a
                // move never leaves two items on one position.
                const auto target = static_cast<std::uint16_t>(value);
                // A move onto a taken position is a swap. Moving the item at 3 to 7 first gives
                // the occupant of 7 position 3, then the item takes 7. If the target is the item's
                // own position, it finds itself and both writes change nothing.
                auto occupant = findFirst(m_itemList, itemAt(target));
                // Must come before the item's own position is overwritten, since that is the one
                // place where the old position is still held. Swapping only edits fields, so both
                // iterators stay valid.
                if (occupant != m_itemList.end()) occupant->position = item->position;
                item->position = target;
                break;
            }
        }
    }
    // Worn items feed the stats.
    updateAllNPCDetailCacheInfo();
}

void GlobalData::updateMailInfo(std::uint32_t mailId, eUPDATE_MAIL_DATA_TYPE type, std::uint32_t value) {
    if (type < UPDATE_MAIL_READ || type > UPDATE_MAIL_ATTACHMENT_COUNT) {
        engine::log("updateMailInfo: unknown type %d ignored", static_cast<int>(type));
        return;
    }
    auto mail = findFirst(m_mailList, mailWithId(mailId));
    if (mail == m_mailList.end()) return;
    switch (type) {
        case UPDATE_MAIL_READ:
            // Any non-zero value is stored as 1, so the flag in the record is 0 or 1.
            mail->read = value != 0 ? 1 : 0;
            break;
        case UPDATE_MAIL_ATTACHMENT_ITEM:
            mail->attachmentItem = value;
            break;
        case UPDATE_MAIL_ATTACHMENT_COUNT:
            mail->attachmentCount = value;
            break;
    }
}

void GlobalData::updateMissionInfo(std::uint8_t key, eUPDATE_MISSION_DATA_TYPE type, std::uint32_t value) {
    if (type < UPDATE_MISSION_PROGRESS || type > UPDATE_MISSION_ID) {
        engine::log("updateMissionInfo: unknown type %d ignored", static_cast<int>(type));
        return;
    }
    auto mission = findFirst(m_missionList, missionWithKey(key));
    if (mission == m_missionList.end()) return;
    switch (type) {
        case UPDATE_MISSION_PROGRESS:
            mission->progress = value;
            break;
        case UPDATE_MISSION_STATE:
            mission->state = static_cast<std::uint8_t>(value);
            break;
        // The record gets another mission but stays under the same key, so later updates and
        // deletes still find it by that key.
        case UPDATE_MISSION_ID:
            mission->missionId = value;
            break;
    }
}

void GlobalData::updateNPCInfo(std::uint16_t key, eUPDATE_NPC_DATA_TYPE type, std::uint32_t value) {
    // The type is resolved before the pet is looked up, so an unknown type is logged even when the
    // key is unknown too; an unknown key alone is ignored silently.
    const FieldSlot slot = npcField(type);
    if (slot.width == 0) {
        engine::log("updateNPCInfo: unknown type %d ignored", static_cast<int>(type));
        return;
    }
    auto pet = findFirst(m_npcList, petWithKey(key));
    if (pet == m_npcList.end()) return;
    writeField(*pet, slot, value);
    // Comes after the write, so that the cache is brought up to date with the new value. One pet
    // changed, so one key is enough; item and tech changes refresh all of them.
    updateNPCDetailCacheInfo(key);
}

void GlobalData::updateFriendInfo(std::uint8_t key, std::uint32_t level, bool online) {
    auto info = findFirst(m_friendList, friendWithKey(key));
    if (info == m_friendList.end()) return;
    // The level is kept in 16 bits, so the upper half of the value is dropped.
    info->level = static_cast<std::uint16_t>(level);
    info->online = online ? 1 : 0;
}

void GlobalData::updateTechInfo(int techValue) {
    // The slot is the three digits above the last three: 12003045 / 1000 is 12003, and 12003 %
    // 1000 gives slot 3. Values below 1000 give 0 and negative ones give 0 or less, so both are
    // refused by the check that follows.
    const int slot = techValue / 1000 % 1000;
    if (slot < 1 || slot > kTechListCount) {
        engine::log("Update Tech fail!!!");
        return;
    }
    // Slots count from 1 and the array from 0, so slot 3 is element 2, the index getTech takes.
    // The full value is stored, slot digits included.
    m_techList[slot - 1] = static_cast<std::uint32_t>(techValue);
    // The tech bonuses feed the stats.
    updateAllNPCDetailCacheInfo();
}

void GlobalData::updateTradeInfo(std::uint8_t slot, eTradeUpdateType type, std::uint32_t value) {
    // With just two types let through, the plain if/else below can treat everything that is not a
    // price as the time left.
    if (type != TRADE_UPDATE_PRICE && type != TRADE_UPDATE_TIME_LEFT) {
        engine::log("updateTradeInfo: unknown type %d ignored", static_cast<int>(type));
        return;
    }
    auto good = findFirst(m_tradeList, tradeInSlot(slot));
    if (good == m_tradeList.end()) return;
    if (type == TRADE_UPDATE_PRICE) {
        good->price = value;
    } else {
        good->timeLeft = value;
    }
}

// The mission id picks the ball, and its key is replaced along with count and state; a later
// deleteDragonBallInfo must use the new key. A mission without a ball is ignored.
void GlobalData::updateDragonBallInfo(std::uint8_t key, std::uint32_t missionId, int value, std::uint8_t state) {
    auto ball = findFirst(m_dragonBallList, ballForMission(missionId));
    if (ball == m_dragonBallList.end()) return;
    ball->key = key;
    ball->count = static_cast<std::uint32_t>(value);
    ball->state = state;
}

// ------------------------------------------------------------------ deletes

void GlobalData::deleteItemInfo(std::uint16_t position) {
    // The stats are refreshed whether or not an item was found at the position.
    eraseFirst(m_itemList, itemAt(position));
    updateAllNPCDetailCacheInfo();
}

void GlobalData::deleteNPCInfo(std::uint16_t key) {
    // The detail cache is keyed like the pet list, so the two are removed together; an unknown key
    // leaves the cache alone.
    if (eraseFirst(m_npcList, petWithKey(key))) deleteNPCDetailCacheInfo(key);
}

void GlobalData::deleteFriendInfo(std::uint8_t key) { eraseFirst(m_friendList, friendWithKey(key)); }

void GlobalData::deleteMissionInfo(std::uint8_t key) { eraseFirst(m_missionList, missionWithKey(key)); }

void GlobalData::deleteTradeInfo(std::uint8_t slot) { eraseFirst(m_tradeList, tradeInSlot(slot)); }

void GlobalData::deleteDragonBallInfo(std::uint8_t key) { eraseFirst(m_dragonBallList, ballWithKey(key)); }

void GlobalData::deleteMailInfo(std::uint32_t mailId) { eraseFirst(m_mailList, mailWithId(mailId)); }

void GlobalData::deletePetInfo(std::uint32_t petId) {
    // This list holds bare values that are compared with the id directly, so it needs no matcher.
    auto it = std::find(m_petList.begin(), m_petList.end(), petId);
    if (it != m_petList.end()) m_petList.erase(it);
}

// --------------------------------------------------------------------- tech

std::uint32_t GlobalData::getTech(int index) const {
    // Takes an index from 0. Out of range reads as 0, the same value clear() leaves in an unset
    // slot, so a caller cannot tell the two apart.
    return index >= 0 && index < kTechListCount ? m_techList[index] : 0;
}

void GlobalData::setTech(std::uint32_t value, int index) {
    // Writes the slot alone and ignores an index out of range. It does not refresh the stats, as
    // updateTechInfo and setTechList do.
    if (index >= 0 && index < kTechListCount) m_techList[index] = value;
}

bool GlobalData::setTechList(const std::uint32_t* list, int count) {
    // A null list is accepted only with a count of 0, which copies nothing yet still refreshes and
    // returns true. A refused list changes nothing.
    if (count < 0 || count > kTechListCount || (count > 0 && !list)) return false;
    // A short list overwrites just the front: with 3 values, elements 0 to 2 change and the rest
    // keep what they had.
    std::copy(list, list + count, m_techList.begin());
    updateAllNPCDetailCacheInfo();
    return true;
}

// ------------------------------------------------------------------- battle

void GlobalData::setBattleInfo(const SPlayerBattleInfoToClient& info) {
    // A setup without its owner is not a battle; the previous one stays.
    if (info.side0.ownerId == 0) return;
    m_battleInfo = info;
}

// ------------------------------------------------------------- logout reset

void GlobalData::clear() {
    m_gameDataLoaded = false;
    m_openServerTimer.reset();
    // The array is emptied and kept, so the pointer set in initPlayerState stays valid for the
    // next login.
    m_billboardStrings->removeAllObjects();
    m_avatarInfo = SAvatarInfoToClient{};
    m_accountInfo = SPlayerAccountInfoToClient{};
    m_buildingInfo = SBuildingInfoToClient{};
    m_friendList.clear();
    m_itemList.clear();
    m_mailList.clear();
    m_missionList.clear();
    m_npcList.clear();
    m_petList.clear();
    m_activityList.clear();
    m_openActivityList.clear();
    m_chatList.clear();
    m_athleticsList.clear();
    m_npcCompostList.clear();
    m_tradeList.clear();
    m_dragonBallList.clear();
    // The cached details go with the pets they belong to; left behind, they could be found under a
    // key that the next account uses again.
    m_npcDetailCache.clear();
    setOnlineReward(false);
    setSymbolReward(false);
    m_rndToBattle = false;
    m_serverGroup = 0;
    m_serverID = 0;
    m_canReconnect = false;

    // The rest of the previous account, so that the next one starts clean:
    // its marks and badges, its cooldowns and techs (the next login sends
    // its own), the hand-over values of its screens and its last battle.
    m_newItemList.clear();
    m_unreadChatMsg = 0;
    m_avatarCDInfo = SAvatarCDInfoToClient{};
    // Zeroes the values but keeps the number of slots, so getTech stays in bounds after a reset.
    m_techList.fill(0);
    m_battleEnterAreaID = 0;
    m_functionEnterID = 0;
    m_lastMission = GLOBAL_MISSION_INFO();
    m_movieShown = false;
    m_isMainLineBattle = false;
    m_battleInfo = SPlayerBattleInfoToClient{};
    // Zeroed by memset as in initPlayerState: assigning a fresh object would run the constructor
    // and fill in the message header again.
    std::memset(static_cast<void*>(&m_battleResult), 0, sizeof(m_battleResult));
    std::memset(static_cast<void*>(&m_teamBattleResult), 0, sizeof(m_teamBattleResult));
    m_battleCommandList.clear();
    m_npcBattleCache.fill(GLOBAL_NPC_DETAIL_INFO());
}
