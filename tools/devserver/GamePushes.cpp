/*
 * Builds the burst of messages that brings a client up to date when its character enters the game.
 * gameDataPushes reads the world and one character, changes neither, and returns the messages in
 * the order in which they are to be sent. Long lists go through pushList, which splits them so
 * that the count fits its byte. Values that run with time, such as cooldowns, training times and
 * trades, are worked out for the present moment while the messages are built.
 */
#include "devserver/GamePushes.h"

#include <algorithm>
#include <ctime>

#include "devserver/DevMessages.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"

namespace devserver {

namespace {

using coreframework::CFMessageWriter;

constexpr std::size_t kOpenServerTimeField = 18;
constexpr std::size_t kAvatarInfoGap = 9;     // bytes 28 to 36, before the record
constexpr std::size_t kMaxListRecords = 255;  // the count is one byte

// A list as messages of at most 255 records each; an empty list as one
// message with the count 0.
template <class Record>
void pushList(std::vector<CFMessageWriter>& out, MessageKey key, const std::vector<Record>& records) {
    // The body runs before the test, which is how an empty list still gets its message. 600
    // records go out as 255, 255 and 90, and exactly 255 as one message without an empty one after
    // it.
    std::size_t first = 0;
    do {
        // The subtraction cannot wrap, because first grows by at most what was left.
        const std::size_t count = std::min(kMaxListRecords, records.size() - first);
        CFMessageWriter message = messageOf(key).u8(static_cast<std::uint8_t>(count));
        for (std::size_t i = first; i < first + count; ++i) message.record(records[i]);
        out.push_back(std::move(message));
        first += count;
    } while (first < records.size());
}

}  // namespace

std::vector<CFMessageWriter> gameDataPushes(const DevWorld& world, const CharacterState& c,
                                            std::int64_t calendarMillis) {
    std::vector<CFMessageWriter> out;
    // The text field and the gap put the avatar record 18 + 9 = 27 bytes after the message key.
    out.push_back(messageOf(msg::kAvatarInfo)
                      .text(world.openServerTime(), kOpenServerTimeField)
                      .zeros(kAvatarInfoGap)
                      .record(c.avatar));
    out.push_back(messageOf(msg::kAccountInfo).record(c.account));
    SAvatarCDInfoToClient cooldowns = c.cooldowns;
    // This cooldown is measured against std::time, the two below against calendarMillis, so the
    // arguments are not interchangeable.
    cooldowns.chatFriendCooldown = c.hitNameMoneyCooldown(static_cast<std::int64_t>(std::time(nullptr)));
    cooldowns.spiritCooldown = c.spiritCooldown(calendarMillis);
    cooldowns.resourceWarCooldown = c.resWarCooldown(calendarMillis);
    out.push_back(messageOf(msg::kAvatarCdInfo).record(cooldowns));
    out.push_back(messageOf(msg::kBuildingInfo).record(c.buildings));
    CFMessageWriter tech = messageOf(msg::kTechList);
    // No count is written before the values, unlike in the lists of pushList.
    for (std::uint32_t value : c.tech) tech.u32(value);
    out.push_back(std::move(tech));
    pushList(out, msg::kItemList, c.items);
    // A training pet's time left as it stands now.
    std::vector<SNPCStateInfoToClient> npcs = c.npcs;
    // A pet without a run keeps its stored time, and a run whose key matches no pet changes
    // nothing.
    for (const TrainingRun& run : c.trainings)
        for (SNPCStateInfoToClient& pet : npcs)
            if (pet.key == run.key) pet.timedStateLeft = run.leftAt(calendarMillis);
    pushList(out, msg::kNpcList, npcs);
    pushList(out, msg::kFriendList, c.friends);
    // One message for each mail, so an empty mailbox sends nothing at all.
    for (const SMailInfoToClent& mail : c.mails) out.push_back(messageOf(msg::kMailInfo).record(mail));
    pushList(out, msg::kMissionList, c.missions);
    pushList(out, msg::kDragonBallList, c.dragonBallTasks);
    pushList(out, msg::kActivityList, c.activities);
    for (std::uint32_t egg : c.petEggs) out.push_back(messageOf(msg::kPetInfo).u32(egg));
    out.push_back(messageOf(msg::kDiscountMallOpened).u8(c.discountMallOpened ? 1 : 0));
    for (const TradeSlot& trade : c.trades)
        out.push_back(messageOf(msg::kAddTrade).record(clientRecord(trade, calendarMillis)));
    out.push_back(messageOf(msg::kDataLoaded));
    // The world's residents are talking; the announcement is read out.
    for (const Resident& resident : world.residents()) {
        if (resident.line.empty()) continue;
        MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT line;
        line.channel = CHAT_CHANNEL_WORLD;
        setRecordText(line.senderName, resident.name);
        setRecordText(line.text, resident.line);
        out.push_back(CFMessageWriter().record(line));
    }
    // The field is one byte longer than the text, which leaves room for a closing zero: 5 bytes of
    // text get a field of 6.
    if (!world.announcement().empty())
        out.push_back(
            messageOf(msg::kAnnouncement).u8(1).zeros(2).text(world.announcement(), world.announcement().size() + 1));
    return out;
}

}  // namespace devserver
