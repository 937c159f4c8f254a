// The VIP screen's recharges. An order is taken for an offer of nintyone.txt
// by the payment SDK road (21,109) or by the text-message road (21,14). The
// vendor or the operator would tell the server that it was paid; here that
// notice comes on the loop's clock, ConfirmAfterSeconds after the vendor's
// order went out or after the client said it sent the billing message (21,15).
// Only then is the account credited, once, with the pushes that carry it and
// the result (21,25). The client's word alone credits nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "Data/PlayerStateTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;

constexpr std::uint32_t kFirstChargeActivity = 4001;
constexpr std::uint8_t kActivityClaimable = 1;
constexpr std::uint8_t kActivityClaimed = 2;
constexpr std::uint8_t kRechargeDone = 0;
constexpr std::uint8_t kRechargeFailed = 1;
// What the vendor's SDK gets as its last argument.
constexpr const char* kPayNotice = "devserver";

void sendResult(ServerContext& server, Session& session, std::uint8_t result, std::uint32_t stones) {
    server.send(session, messageOf(msg::kRechargeResult).u8(result).u32(stones));
}

// A new order for the offer at byte 10, or 0 (answered with a failed result)
// for an offer not on sale.
std::uint64_t takeOrder(ServerContext& server, Session& session, const CFMessageReader& in, bool bySms) {
    const std::uint32_t offer = in.u32(10);
    if (!server.world().rechargeOffer(offer)) {
        server.log(session, "recharge refused: offer " + std::to_string(offer) + " is not in nintyone.txt");
        sendResult(server, session, kRechargeFailed, 0);
        return 0;
    }
    auto& orders = server.rechargeOrders();
    const std::uint64_t serial = orders.empty() ? 1 : orders.rbegin()->first + 1;
    RechargeOrder& order = orders[serial];
    order.accountId = session.accountId;
    order.serverId = session.serverId;
    order.offer = offer;
    order.bySms = bySms;
    char text[64];
    if (bySms) {
        // The serial ends the text, so its last 16 characters name the order.
        std::snprintf(text, sizeof text, "DEVPAY%u-%09llu", offer, static_cast<unsigned long long>(serial));
    } else {
        // Unique across runs too: the vendor keeps its orders.
        std::snprintf(text, sizeof text, "DEV-%lld-%lld-%llu", static_cast<long long>(session.accountId),
                      static_cast<long long>(std::time(nullptr)), static_cast<unsigned long long>(serial));
    }
    order.text = text;
    return serial;
}

