// The trading house: the world's offers of other players six a page, the
// look-up of one, the purchase into slot 0 for bought stones alone and the
// pick-up; the character's four sale slots with its own pets and eggs, their
// withdrawal, take-back and resale. Each request is answered by (32,10)
// after the pushes that change the client's slots and what it holds; a
// refusal is logged. The goods the character puts up are not offered to
// anyone: nobody else plays here.

#include <algorithm>

#include "Data/RuleTypes.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;
using coreframework::CFMessageWriter;

constexpr std::size_t kPageSize = 6;
// The top bit of a good's number marks a pet and the other 31 bits are its type: 0x80000000 | 1234
// is pet 1234, while plain 1234 is an item. isPet and typeOf undo what onSellPet puts together.
constexpr std::uint32_t kPetBit = 0x80000000u;
constexpr std::uint8_t kBoughtSlot = 0;
constexpr std::uint8_t kFirstSaleSlot = 1;
constexpr std::uint8_t kLastSaleSlot = 4;
// A sale's timeLeft is also its state: 0 is expired, 1 is withdrawn, and from 2 up it is the
// milliseconds left.
constexpr std::uint32_t kSaleExpired = 0;
constexpr std::uint32_t kSaleWithdrawn = 1;
// The smallest state that reads as time left: 0 and 1 have meanings of their own.
constexpr std::uint32_t kLeastTimeLeft = 2;
constexpr std::uint32_t kMinPrice = 10;
constexpr std::uint32_t kMaxPrice = 999999;
constexpr std::uint32_t kEggSubtype = 101;
constexpr std::uint32_t kHeroSeries = 10;
constexpr std::uint16_t kWornPositions = 5;  // a pet's worn items at key * 5 to key * 5 + 4
// An upper end that is not reached itself: freePetKey gives out keys 1 to 99.
constexpr std::uint16_t kMostPetKeys = 100;
constexpr std::uint8_t kUpdatePrice = 0;  // (32,12) types
constexpr std::uint8_t kUpdateState = 1;

// The request's number goes back in the second byte of the result, so the client can tell which
// request was answered. The list request uses kTradeRequestPlayer instead, which is not among
// these.
enum TradeRequest : std::uint8_t {
    kRequestSellPet = 4,
    kRequestSellEgg = 5,
    kRequestResell = 6,
    kRequestCancel = 7,
    kRequestBuy = 8,
    kRequestGet = 9,
};

bool isPet(std::uint32_t good) { return (good & kPetBit) != 0; }
std::uint32_t typeOf(std::uint32_t good) { return good & ~kPetBit; }
std::string number(std::uint64_t n) { return std::to_string(n); }

CFMessageWriter result(std::uint8_t value, std::uint8_t request) {
    return messageOf(msg::kTradeResult).u8(value).u8(request);
}

// Answers a request: a refusal is logged with why.
void answer(ServerContext& server, Session& session, std::uint8_t request, std::uint8_t value,
            const std::string& why = std::string()) {
    if (value != kGameDone) server.log(session, "trade request " + number(request) + " refused: " + why);
    server.send(session, result(value, request));
}

// Null means that the slot is free. The pointer leads into the character's trades, so adding or
// erasing a trade makes it unusable. A slot holds one trade at most, because purchases and sales
// both ask here before they add one.
TradeSlot* slotOf(CharacterState& c, std::uint8_t slot) {
    for (TradeSlot& trade : c.trades)
        if (trade.good.slot == slot) return &trade;
    return nullptr;
}

// Whether a sale slot's good can be taken back or put up again: its sale has
// expired or was withdrawn.
bool saleEnded(const TradeSlot& trade, std::int64_t now) { return clientRecord(trade, now).timeLeft <= kSaleWithdrawn; }

// Both ends are allowed: 10 and 999999 pass, 9 and 1000000 do not.
bool priceInRange(std::uint32_t price) { return price >= kMinPrice && price <= kMaxPrice; }

