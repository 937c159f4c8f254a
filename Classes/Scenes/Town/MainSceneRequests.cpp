// The town: what it asks the server and the answers it takes.
#include "Scenes/Town/MainScene.h"

#include "CoreFramework/CFMessageReader.h"
#include "Data/GlobalData.h"
#include "Scenes/Battles/BattleEntry.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Scenes/Shops/GoldenCatScene.h"
#include "Scenes/Town/AnnouncementScene.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/TipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using namespace townmsg;

// ------------------------------------------------------------------ requests

void MainScene::showLoading() { LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true); }

// Nothing when it is not shown.
void MainScene::dismissLoading() { LoadingDialog::sharedDialog()->dismiss(0, true); }

// Returns nothing, which lets the callers refuse in one statement with `return showAlert(...)`.
void MainScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

void MainScene::showTip(const std::string& text) { TipsDialog::sharedTipsDialog(text)->show(this); }

// Asks for the online-time gift after checking the room for it. Nothing is granted here:
// onRewardAck takes the answer, closes the loading dialog and announces the reward.
void MainScene::claimOnlineReward() {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ONLINEAWARD_INFO row = data->getOnlineAwardInfo(data->getAvatarInfo().onlineGift);
    // Only rewards with an id below 98000000 are counted, one cell each whatever their Count;
    // currencies need no room. A row with one item and two currencies therefore asks for 1 cell.
    const int cells =
        static_cast<int>(std::count_if(row.Rewards.begin(), row.Rewards.end(),
                                       [](const GLOBAL_ITEM_REWARD& r) { return r.ItemID < kFirstCurrencyId; }));
    if (data->checkBackPackFull(cells)) return showAlert("背包格子不够，请清理背包！");
    MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GET_REWARD request;
    request.type = kRewardOnline;
    send(request);
    // m_awaiting holds one request at a time, and onRewardAck ignores a reward answer unless it is
    // set to one of the two reward values.
    m_awaiting = Awaiting::OnlineReward;
    showLoading();
}

void MainScene::claimSymbolReward() {
    // The gift adds one talisman, so with 98 it may still be claimed and with 99 it is refused
    // before anything is sent.
    if (GlobalData::sharedData()->getAvatarInfo().lowTalismans >= kMaxLowTalismans)
        return showAlert("您的初级捕捉符已经达到最大值！");
    MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GET_REWARD request;
    request.type = kRewardSymbol;
    send(request);
    m_awaiting = Awaiting::SymbolReward;
    showLoading();
}

// Avatars with the flag go straight to the trade screen. For the others the list is fetched first:
// onTradeList stores the goods, and onTradeResult opens the screen.
void MainScene::enterTrade() {
    if (GlobalData::sharedData()->getAvatarInfo().flags & kAvatarFlagDirectEggTrade) {
        SceneManager::sharedManager()->replaceScene("TradeEggScene", true, nullptr);
        return;
    }
    // The answer is the whole list: appended to what is known, it would hold every good twice.
    GlobalData::sharedData()->clearTradeList();
    send(MSG_CLIENT2GAME_TRADE_CLIENT_REQUEST_PLAYER_TRADE{});
    m_awaiting = Awaiting::Trade;
    showLoading();
}

