/*
 * Turns messages pushed by the server into changes of the shared game data. A constant table maps
 * category and id to the bytes a message needs, the handler that applies it and the notification
 * to post. dispatch finds the row, checks the length, runs the handler and then posts, so handlers
 * read their fixed fields without checking the length again. Lists are the exception: their row
 * covers the part before the entries, and the entries are checked when they are read. A new
 * message needs a handler and a row at its sorted place.
 */
#include "Shell/ServerPushDispatcher.h"

#include <algorithm>
#include <array>
#include <vector>

#include "CoreFramework/CFDevice.h"
#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFMessageWriter.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Data/ServerRecordReader.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/GameApplication.h"
#include "Shell/SaveData.h"
#include "Tutorial/ManualManager.h"
#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/NotificationCenter.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::kGameMessageHeadSize;
using coreframework::kMessageHeadSize;

namespace {

// Offsets in a game message: the payload after the head and forward field,
// and the records of a list after its count byte.
constexpr std::size_t kAt = kGameMessageHeadSize;
// With a payload that starts at byte 10, the count is byte 10 and the first record starts at byte
// 11.
constexpr std::size_t kListAt = kAt + 1;

constexpr std::size_t kOpenServerTimeSize = 18;
// Payload start 10, plus 18 bytes of time, plus 9 unread bytes gives 37.
constexpr std::size_t kAvatarInfoAt = 37;  // after the open-server time and 9 unread bytes
// The attachment id lies 25 bytes into the mail record, so it can be looked at before the record
// is read.
constexpr std::size_t kMailAttachmentAt = kAt + 25;
constexpr std::size_t kOpenedActivitiesAt = kAt + 2;  // byte 11 is the screen's
constexpr std::size_t kAnnouncementTextAt = 13;
// The field width on the wire; the text may fill 30 bytes, which leaves one for the terminator.
constexpr std::size_t kDeviceFieldSize = 31;

// The kinds of change a notification's object names.
enum class Change { None = 0, Changed = 1, Added = 2, Removed = 3 };

// Fetched anew on each call, so no handler keeps a pointer to the store.
GlobalData* data() { return GlobalData::sharedData(); }

// `count` records from `offset`, each handed to `f` in order; the whole list
// is dropped (and logged) when the message does not hold all of them.
template <class Record, class F>
void forEachRecord(const CFMessageReader& in, std::size_t countAt, std::size_t firstAt, F f) {
    // The records are collected before the first one is handed on, so the store does not end up
    // with part of a list. With a count of 3 and bytes for two records, f is not called at all; a
    // count of 0 simply calls it no times.
    std::vector<Record> records;
    if (!serverrecord::readList(in, firstAt, in.u8(countAt), records)) return;
    for (const Record& record : records) f(record);
}

// The caller's row must need at least offset plus sizeof(Record) bytes, as nothing is checked
// here. A row size and the offset used by its handler therefore have to change together.
template <class Record>
Record recordAt(const CFMessageReader& in, std::size_t offset) {
    Record record{};
    in.record(offset, record);
    return record;
}

// ------------------------------------------------------------- the rules

void forgetPassedArea() {
    // Drops the saved last area once its final map is being passed. If the area's maps are 11, 12
    // and 13 and the unlocked map is 13, progress means 13 is done and the area is forgotten; with
    // 12 unlocked it is kept.
    SaveData* save = SaveData::sharedData();
    const GLOBAL_AREA_INFO area = save->getLastEnterAreaInfo();
    // Area id 0 stands for no saved area, which is also what the reset below leaves behind.
    if (area.AreaID == 0) return;
    const GLOBAL_PVE_INFO stages = data()->getPVEInfo(area.PVE);
    // A stage row without maps has no last map to pass.
    if (stages.MapList.empty()) return;
    if (stages.MapList.back() != data()->getMapUnlocked()) return;
    // An empty record marks the area as forgotten, and the save right after it writes that out.
    save->setLastEnterAreaInfo(GLOBAL_AREA_INFO{});
    save->save();
}

// Builds a chat message locally, as if it had come from the server on the announcement channel. It
// raises the unread count just as onChat does, so announcements and broadcasts count as unread
// chat.
void addAnnouncementChatLine(const std::string& text) {
    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT line;
    line.channel = CHAT_CHANNEL_ANNOUNCEMENT;
    setRecordText(line.text, text);
    data()->addChatInfo(line);
    data()->setUnreadChatMsg(data()->getUnreadChatMsg() + 1);
}

// The device model and the carrier, each cut to 30 bytes.
void sendConfiguration() {
    // The text is cut before it is written, so each of the two fields keeps its fixed width
    // whatever the device reports.
    const coreframework::CFDevice* device = coreframework::CFDevice::currentDevice();
    const std::size_t most = kDeviceFieldSize - 1;
    coreframework::CFNetwork::sharedNetwork()->sendMessage(
        coreframework::CFMessageWriter(21, 0)
            .u8(0)
            .text(device->getModel().substr(0, most), kDeviceFieldSize)
            .text(device->getProviderName().substr(0, most), kDeviceFieldSize)
            .buffer(),
        0);
}

// ------------------------------------------------------------- category 21

void onItemList(const CFMessageReader& in, ServerPushDispatcher&) {
    forEachRecord<SItemInfoToClient>(in, kAt, kListAt,
                                     [](const SItemInfoToClient& item) { data()->addItemInfo(item); });
}

// Two bytes of item key, one byte that names the field to change and two bytes of value, at 10, 12
// and 13. That makes the 5 payload bytes the row asks for.
void onUpdateItem(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateItemInfo(in.u16(kAt), static_cast<eUPDATE_ITEM_DATA_TYPE>(in.u8(kAt + 2)), in.u16(kAt + 3));
}

// Unlike the items of the login list, an item added during play is also put among the new items.
void onAddItem(const CFMessageReader& in, ServerPushDispatcher&) {
    const auto item = recordAt<SItemInfoToClient>(in, kAt);
    data()->addItemInfo(item);
    data()->addNewItem(item);
}

// The width of the key differs by kind in the delete messages: two bytes for items and NPCs, one
// for friends, missions and trades, four for mails. The row sizes follow these widths.
void onDeleteItem(const CFMessageReader& in, ServerPushDispatcher&) { data()->deleteItemInfo(in.u16(kAt)); }

void onBuyResult(const CFMessageReader& in, ServerPushDispatcher&) {
    // Result 0 is success and is followed by the amount at byte 11. A failure shows the service
    // phone from the configuration and does not read the amount, though the row asks for those
    // bytes in both cases.
    if (in.u8(kAt) == 0) {
        CFDialog::showAlert(nullptr, engine::formatString("充值成功\n你已获得%u个仙石", in.u32(kAt + 1)));
        return;
    }
    CFDialog::showAlert(nullptr, "对不起，购买失败，请尝试重新购买或联系客服，电话：" +
                                     ApplicationConfig::sharedConfig()->getServicePhone() + "（合作伙伴客服）。");
}

// Shared by the login list and the single add. The state is stored first, because the cache update
// gets just the key and has to find the record by it.
void addNPC(const SNPCStateInfoToClient& pet) {
    data()->addNPCStateInfo(pet);
    data()->updateNPCDetailCacheInfo(pet.key);
}

void onNPCList(const CFMessageReader& in, ServerPushDispatcher&) {
    forEachRecord<SNPCStateInfoToClient>(in, kAt, kListAt, addNPC);
}

void onAddNPC(const CFMessageReader& in, ServerPushDispatcher&) { addNPC(recordAt<SNPCStateInfoToClient>(in, kAt)); }

// Laid out like the item update, but with a four-byte value at 13, so the payload is 7 bytes.
void onUpdateNPC(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateNPCInfo(in.u16(kAt), static_cast<eUPDATE_NPC_DATA_TYPE>(in.u8(kAt + 2)), in.u32(kAt + 3));
}

void onDeleteNPC(const CFMessageReader& in, ServerPushDispatcher&) { data()->deleteNPCInfo(in.u16(kAt)); }

// This list has no count byte: it holds exactly kTechListCount ids of four bytes from byte 10 on,
// so the third is at 18. The row can therefore check the full length, and the ids replace the
// stored list in one call.
void onTechList(const CFMessageReader& in, ServerPushDispatcher&) {
    std::array<std::uint32_t, kTechListCount> techs{};
    for (std::size_t i = 0; i < techs.size(); ++i) techs[i] = in.u32(kAt + 4 * i);
    data()->setTechList(techs.data(), kTechListCount);
}

// An added and a changed tech are stored alike.
void onTech(const CFMessageReader& in, ServerPushDispatcher&) { data()->updateTechInfo(in.i32(kAt)); }

void onBuildingInfo(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->setBuildingInfo(recordAt<SBuildingInfoToClient>(in, kAt));
}

// One byte names the field and a four-byte value follows at byte 11. The avatar, account and
// avatar cooldown updates share this 5-byte payload.
void onUpdateBuilding(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateBuildingInfo(static_cast<eBUILDING_DATA_TYPE>(in.u8(kAt)), in.u32(kAt + 1));
}

// Two parts of one message go to separate places: bytes 10 to 27 are the open-server time, kept as
// raw bytes, and the avatar record starts at 37. The row's size reaches to the end of the record
// and so covers both.
void onAvatarInfo(const CFMessageReader& in, ServerPushDispatcher&) {
    engine::ByteBuffer* openServerTime = engine::ByteBuffer::create(in.data() + kAt, kOpenServerTimeSize);
    data()->setOpenServerTimer(openServerTime);
    data()->setAvatarInfo(recordAt<SAvatarInfoToClient>(in, kAvatarInfoAt));
}

void onAccountInfo(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->setAccountInfo(recordAt<SPlayerAccountInfoToClient>(in, kAt));
}

void onAvatarCDInfo(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->setAvatarCDInfo(recordAt<SAvatarCDInfoToClient>(in, kAt));
}

void onUpdateAvatar(const CFMessageReader& in, ServerPushDispatcher&) {
    const auto type = static_cast<eUPDATE_AVATAR_INFO_TYPE>(in.u8(kAt));
    // Measured against the next map as it stands before the change.
    if (type == UPDATE_AVATAR_MAIN_LINE_PROGRESS) forgetPassedArea();
    data()->updateAvatarInfo(type, in.u32(kAt + 1));
}

// The field type goes on as a plain byte here, where the neighbouring updates cast it to an enum.
void onUpdateAccount(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateAccountInfo(in.u8(kAt), in.u32(kAt + 1));
}

void onUpdateAvatarCD(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateAvatarCDInfo(static_cast<eUPDATE_AVATAR_CD_TYPE>(in.u8(kAt)), in.u32(kAt + 1));
}

void onFriendList(const CFMessageReader& in, ServerPushDispatcher&) {
    forEachRecord<SFriendInfoToClient>(in, kAt, kListAt,
                                       [](const SFriendInfoToClient& info) { data()->addFriendInfo(info); });
}

// A mail whose attachment the item table lacks is dropped.
void onMailInfo(const CFMessageReader& in, ServerPushDispatcher&) {
    const std::uint32_t attachment = in.u32(kMailAttachmentAt);
    // An item type of 0 is taken to mean that the table has no such item. Attachment 0 means the
    // mail carries nothing, and such a mail is kept.
    if (attachment != 0 && data()->getItemInfo(attachment).Itemtype == 0) return;
    data()->addMailInfo(recordAt<SMailInfoToClent>(in, kAt));
}

void onMissionList(const CFMessageReader& in, ServerPushDispatcher&) {
    forEachRecord<SMissionInfo>(in, kAt, kListAt, [](const SMissionInfo& info) { data()->addMissionInfo(info); });
}

// One record per dragon-ball mission of the table, in table order: the last
// entry the server sent for it, else an empty one.
void onDragonBallList(const CFMessageReader& in, ServerPushDispatcher&) {
    // With missions 5 and 6 in the table and entries for 6, 6 and 9 from the server, the store
    // gets an empty record for 5 and the second entry for 6; 9 is ignored. The table thus decides
    // which records exist and in what order.
    std::vector<SDragonballInfo> sent;
    if (!serverrecord::readList(in, kListAt, in.u8(kAt), sent)) return;
    for (const std::uint32_t mission : data()->getDragonBallMissionID()) {
        SDragonballInfo record{};
        // Set before the search, so a mission the server left out still gets a record under its
        // own id.
        record.missionId = mission;
        for (const SDragonballInfo& entry : sent)
            if (entry.missionId == mission) record = entry;
        data()->addDragonBallInfo(record);
    }
}

void onActivityList(const CFMessageReader& in, ServerPushDispatcher&) {
    forEachRecord<SSpecialInfoToClient>(in, kAt, kListAt,
                                        [](const SSpecialInfoToClient& info) { data()->addActivityInfo(info); });
}

void onPetInfo(const CFMessageReader& in, ServerPushDispatcher&) {
    const std::uint32_t pet = in.u32(kAt);
    // Pet id 0 stands for no pet and adds nothing.
    if (pet != 0) data()->addPetInfo(pet);
}

void onDiscountMallOpened(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->setDiscountMallOpened(in.u8(kAt) != 0);
}

// The end of the login data.
void onDataLoaded(const CFMessageReader&, ServerPushDispatcher&) {
    data()->setGameDataLoaded(true);
    // The tutorial state comes from the avatar record stored by an earlier message, so this
    // message has to arrive after the avatar info.
    const SAvatarInfoToClient avatar = data()->getAvatarInfo();
    ManualManager::sharedManager()->setSavedManualStepID(avatar.savedManualStep);
    ManualManager::sharedManager()->setManualCompleted(avatar.manualFinished != 0);
    // Each NPC was cached when it arrived; the caches are worked out once more now that the login
    // data is complete.
    data()->updateAllNPCDetailCacheInfo();
    // Reconnecting is allowed from here on, when there is loaded data to come back to.
    data()->setCanReconnect(true);
    sendConfiguration();
}

// Mails are addressed by a four-byte id, so the field type is at 14 and the value at 15, which
// makes 9 payload bytes.
void onUpdateMail(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateMailInfo(in.u32(kAt), static_cast<eUPDATE_MAIL_DATA_TYPE>(in.u8(kAt + 4)), in.u32(kAt + 5));
}

// Missions have a one-byte key, so the type follows at 11 and the value at 12: 6 payload bytes.
void onUpdateMission(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateMissionInfo(in.u8(kAt), static_cast<eUPDATE_MISSION_DATA_TYPE>(in.u8(kAt + 1)), in.u32(kAt + 2));
}

// Has no field type: the four values at 10, 11, 15 and 19 are passed on together, 10 payload bytes
// in all.
void onUpdateDragonBall(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateDragonBallInfo(in.u8(kAt), in.u32(kAt + 1), in.i32(kAt + 5), in.u8(kAt + 9));
}

void onAddFriend(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->addFriendInfo(recordAt<SFriendInfoToClient>(in, kAt));
}

// Takes the mail as it comes; the look at the attachment is made for the login mails in
// onMailInfo.
void onAddMail(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->addMailInfo(recordAt<SMailInfoToClent>(in, kAt));
}

void onAddMission(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->addMissionInfo(recordAt<SMissionInfo>(in, kAt));
}

void onDeleteFriend(const CFMessageReader& in, ServerPushDispatcher&) { data()->deleteFriendInfo(in.u8(kAt)); }

void onDeleteMail(const CFMessageReader& in, ServerPushDispatcher&) { data()->deleteMailInfo(in.u32(kAt)); }

void onDeleteMission(const CFMessageReader& in, ServerPushDispatcher&) { data()->deleteMissionInfo(in.u8(kAt)); }

// ------------------------------------------------------- other categories

void onHeartbeat(const CFMessageReader&, ServerPushDispatcher&) {
    // Answers (12,0) with a bare (12,1), which has no payload.
    coreframework::CFNetwork::sharedNetwork()->sendMessage(coreframework::CFMessageWriter(12, 1).buffer(), 0);
}

void onChat(const CFMessageReader& in, ServerPushDispatcher&) {
    // Read from offset 0 because this struct includes the message head, unlike the records that
    // start at the payload.
    data()->addChatInfo(recordAt<MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT>(in, 0));
    data()->setUnreadChatMsg(data()->getUnreadChatMsg() + 1);
}

void onAnnouncement(const CFMessageReader& in, ServerPushDispatcher&) {
    // Up to its terminator or the end of the message.
    const std::string text = in.text(kAnnouncementTextAt, in.length() - kAnnouncementTextAt);
    // Type 1 puts the text on the billboard three times as well; other types go to the chat alone.
    if (in.u8(kAt) == 1)
        for (int i = 0; i < 3; ++i) data()->addBillboardString(text, 0);
    addAnnouncementChatLine(text);
}

void onBroadcast(const CFMessageReader& in, ServerPushDispatcher&) {
    // The message holds the parts of a text and not the text itself, so the store turns them into
    // the line that both the billboard and the chat show.
    const std::string text =
        data()->getBillboardStringByType(recordAt<MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST>(in, 0));
    data()->addBillboardString(text, -1);
    addAnnouncementChatLine(text);
}

// The count is byte 10 as in the other lists, but byte 11 is skipped, so the records start at 12.
void onOpenedActivities(const CFMessageReader& in, ServerPushDispatcher&) {
    forEachRecord<SSpecialTimeToClient>(in, kAt, kOpenedActivitiesAt,
                                        [](const SSpecialTimeToClient& info) { data()->addOpenActivityInfo(info); });
}

void onAddActivity(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->addActivityInfo(recordAt<SSpecialInfoToClient>(in, kAt));
}

void onUpdateActivity(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateSpecialInfo(recordAt<SSpecialInfoToClient>(in, kAt));
}

void onKick(const CFMessageReader&, ServerPushDispatcher& dispatcher) {
    // The connection is closed whether or not an application is set to show the dialog.
    coreframework::CFNetwork::sharedNetwork()->disconnect();
    if (GameApplication* application = dispatcher.getApplication())
        application->showReturnToLoginDialog("你已经在别处登陆");
}

// The login screen that asked keeps its connection.
void onLoginRefused(const CFMessageReader& in, ServerPushDispatcher&) {
    // The reason comes right after the short head, since this message has no forward field; the
    // offsets built on kAt do not apply. A reason other than 1 to 3 shows nothing.
    switch (in.u8(kMessageHeadSize)) {
        case 1:
            CFDialog::showAlert(nullptr, "请更新最新版本！");
            break;
        case 2:
            CFDialog::showAlert(nullptr, "服务器维护中");
            break;
        case 3:
            CFDialog::showAlert(nullptr, "服务器繁忙，请稍后再试！");
            break;
        default:
            break;
    }
}

// The three trade messages change the store without a notification, so a screen is not told of
// them from here.
void onAddTrade(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->addTradeInfo(recordAt<TradeGoodInfo>(in, kAt));
}

// Same layout as the mission update: key at 10, field type at 11 and value at 12.
void onUpdateTrade(const CFMessageReader& in, ServerPushDispatcher&) {
    data()->updateTradeInfo(in.u8(kAt), static_cast<eTradeUpdateType>(in.u8(kAt + 1)), in.u32(kAt + 2));
}

void onDeleteTrade(const CFMessageReader& in, ServerPushDispatcher&) { data()->deleteTradeInfo(in.u8(kAt)); }

// The battle store reads its own records.
void onBattleRecord(const CFMessageReader& in, ServerPushDispatcher&) { data()->readBattleRecordMessage(in); }

// ------------------------------------------------------------- the table

using Handler = void (*)(const CFMessageReader&, ServerPushDispatcher&);

// Describes one message completely. In the rows of the table, a null notification goes with
// Change::None and a named one with a real change. The name serves the log line for a message that
// is too short.
struct Row {
    std::uint8_t category;
    std::uint8_t id;
    const char* name;
    // A minimum, not an exact length: a longer message is accepted and its extra bytes are ignored
    // unless the handler reads them.
    std::size_t size;  // bytes the message needs; a list's without its entries
    Handler apply;
    const char* notification;  // or null
    Change change;
};

// Sorted by category and id.
constexpr Row kRows[] = {
    {1, 15, "MSG_CLIENT2ACCOUNT_LOGIN_ACCOUNT_NOTIFY_CLIENT_REFUSE", 3, onLoginRefused, nullptr, Change::None},
    {12, 0, "MSG_CLIENT2GATEWAY_HAERTBEAT_GATEWAY_ASK_CLIENT_HAERTBEAT", 2, onHeartbeat, nullptr, Change::None},
    {13, 0, "MSG_CLIENT2GATEWAY_LOGOUT_GATEWAY_NOTIFY_CLIENT_KICK", 2, onKick, nullptr, Change::None},
    {21, 18, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ITEM_LIST", kListAt, onItemList, nullptr, Change::None},
    {21, 19, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_ITEM", kAt + 5, onUpdateItem, "ITEMINFO", Change::Changed},
    {21, 20, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_ITEM", kAt + sizeof(SItemInfoToClient), onAddItem, "ITEMINFO",
     Change::Added},
    {21, 21, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_ITEM", kAt + 2, onDeleteItem, "ITEMINFO", Change::Removed},
    {21, 24, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_BUY_RESULT", kAt + 5, onBuyResult, nullptr, Change::None},
    {21, 45, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_LIST", kListAt, onNPCList, nullptr, Change::None},
    {21, 46, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_NPC", kAt + sizeof(SNPCStateInfoToClient), onAddNPC,
     "NPCINFO", Change::Added},
    {21, 47, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_NPC", kAt + 7, onUpdateNPC, "NPCINFO", Change::Changed},
    {21, 48, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_NPC", kAt + 2, onDeleteNPC, "NPCINFO", Change::Removed},
    {21, 53, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_TECH_LIST", kAt + 4 * kTechListCount, onTechList, nullptr,
     Change::None},
    {21, 54, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_TECH", kAt + 4, onTech, "TECHINFO", Change::Added},
    {21, 55, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_TECH", kAt + 4, onTech, "TECHINFO", Change::Changed},
    {21, 58, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_BUILDING_INFO", kAt + sizeof(SBuildingInfoToClient),
     onBuildingInfo, nullptr, Change::None},
    {21, 59, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_BUILDING", kAt + 5, onUpdateBuilding, "BUILDINFO",
     Change::Changed},
    {21, 74, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_AVATAR_INFO", kAvatarInfoAt + sizeof(SAvatarInfoToClient),
     onAvatarInfo, nullptr, Change::None},
    {21, 75, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ACCOUNT_INFO", kAt + sizeof(SPlayerAccountInfoToClient),
     onAccountInfo, nullptr, Change::None},
    {21, 76, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_AVATAR_CD_INFO", kAt + sizeof(SAvatarCDInfoToClient),
     onAvatarCDInfo, nullptr, Change::None},
    {21, 77, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_FRIEND_LIST", kListAt, onFriendList, nullptr, Change::None},
    {21, 78, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_MAIL_INFO", kAt + sizeof(SMailInfoToClent), onMailInfo, nullptr,
     Change::None},
    {21, 79, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_MISSION_LIST", kListAt, onMissionList, nullptr, Change::None},
    {21, 80, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DRAGONBALL_LIST", kListAt, onDragonBallList, nullptr,
     Change::None},
    {21, 81, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ACTIVITY_LIST", kListAt, onActivityList, nullptr, Change::None},
    {21, 82, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_PET_INFO", kAt + 4, onPetInfo, nullptr, Change::None},
    {21, 83, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DISCOUNTMALL_OPENED", kAt + 1, onDiscountMallOpened, nullptr,
     Change::None},
    {21, 84, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DATA_LOADED", kAt, onDataLoaded, nullptr, Change::None},
    {21, 85, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_AVATAR", kAt + 5, onUpdateAvatar, "AVATAR_DATA",
     Change::Changed},
    {21, 86, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_ACCOUNT", kAt + 5, onUpdateAccount, "ACCOUNTINFO",
     Change::Changed},
    {21, 87, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_AVATAR_CD", kAt + 5, onUpdateAvatarCD, "AVATARCD_DATA",
     Change::Changed},
    {21, 89, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_MAIL", kAt + 9, onUpdateMail, "MAILINFO", Change::Changed},
    {21, 90, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_MISSION", kAt + 6, onUpdateMission, "MISSIONINFO",
     Change::Changed},
    {21, 91, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_UPDATE_DRAGONBALL", kAt + 10, onUpdateDragonBall,
     "DRAGONBALLINFO", Change::Changed},
    {21, 92, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_FRIEND", kAt + sizeof(SFriendInfoToClient), onAddFriend,
     "FRIENDINFO", Change::Added},
    {21, 93, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_MAIL", kAt + sizeof(SMailInfoToClent), onAddMail, "MAILINFO",
     Change::Added},
    {21, 94, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_ADD_MISSION", kAt + sizeof(SMissionInfo), onAddMission,
     "MISSIONINFO", Change::Added},
    {21, 96, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_FRIEND", kAt + 1, onDeleteFriend, "FRIENDINFO",
     Change::Removed},
    {21, 97, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_MAIL", kAt + 4, onDeleteMail, "MAILINFO", Change::Removed},
    {21, 98, "MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_DELETE_MISSION", kAt + 1, onDeleteMission, "MISSIONINFO",
     Change::Removed},
    {22, 3, "MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_BATTLEINFO", kAt + sizeof(SPlayerBattleInfoToClient),
     onBattleRecord, nullptr, Change::None},
    {22, 4, "MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN",
     sizeof(MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_BEGIN), onBattleRecord, nullptr, Change::None},
    {22, 5, "MSG_CLIENT2GAME_BATTLE_GAME_NOTIFY_CLIENT_RECORD_COMMAND", kListAt, onBattleRecord, nullptr, Change::None},
    {24, 1, "MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT", sizeof(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT),
     onChat, nullptr, Change::None},
    {24, 2, "MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_ANNOUNCEMENT", kAnnouncementTextAt, onAnnouncement, nullptr,
     Change::None},
    {24, 3, "MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST",
     sizeof(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST), onBroadcast, nullptr, Change::None},
    {30, 1, "MSG_CLIENT2GAME_ACTIVITY_GAME_ACK_OPENED_ACTIVITY", kOpenedActivitiesAt, onOpenedActivities, nullptr,
     Change::None},
    {30, 2, "MSG_CLIENT2GAME_ACTIVITY_GAME_NOTIFY_CLIENT_ADD_ACTIVITY", kAt + sizeof(SSpecialInfoToClient),
     onAddActivity, "SPECIALDATA", Change::Added},
    {30, 3, "MSG_CLIENT2GAME_ACTIVITY_GAME_NOTIFY_CLIENT_UPDATE_ACTIVITY", kAt + sizeof(SSpecialInfoToClient),
     onUpdateActivity, "SPECIALDATA", Change::Changed},
    {32, 11, "MSG_CLIENT2GAME_TRADE_GAME_NOTIFY_CLIENT_ADD_TRADE", kAt + sizeof(TradeGoodInfo), onAddTrade, nullptr,
     Change::None},
    {32, 12, "MSG_CLIENT2GAME_TRADE_GAME_NOTIFY_CLIENT_UPDATE_TRADE", kAt + 6, onUpdateTrade, nullptr, Change::None},
    {32, 13, "MSG_CLIENT2GAME_TRADE_GAME_NOTIFY_CLIENT_DELETE_TRADE", kAt + 1, onDeleteTrade, nullptr, Change::None},
};

// Compares each row with the one before it. Equal keys fail as well, so two rows for one message
// cannot compile, where the second would otherwise be out of reach.
constexpr bool rowsSorted() {
    for (std::size_t i = 1; i < std::size(kRows); ++i) {
        const Row& a = kRows[i - 1];
        const Row& b = kRows[i];
        if (a.category > b.category || (a.category == b.category && a.id >= b.id)) return false;
    }
    return true;
}
static_assert(rowsSorted(), "rows are looked up by bisection");

const Row* findRow(std::uint8_t category, std::uint8_t id) {
    const auto less = [](const Row& row, std::pair<std::uint8_t, std::uint8_t> key) {
        return row.category < key.first || (row.category == key.first && row.id < key.second);
    };
    // Gives the first row that is not below the key, which need not be a match. For (21,22) it
    // lands on (21,24), and the test below turns that into null; a key above the last row gives
    // the end of the table.
    const Row* row = std::lower_bound(std::begin(kRows), std::end(kRows), std::make_pair(category, id), less);
    return row != std::end(kRows) && row->category == category && row->id == id ? row : nullptr;
}

}  // namespace

// A null buffer is ignored; otherwise the bytes are read in place by the overload below.
void ServerPushDispatcher::dispatch(const engine::ByteBuffer* message) {
    if (message) dispatch(message->bytes(), message->length());
}

void ServerPushDispatcher::dispatch(const std::uint8_t* bytes, std::size_t length) {
    const CFMessageReader in(bytes, length);
    // Category and id are part of the head, so they are read after this test and not before.
    if (length < kMessageHeadSize) return;
    const Row* row = findRow(in.category(), in.id());
    // A message without a row is left alone and not logged, whereas a known one that is too short
    // is logged and dropped.
    if (!row) return;
    if (!in.has(row->size)) {
        engine::log("%s (%u,%u): %zu bytes, needs %zu; dropped", row->name, row->category, row->id, length, row->size);
        return;
    }
    // Applied before the notification, so observers that read the store find the new state. A
    // deleted item, for example, is removed first and then posted as ITEMINFO with the text "3".
    row->apply(in, *this);
    if (row->notification)
        engine::NotificationCenter::getInstance()->postNotification(
            row->notification, engine::String::createWithFormat("%d", static_cast<int>(row->change)));
}