// The record of an offer, as the look-up and slot 0 carry it.
TradeGoodInfo offerRecord(const TradeOffer& offer) {
    TradeGoodInfo r{};
    r.goodsId = offer.goodsId;
    r.slot = kBoughtSlot;
    r.good = offer.good;
    r.price = offer.price;
    if (isPet(offer.good)) {
        // An offer has a single aptitude and a single limit, spread here over the pet's values.
        // Perception gets an aptitude but no limit, so there are six of the first and five of the
        // second.
        for (int i = APTITUDE_HP; i <= APTITUDE_PERCEPTION; ++i) r.aptitude[i] = offer.aptitude;
        for (int i = APTITUDE_HP; i <= APTITUDE_SPEED; ++i) r.aptitudeLimit[i] = offer.aptitudeLimit;
    }
    return r;
}

// The next key no pet of the character has, or 0 when every one is taken.
std::uint16_t freePetKey(const CharacterState& c) {
    // Starts at 1 because key 0 is the main character's, which also leaves 0 free to mean that
    // none was found. The lowest gap wins: with keys 0, 1 and 3 taken, the result is 2.
    for (std::uint16_t key = 1; key < kMostPetKeys; ++key) {
        const bool taken =
            std::any_of(c.npcs.begin(), c.npcs.end(), [key](const SNPCStateInfoToClient& p) { return p.key == key; });
        if (!taken) return key;
    }
    return 0;
}

// The pet room's places plus the bought ones: 20 and 5 are full at 25 pets. Without a row for the
// room just the bought places count.
bool petsFull(const DevWorld& world, const CharacterState& c) {
    const BuildingRow* room = world.building(c.buildings.petRoom);
    const std::uint32_t capacity = (room ? room->petsMax : 0) + c.avatar.petSlotsBought;
    return c.npcs.size() >= capacity;
}

bool wearsAnything(const CharacterState& c, std::uint16_t key) {
    // Past these keys the positions would be the bag's: such a pet wears nothing, as the client sees it.
    if (key >= kWearingPetKeyEnd) return false;
    // The pet with key 3 wears what lies at positions 15 to 19.
    const std::uint32_t first = std::uint32_t{key} * kWornPositions;
    return std::any_of(c.items.begin(), c.items.end(), [first](const SItemInfoToClient& item) {
        return item.position >= first && item.position < first + kWornPositions;
    });
}

// A page of the market's pets or of its other goods.
void sendPage(ServerContext& server, Session& session, MessageKey reply, bool pets, std::uint16_t page) {
    // The pointers lead into the market's own list, which does not change while the page is built.
    std::vector<const TradeOffer*> offers;
    for (const TradeOffer& offer : server.market())
        if (isPet(offer.good) == pets) offers.push_back(&offer);
    // Rounded up: 13 offers make (13 + 5) / 6 = 3 pages, and none make 0. The cap keeps the number
    // within its 16-bit field.
    const std::size_t pages = std::min<std::size_t>((offers.size() + kPageSize - 1) / kPageSize, 0xffff);
    CFMessageWriter message = messageOf(reply).u16(static_cast<std::uint16_t>(pages));
    // A page has six entries whatever the market holds, with zeros where there is no offer. Pages
    // count from 0, so page 2 of 13 offers has the one at index 12 and five empty entries; a page
    // past the end is all zeros, not a refusal.
    for (std::size_t i = 0; i < kPageSize; ++i) {
        const std::size_t at = std::size_t{page} * kPageSize + i;
        const TradeOffer* offer = at < offers.size() ? offers[at] : nullptr;
        message.u64(offer ? offer->goodsId : 0).u32(offer ? offer->good : 0).u32(offer ? offer->price : 0);
    }
    server.send(session, message);
}

// Saves the change; when that fails everything goes back as it was.
bool saved(ServerContext& server, CharacterState& c, const CharacterState& before,
           const std::vector<TradeOffer>* marketBefore = nullptr) {
    // The caller must copy the character before its first change, and pass the market's copy too
    // if it changed that. Putting the character back replaces its lists, so pointers and iterators
    // into them must not be used after a false.
    if (server.accounts().save()) return true;
    c = before;
    if (marketBefore) server.market() = *marketBefore;
    return false;
}