// Starts a battle on the map the player has unlocked, without going through the area hub. The
// costs are checked here first, so a refusal sends nothing and shows no loading dialog.
void MainScene::quickBattle() {
    GlobalData* data = GlobalData::sharedData();
    data->setBattleEnterAreaID(0);
    const std::uint32_t mapId = data->getMapUnlocked();
    const GLOBAL_MAP_INFO map = data->getMapInfo(mapId);
    // Kept for onNextSceneCreate, which looks up this map's Resource when the battle screen is
    // created, long after this method has returned.
    m_quickBattleMapID = mapId;
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    // The first cost not met decides the alert: vigour, then hero soul, then silver. Having
    // exactly the cost is enough, so 10 vigour passes a Cost3 of 10.
    if (avatar.vigour < static_cast<std::uint32_t>(map.Cost3)) return showAlert("活力不够，可用仙石补充！");
    if (avatar.heroSoul < static_cast<std::uint32_t>(map.Cost4)) return showAlert("武魂不够");
    if (avatar.silver < static_cast<std::uint32_t>(map.Cost1)) return showAlert("银两不够");
    send(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_CLICK_QUICK_BATTLE{});
    battlemsg::MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_ADD_PVE battle;
    battle.mapId = mapId;
    battlemsg::send(battle);
    // A battle is tracked by m_battleEntry, not by m_awaiting, so a disconnect has to cancel it
    // separately. Its answers arrive in the battle category and are passed on by
    // onSocketDidReadData.
    m_battleEntry.requestSent();
    showLoading();
    // With several missions of kind 1 the one latest in the list is set last; with none, nothing
    // is set.
    for (const SMissionInfo& mission : data->getMissionList())
        if (mission.kind == 1) data->setLastMission(data->getMissionInfo(mission.missionId));
}

// Two different answers can end this search: onComposeInfo opens the detail screen with the
// refining found, and onNpcResult opens the formula screen when there is none.
void MainScene::searchOwnRefining() {
    composemsg::sendSearchCompose(composemsg::ownName(GlobalData::sharedData()->getAvatarInfo()));
    m_awaiting = Awaiting::RefiningSearch;
    showLoading();
}

int MainScene::getBuyVigourCost(int n) {
    // The test comes before the cast, because a negative n would turn into a huge unsigned one: -1
    // would become 4294967295.
    return n < 1 ? 0 : static_cast<int>(GlobalData::getBuyVigourCost(static_cast<std::uint32_t>(n)));
}

std::uint32_t MainScene::getBuyVigourPrice() { return GlobalData::sharedData()->getBuyVigourPrice(); }

// The tag is how the answer is recognised later, so a caller must give answerVigourRefill the same
// askTag. If the dialog cannot be created, nothing is shown and nothing is bought.
void MainScene::askVigourRefill(engine::Node* parent, coreframework::CFDialogDelegate* delegate, int tag,
                                const VigourRefillOffer& offer) {
    GoldTipsDialog* dialog = GoldTipsDialog::create(
        CFDialog::kBackgroundImage, CFDialog::kButtonImage, CFDialog::kSecondButtonImage, "活力购买",
        engine::formatString("是否消耗%u仙石购买%d点活力? ", offer.price, static_cast<int>(offer.amount)), "否", "是",
        nullptr);
    if (!dialog) return;
    dialog->setTag(tag);
    dialog->setDelegate(delegate);
    dialog->show(parent, engine::Point(0, 0));
}

// `offer` is written only when the result is true; after a refusal it still holds what the caller
// put in. Only the recharge question uses `delegate` and `rechargeTag`, as the other two refusals
// are plain alerts.
bool MainScene::offerVigourRefill(engine::Node* parent, coreframework::CFDialogDelegate* delegate, int rechargeTag,
                                  VigourRefillOffer& offer) {
    GlobalData* data = GlobalData::sharedData();
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    // The cap comes from the main-city building's level data, and the number of refills a day from
    // the VIP level, so either can change between two calls.
    const std::uint32_t cap = data->getBuildingDetailInfo(data->getBuildingInfo().mainCity).Trop_Store_Max;
    const std::uint32_t allowance = data->getVIPInfo(data->getAccountInfo().vipLevel).BuyTroptimes;
    engine::log("buy vigour time: %d, max buy count: %d", static_cast<int>(avatar.vigourPurchases),
                static_cast<int>(allowance));
    // Being exactly at the cap is refused too. This also keeps the unsigned subtraction at the end
    // from wrapping round.
    if (avatar.vigour >= cap) {
        CFDialog::showAlert(parent, "已经超过最大活力上限！");
        return false;
    }
    // With an allowance of 3, a player who has bought 2 may buy the third; after 3 the refill is
    // refused.
    if (avatar.vigourPurchases >= allowance) {
        CFDialog::showAlert(parent, "已经超过最大购买活力次数！");
        return false;
    }
    const std::uint32_t price = getBuyVigourPrice();
    // Gold equal to the price is enough. When it falls short the player is offered a recharge, and
    // the refill is not resumed afterwards: it has to be started again.
    if (data->getTotalGlod() < price) {
        if (CFDialog* dialog = CFDialog::createPrompt("您的仙石不足,是否充值？ ", "否 ", "是 ", nullptr)) {
            dialog->setTag(rechargeTag);
            dialog->setDelegate(delegate);
            dialog->show(parent, engine::Point(0, 0));
        }
        return false;
    }
    offer.price = price;
    // A refill fills up to the cap, so the amount depends on what is left: with a cap of 150 and
    // 120 vigour it is 30, at the same price as for an empty store.
    offer.amount = cap - avatar.vigour;
    return true;
}

