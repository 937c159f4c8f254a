/*
 * Runs the gift panel: a scrolling list with one row and claim button per gift type, sorted by
 * whether the gift can be taken now. On entering, the shared time labels are made first and the
 * rows after them, because the rows take those labels in. A one-second timer runs down two
 * millisecond countdowns and opens their buttons at zero. Pressing a button sends a request and
 * notes which claim is out, and the network handlers act on an answer only when it matches that
 * claim. What has been taken is read from GlobalData, so rows are refreshed from there rather than
 * from the answer itself.
 */
#include "Scenes/Social/OnlineScene.h"

#include <algorithm>

#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Social/WelfareMessages.h"
#include "Shell/SceneManager.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using namespace welfaremsg;

namespace {

const engine::Color3B kLabelColour{244, 116, 27};
const engine::Color3B kOutlineColour{0, 0, 0};

GlobalData* data() { return GlobalData::sharedData(); }

// The ceiling comes from the main city building's own record, so it follows that building. The
// fruit claim is refused at or above it, and the daily vigour gift is worked out from it.
std::uint32_t vigourCap() {
    GlobalData* store = data();
    return store->getBuildingDetailInfo(store->getBuildingInfo().mainCity).Trop_Store_Max;
}

std::string key(int type) { return engine::formatString("%d", type); }

// The level row's text for the next gift: n gifts taken, the coupons of gift n + 1.
std::string levelGiftText(std::uint32_t taken, std::uint32_t coupons) {
    // One gift falls due every ten main city levels, so with 3 gifts taken the text names level
    // 40, the level of the fourth.
    return engine::formatString("主城升到%d级，可领取礼券%d个", static_cast<int>((taken + 1) * 10),
                                static_cast<int>(coupons));
}

}  // namespace

// ------------------------------------------------------------------ the rule

bool OnlineScene::isRewardOpen(ONLINE_REWARD_TYPE type, std::int64_t onlineCountdown, std::int64_t symbolCountdown) {
    // This one rule both sorts the rows and sets the buttons of the daily and level gifts. The two
    // countdowns are passed in, in milliseconds, so the rule itself reads only the store.
    GlobalData* store = data();
    const SAvatarInfoToClient avatar = store->getAvatarInfo();
    switch (type) {
        case ONLINE_REWARD_ONLINE:
            // An AwardID of 0 means no online gift is left, so the row stays closed even with the
            // countdown at zero.
            return store->getOnlineAwardInfo(avatar.onlineGift).AwardID != 0 && onlineCountdown <= 0;
        case ONLINE_REWARD_MONEY:
            // Each daily gift has its own bit in giftsTakenToday; a set bit means it was taken.
            return !(avatar.giftsTakenToday & kDailyGiftSilver);
        case ONLINE_REWARD_VIGOUR_S:
            return !(avatar.giftsTakenToday & kDailyGiftSmallVigour);
        case ONLINE_REWARD_GOLD:
            return !(avatar.giftsTakenToday & kDailyGiftGold);
        case ONLINE_REWARD_EGG:
            return !(avatar.giftsTakenToday & kDailyGiftEgg);
        case ONLINE_REWARD_LV:
            // The integer division gives the gifts earned so far: at level 39 it is 3, so with 3
            // taken the row is closed, and level 40 opens it. The second test stops the gifts at
            // kMostLevelGifts however high the city goes.
            return avatar.levelGiftsTaken < store->getMainCityLevel() / 10 && avatar.levelGiftsTaken < kMostLevelGifts;
        case ONLINE_REWARD_SYMBOL:
            return avatar.talismanGift != kSymbolClosed && symbolCountdown <= 0;
        case ONLINE_REWARD_VIGOUR_L:
            return avatar.fruitState == 0;
    }
    return false;
}

std::uint32_t OnlineScene::vigourAmount() { return GlobalData::getDailyVigourGift(vigourCap()); }

std::int64_t OnlineScene::onlineCountdownStart(const GLOBAL_ONLINEAWARD_INFO& gift) {
    // Lastingonline counts minutes and the stored time milliseconds. A gift of 5 minutes with
    // 120000 ms already counted leaves 300000 - 120000 = 180000. The subtraction is done unsigned,
    // where wrapping is defined, and then read as signed, so time counted beyond the need turns
    // negative and is raised to 0.
    const auto needed = static_cast<std::int32_t>(gift.Lastingonline * 60000u);
    const auto counted = static_cast<std::int32_t>(data()->getAvatarCDInfo().onlineGiftTime);
    return std::max<std::int32_t>(
        0, static_cast<std::int32_t>(static_cast<std::uint32_t>(needed) - static_cast<std::uint32_t>(counted)));
}

