// The requests of the chat window, the friend panel and the mailbox: chat
// lines passed on to the players in the game, hit-name money, friends among
// the world's residents and the other players, and the mails' reading,
// deleting and attachments. The pushes that carry a change go before its
// answer; a change the accounts file cannot keep is undone and refused.

#include <algorithm>
#include <ctime>
#include <vector>

#include "Data/PlayerStateTypes.h"
#include "Data/ServerRecords.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/MessageCatalogue.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

// The refusal in onChat spells out level 15 in its text, so the two have to change together.
constexpr std::uint32_t kChatCityLevel = 15;
constexpr std::uint32_t kHitNameMoneySilver = 2000;
constexpr std::uint32_t kHitNameMoneySeconds = 3600;
// Has to stay below 256: a friend's key and the count in onFriendStates are sent as single bytes,
// and onApplyFriend needs a key that is still free. The refusal text names the 100 as well.
constexpr std::size_t kMaxFriends = 100;
constexpr std::size_t kNameAt = 10;

// Seconds since the epoch: the hit-name cooldown outlasts a restart.
std::int64_t wallSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// A character of that game server other than the player's own: a resident
// of the world, or another account's character.
struct Known {
    const Resident* resident = nullptr;
    // Can be set while `character` is null, as when the name is the player's own. Test the Known
    // itself to learn whether somebody was found, not this field.
    std::int64_t accountId = 0;
    const CharacterState* character = nullptr;
    explicit operator bool() const { return resident || character; }
};

// Residents are looked up first, so a resident hides a player of the same name. The player's own
// name and an unknown name both give an empty Known, and the callers refuse the two alike. The
// pointers are borrowed from the world and the account store.
Known findKnown(ServerContext& server, const Session& session, const std::string& name) {
    Known known;
    known.resident = server.world().findResident(name);
    if (known.resident) return known;
    known.accountId = server.accounts().characterOwner(session.serverId, name);
    if (known.accountId && known.accountId != session.accountId)
        known.character = server.accounts().character(known.accountId, session.serverId);
    return known;
}

// A resident as the world says; a player while his session stands.
bool isOnline(ServerContext& server, const Session& session, const Known& known) {
    if (known.resident) return known.resident->online;
    // An empty Known ends here as offline, because the character is tested before the session is
    // looked for; onFriendStates relies on that.
    return known.character && server.inGame(session.serverId, known.accountId);
}

std::uint16_t levelOf(const Known& known) {
    if (known.resident) return known.resident->level;
    // A player's level is that of the first entry in npcs. With no entry, or with nobody found, it
    // is 1.
    return known.character && !known.character->npcs.empty()
               ? static_cast<std::uint16_t>(known.character->npcs[0].level)
               : 1;
}

// Saves the change; when the file cannot keep it the character is put back.
bool keep(ServerContext& server, CharacterState& character, const CharacterState& before) {
    // Call it after the change, with a copy made before it. On failure the whole character is
    // assigned back, its friend and mail lists included, so a pointer into those lists must not be
    // used after a false return.
    if (server.accounts().save()) return true;
    character = before;
    return false;
}

// Gives a pointer into the character's own list, or nullptr. Adding or erasing a friend can make
// it invalid.
SFriendInfoToClient* friendByKey(CharacterState& c, std::uint8_t key) {
    for (SFriendInfoToClient& f : c.friends)
        if (f.key == key) return &f;
    return nullptr;
}

SMailInfoToClent* mailById(CharacterState& c, std::uint32_t id) {
    for (SMailInfoToClent& m : c.mails)
        if (m.mailId == id) return &m;
    return nullptr;
}

void pushMailField(ServerContext& server, Session& session, std::uint32_t id, eUPDATE_MAIL_DATA_TYPE type,
                   std::uint32_t value) {
    // The value goes out as 32 bits whichever field it is for: the read flag, the attachment's
    // item or its count.
    server.send(session, messageOf(msg::kUpdateMail).u32(id).u8(static_cast<std::uint8_t>(type)).u32(value));
}

}  // namespace

// ------------------------------------------------------------------- chat