void MainScene::startVigourRefill(engine::Node* parent, coreframework::CFDialogDelegate* delegate, int rechargeTag,
                                  int askTag, const std::function<void()>& buy) {
    VigourRefillOffer offer;
    if (!offerVigourRefill(parent, delegate, rechargeTag, offer)) return;
    // With gold tips off the purchase starts without a question, so `buy` must do everything
    // itself, including any loading dialog.
    if (!SaveData::sharedData()->isGoldTipsEnabled()) {
        buy();
        return;
    }
    askVigourRefill(parent, delegate, askTag, offer);
}

bool MainScene::answerVigourRefill(CFDialog* dialog, int index, int askTag, int rechargeTag,
                                   const std::function<void()>& buy) {
    // Index 1 is the second button, \"是\". A \"否\" returns false like a press in a foreign dialog,
    // so the caller cannot tell the two apart by the result.
    if (!dialog || index != 1) return false;
    if (dialog->getTag() == askTag) {
        // `buy` must leave the dialog alive, because storeSetting still reads from it afterwards.
        buy();
        GoldTipsDialog::storeSetting(dialog);
        return true;
    }
    if (dialog->getTag() != rechargeTag) return false;
    SceneManager::sharedManager()->pushScene("VipScene", true, nullptr);
    return true;
}

// The town's own refill shares the checks with startVigourRefill but asks in its own words, naming
// the price and not the amount. With gold tips on it ends at the question and sends nothing yet.
void MainScene::buyVigour() {
    VigourRefillOffer offer;
    if (!offerVigourRefill(this, this, kRechargeDialogTag, offer)) return;
    if (SaveData::sharedData()->isGoldTipsEnabled()) {
        GoldTipsDialog* dialog = GoldTipsDialog::create(
            CFDialog::kBackgroundImage, CFDialog::kButtonImage, CFDialog::kSecondButtonImage, "活力购买",
            engine::formatString("是否消耗%u仙石补充所有活力? ", offer.price), "否", "是", nullptr);
        if (!dialog) return;
        dialog->setTag(kBuyVigourDialogTag);
        dialog->setDelegate(this);
        dialog->show(this, engine::Point(0, 0));
        return;
    }
    showLoading();
    sendBuyTroop();
}

// Shows no loading dialog itself; buyVigour does that before calling it. onItemResult clears the
// wait and dismisses the dialog.
void MainScene::sendBuyTroop() {
    send(MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_TROOP{});
    m_awaiting = Awaiting::VigourRefill;
}

// ------------------------------------------------------------------ messages

void MainScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // With the overlay gone, the touches that openOverlay took are given back here; otherwise the
    // town would go on ignoring presses.
    AnnouncementScene::sharedScene()->removeFromParentAndCleanup(true);
    setForbidTouch(true);
    // Whatever was asked went down with the connection.
    m_awaiting = Awaiting::Nothing;
    // The battle request is not covered by m_awaiting and needs its own reset.
    m_battleEntry.cancel();
}