// A new sale in a free slot: the checks both sales share.
bool freeSaleSlot(CharacterState& c, std::uint8_t slot, std::string& why) {
    // Success is read from why being empty, so the caller has to pass in an empty string.
    if (slot < kFirstSaleSlot || slot > kLastSaleSlot) {
        why = "slot " + number(slot) + " is not a sale slot";
    } else if (slotOf(c, slot)) {
        why = "slot " + number(slot) + " is taken";
    }
    return why.empty();
}

// Makes the record of a new sale; the caller adds the pet or the item itself. The time is kept
// twice: as the length the client is shown and as the moment of the end. 3600 seconds give a
// timeLeft of 3600000 and an end that many milliseconds from now.
TradeSlot saleOf(ServerContext& server, std::uint8_t slot, std::uint32_t good, std::uint32_t price) {
    TradeSlot trade{};
    trade.good.goodsId = server.newGoodsId();
    trade.good.slot = slot;
    trade.good.good = good;
    trade.good.price = price;
    // This product has 32 bits, so it holds up to 4294967 seconds. A sale time of 0 would store
    // the expired state at once.
    trade.good.timeLeft = server.world().saleSeconds() * 1000u;
    trade.saleEnds = server.calendarMillis() + std::int64_t{server.world().saleSeconds()} * 1000;
    return trade;
}

}  // namespace

// Expiry is worked out when a record is read and is not written back, so the stored timeLeft of a
// sale long over can still be large. Ask here, or through saleEnded, for a sale's state. A bought
// good, an ended or withdrawn sale and one without an end time come back unchanged.
TradeGoodInfo clientRecord(const TradeSlot& trade, std::int64_t now) {
    TradeGoodInfo r = trade.good;
    if (r.slot == kBoughtSlot || r.timeLeft <= kSaleWithdrawn || trade.saleEnds == 0) return r;
    const std::int64_t left = trade.saleEnds - now;
    // For an end at 10000, a now of 4000 gives 6000 and a now of 10000 gives 0, expired. At 9999
    // the 1 left is raised to 2, as 1 would read as withdrawn while the sale still runs.
    r.timeLeft = left <= 0 ? kSaleExpired
                           : static_cast<std::uint32_t>(std::clamp<std::int64_t>(left, kLeastTimeLeft, 0x7fffffff));
    return r;
}

void onPlayerTrade(ServerContext& server, Session& session, const CFMessageReader&) {
    const CharacterState* c = playingCharacter(server, session, "a trading-house request");
    if (!c) return;
    // The whole list: the client empties its own as it asks.
    CFMessageWriter list = messageOf(msg::kTradeList).u8(static_cast<std::uint8_t>(c->trades.size()));
    // Each record goes through clientRecord, so the client gets the time left now and not the
    // length stored when the sale began.
    for (const TradeSlot& trade : c->trades) list.record(clientRecord(trade, server.calendarMillis()));
    server.send(session, list);
    server.send(session, result(kGameDone, kTradeRequestPlayer));
}

void onLookPetList(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a page of pets")) return;
    sendPage(server, session, msg::kLookPetListAck, true, in.u16(10));
}

// Shows every offer that is not a pet, whatever kind of item it is.
void onLookEggList(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a page of eggs")) return;
    sendPage(server, session, msg::kLookEggListAck, false, in.u16(10));
}

void onLookGoodDetail(ServerContext& server, Session& session, const CFMessageReader& in) {
    if (!playingCharacter(server, session, "a look at a good")) return;
    const std::uint64_t id = in.u64(10);
    // Stays all zeros when no offer has the id, which is how the client learns that the good is
    // gone; no result message is sent here.
    TradeGoodInfo record{};
    for (const TradeOffer& offer : server.market())
        if (offer.goodsId == id) record = offerRecord(offer);
    // A good nobody offers: the empty record.
    server.send(session, messageOf(msg::kLookGoodDetailAck).record(record));
}