void confirm(ServerContext& server, std::uint64_t serial) {
    auto found = server.rechargeOrders().find(serial);
    if (found == server.rechargeOrders().end() || found->second.done) return;
    RechargeOrder& order = found->second;
    order.done = true;
    Session* session = server.gameSession(order.accountId, order.serverId);
    auto note = [&](const std::string& line) {
        const std::string what = "recharge order " + std::to_string(serial) + " of account " +
                                 std::to_string(order.accountId) + ": " + line;
        if (session) server.log(*session, what);
    };
    CharacterState* c = server.accounts().mutableCharacter(order.accountId, order.serverId);
    const RechargeOffer* offer = server.world().rechargeOffer(order.offer);
    if (!c || !offer) return note("no character to credit");

    const CharacterState before = *c;
    c->account.boughtGold += offer->goldCount;
    c->account.giftGold += offer->goldReward;
    c->account.recharged += offer->goldCount;
    c->account.vipLevel = std::max(c->account.vipLevel, server.world().vipLevelFor(c->account.recharged));
    // The first recharge makes the gift claimable in the character's activity
    // states, the ones the activities screen claims from: new (30,2) or
    // changed (30,3), never again once claimed.
    std::optional<MessageKey> giftPush;
    if (before.account.recharged == 0) {
        auto gift = std::find_if(c->activities.begin(), c->activities.end(),
                                 [](const SSpecialInfoToClient& a) { return a.activityId == kFirstChargeActivity; });
        if (gift == c->activities.end()) {
            SSpecialInfoToClient added{};
            added.activityId = kFirstChargeActivity;
            added.state = kActivityClaimable;
            c->activities.push_back(added);
            giftPush = msg::kAddActivity;
        } else if (gift->state != kActivityClaimable && gift->state != kActivityClaimed) {
            gift->state = kActivityClaimable;
            giftPush = msg::kUpdateActivity;
        }
    }
    if (!server.accounts().save()) {
        *c = before;
        note("not credited: the accounts file cannot be written");
        if (session) sendResult(server, *session, kRechargeFailed, 0);
        return;
    }
    note("credited " + std::to_string(offer->goldCount) + " stones and " + std::to_string(offer->goldReward) +
         " gift stones, VIP " + std::to_string(c->account.vipLevel));
    if (!session) return;
    auto pushAccount = [&](eUPDATE_ACCOUNT_TYPE type, std::uint32_t value) {
        server.send(*session, messageOf(msg::kUpdateAccount).u8(static_cast<std::uint8_t>(type)).u32(value));
    };
    pushAccount(UPDATE_ACCOUNT_BOUGHT_GOLD, c->account.boughtGold);
    if (offer->goldReward) pushAccount(UPDATE_ACCOUNT_GIFT_GOLD, c->account.giftGold);
    pushAccount(UPDATE_ACCOUNT_RECHARGED, c->account.recharged);
    if (c->account.vipLevel != before.account.vipLevel) pushAccount(UPDATE_ACCOUNT_VIP_LEVEL, c->account.vipLevel);
    if (giftPush) {
        for (const SSpecialInfoToClient& a : c->activities)
            if (a.activityId == kFirstChargeActivity) server.send(*session, messageOf(*giftPush).record(a));
    }
    sendResult(server, *session, kRechargeDone, offer->goldCount);
}

// The vendor's or the operator's notice, on the loop's clock.
void confirmLater(ServerContext& server, std::uint64_t serial) {
    const std::uint32_t seconds = server.world().confirmAfterSeconds();
    if (seconds == 0) return;
    server.runAfter(std::chrono::seconds(seconds), [&server, serial] { confirm(server, serial); });
}

}  // namespace

void onPayOrderRequest(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a payment order")) return;
    const std::uint64_t serial = takeOrder(server, session, in, false);
    if (!serial) return;
    RechargeOrder& order = server.rechargeOrders()[serial];
    order.sent = true;
    server.log(session, "payment order " + order.text + " for offer " + std::to_string(order.offer));
    // Timed before the answer goes out: once the client has it, the clock may
    // move on (a test's clock at once), and the order counts from the answer.
    confirmLater(server, serial);
    const std::string notice = kPayNotice;
    server.send(
        session,
        messageOf(msg::kPayOrderAck).text(order.text, kPayOrderField).bytes(notice.data(), notice.size()).u8(0));
}

void onSmsOrderRequest(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a billing message order")) return;
    const std::uint64_t serial = takeOrder(server, session, in, true);
    if (!serial) return;
    const RechargeOrder& order = server.rechargeOrders()[serial];
    server.log(session, "billing message " + order.text + " for offer " + std::to_string(order.offer));
    server.send(session, messageOf(msg::kSmsOrderAck)
                             .text(order.text, kSmsTextField)
                             .text(server.world().smsBillingNumber(), kSmsNumberField));
}

void onSmsSent(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a sent billing message")) return;
    const std::string tail = in.text(10, kSmsTailField);
    for (auto& [serial, order] : server.rechargeOrders()) {
        const bool ends = !tail.empty() && order.text.size() >= tail.size() &&
                          order.text.compare(order.text.size() - tail.size(), tail.size(), tail) == 0;
        if (!order.bySms || order.sent || order.accountId != session.accountId || order.serverId != session.serverId ||
            !ends)
            continue;
        order.sent = true;
        server.log(session, "billing message " + order.text + " sent");
        confirmLater(server, serial);
        return;
    }
    server.log(session, "no billing message waits to be sent that ends so");
}

}  // namespace devserver