// A panel over the town may start a search without setting the town's m_awaiting. Its loading
// dialog then gives it away: the walk goes up from the dialog through the panel, and reaching the
// town means the answer belongs here.
bool MainScene::refiningSearchOutstanding() const {
    if (m_awaiting == Awaiting::RefiningSearch) return true;
    LoadingDialog* loading = LoadingDialog::sharedDialog();
    if (!loading->isShowing()) return false;
    for (engine::Node* n = loading->getParent(); n; n = n->getParent())
        if (n == this) return true;
    return false;
}

void MainScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    // Category and id are read from the head, so a message shorter than that is dropped before
    // either is looked at.
    if (!in.has(coreframework::kMessageHeadSize)) return;
    // Handled ahead of the running-screen test, so the limited-time activities are checked even
    // while another screen is shown.
    if (in.is(kActivityCategory, kOpenedActivityAck)) return checkLimitTimeActivity();
    // From here on a message counts only while the town is shown. Other screens use the same
    // message ids, and acting on their answers would change the screen under them.
    if (!isRunningScreen()) return;
    GlobalData* store = GlobalData::sharedData();
    // The badge cases take their numbers from the shared store, not from the message, so a badge
    // shows the total even if earlier messages passed while the town was hidden.
    switch (in.category()) {
        case kDataCategory:
            switch (in.id()) {
                case kItemResult:
                    return onItemResult(in);
                case kAddItem:
                    return setNumberIconNumber(m_niNewItem, static_cast<int>(store->getNewItemList().size()));
                case kNpcResult:
                    return onNpcResult(in);
                case composemsg::kComposeInfo:
                    return onComposeInfo(in);
                case kCollectAck:
                    return setNumberIconNumber(m_niGoldenCat, GoldenCatScene::getGoldenNum());
                case kGetRewardAck:
                    return onRewardAck(in);
                case kUpdateAvatar:
                case kUpdateAccount:
                    return onAvatarOrAccountUpdate(in);
                case kAddMail:
                    return setNumberIconNumber(m_niMail, store->checkNewMail());
                default:
                    return;
            }
        case kChatCategory:
            if (in.id() == kChatLine)
                setNumberIconNumber(m_niChat, static_cast<int>(static_cast<std::uint32_t>(store->getUnreadChatMsg())));
            return;
        case kTradeCategory:
            if (in.id() == kTradeList) return onTradeList(in);
            if (in.id() == kTradeResult) return onTradeResult(in);
            return;
        case battlemsg::kBattleCategory:
            m_battleEntry.onMessage(in, this);
            return;
        default:
            return;
    }
}

// Takes the answer to sendBuyTroop. The wait is tested first, then the size, then the handle, so
// nothing is read beyond the end of a short message; a message that fails a test leaves the wait
// and the loading dialog as they are.
void MainScene::onItemResult(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::VigourRefill) return;
    if (!in.has(kItemResultSize)) {
        engine::log("MainScene: item result of %zu bytes dropped", in.length());
        return;
    }
    // Bytes 14 to 17 name the action the result belongs to. A result for another item action is
    // passed over and the town goes on waiting for its own.
    if (in.u32(14) != kItemHandleBuyTroop) return;
    m_awaiting = Awaiting::Nothing;
    dismissLoading();
    // Bytes 10 to 13 hold the outcome, 0 for success. The header is redrawn then to show the new
    // vigour and gold.
    if (in.u32(10) == 0) {
        showTip("恭喜,购买成功!");
        setAvatarInfo();
    } else {
        showTip("购买失败,系统错误!");
    }
}