// The purchase moves the offer from the market to slot 0, where it waits for onGetGood; the pets
// and the bag are not touched yet, so their room is not checked here.
void onBuyGood(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a purchase in the trading house");
    if (!c) return;
    const std::uint64_t id = in.u64(10);
    std::vector<TradeOffer>& market = server.market();
    const auto offer =
        std::find_if(market.begin(), market.end(), [id](const TradeOffer& o) { return o.goodsId == id; });
    if (offer == market.end())
        return answer(server, session, kRequestBuy, kTradeGone, "good " + number(id) + " is gone");
    // One purchase can wait at a time: the next is refused until the good in slot 0 has been
    // picked up.
    if (slotOf(*c, kBoughtSlot))
        return answer(server, session, kRequestBuy, kTradeCannotBuy, "a bought good waits in slot 0");
    // Bought stones alone pay here.
    if (c->account.boughtGold < offer->price)
        return answer(server, session, kRequestBuy, kTradeCannotBuy, "it costs " + number(offer->price) + " stones");

    const CharacterState before = *c;
    // A purchase changes the market as well as the character, so both are copied; a failed save
    // must bring the offer back along with the gold.
    const std::vector<TradeOffer> marketBefore = market;
    TradeSlot bought{};
    bought.good = offerRecord(*offer);
    if (isPet(offer->good)) {
        const std::uint16_t aptitude[6] = {offer->aptitude, offer->aptitude, offer->aptitude,
                                           offer->aptitude, offer->aptitude, offer->aptitude};
        const std::uint16_t limits[5] = {offer->aptitudeLimit, offer->aptitudeLimit, offer->aptitudeLimit,
                                         offer->aptitudeLimit, offer->aptitudeLimit};
        // The key 0 is a placeholder: the pet gets its real key in onGetGood, when it joins the
        // others.
        bought.pet = server.world().petOf(0, typeOf(offer->good), aptitude, limits);
    } else {
        bought.item.itemType = offer->good;
    }
    c->account.boughtGold -= offer->price;
    c->trades.push_back(bought);
    // Erased last, because offer points into this list and the lines above still read it. From
    // here on the price comes from bought.
    market.erase(offer);
    if (!saved(server, *c, before, &marketBefore))
        return answer(server, session, kRequestBuy, kTradeCannotBuy, "the accounts file cannot be written");
    server.log(session, "bought good " + number(id) + " for " + number(bought.good.price) + " stones");
    server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c->account.boughtGold));
    server.send(session, messageOf(msg::kAddTrade).record(bought.good));
    answer(server, session, kRequestBuy, kGameDone);
}

// Serves both ways out of a slot: picking up the bought good and taking back one's own after its
// sale ended. The good goes into the character's pets or bag and the slot is emptied, in one save.
void onGetGood(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a pick-up in the trading house");
    if (!c) return;
    const std::uint8_t slot = in.u8(10);
    TradeSlot* trade = slotOf(*c, slot);
    if (!trade) return answer(server, session, kRequestGet, kGameRefused, "slot " + number(slot) + " is empty");
    // Slot 0 has no sale that could run, so its good can be taken at any time; a sale slot must
    // have expired or been withdrawn.
    if (slot != kBoughtSlot && !saleEnded(*trade, server.calendarMillis()))
        return answer(server, session, kRequestGet, kGameRefused, "the sale of slot " + number(slot) + " runs");

    const CharacterState before = *c;
    CFMessageWriter given;
    std::string what;
    if (isPet(trade->good.good)) {
        const std::uint16_t key = freePetKey(*c);
        if (petsFull(server.world(), *c) || key == 0)
            return answer(server, session, kRequestGet, kGameRefused, "the pets are full");
        SNPCStateInfoToClient pet = trade->pet;
        // The pet does not get its old key back, since another pet may have taken it while this
        // one was up for sale. It also returns outside the line-up and not training.
        pet.key = key;
        pet.formationPos = 0;
        pet.trainingState = 0;
        c->npcs.push_back(pet);
        given = messageOf(msg::kAddNpc).record(pet);
        what = "pet " + number(pet.npcType) + " as pet " + number(key);
    } else {
        const std::vector<std::uint16_t> cells = freeBagCells(server.world(), *c);
        if (cells.empty()) return answer(server, session, kRequestGet, kGameRefused, "the bag is full");
        SItemInfoToClient item = trade->item;
        // The first free cell, and not the stored position, which may hold something else by now.
        item.position = cells.front();
        c->items.push_back(item);
        given = messageOf(msg::kAddItem).record(item);
        what = "item " + number(item.itemType) + " at " + number(item.position);
    }
    // The pointer is turned into an index and then into an iterator. It still holds because no
    // trade was added or erased since slotOf; after this line it does not, so the messages use
    // slot and the record kept in given.
    c->trades.erase(c->trades.begin() + (trade - c->trades.data()));
    if (!saved(server, *c, before))
        return answer(server, session, kRequestGet, kGameRefused, "the accounts file cannot be written");
    server.log(session, "took " + what + " from slot " + number(slot));
    server.send(session, given);
    server.send(session, messageOf(msg::kDeleteTrade).u8(slot));
    answer(server, session, kRequestGet, kGameDone);
}