void onChat(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a chat line");
    if (!c) return;
    const std::string text = in.text(50, kChatTextField);
    auto drop = [&](const std::string& why) { server.log(session, "dropped a chat line: " + why); };
    // A text as long as its field has no room left for the terminator, so it is dropped instead of
    // being passed on cut short.
    if (text.size() >= kChatTextField) return drop("its text does not end within its field");
    // The length field counts the terminator: "hello" has to say 6. An empty text that says 1
    // passes here, which is why it is tested on its own next.
    if (in.u16(10) != text.size() + 1)
        return drop("its length field says " + std::to_string(in.u16(10)) + " for " + std::to_string(text.size()) +
                    " bytes and the terminator");
    if (text.empty()) return drop("it is empty");
    // The last three digits of the building's id are its level: an id ending in 014 is dropped,
    // one ending in 015 passes.
    if (c->buildings.mainCity % 1000 < kChatCityLevel) return drop("the main city is below level 15");
    if (server.world().isSensitive(text)) return drop("a sensitive word");

    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT line;
    // The sender's name comes from the character and not from the request, so a client cannot
    // speak under another name.
    setRecordText(line.senderName, recordText(c->avatar.name));
    setRecordText(line.text, text);
    // Byte 12 picks the channel: 0 is the world channel, and any other value makes the line a
    // private one to the name that follows.
    if (in.u8(12) == 0) {
        line.channel = CHAT_CHANNEL_WORLD;
        const CFMessageWriter message = CFMessageWriter().record(line);
        server.forEachInGame(session.serverId, [&](Session& s) { server.send(s, message); });
        server.log(session, "world line " + quotedText(text));
        return;
    }
    const std::string partner = in.text(13, kCharacterNameField);
    line.channel = CHAT_CHANNEL_PRIVATE;
    setRecordText(line.otherName, partner);
    const CFMessageWriter message = CFMessageWriter().record(line);
    const std::int64_t owner = server.accounts().characterOwner(session.serverId, partner);
    // The whole && expression is the condition of the ?:. `other` is null when nobody has the
    // name, when it is the sender's own, or when its owner is not in the game; a line to oneself
    // is thus sent once, by the send below.
    if (Session* other = owner && owner != session.accountId ? server.inGame(session.serverId, owner) : nullptr)
        server.send(*other, message);
    // The sender gets the line back whether or not the partner was reached, and no refusal is sent
    // for a partner who is away.
    server.send(session, message);
    server.log(session, "private line to " + quotedText(partner) + " " + quotedText(text));
}

// Pays a fixed sum of silver for naming another character, then starts a cooldown. Payment and
// cooldown are kept by the same save, so neither can last without the other.
void onHitNameMoney(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "hit-name money");
    if (!c) return;
    const std::string name = in.text(kNameAt, kCharacterNameField);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "hit-name money for " + quotedText(name) + " refused: " + why);
        server.send(session, messageOf(msg::kHitNameMoneyAck).u8(result));
    };
    if (!findKnown(server, session, name)) return answer(kGameRefused, "no other character has that name");
    // The time is read once, so the test, the seconds in the refusal and the new end of the
    // cooldown all go by the same moment.
    const std::int64_t at = wallSeconds();
    if (c->hitNameMoneyCooldown(at) != 0)
        return answer(kGameRefused, std::to_string(c->hitNameMoneyCooldown(at)) + " s of the cooldown are left");
    const CharacterState before = *c;
    GLOBAL_ITEM_REWARD silver{};
    silver.ItemID = kRewardSilver;
    silver.Count = kHitNameMoneySilver;
    std::vector<CFMessageWriter> pushes;
    std::string why;
    if (!grantRewards(server.world(), *c, {silver}, pushes, why)) return answer(kGameRefused, why);
    // Stored as the moment it ends, while the client is sent a length: at second 5000 the stored
    // end is 8600, and the push below says 3600.
    c->hitNameMoneyUntil = at + kHitNameMoneySeconds;
    if (!keep(server, *c, before)) return answer(kGameRefused, "the accounts file cannot be written");
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    server.send(session, cooldownUpdate(UPDATE_AVATAR_CD_CHAT_FRIEND, kHitNameMoneySeconds));
    answer(kGameDone, std::string());
}

// ---------------------------------------------------------------- friends