std::int64_t OnlineScene::symbolCountdownStart() {
    GlobalData* store = data();
    // The symbol's waiting time sits in the same award table as the online gifts, looked up by
    // talismanGift. From there the sum is the one used for the online gift.
    const GLOBAL_ONLINEAWARD_INFO row = store->getOnlineAwardInfo(store->getAvatarInfo().talismanGift);
    const auto needed = static_cast<std::int32_t>(row.Lastingonline * 60000u);
    const auto counted = static_cast<std::int32_t>(store->getAvatarCDInfo().talismanGiftTime);
    return std::max<std::int32_t>(
        0, static_cast<std::int32_t>(static_cast<std::uint32_t>(needed) - static_cast<std::uint32_t>(counted)));
}

std::string OnlineScene::remainingTimeText(std::int64_t countdown) {
    // Whole minutes, then the seconds left over: 125000 ms reads as 2 and 5. Minutes do not roll
    // over into hours, so 3900000 ms shows 65 and 0.
    return engine::formatString("%u分%u秒", static_cast<unsigned>(countdown / 60000),
                                static_cast<unsigned>((countdown / 1000) % 60));
}

// ------------------------------------------------------------------ the panel

OnlineScene::OnlineScene() {
    // The frame sheet has to be in the cache before any row is built, since row, icon holder and
    // claim button are all created by frame name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    m_timer = coreframework::FrameTimer::timerWithTarget(this, schedule_selector(OnlineScene::onTimer), 1.f);
    m_timer->validate();
    coreframework::CFNetwork::sharedNetwork()->addDelegate(this);
}

OnlineScene::~OnlineScene() {
    // The timer and the network both hold a way to call this object, so both are cut off before it
    // goes; a later tick or message would otherwise reach a destroyed panel.
    m_timer->invalidate();
    coreframework::CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler OnlineScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", OnlineScene::pressedButton);
    return nullptr;
}

bool OnlineScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDaily", engine::MenuItem, m_btnDaily);
    return false;
}

// Checks that the layout supplied both buttons, then creates the dictionary in which the rows
// register their claim buttons. Until it exists, getButton() finds nothing and setButtonEnabled()
// does nothing.
void OnlineScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    if (!m_btnClose || !m_btnDaily) ENGINE_ASSERT_BOX();
    setKeypadEnabled(true);
    m_dicButtons = engine::Dictionary::create();
}

void OnlineScene::onEnter() {
    LayoutScreen<OnlineScene>::onEnter();
    // The labels must exist before the list is built: the online, symbol and fruit rows place them
    // while being created, and a null label is simply left out.
    initTimeLabel();
    updataOnlineRewardList();
}

CFLabelStroke* OnlineScene::makeLabel(const std::string& text, float width) {
    CFLabelStroke* label = CFLabelStroke::create(text, engine::Size(width, 40), engine::TextAlignment::Left,
                                                 engine::VerticalTextAlignment::Center, kFont, kFontSize);
    // Anchored at the left edge and half height, so the x given to a label is where its text box
    // starts and its y is the middle of the line.
    label->setAnchorPoint(engine::Point(0, 0.5f));
    label->setColor(kLabelColour);
    label->setStroke(1, kOutlineColour);
    return label;
}

void OnlineScene::placeLabel(CFLabelStroke* label, engine::Node* row, const engine::Point& at) {
    if (!label) return;
    // Taking the label off its old row drops that row's hold on it, so this reference keeps it
    // alive until the new row has it. No cleanup is asked for, because the label is only moving.
    engine::RefPtr<CFLabelStroke> keep(label);
    if (label->getParent()) label->removeFromParentAndCleanup(false);
    label->setPosition(at);
    row->addChild(label);
}

void OnlineScene::initTimeLabel() {
    // Labels from an earlier entry may still sit in a row. They are taken out before the members
    // are replaced, or the old text would stay on screen beside the new.
    for (CFLabelStroke* label :
         {m_lblOnlineTime.get(), m_lblSymbolTime.get(), m_lblFruit.get(), m_lblOnlineReward.get()})
        if (label && label->getParent()) label->removeFromParentAndCleanup(true);
    m_lblOnlineTime = makeLabel("00:00:00", 160);
    m_lblSymbolTime = makeLabel("00:00:00", 160);
    m_lblFruit = makeLabel("未成熟　", 160);
    m_lblOnlineReward = makeLabel("", 300);
    updateOnlineRewardLabel();
}