// The pet leaves the character while it is for sale, so it must not be the main one, stand in the
// line-up, train or wear anything. The tests give the first reason that applies.
void onSellPet(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a pet's sale");
    if (!c) return;
    const std::uint32_t price = in.u32(10);
    const std::uint16_t key = in.u8(14);
    const std::uint8_t slot = in.u8(15);
    std::string why;
    if (!priceInRange(price)) return answer(server, session, kRequestSellPet, kGameRefused, number(price) + " stones");
    if (!freeSaleSlot(*c, slot, why)) return answer(server, session, kRequestSellPet, kGameRefused, why);
    const auto pet =
        std::find_if(c->npcs.begin(), c->npcs.end(), [key](const SNPCStateInfoToClient& p) { return p.key == key; });
    // This test has to come first, as the branches after it read the pet that was found.
    if (pet == c->npcs.end()) {
        why = "no pet " + number(key);
    } else if (key == 0 || server.world().npcSeries(pet->npcType) == kHeroSeries) {
        why = "the main character is not sold";
    } else if (pet->formationPos != 0) {
        why = "pet " + number(key) + " is in the line-up";
    } else if (pet->trainingState != 0) {
        why = "pet " + number(key) + " trains";
    } else if (wearsAnything(*c, key)) {
        why = "pet " + number(key) + " wears equipment";
    }
    if (!why.empty()) return answer(server, session, kRequestSellPet, kGameRefused, why);

    const CharacterState before = *c;
    TradeSlot sale = saleOf(server, slot, kPetBit | pet->npcType, price);
    // The whole pet is kept in the slot, so taking it back returns the same one with all its
    // values. The good's record gets just the aptitudes and limits, for the client to show.
    sale.pet = *pet;
    for (int i = APTITUDE_HP; i <= APTITUDE_PERCEPTION; ++i) sale.good.aptitude[i] = pet->aptitude[i];
    for (int i = APTITUDE_HP; i <= APTITUDE_SPEED; ++i) sale.good.aptitudeLimit[i] = pet->aptitudeLimit[i];
    // Erased after the copies above, because pet points into this list and is unusable from here
    // on.
    c->npcs.erase(pet);
    c->trades.push_back(sale);
    if (!saved(server, *c, before))
        return answer(server, session, kRequestSellPet, kGameRefused, "the accounts file cannot be written");
    server.log(session, "pet " + number(key) + " put up in slot " + number(slot) + " for " + number(price));
    server.send(session, messageOf(msg::kDeleteNpc).u16(key));
    server.send(session, messageOf(msg::kAddTrade).record(clientRecord(sale, server.calendarMillis())));
    answer(server, session, kRequestSellPet, kGameDone);
}

