// The purchase (21,8), one handler for every shop: the silver shop, the
// stones mall (whose rows the catch screen's charms and the strengthening
// stones are bought from too), the discount mall and the glamour shop. It
// charges what the client's cells of that shop show, and checks what the
// client checks and what it cannot see.

#include "Data/GlobalData.h"
#include "Lists/SVCommodityCell.h"
#include "devserver/AccountStore.h"
#include "devserver/DevWorld.h"
#include "devserver/Handlers.h"
#include "devserver/Rewards.h"

namespace devserver {

namespace {

using coreframework::CFMessageReader;

// The values are those of the request's kind byte, which is compared with them directly, so they
// cannot be renumbered alone. A byte above 3 falls to the default case of findRow and is refused.
enum ShopKind : std::uint8_t { kSilverShop = 0, kStonesMall = 1, kDiscountMall = 2, kGlamourShop = 3 };
enum class Currency { Silver, Gold, Prestige };

// A mall or glamour row id holds its tab in the digits above the last four: 50012 / 10000 is 5, a
// discount row, and 10003 / 10000 is 1.
constexpr std::uint32_t kDiscountTab = 5;
constexpr std::uint32_t kGlamourTab = 1;
constexpr std::uint16_t kMaxCount = 99;

// What one purchase asks for, once its row and good are known.
struct Order {
    // Points into the world's tables; the order does not own the row.
    const GoodsRow* row = nullptr;
    std::uint32_t itemType = 0;
    Currency currency = Currency::Silver;
    std::uint64_t unitPrice = 0;
};

std::string number(std::uint64_t n) { return std::to_string(n); }

// The row of the shop kind; nullptr, with `why` saying why, when there is none.
const GoodsRow* findRow(const DevWorld& world, const CharacterState& c, std::uint8_t kind, std::uint32_t rowId,
                        std::string& why) {
    const GoodsRow* row = nullptr;
    switch (kind) {
        case kSilverShop: {
            // The last three digits of the building's id are its level: an id ending in 007 gives
            // 7, and a row that asks for level 8 is then refused.
            const std::uint32_t petRoom = c.buildings.petRoom % 1000;
            row = world.shopRow(rowId);
            if (!row || row->petRoomLevel > petRoom)
                why = "no shop row " + number(rowId) + " at pet room level " + number(petRoom);
            break;
        }
        case kStonesMall:
            // The stones mall's own tab and the rows other screens sell from;
            // the discount tab is the discount mall's.
            row = world.mallRow(rowId);
            // Refusing tab 5 here matters because this kind charges the full goldCost and does not
            // look at discountMallOpened; a discount row must come in as kDiscountMall.
            if (!row || rowId / 10000 == kDiscountTab) why = "no mall row " + number(rowId);
            break;
        case kDiscountMall:
            row = rowId / 10000 == kDiscountTab ? world.mallRow(rowId) : nullptr;
            if (!row) {
                why = "no discount row " + number(rowId);
            } else if (!c.discountMallOpened) {
                why = "the discount mall is closed";
            }
            break;
        case kGlamourShop:
            row = rowId / 10000 == kGlamourTab ? world.glamourRow(rowId) : nullptr;
            if (!row) why = "no glamour row " + number(rowId);
            break;
        default:
            why = "no shop of kind " + number(kind);
            break;
    }
    // `why` decides, not `row`: a row can be found and still be refused, as when the pet room is
    // too low or the discount mall is closed. The caller therefore has to pass `why` in empty.
    return why.empty() ? row : nullptr;
}

// The price of one piece as that shop's cell shows it.
std::uint64_t unitPrice(const DevWorld& world, std::uint8_t kind, const Order& order, const ItemRow& item,
                        std::uint32_t index) {
    switch (kind) {
        case kSilverShop:
            return item.coinCost;
        case kDiscountMall: {
            // Every good of the tab at its first row's discount.
            const GoodsRow* first = world.firstMallRow(kDiscountTab);
            GLOBAL_ITEM_INFO goods;
            goods.Gold_cost = item.goldCost;
            // The field is a percentage of the full price: 80 gives the factor 0.8 and 100 gives
            // 1. With no first row in the tab the factor is 1, the full price.
            const float discount = first ? static_cast<float>(first->discount) / 100.f : 1.f;
            return SVCommodityCell::shownPrice(goods, BUY_COMMODITY_COST_GOLD, discount);
        }
        case kGlamourShop:
            // The prices run parallel to the row's items. The index is not checked here; onBuyItem
            // has already refused one beyond the prices of a glamour row.
            return order.row->prices[index];
        default:
            return item.goldCost;
    }
}

std::uint64_t balanceOf(const CharacterState& c, Currency currency) {
    switch (currency) {
        case Currency::Silver:
            return c.avatar.silver;
        case Currency::Prestige:
            return c.avatar.charmPoints;
        case Currency::Gold:
            break;
    }
    // Stones are held as two balances that are spent as one. The first is widened before the
    // addition, so the sum is made in 64 bits.
    return std::uint64_t{c.account.giftGold} + c.account.boughtGold;
}

}  // namespace

// The checks come first and leave the character alone; then the price is taken, the goods are
// granted and the accounts are saved; only then does anything but a refusal go out. A failed grant
// or save puts the earlier character back, so the client is never told of a purchase that was not
// kept.
void onBuyItem(ServerContext& server, Session& session, const CFMessageReader& in) {
    CharacterState* c = playingCharacter(server, session, "a purchase");
    if (!c) return;
    auto answer = [&](std::uint32_t result, const std::string& why) {
        if (result != kGameDone) server.log(session, "purchase refused: " + why);
        server.send(session, messageOf(msg::kItemResult).u32(result).u32(kItemHandleBuy));
    };
    const DevWorld& world = server.world();
    const std::uint8_t kind = in.u8(10);
    // Row, index and count are 16-bit fields behind the kind byte. A row id thus ends at 65535,
    // which leaves tabs up to 6.
    const std::uint32_t rowId = in.u16(11);
    const std::uint32_t index = in.u16(13);
    const std::uint32_t count = in.u16(15);

    std::string why;
    Order order;
    order.row = findRow(world, *c, kind, rowId, why);
    if (!order.row) return answer(kGameRefused, why);
    // Later steps use the index without another check, so both lists are tested before the first
    // access. Only the glamour shop reads prices from the row.
    if (index >= order.row->items.size())
        return answer(kGameRefused, "row " + number(rowId) + " has no good at " + number(index));
    if (kind == kGlamourShop && index >= order.row->prices.size())
        return answer(kGameRefused, "row " + number(rowId) + " has no price at " + number(index));
    order.itemType = order.row->items[index];
    // An item id of 0 is an empty place in the row. Reward items are turned away as well, though a
    // row may list them.
    if (order.itemType == 0 || GlobalData::isRewardItem(order.itemType))
        return answer(kGameRefused, "row " + number(rowId) + " sells nothing at " + number(index));
    const ItemRow* item = world.item(order.itemType);
    if (!item) return answer(kGameRefused, "item " + number(order.itemType) + " is not in itemtype.txt");
    if (order.row->vipLevel > c->account.vipLevel)
        return answer(kGameRefused, "it needs VIP level " + number(order.row->vipLevel));
    // Zero has to be refused here: it would pass the tests of room and balance below and end as a
    // purchase of nothing for 0.
    if (count < 1 || count > kMaxCount) return answer(kGameRefused, number(count) + " pieces are not 1 to 99");

    // Charms are counters on the avatar and take no room, so `charm` switches the bag test off.
    // Other goods need a free cell for each piece: 5 pieces need 5 cells.
    const Charm* charm = charmOf(order.itemType);
    if (!charm && freeBagCells(world, *c).size() < count)
        return answer(kBagFull, "the bag has no room for " + number(count) + " pieces");
    // The counter is 16 bits wide. With 65530 held, 5 more reach 65535 and are allowed, while 6
    // would wrap and are refused. The narrowing cast further down relies on this.
    if (charm && std::uint32_t{charmCount(c->avatar, charm->field)} + count > 0xffff)
        return answer(kGameRefused, "no more charms can be held");

    order.currency = kind == kSilverShop    ? Currency::Silver
                     : kind == kGlamourShop ? Currency::Prestige
                                            : Currency::Gold;
    order.unitPrice = unitPrice(world, kind, order, *item, index);
    // Multiplied in 64 bits, so a large unit price times 99 is compared with the balance in full.
    const std::uint64_t total = order.unitPrice * count;
    if (balanceOf(*c, order.currency) < total)
        return answer(kGameRefused, "it costs " + number(total) +
                                        (order.currency == Currency::Silver ? " silver"
                                         : order.currency == Currency::Gold ? " stones"
                                                                            : " prestige"));

    // Copied after the last check and before the first change, since this is what both failure
    // paths below restore.
    const CharacterState before = *c;
    const auto price = static_cast<std::uint32_t>(total);
    switch (order.currency) {
        case Currency::Silver:
            c->avatar.silver -= price;
            break;
        case Currency::Gold:
            spendGold(*c, price);
            break;
        case Currency::Prestige:
            c->avatar.charmPoints -= price;
            break;
    }
    // Each piece into the next free cell of the bag, with its (21,20).
    std::vector<coreframework::CFMessageWriter> pieces;
    // A charm raises its counter directly and leaves `pieces` empty; its new count gets its own
    // push below. Other goods go through grantRewards, which fills `pieces`, or `why` when it
    // fails.
    if (charm) {
        setCharmCount(c->avatar, charm->field, static_cast<std::uint16_t>(charmCount(c->avatar, charm->field) + count));
    } else if (!grantRewards(world, *c, {{order.itemType, count}}, pieces, why)) {
        *c = before;
        return answer(kGameRefused, why);
    }
    // Saved before the first push, because a push that has gone out could not be taken back if the
    // file failed.
    if (!server.accounts().save()) {
        *c = before;
        return answer(kGameRefused, "the accounts file cannot be written");
    }
    server.log(session, "bought " + number(count) + " of item " + number(order.itemType) + " from row " +
                            number(rowId) + " for " + number(total));
    switch (order.currency) {
        case Currency::Silver:
            server.send(session, avatarUpdate(UPDATE_AVATAR_SILVER, c->avatar.silver));
            break;
        case Currency::Gold:
            // Both balances are pushed, as the price was tested against their sum and not against
            // one of them.
            server.send(session, accountUpdate(UPDATE_ACCOUNT_GIFT_GOLD, c->account.giftGold));
            server.send(session, accountUpdate(UPDATE_ACCOUNT_BOUGHT_GOLD, c->account.boughtGold));
            break;
        case Currency::Prestige:
            server.send(session, avatarUpdate(UPDATE_AVATAR_CHARM, c->avatar.charmPoints));
            break;
    }
    // The pushes hold the new totals, not the differences, and the answer follows them, so the
    // client has the new state when it learns the result.
    if (charm) server.send(session, avatarUpdate(charm->field, charmCount(c->avatar, charm->field)));
    for (const coreframework::CFMessageWriter& piece : pieces) server.send(session, piece);
    answer(kGameDone, std::string());
}

}  // namespace devserver