void OnlineScene::updateOnlineRewardLabel() {
    if (!m_lblOnlineReward) return;
    GlobalData* store = data();
    const GLOBAL_ONLINEAWARD_INFO gift = store->getOnlineAwardInfo(store->getAvatarInfo().onlineGift);
    std::string text = "可领取";
    for (std::size_t i = 0; i < gift.Rewards.size(); ++i) {
        const GLOBAL_ITEM_REWARD& reward = gift.Rewards[i];
        // Each round feeds the text so far back in as the first argument and adds one item with
        // its count. The last item ends with a space instead of a comma; a gift with no rewards
        // leaves just the opening words.
        text = engine::formatString(i + 1 == gift.Rewards.size() ? "%s%s%u个　" : "%s%s%u个，", text.c_str(),
                                    store->getItemInfo(reward.ItemID).Name, reward.Count);
    }
    m_lblOnlineReward->setString(text);
}

// Rebuilds the whole list. The order, the container height and the scroll view must be ready
// before the first row is created, because each row works out its button's place from them.
void OnlineScene::updataOnlineRewardList() {
    if (m_scrollView) m_scrollView->removeFromParentAndCleanup(true);
    m_scrollView.reset();
    m_rowOrder.clear();
    // This label belongs to the level row that has just been removed, and no new one is made once
    // all level gifts are taken, so the pointer must not outlive the row.
    m_lblLevelReward = nullptr;

    const bool levelRow = data()->getAvatarInfo().levelGiftsTaken < kMostLevelGifts;
    // Two passes over the types: the first collects those that can be taken, the second the rest.
    // Within each group the enum's order is kept.
    for (const bool open : {true, false}) {
        for (int type = 0; type < kRewardTypes; ++type) {
            const auto gift = static_cast<ONLINE_REWARD_TYPE>(type);
            if (gift == ONLINE_REWARD_LV && !levelRow) continue;
            if (isRewardOpen(gift, m_onlineRewardCD, m_symbolRewardCD) == open) m_rowOrder.push_back(gift);
        }
    }
    const float n = static_cast<float>(m_rowOrder.size());
    // There is one gap fewer than there are rows: three rows need three heights and two gaps.
    m_containerHeight = kRowHeight * n + kRowGap * n - kRowGap;

    m_scrollView = engine::ScrollView::create(engine::Size(kViewWidth, kViewHeight));
    m_scrollView->setDirection(engine::ScrollView::Direction::Vertical);
    m_scrollView->setPosition(engine::Point(23, 18));
    m_scrollView->setContentSize(engine::Size(kContainerWidth, m_containerHeight));
    // The content is measured from its bottom edge, so this offset brings its top level with the
    // top of the view and the list opens at the first row.
    m_scrollView->setContentOffset(engine::Point(0, kViewHeight - m_containerHeight));

    // The old buttons went with the old scroll view; emptying the dictionary keeps a type without
    // a new row from finding a stale one.
    if (m_dicButtons) m_dicButtons->removeAllObjects();
    for (std::size_t k = 0; k < m_rowOrder.size(); ++k) {
        engine::Node* row = createOnlineReWardList(m_rowOrder[k]);
        if (!row) continue;
        const float h = row->getContentSize().height;
        const float kf = static_cast<float>(k);
        // Rows are anchored at their bottom left and laid from the top down. Row 0 sits one row
        // height below the top, and each later one a height and a gap further down. A row that
        // could not be created leaves its place empty.
        row->setPosition(engine::Point(0, m_containerHeight - h * kf - h - kRowGap * kf));
        m_scrollView->addChild(row);
    }
    addChild(m_scrollView.get());
}