void onSellEgg(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "an egg's sale");
    if (!c) return;
    const std::uint32_t price = in.u32(10);
    const std::uint16_t position = in.u16(14);
    // The bag position before it takes two bytes, where a pet's key takes one, so the slot is at
    // 16 here and at 15 in onSellPet.
    const std::uint8_t slot = in.u8(16);
    std::string why;
    if (!priceInRange(price)) return answer(server, session, kRequestSellEgg, kGameRefused, number(price) + " stones");
    if (!freeSaleSlot(*c, slot, why)) return answer(server, session, kRequestSellEgg, kGameRefused, why);
    const auto egg = std::find_if(c->items.begin(), c->items.end(),
                                  [position](const SItemInfoToClient& item) { return item.position == position; });
    // The item's row is looked up when something lies at the position; otherwise row stays null
    // and the next test refuses. That test also keeps to the bag's positions, so a worn item
    // cannot be sold.
    const ItemRow* row = egg == c->items.end() ? nullptr : server.world().item(egg->itemType);
    if (position < kBagFirst || position > kBagLast || !row || row->subtype != kEggSubtype)
        return answer(server, session, kRequestSellEgg, kGameRefused, "no egg at " + number(position));

    const CharacterState before = *c;
    // The item type goes in without the pet bit, which later makes onGetGood give back an item and
    // not a pet.
    TradeSlot sale = saleOf(server, slot, egg->itemType, price);
    sale.item = *egg;
    c->items.erase(egg);
    c->trades.push_back(sale);
    if (!saved(server, *c, before))
        return answer(server, session, kRequestSellEgg, kGameRefused, "the accounts file cannot be written");
    server.log(session, "egg at " + number(position) + " put up in slot " + number(slot) + " for " + number(price));
    server.send(session, messageOf(msg::kDeleteItem).u16(position));
    server.send(session, messageOf(msg::kAddTrade).record(clientRecord(sale, server.calendarMillis())));
    answer(server, session, kRequestSellEgg, kGameDone);
}

void onResell(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a resale");
    if (!c) return;
    const std::uint32_t price = in.u32(10);
    const std::uint8_t slot = in.u8(14);
    // Slot 0 is left out, so a bought good has to be picked up before it can be sold.
    TradeSlot* trade = slot >= kFirstSaleSlot ? slotOf(*c, slot) : nullptr;
    if (!priceInRange(price)) return answer(server, session, kRequestResell, kGameRefused, number(price) + " stones");
    if (!trade) return answer(server, session, kRequestResell, kGameRefused, "no sale in slot " + number(slot));
    if (!saleEnded(*trade, server.calendarMillis()))
        return answer(server, session, kRequestResell, kGameRefused, "the sale of slot " + number(slot) + " runs");

    const CharacterState before = *c;
    // Made just for its fresh times. The trade keeps its own goods id and the stored pet or item,
    // and takes over the price, the time left and the end.
    const TradeSlot again = saleOf(server, slot, trade->good.good, price);
    trade->good.price = price;
    trade->good.timeLeft = again.good.timeLeft;
    trade->saleEnds = again.saleEnds;
    if (!saved(server, *c, before))
        return answer(server, session, kRequestResell, kGameRefused, "the accounts file cannot be written");
    server.log(session, "slot " + number(slot) + " put up again for " + number(price));
    // An update carries one value, so the price and the state go out separately.
    server.send(session, messageOf(msg::kUpdateTrade).u8(slot).u8(kUpdatePrice).u32(price));
    server.send(session, messageOf(msg::kUpdateTrade).u8(slot).u8(kUpdateState).u32(trade->good.timeLeft));
    answer(server, session, kRequestResell, kGameDone);
}

void onCancelSell(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a withdrawal");
    if (!c) return;
    const std::uint8_t slot = in.u8(10);
    TradeSlot* trade = slot >= kFirstSaleSlot ? slotOf(*c, slot) : nullptr;
    if (!trade) return answer(server, session, kRequestCancel, kGameRefused, "no sale in slot " + number(slot));
    // A sale that has expired or was withdrawn has nothing left to stop; the good can already be
    // taken back or put up again.
    if (saleEnded(*trade, server.calendarMillis()))
        return answer(server, session, kRequestCancel, kGameRefused, "the sale of slot " + number(slot) + " ended");

    const CharacterState before = *c;
    // The good stays in its slot in the withdrawn state, from where onGetGood takes it back or
    // onResell puts it up again. With an end of 0 no time is counted for it any more.
    trade->good.timeLeft = kSaleWithdrawn;
    trade->saleEnds = 0;
    if (!saved(server, *c, before))
        return answer(server, session, kRequestCancel, kGameRefused, "the accounts file cannot be written");
    server.log(session, "the sale of slot " + number(slot) + " withdrawn");
    server.send(session, messageOf(msg::kUpdateTrade).u8(slot).u8(kUpdateState).u32(kSaleWithdrawn));
    answer(server, session, kRequestCancel, kGameDone);
}

}  // namespace devserver