// The search's answer when no refining is delivered. Only the not-found code opens the formula
// screen; with any other code the loading dialog closes and the player stays in the town.
void MainScene::onNpcResult(const CFMessageReader& in) {
    if (!refiningSearchOutstanding()) return;
    if (!in.has(kNpcResultSize)) {
        engine::log("MainScene: pet result of %zu bytes dropped", in.length());
        return;
    }
    if (in.u32(14) != kNpcHandleComposeInfo) return;
    m_awaiting = Awaiting::Nothing;
    dismissLoading();
    if (in.u32(10) == kNpcHandleNotFound)
        SceneManager::sharedManager()->replaceScene("OgreFormulaScene", true, nullptr);
}

void MainScene::onComposeInfo(const CFMessageReader& in) {
    if (!refiningSearchOutstanding()) return;
    // The member must be filled before the screen is replaced: the town goes along as delegate,
    // and onNextSceneCreate hands m_composeInfo to the detail screen. A message that cannot be
    // read leaves the search outstanding.
    if (!composemsg::readComposeInfo(in, kClassName, m_composeInfo)) return;
    m_awaiting = Awaiting::Nothing;
    dismissLoading();
    SceneManager::sharedManager()->replaceScene("OgreDetailScene", true, this);
}

// Both gifts are answered with the same message id, so the answer must match the request in two
// ways: m_awaiting says which gift was asked for, and the type at byte 11 says which was answered.
void MainScene::onRewardAck(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::OnlineReward && m_awaiting != Awaiting::SymbolReward) return;
    if (!in.has(kGetRewardAckSize)) {
        engine::log("MainScene: reward answer of %zu bytes dropped", in.length());
        return;
    }
    const std::uint8_t result = in.u8(10);
    const std::uint8_t type = in.u8(11);
    const bool online = m_awaiting == Awaiting::OnlineReward;
    // An answer for the other gift does not end the wait: while the online-time gift is awaited,
    // one of type kRewardSymbol is ignored.
    if (type != (online ? kRewardOnline : kRewardSymbol)) return;
    m_awaiting = Awaiting::Nothing;
    dismissLoading();
    GlobalData* data = GlobalData::sharedData();
    if (online) {
        if (result != 0) return showAlert("领取时长奖励失败");
        std::string text = "领取时长奖励成功！\n";
        // Each pass puts the text so far in front of the next reward. A comma follows all but the
        // last, which gets the exclamation mark: with two rewards, \"获得A2个，获得B1个!\". The list
        // comes from m_onlineAwardInfo, as the answer itself is read only for its result and type.
        for (std::size_t i = 0; i < m_onlineAwardInfo.Rewards.size(); ++i) {
            const GLOBAL_ITEM_REWARD& reward = m_onlineAwardInfo.Rewards[i];
            const bool last = i + 1 == m_onlineAwardInfo.Rewards.size();
            text = engine::formatString(last ? "%s获得%s%u个!" : "%s获得%s%u个，", text.c_str(),
                                        data->getItemInfo(reward.ItemID).Name, reward.Count);
        }
        showAlert(text);
        // The ready flag is taken down before onlineReward works out the indicator again. After a
        // failure neither happens, so the gift can be claimed once more.
        data->setOnlineReward(false);
        onlineReward();
        return;
    }
    if (result != 0) return showAlert("领取失败");
    showAlert("领取成功,获得初级捕捉符1个！ ");
    // As with the online-time gift, the flag goes first and the indicator is refreshed after it.
    data->setSymbolReward(false);
    symbolReward();
}