// Builds one row and its claim button. The row comes back for the caller to place, while the
// button is added straight to the scroll view. Without a row frame it returns null before any
// button is made.
engine::Node* OnlineScene::createOnlineReWardList(ONLINE_REWARD_TYPE type) {
    engine::Sprite* row = engine::Sprite::createWithSpriteFrameName(kRowFrame);
    if (!row) {
        engine::log("OnlineScene: no %s, the row of gift %d is left out", kRowFrame, static_cast<int>(type));
        return nullptr;
    }
    row->setAnchorPoint(engine::Point(0, 0));
    row->setScaleX(kRowStretch);
    const float h = row->getContentSize().height;

    if (engine::Sprite* holder = engine::Sprite::createWithSpriteFrameName(kIconHolderFrame)) {
        holder->setPosition(engine::Point(0.8f * holder->getContentSize().width, h / 2));
        row->addChild(holder);
        engine::Sprite* icon = nullptr;
        switch (type) {
            case ONLINE_REWARD_ONLINE:
                icon = engine::Sprite::createWithSpriteFrameName("Main_onlineBtn_Press.png");
                break;
            case ONLINE_REWARD_MONEY:
                icon = engine::Sprite::create("ItemIcon/yinbi.png");
                break;
            case ONLINE_REWARD_VIGOUR_S:
            case ONLINE_REWARD_VIGOUR_L:
                icon = engine::Sprite::create("ItemIcon/huoli.png");
                break;
            case ONLINE_REWARD_GOLD:
            case ONLINE_REWARD_LV:
                icon = engine::Sprite::create("ItemIcon/daijinjuan.png");
                break;
            case ONLINE_REWARD_EGG:
                icon = engine::Sprite::create("ItemIcon/modan_03.png");
                break;
            case ONLINE_REWARD_SYMBOL:
                icon = engine::Sprite::createWithSpriteFrameName("Main_btnSymbol_Normal.png");
                break;
        }
        if (icon) setCellIcon(icon, holder);
    }

    engine::MenuItemSprite* button = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName(kClaimFrame), engine::Sprite::createWithSpriteFrameName(kClaimFrame),
        engine::Sprite::createWithSpriteFrameName(kClaimFrame), this, menu_selector(OnlineScene::getOnlineReward));
    // The tag carries the gift type to getOnlineReward(), which has nothing else to tell the
    // buttons apart.
    button->setTag(type);
    engine::Menu* menu = engine::Menu::createWithItem(button);
    const float k = static_cast<float>(std::find(m_rowOrder.begin(), m_rowOrder.end(), type) - m_rowOrder.begin());
    // The content size does not include the node's scale, so the stretch is multiplied in to find
    // the row's right edge as drawn.
    const float rowWidth = row->getContentSize().width * kRowStretch;
    // The menu is not a child of the row, so its place is given in the scroll view's content. The
    // height is the row's own bottom edge plus half a row, which centres the button on it.
    menu->setPosition(engine::Point(rowWidth - 0.4f * button->getContentSize().width,
                                    m_containerHeight - h * k - h / 2 - kRowGap * k));
    if (m_scrollView) m_scrollView->addTouchableChild(menu, kButtonZOrder, -1);
    // Registered before the switch below, because onlineReward(), symbolReward() and
    // vigourReward() look their button up here to switch it on or off.
    if (m_dicButtons) m_dicButtons->setObject(button, key(type));

    GlobalData* store = data();
    const engine::Point middle(80, 0.5f * h);
    switch (type) {
        case ONLINE_REWARD_ONLINE:
            setCellTitle("在线礼包", row);
            placeLabel(m_lblOnlineReward.get(), row, engine::Point(80, 0.2f * h + 2));
            placeLabel(m_lblOnlineTime.get(), row, middle);
            onlineReward();
            break;
        case ONLINE_REWARD_MONEY:
            setCellTitle("领取银币", row);
            setCellReward(engine::formatString("每日登录可领取%d银两", static_cast<int>(kSilverAmount)), row);
            break;
        case ONLINE_REWARD_VIGOUR_S:
            setCellTitle("领取活力", row);
            setCellReward(engine::formatString("每日登录可领取%d活力", static_cast<int>(vigourAmount())), row);
            break;
        case ONLINE_REWARD_GOLD:
            setCellTitle("领取礼券", row);
            setCellReward("每日登录可领取10礼券", row);
            break;
        case ONLINE_REWARD_EGG:
            setCellTitle("领取宠物", row);
            setCellReward("每天登录可领取一只铜壳魔蛋", row);
            break;
        case ONLINE_REWARD_LV:
            setCellTitle("领取等级奖励", row);
            // The amount is kept as well as shown: when the claim is answered, it is the figure
            // the reward tip displays.
            m_nextLevelCoupons = store->getLevelReward();
            m_lblLevelReward =
                setCellReward(levelGiftText(store->getAvatarInfo().levelGiftsTaken, m_nextLevelCoupons), row);
            break;
        case ONLINE_REWARD_SYMBOL:
            setCellTitle("限时礼包(每晚22时~24时开启)", row);
            setCellReward("可领取一个初级捕捉符", row);
            placeLabel(m_lblSymbolTime.get(), row, middle);
            symbolReward();
            break;
        case ONLINE_REWARD_VIGOUR_L:
            setCellTitle("人参果(每日12~13时和18~19时成熟)", row);
            setCellReward("食用可恢复海量活力　", row);
            placeLabel(m_lblFruit.get(), row, middle);
            vigourReward();
            break;
    }
    // These rows have no refresh method, so their button is set here by the same rule that sorted
    // them. The online, symbol and fruit rows had theirs set in the switch. The range test relies
    // on the order of the enum.
    if (type >= ONLINE_REWARD_MONEY && type <= ONLINE_REWARD_LV)
        button->setEnabled(isRewardOpen(type, m_onlineRewardCD, m_symbolRewardCD));
    return row;
}