void onApplyFriend(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a friend request");
    if (!c) return;
    const std::string name = in.text(kNameAt, kCharacterNameField);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "friend " + quotedText(name) + " refused: " + why);
        server.send(session, messageOf(msg::kApplyFriendAck).u8(result));
    };
    // Looked for before the name is resolved, so a friend who is offline or no longer known is
    // still answered as already a friend.
    for (const SFriendInfoToClient& f : c->friends)
        if (recordText(f.name) == name) return answer(kApplyAlreadyFriend, "already a friend");
    // The player's own name fails here too, as findKnown leaves it out, so nobody can add himself.
    const Known known = findKnown(server, session, name);
    if (!known) return answer(kApplyUnknownOrOffline, "no other character has that name");
    if (!isOnline(server, session, known)) return answer(kApplyUnknownOrOffline, "offline");
    if (c->friends.size() >= kMaxFriends) return answer(kApplyTooManyFriends, "100 friends already");

    // The key is counted up until no friend holds it, so one freed by a deletion is given out
    // again. The limit checked just above keeps fewer friends than a byte has values, so the
    // search ends.
    SFriendInfoToClient added{};
    while (friendByKey(*c, added.key)) ++added.key;
    setRecordText(added.name, name);
    added.level = levelOf(known);
    // One of the two pointers is set, because an empty Known was refused above. A resident's
    // portrait stands in the place of a player's role kind.
    added.roleKind = known.resident ? known.resident->portrait : known.character->avatar.roleKind;
    const CharacterState before = *c;
    c->friends.push_back(added);
    // A failed save shares the result code of a full list; only the log tells the two apart.
    if (!keep(server, *c, before)) return answer(kApplyTooManyFriends, "the accounts file cannot be written");
    // Set after the record was stored and saved, so only the copy sent to the client gets it from
    // here. The friend was found online above, and onFriendStates works the state out anew for
    // each request.
    added.online = 1;
    server.send(session, messageOf(msg::kAddFriend).record(added));
    answer(kGameDone, std::string());
}

void onDeleteFriend(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a friend deletion");
    if (!c) return;
    const std::uint8_t key = in.u8(10);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "deleting friend " + std::to_string(key) + " refused: " + why);
        server.send(session, messageOf(msg::kDeleteFriendAck).u8(result));
    };
    // Tested first, because the erase below would simply remove nothing for an unknown key and the
    // deletion would still be answered as done.
    if (!friendByKey(*c, key)) return answer(kGameRefused, "no friend has that key");
    const CharacterState before = *c;
    c->friends.erase(std::remove_if(c->friends.begin(), c->friends.end(),
                                    [key](const SFriendInfoToClient& f) { return f.key == key; }),
                     c->friends.end());
    if (!keep(server, *c, before)) return answer(kGameRefused, "the accounts file cannot be written");
    server.send(session, messageOf(msg::kDeleteFriend).u8(key));
    answer(kGameDone, std::string());
}

// Changes and saves nothing. The body is a count byte and then four bytes for each friend: the
// key, a 16-bit level and the online flag. Three friends make 1 + 12 = 13 bytes.
void onFriendStates(ServerContext& server, Session& session, const CFMessageReader&) {
    CharacterState* c = playingCharacter(server, session, "a friend state request");
    if (!c) return;
    CFMessageWriter message = messageOf(msg::kFriendStatesAck);
    message.u8(static_cast<std::uint8_t>(c->friends.size()));
    for (const SFriendInfoToClient& f : c->friends) {
        const Known known = findKnown(server, session, recordText(f.name));
        // A friend whose name leads to nobody any more is still listed, with the level stored when
        // he was added and as offline. For the others the level is the current one, and the stored
        // one is not updated.
        message.u8(f.key).u16(known ? levelOf(known) : f.level).u8(isOnline(server, session, known) ? 1 : 0);
    }
    server.send(session, message);
}

// The friend only has to be on the list: one flower is spent and saved, and nothing is sent to the
// other player from here.
void onWishes(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a blessing");
    if (!c) return;
    const std::uint8_t key = in.u8(10);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "blessing friend " + std::to_string(key) + " refused: " + why);
        server.send(session, messageOf(msg::kWishesAck).u8(result));
    };
    if (!friendByKey(*c, key)) return answer(kGameRefused, "no friend has that key");
    // Has to come before the decrement, so that the count is never taken below 0.
    if (c->avatar.flowers == 0) return answer(kGameRefused, "no blessing item left");
    const CharacterState before = *c;
    --c->avatar.flowers;
    if (!keep(server, *c, before)) return answer(kGameRefused, "the accounts file cannot be written");
    server.send(session, avatarUpdate(UPDATE_AVATAR_FLOWERS, c->avatar.flowers));
    answer(kGameDone, std::string());
}