// Both kinds of update redraw the header. Only an avatar update goes on to the type at byte 10,
// which decides whether an indicator is refreshed as well.
void MainScene::onAvatarOrAccountUpdate(const CFMessageReader& in) {
    if (!in.has(kUpdateSize)) {
        engine::log("MainScene: update of %zu bytes dropped", in.length());
        return;
    }
    setAvatarInfo();
    if (in.id() != kUpdateAvatar) return;
    // The dispatcher has applied the value already; these types start a
    // reward indicator again.
    GlobalData* data = GlobalData::sharedData();
    switch (in.u8(10)) {
        case UPDATE_AVATAR_ONLINE_GIFT:
            // Only the value 101 restarts the online-time gift; other values change nothing here.
            // The old countdown is set to 0 first, so onlineReward does not carry on with what was
            // left of it.
            if (data->getAvatarInfo().onlineGift == kOnlineGiftRestart) {
                m_onlineRewardCD = 0;
                onlineReward();
            }
            return;
        case UPDATE_AVATAR_TALISMAN_GIFT:
            return symbolReward();
        case UPDATE_AVATAR_FRUIT:
            vigourReward();
            // The button is put back at its resting height of 294 before it bounces again, so a
            // bounce already running is not doubled and the button does not drift.
            stopShakeButton(m_btnDaily.get(), kDailyRestY);
            shakeButton(m_btnDaily.get());
            return;
        default:
            return;
    }
}

// Only stores the goods. The loading dialog stays and m_awaiting is left alone, since
// onTradeResult is what ends the request.
void MainScene::onTradeList(const CFMessageReader& in) {
    if (!in.has(kTradeListHeadSize)) {
        engine::log("MainScene: trade list of %zu bytes dropped", in.length());
        return;
    }
    const std::size_t count = in.u8(10);
    // The whole length is checked before the first good is stored, so a cut-off message adds none.
    // A count of 3 needs the head plus three full records; the count is one byte, so 255 is the
    // most.
    if (!in.has(kTradeListHeadSize + count * sizeof(TradeGoodInfo))) {
        engine::log("MainScene: trade list of %zu bytes for %zu goods dropped", in.length(), count);
        return;
    }
    GlobalData* data = GlobalData::sharedData();
    for (std::size_t i = 0; i < count; ++i) {
        TradeGoodInfo good{};
        in.record(kTradeListHeadSize + i * sizeof(TradeGoodInfo), good);
        data->addTradeInfo(good);
    }
}

// Ends the request made by enterTrade. Byte 11 must name the player's own list, and byte 10 is the
// outcome: 0 opens the trade screen, anything else closes the loading dialog and stays in the
// town.
void MainScene::onTradeResult(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::Trade) return;
    if (!in.has(kTradeResultSize)) {
        engine::log("MainScene: trade result of %zu bytes dropped", in.length());
        return;
    }
    if (in.u8(11) != kTradeRequestPlayer) return;
    m_awaiting = Awaiting::Nothing;
    dismissLoading();
    if (in.u8(10) == 0) SceneManager::sharedManager()->replaceScene("TradeEggScene", true, nullptr);
}

// Fills a newly created screen with what the town holds for it. The screen is the scene's first
// child; one of any other class returns early and leaves the delegate in place.
void MainScene::onNextSceneCreate(engine::Scene* scene) {
    if (!scene || !scene->getChildrenCount()) return;
    engine::Node* screen = scene->getChildAt(0);
    const std::string name = screen->getClassName();
    if (name != "BattleScene" && name != "SelBattleScene" && name != "OgreDetailScene") return;
    // The casts pick out what each screen can take: the refining detail gets the search's answer,
    // the hub gets the saved area.
    if (auto* detail = dynamic_cast<RefiningDetailScreen*>(screen)) detail->setOgreInfo(m_composeInfo);
    BattleEntry::handOver(scene, GlobalData::sharedData()->getMapInfo(m_quickBattleMapID).Resource);
    if (auto* hub = dynamic_cast<AreaHubScreen*>(screen))
        hub->setAreaInfo(SaveData::sharedData()->getLastEnterAreaInfo());
    // The data has been handed over, so the town steps back as delegate and is not called for
    // screens created later by others.
    SceneManager::sharedManager()->setDelegate(nullptr);
}

void MainScene::onEventEnded(EventLayer* layer) {
    // The layer is told to forget the town first, so it cannot report its end a second time; then
    // the tutorial is checked again, since the event may have been holding it up.
    if (layer) layer->setDelegate(nullptr);
    checkManualStatus();
    checkDisplayManual(this, kClassName);
}