void OnlineScene::setCellIcon(engine::Sprite* icon, engine::Node* holder) {
    const engine::Size size = holder->getContentSize();
    icon->setPosition(engine::Point(size.width / 2, size.height / 2));
    const float width = icon->getContentSize().width;
    // Scales the icon to the holder's width less 5: a 120 wide icon in a 65 wide holder is drawn
    // at 0.5. An icon of no width is left unscaled to avoid dividing by zero.
    if (width > 0) icon->setScale((size.width - 5) / width);
    holder->addChild(icon);
}

void OnlineScene::setCellTitle(const std::string& text, engine::Node* row) {
    CFLabelStroke* label = makeLabel(text, 300);
    label->setPosition(engine::Point(80, 0.7f * row->getContentSize().height + 5));
    row->addChild(label);
}

// Hands the label back so that the level row's text can be rewritten after a claim without
// rebuilding the list.
CFLabelStroke* OnlineScene::setCellReward(const std::string& text, engine::Node* row) {
    CFLabelStroke* label = makeLabel(text, 300);
    label->setPosition(engine::Point(80, 0.2f * row->getContentSize().height + 2));
    row->addChild(label);
    return label;
}

engine::MenuItem* OnlineScene::getButton(ONLINE_REWARD_TYPE type) const {
    return m_dicButtons ? m_dicButtons->objectForKey<engine::MenuItem>(key(type)) : nullptr;
}

void OnlineScene::setButtonEnabled(ONLINE_REWARD_TYPE type, bool enabled) {
    if (engine::MenuItem* button = getButton(type)) button->setEnabled(enabled);
}

// ------------------------------------------------------------ rows in place

void OnlineScene::onlineReward() {
    GlobalData* store = data();
    // This copy is the gift being offered. The claim counts its items for the backpack check, and
    // the answer lists its rewards, so it must stay as it is until that answer has been shown.
    m_onlineGift = store->getOnlineAwardInfo(store->getAvatarInfo().onlineGift);
    if (m_onlineGift.AwardID == 0) {
        setButtonEnabled(ONLINE_REWARD_ONLINE, false);
        if (m_lblOnlineTime) m_lblOnlineTime->setString("已领完 ");
        if (m_lblOnlineReward) m_lblOnlineReward->setString("");
        return;
    }
    // A countdown is started only when none is running and the store does not already mark the
    // gift as ready. That lets the method be called again at any time without setting a running
    // countdown back.
    if (!store->getOnlineReward() && m_onlineRewardCD <= 0) m_onlineRewardCD = onlineCountdownStart(m_onlineGift);
    if (m_onlineRewardCD > 0) {
        setButtonEnabled(ONLINE_REWARD_ONLINE, false);
        if (m_lblOnlineTime) m_lblOnlineTime->setVisible(true);
        updateOnlineTimeout();
    } else {
        setButtonEnabled(ONLINE_REWARD_ONLINE, true);
        if (m_lblOnlineTime) {
            m_lblOnlineTime->setVisible(true);
            m_lblOnlineTime->setString("点击领取 ");
        }
    }
    updateOnlineRewardLabel();
}

void OnlineScene::symbolReward() {
    GlobalData* store = data();
    // While the symbol gift is closed there is nothing to count down to, so the row shows zeros
    // and a disabled button.
    if (store->getAvatarInfo().talismanGift == kSymbolClosed) {
        if (m_lblSymbolTime) m_lblSymbolTime->setString("00:00:00");
        setButtonEnabled(ONLINE_REWARD_SYMBOL, false);
        return;
    }
    // Same rule as for the online gift: a running countdown is kept, and one already marked as
    // ready is not started again.
    if (!store->getSymbolReward() && m_symbolRewardCD <= 0) m_symbolRewardCD = symbolCountdownStart();
    if (m_symbolRewardCD > 0) {
        setButtonEnabled(ONLINE_REWARD_SYMBOL, false);
        updateSymbolTimeout();
    } else {
        setButtonEnabled(ONLINE_REWARD_SYMBOL, true);
        if (m_lblSymbolTime) m_lblSymbolTime->setString("点击领取 ");
    }
}

void OnlineScene::vigourReward() {
    // A fruitState of 0 means the fruit can be eaten now; any other value keeps the button off.
    const bool ripe = data()->getAvatarInfo().fruitState == 0;
    setButtonEnabled(ONLINE_REWARD_VIGOUR_L, ripe);
    if (m_lblFruit) m_lblFruit->setString(ripe ? "已成熟　" : "未成熟　");
}

