#include "Scenes/Town/TownNeighbours.h"

#include "Data/GlobalData.h"
#include "Scenes/Town/MainScene.h"
#include "engine/base/Log.h"

namespace {

// A holder node whose first child is a placeholder panel, as the overlays'
// factories return them.
engine::Node* placeholderHolder(const std::string& className) {
    engine::Node* holder = engine::Node::create();
    holder->addChild(PlaceholderPanel::create(className));
    engine::log("%s: placeholder panel created", className.c_str());
    return holder;
}

// The welfare gifts asked of the welfare screen, in its order.
enum OnlineRewardType {
    ONLINE_REWARD_ONLINE = 0,
    ONLINE_REWARD_MONEY,
    ONLINE_REWARD_VIGOUR_S,
    ONLINE_REWARD_GOLD,
    ONLINE_REWARD_EGG,
    ONLINE_REWARD_LV,
    ONLINE_REWARD_SYMBOL,
    ONLINE_REWARD_VIGOUR_L,
};

constexpr std::uint8_t kNoTalismanGift = 255;
constexpr std::uint8_t kMostLevelGifts = 5;

}  // namespace

namespace townneighbours {

engine::Node* friendPanel() { return placeholderHolder("FriendScene"); }
engine::Node* goldenCatPanel() { return placeholderHolder("GoldenCatScene"); }

void setBackgroundMask(engine::Node* panelLayer) {
    if (auto* panel = dynamic_cast<PlaceholderPanel*>(panelLayer)) panel->setBackgroundMask();
}

int goldenNum() {
    GlobalData* data = GlobalData::sharedData();
    const int allowed = static_cast<int>(data->getVIPInfo(data->getAccountInfo().vipLevel).TaxesTimes);
    return allowed - static_cast<int>(data->getAvatarInfo().paidCollectsUsed);
}

bool isRewardOpen(int type, std::int64_t onlineCountdown, std::int64_t symbolCountdown) {
    GlobalData* data = GlobalData::sharedData();
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    switch (type) {
        case ONLINE_REWARD_ONLINE:
            return data->getOnlineAwardInfo(avatar.onlineGift).AwardID != 0 && onlineCountdown <= 0;
        case ONLINE_REWARD_MONEY:
            return !(avatar.giftsTakenToday & kDailyGiftSilver);
        case ONLINE_REWARD_VIGOUR_S:
            return !(avatar.giftsTakenToday & kDailyGiftSmallVigour);
        case ONLINE_REWARD_GOLD:
            return !(avatar.giftsTakenToday & kDailyGiftGold);
        case ONLINE_REWARD_EGG:
            return !(avatar.giftsTakenToday & kDailyGiftEgg);
        case ONLINE_REWARD_LV:
            return avatar.levelGiftsTaken < data->getMainCityLevel() / 10 && avatar.levelGiftsTaken < kMostLevelGifts;
        case ONLINE_REWARD_SYMBOL:
            return avatar.talismanGift != kNoTalismanGift && symbolCountdown <= 0;
        case ONLINE_REWARD_VIGOUR_L:
            return avatar.fruitState == 0;
        default:
            return false;
    }
}

bool checkAreaOpened(std::uint32_t areaId) {
    GlobalData* data = GlobalData::sharedData();
    return data->getAreaInfo(areaId).AreaID == areaId && areaId != 0 && areaId <= data->getAvatarInfo().currentArea;
}

}  // namespace townneighbours

PlaceholderPanel* PlaceholderPanel::create(const std::string& className) {
    return engine::createAutoreleasedWith<PlaceholderPanel>([&](PlaceholderPanel* panel) {
        panel->m_className = className;
        // Found by its class's name, as a layout's member name would find it.
        panel->setName(className);
        return panel->init();
    });
}

bool PlaceholderPanel::init() {
    if (!Layer::init()) return false;
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool PlaceholderPanel::touchBegan(engine::Touch*) { return true; }

void PlaceholderPanel::touchEnded(engine::Touch*) { close(); }

void PlaceholderPanel::close() {
    engine::RefPtr<engine::Node> keep(this);
    if (engine::Node* holder = getParent()) {
        if (holder->getParent()) holder->removeFromParentAndCleanup(true);
    }
    if (MainScene* town = MainScene::sharedTown()) town->setForbidTouch(true);
}
