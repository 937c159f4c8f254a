#pragma once

// The shop that opened a purchase pop-up, and with it the currency and the
// price column the pop-up checks.
enum GLOBAL_CONSUMPTION_TYPE : int {
    CONSUMPTION_TYPE_COIN = 0,      // ShopScene: silver against "Coin_cost"
    CONSUMPTION_TYPE_GOLD = 1,      // MallScene: both gold balances against "Gold_cost"
    CONSUMPTION_TYPE_DISCOUNT = 2,  // DiscountMallScene: as 1, against the price its cell shows
    CONSUMPTION_TYPE_GLAMOUR = 3,   // GlamourShopScene: prestige against its row's price
};

// What every shop offers the purchase pop-up it hosts. The pop-up finds its
// host as the parent of its scene node, which the shop added to itself.
class BuySceneDelegate {
public:
    // Turns the shop's menu and goods cells on (true) or off (false).
    virtual void setForbidTouch(bool enabled) = 0;
    // Sends the purchase request for the good last tapped and waits for the answer.
    virtual void buyItem(int count) = 0;

protected:
    ~BuySceneDelegate() = default;
};