// ------------------------------------------------------------------- mail

void onReadMail(ServerContext& server, Session& session, const CFMessageReader& in) {
    // There is no answer with a result here: success shows as the mail's read push, while an
    // unknown mail or a failed save is only logged.
    CharacterState* c = playingCharacter(server, session, "a mail read");
    if (!c) return;
    const std::uint32_t id = in.u32(10);
    SMailInfoToClent* mail = mailById(*c, id);
    if (!mail) {
        server.log(session, "dropped reading mail " + std::to_string(id) + ": no such mail");
        return;
    }
    // A mail already read skips the save, but the push below still goes out, so a repeated request
    // gets the same reply.
    if (mail->read != 1) {
        const CharacterState before = *c;
        mail->read = 1;
        if (!keep(server, *c, before)) {
            server.log(session, "mail " + std::to_string(id) + " stays unread: the accounts file cannot be written");
            return;
        }
    }
    // Uses `id` and the constant 1 and not the mail itself, so nothing depends on the pointer
    // after the save.
    pushMailField(server, session, id, UPDATE_MAIL_READ, 1);
}

void onDeleteMail(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a mail deletion");
    if (!c) return;
    const std::uint32_t id = in.u32(10);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "deleting mail " + std::to_string(id) + " refused: " + why);
        server.send(session, messageOf(msg::kDeleteMailAck).u8(result));
    };
    // As with friends, an unknown id is refused up front, since the erase would pass over it
    // without a sign.
    if (!mailById(*c, id)) return answer(kGameRefused, "no such mail");
    const CharacterState before = *c;
    c->mails.erase(
        std::remove_if(c->mails.begin(), c->mails.end(), [id](const SMailInfoToClent& m) { return m.mailId == id; }),
        c->mails.end());
    if (!keep(server, *c, before)) return answer(kGameRefused, "the accounts file cannot be written");
    server.send(session, messageOf(msg::kDeleteMail).u32(id));
    answer(kGameDone, std::string());
}

// The reward is granted and the mail's attachment emptied before the one save, so the file keeps
// both or neither. Only after that do the reward's pushes, the two emptied mail fields and the
// answer go out, in that order.
void onCollectAttachment(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "an attachment collection");
    if (!c) return;
    const std::uint32_t id = in.u32(10);
    auto answer = [&](std::uint8_t result, const std::string& why) {
        if (result != kGameDone)
            server.log(session, "collecting mail " + std::to_string(id) + "'s attachment refused: " + why);
        server.send(session, messageOf(msg::kCollectAttachmentAck).u8(result));
    };
    SMailInfoToClent* mail = mailById(*c, id);
    // An item of 0 means there is no attachment. Collecting sets it to 0, so a second request for
    // the same mail is refused here.
    if (!mail || mail->attachmentItem == 0) return answer(kGameRefused, "no such mail or no attachment");
    const CharacterState before = *c;
    std::vector<CFMessageWriter> pushes;
    std::string why;
    GLOBAL_ITEM_REWARD attachment{};
    attachment.ItemID = mail->attachmentItem;
    attachment.Count = mail->attachmentCount;
    if (!grantRewards(server.world(), *c, {attachment}, pushes, why)) return answer(kGameRefused, why);
    // Found again by its id and not through `mail`, because grantRewards was handed the whole
    // character to change in between.
    mailById(*c, id)->attachmentItem = 0;
    mailById(*c, id)->attachmentCount = 0;
    if (!keep(server, *c, before)) return answer(kGameRefused, "the accounts file cannot be written");
    for (const CFMessageWriter& push : pushes) server.send(session, push);
    pushMailField(server, session, id, UPDATE_MAIL_ATTACHMENT_ITEM, 0);
    pushMailField(server, session, id, UPDATE_MAIL_ATTACHMENT_COUNT, 0);
    answer(kGameDone, std::string());
}

}  // namespace devserver