void OnlineScene::updateOnlineTimeout() {
    if (m_lblOnlineTime) m_lblOnlineTime->setString(remainingTimeText(m_onlineRewardCD));
}

void OnlineScene::updateSymbolTimeout() {
    if (m_lblSymbolTime) m_lblSymbolTime->setString(remainingTimeText(m_symbolRewardCD));
}

void OnlineScene::onTimer(float elapsed) {
    const float scale = engine::Director::getInstance()->getTimeScale();
    // Dividing by the director's time scale keeps the countdown apart from the game's speed: 2.0
    // elapsed at scale 2 takes off 1000 ms. A scale of 0 or less uses the elapsed time as it is.
    const float step = scale > 0.f ? elapsed / scale : elapsed;
    GlobalData* store = data();
    if (m_onlineRewardCD > 0) {
        m_onlineRewardCD = static_cast<std::int64_t>(static_cast<float>(m_onlineRewardCD) - step * 1000.f);
        updateOnlineTimeout();
        // The final tick can carry the count below zero; the claim text then replaces the time
        // just written. The flag set in the store keeps onlineReward() from starting the same wait
        // again.
        if (m_onlineRewardCD <= 0) {
            setButtonEnabled(ONLINE_REWARD_ONLINE, true);
            if (m_lblOnlineTime) m_lblOnlineTime->setString("点击领取 ");
            store->setOnlineReward(true);
        }
    }
    if (m_symbolRewardCD > 0) {
        m_symbolRewardCD = static_cast<std::int64_t>(static_cast<float>(m_symbolRewardCD) - step * 1000.f);
        updateSymbolTimeout();
        if (m_symbolRewardCD <= 0) {
            setButtonEnabled(ONLINE_REWARD_SYMBOL, true);
            if (m_lblSymbolTime) m_lblSymbolTime->setString("点击领取 ");
            store->setSymbolReward(true);
        }
    }
}

// ------------------------------------------------------------------ claims

void OnlineScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message, this); }

void OnlineScene::showTip(const std::string& text) { TipsDialog::sharedTipsDialog(text)->show(this); }

void OnlineScene::showRewardTip(std::uint32_t itemId, std::uint32_t amount) {
    RewardItemTips::create()->show(this, itemId, amount, 0);
}

// Checks what can be known locally, sends the request for the pressed gift and notes the claim.
// The silver, vigour, coupon and egg gifts share one message and leave the switch to be sent at
// the end; the others send their own and return.
void OnlineScene::getOnlineReward(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::MenuItem*>(sender);
    if (!button) return;
    m_lastPressed = button;
    GlobalData* store = data();
    const SAvatarInfoToClient avatar = store->getAvatarInfo();
    MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_EVERYDAYLOGINREWARD loginGift;
    switch (button->getTag()) {
        case ONLINE_REWARD_ONLINE: {
            const int items =
                static_cast<int>(std::count_if(m_onlineGift.Rewards.begin(), m_onlineGift.Rewards.end(),
                                               [](const GLOBAL_ITEM_REWARD& r) { return r.ItemID <= kLastRealItem; }));
            if (store->checkBackPackFull(items)) return showAlert("背包格子不够，请清理背包！");
            MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GET_REWARD request;
            request.type = kRewardOnline;
            welfaremsg::send(request);
            return m_awaiting.ask(this, Awaiting::OnlineGift);
        }
        case ONLINE_REWARD_MONEY:
            // The gift is remembered because the handler reads only a result code from the answer,
            // and picks the reward tip from this value.
            m_lastLoginGift = loginGift.gift = kLoginGiftSilver;
            break;
        case ONLINE_REWARD_VIGOUR_S:
            m_lastLoginGift = loginGift.gift = kLoginGiftVigour;
            break;
        case ONLINE_REWARD_GOLD:
            m_lastLoginGift = loginGift.gift = kLoginGiftCoupons;
            break;
        case ONLINE_REWARD_EGG:
            if (store->checkBackPackFull(1)) return showAlert("背包格子不够，请清理背包");
            loginGift.gift = kLoginGiftEgg;
            // The egg's success is a toast: no currency of an earlier claim may float.
            m_lastLoginGift = -1;
            break;
        case ONLINE_REWARD_LV:
            welfaremsg::send(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_10LEVELREWARD{});
            return m_awaiting.ask(this, Awaiting::LevelGift);
        case ONLINE_REWARD_SYMBOL: {
            if (avatar.lowTalismans > kMostSymbolsForClaim) return showAlert("您的初级捕捉符已经达到最大值！");
            MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GET_REWARD request;
            request.type = kRewardSymbol;
            welfaremsg::send(request);
            return m_awaiting.ask(this, Awaiting::SymbolGift);
        }
        case ONLINE_REWARD_VIGOUR_L:
            if (avatar.vigour >= vigourCap()) return showAlert("已经超过最大活力上限！");
            welfaremsg::send(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_GET_FRUIT{});
            return m_awaiting.ask(this, Awaiting::Fruit);
        default:
            return;
    }
    welfaremsg::send(loginGift);
    m_awaiting.ask(this, Awaiting::LoginGift);
}

void OnlineScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    // Buttons are matched by tag, not by pointer, so the two need different tags in the layout; if
    // they were equal, close would win.
    if (m_btnClose && m_btnClose->getTag() == tag) {
        keyBackClicked();
    } else if (m_btnDaily && m_btnDaily->getTag() == tag) {
        SceneManager::sharedManager()->replaceScene("DailyScene", true, nullptr);
    }
}

void OnlineScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

// ------------------------------------------------------------------ answers

void OnlineScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_awaiting.forget(); }

// Accepts an answer only if this claim is the one out and the message is long enough to read. A
// short message is logged and dropped, and the claim stays outstanding.
bool OnlineScene::takesAnswer(const CFMessageReader& in, Awaiting claim, std::size_t size, const char* what) {
    if (!m_awaiting.is(claim)) return false;
    if (!in.has(size)) {
        engine::log("OnlineScene: %s of %zu bytes dropped", what, in.length());
        return false;
    }
    return true;
}

void OnlineScene::onSocketDidReadData(engine::ByteBuffer* message) {
    const CFMessageReader in(message);
    // The length is tested first because category and id are read from the message head.
    if (!in.has(coreframework::kMessageHeadSize) || in.category() != kDataCategory) return;
    switch (in.id()) {
        case kGetRewardAck:
            return onRewardAck(in);
        case kFruitAck:
            return onFruitAck(in);
        case kLoginGiftAck:
            return onLoginGiftAck(in);
        case kLevelGiftAck:
            return onLevelGiftAck(in);
        case kUpdateAvatar:
            return onAvatarUpdate(in);
        default:
            return;
    }
}

void OnlineScene::onRewardAck(const CFMessageReader& in) {
    // Two claims share this answer: the online gift and the symbol. Which one is out decides the
    // type expected in byte 11, and a mismatch returns before the claim is marked as answered, so
    // the right answer can still come.
    if (!m_awaiting.is(Awaiting::OnlineGift) && !m_awaiting.is(Awaiting::SymbolGift)) return;
    if (!in.has(kGetRewardAckSize)) {
        engine::log("OnlineScene: reward answer of %zu bytes dropped", in.length());
        return;
    }
    const bool online = m_awaiting.is(Awaiting::OnlineGift);
    // The answer to another's claim (the town's, the sign-in's).
    if (in.u8(11) != (online ? kRewardOnline : kRewardSymbol)) return;
    m_awaiting.answered();
    const bool given = in.u8(10) == 0;
    GlobalData* store = data();
    if (!online) {
        if (!given) return showTip("领取失败");
        showTip("领取成功,获得初级捕捉符1个！ ");
        // The ready flag and the counted time are cleared before symbolReward(), which would
        // otherwise leave the countdown unstarted or start it too short.
        store->setSymbolReward(false);
        store->updateAvatarCDInfo(UPDATE_AVATAR_CD_TALISMAN_GIFT, 0);
        return symbolReward();
    }
    if (!given) return showTip("领取时长奖励失败");
    std::string text = "领取时长奖励成功！\n";
    bool listed = false;
    for (std::size_t i = 0; i < m_onlineGift.Rewards.size(); ++i) {
        const GLOBAL_ITEM_REWARD& reward = m_onlineGift.Rewards[i];
        // Rewards that pass isRewardItem() each get a tip of their own; the others are gathered
        // into one text. If none were gathered, the text holds only its heading and is not shown.
        if (GlobalData::isRewardItem(reward.ItemID)) {
            showRewardTip(reward.ItemID, reward.Count);
            continue;
        }
        const bool last = i + 1 == m_onlineGift.Rewards.size();
        text = engine::formatString(last ? "%s获得%s%u个!" : "%s获得%s%u个，", text.c_str(),
                                    store->getItemInfo(reward.ItemID).Name, reward.Count);
        listed = true;
    }
    if (listed) showTip(text);
    store->setOnlineReward(false);
    store->updateAvatarCDInfo(UPDATE_AVATAR_CD_ONLINE_GIFT, 0);
    // Comes last because it replaces m_onlineGift, which the loop above still reads. With the flag
    // and the counted time cleared, the gift the store now names starts from its full waiting
    // time.
    onlineReward();
}

void OnlineScene::onFruitAck(const CFMessageReader& in) {
    if (!takesAnswer(in, Awaiting::Fruit, kFruitAckSize, "fruit answer")) return;
    m_awaiting.answered();
    switch (in.u8(10)) {
        case 0:
            showTip("领取成功,恢复了海量活力！ ");
            // The button follows the store's fruitState, not this answer. The avatar update for
            // the fruit calls the same method, so the row ends up right whichever of the two
            // arrives first.
            return vigourReward();
        case 1:
            return showTip("不在领取时间范围");
        case 2:
            return showTip("已经领取过！");
        case 3:
            return showTip("活力达到上限");
        case 4:
            return showTip("系统错误");
        default:
            return;
    }
}

void OnlineScene::onLoginGiftAck(const CFMessageReader& in) {
    if (!takesAnswer(in, Awaiting::LoginGift, kLoginGiftAckSize, "login gift answer")) return;
    m_awaiting.answered();
    switch (in.u8(10)) {
        case 0:
            break;
        case 1:
            return showTip("非法参数");
        case 2:
            return showTip("已领取！");
        case 4:
            return showTip("背包已满！");
        default:
            return showTip("系统错误");
    }
    switch (m_lastLoginGift) {
        case kLoginGiftVigour:
            showRewardTip(kVigourId, vigourAmount());
            break;
        case kLoginGiftSilver:
            showRewardTip(kSilverId, kSilverAmount);
            break;
        case kLoginGiftCoupons:
            showRewardTip(kCouponId, kCouponAmount);
            break;
        // Covers the egg, for which the remembered gift is -1.
        default:
            showTip("领取成功");
            break;
    }
    m_lastLoginGift = -1;
    if (m_lastPressed) m_lastPressed->setEnabled(false);
}

void OnlineScene::onLevelGiftAck(const CFMessageReader& in) {
    if (!takesAnswer(in, Awaiting::LevelGift, kLevelGiftAckSize, "level gift answer")) return;
    m_awaiting.answered();
    switch (in.u8(10)) {
        case 0:
            break;
        case 1:
            return showTip("已领取！");
        case 2:
            return showTip("所有10级奖励领取完毕");
        default:
            return showTip("系统错误");
    }
    // Must come before the amount is refreshed below: at this point it still holds the coupons of
    // the gift just claimed.
    showRewardTip(kCouponId, m_nextLevelCoupons);
    GlobalData* store = data();
    const std::uint32_t level = store->getMainCityLevel();
    const std::uint32_t taken = store->getAvatarInfo().levelGiftsTaken;
    // At level 45 with 3 gifts taken, the row offers level 40 and the button stays on, as 4 >= 4.
    // With 4 taken it moves to level 50 and the button goes off, as 4 >= 5 fails. Once all gifts
    // are taken, the text is left alone and the button is switched off.
    if (taken < kMostLevelGifts && taken <= level / 10) {
        m_nextLevelCoupons = store->getLevelReward();
        if (m_lblLevelReward) m_lblLevelReward->setString(levelGiftText(taken, m_nextLevelCoupons));
        if (m_lastPressed) m_lastPressed->setEnabled(level / 10 >= taken + 1);
    } else if (m_lastPressed) {
        m_lastPressed->setEnabled(false);
    }
}

// Byte 10 names the avatar field that changed; only the three fields with a row that refreshes in
// place matter here.
void OnlineScene::onAvatarUpdate(const CFMessageReader& in) {
    if (!in.has(kUpdateSize)) {
        engine::log("OnlineScene: update of %zu bytes dropped", in.length());
        return;
    }
    // The dispatcher has applied the value already.
    switch (in.u8(10)) {
        case UPDATE_AVATAR_ONLINE_GIFT:
            // The first gift of a new day counts from nothing.
            if (data()->getAvatarInfo().onlineGift != kFirstOnlineGift) return;
            data()->updateAvatarCDInfo(UPDATE_AVATAR_CD_ONLINE_GIFT, 0);
            // onlineReward() leaves a running countdown alone, so the old one has to be cleared
            // for the new gift's time to be taken.
            m_onlineRewardCD = 0;
            return onlineReward();
        case UPDATE_AVATAR_TALISMAN_GIFT:
            return symbolReward();
        case UPDATE_AVATAR_FRUIT:
            return vigourReward();
        default:
            return;
    }
}
