/*
 * Offers the player a pet to catch, with three grades of charm to throw or buy and a button to
 * give up. onNodeLoaded fills the counts and picks the pet; a pressed charm then goes to sendCatch
 * when one is held and to the purchase path when none is. Both paths set m_awaiting, and
 * onCatchAnswer and onItemResult act only while it names their own kind of answer. A purchase only
 * refreshes the counts, so the player presses again to use the charm. A caught pet plays its
 * effect and then leaves the screen, an escape leaves the buttons usable for another try, and
 * giving up goes straight back.
 */
#include "Scenes/Pets/CatchPetScene.h"

#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Scenes/ItemMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/AnimationPacker.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr const char* kAvatarChanged = "AVATAR_DATA";
constexpr const char* kDialogBackground = "Dialog/dlg_bg.png";
constexpr const char* kDialogButton = "Dialog/dlg_btn_other.png";
constexpr const char* kDialogSecondButton = "Dialog/dlg_btn_default.png";
constexpr std::uint8_t kMainLine = 1;
constexpr std::uint8_t kCatch = 1;
constexpr std::uint8_t kGiveUp = 0;

// True while the main-line mission is in the list with state 0. The screen uses it to switch
// buttons off during certain missions.
bool missionOpen(std::uint32_t missionId) {
    for (const SMissionInfo& mission : GlobalData::sharedData()->getMissionList())
        if (mission.kind == kMainLine && mission.missionId == missionId && mission.state == 0) return true;
    return false;
}

}  // namespace

// The index order (low, middle, high) is shared with charmCount, charmButton and the label arrays
// in reloadAvartarData, so a change here must be made there too. The index is not checked and must
// lie in 0 to kCharms - 1. Each question holds one %u, filled with the price.
const CatchPetScene::CharmInfo& CatchPetScene::charm(int which) {
    static const CharmInfo kTable[kCharms] = {
        {99000020, "(低成功率)", "是否消耗%u仙石购买初级捕捉符? "},
        {99000021, "(中成功率)", "是否消耗%u仙石购买中级捕捉符? "},
        {99000022, "(高成功率)", "是否消耗%u仙石购买高级捕捉符? "},
    };
    return kTable[which];
}

std::uint16_t CatchPetScene::charmCount(const SAvatarInfoToClient& avatar, int which) {
    switch (which) {
        case kLow:
            return avatar.lowTalismans;
        case kMiddle:
            return avatar.middleTalismans;
        default:
            return avatar.highTalismans;
    }
}

// A purchase names its goods by place in the mall row, not by item id. If the row lists 99000020,
// 99000021 and 99000022 in that order, the high charm gives 2; a charm the row does not list gives
// -1.
int CatchPetScene::charmMallIndex(std::uint32_t itemId) {
    const std::vector<std::uint32_t> goods = GlobalData::sharedData()->getMallInfo(kCharmMallRow).Itemlist;
    for (std::size_t i = 0; i < goods.size(); ++i)
        if (goods[i] == itemId) return static_cast<int>(i);
    return -1;
}

CatchPetScene::CatchPetScene() : m_return(this) {
    CFNetwork::sharedNetwork()->addDelegate(this);
    engine::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(CatchPetScene::onAvartarReloaded),
                                                           kAvatarChanged, nullptr);
}

CatchPetScene::~CatchPetScene() {
    // The notification centre and the network were both given this object in the constructor, so
    // both must drop it here. The result effect's animations, loaded by onCatchAnswer, are freed
    // along with the screen.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    CFNetwork::sharedNetwork()->removeDelegate(this);
    engine::AnimationPacker::getInstance()->freeAnimations(kResultEffect);
}

void CatchPetScene::onAvartarReloaded(engine::Ref*) {
    // The replies refresh the counts; the observation is only renewed.
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // Removed before it is added, to keep the screen at one registration for this name.
    centre->removeObserver(this, kAvatarChanged);
    centre->addObserver(this, callfuncO_selector(CatchPetScene::onAvartarReloaded), kAvatarChanged, nullptr);
}

engine::SEL_MenuHandler CatchPetScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", CatchPetScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", CatchPetScene::pressedIntro);
    return nullptr;
}

bool CatchPetScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_primary", engine::MenuItem, m_primary);
    LAYOUT_ASSIGN_MEMBER(this, "m_middle", engine::MenuItem, m_middle);
    LAYOUT_ASSIGN_MEMBER(this, "m_high", engine::MenuItem, m_high);
    LAYOUT_ASSIGN_MEMBER(this, "m_giveUp", engine::MenuItem, m_giveUp);
    LAYOUT_ASSIGN_MEMBER(this, "m_primaryNum", engine::LabelTTF, m_primaryNum);
    LAYOUT_ASSIGN_MEMBER(this, "m_middleNum", engine::LabelTTF, m_middleNum);
    LAYOUT_ASSIGN_MEMBER(this, "m_highNum", engine::LabelTTF, m_highNum);
    LAYOUT_ASSIGN_MEMBER(this, "m_primaryTips", engine::LabelTTF, m_primaryTips);
    LAYOUT_ASSIGN_MEMBER(this, "m_middleTips", engine::LabelTTF, m_middleTips);
    LAYOUT_ASSIGN_MEMBER(this, "m_highTips", engine::LabelTTF, m_highTips);
    LAYOUT_ASSIGN_MEMBER(this, "m_petName", engine::LabelTTF, m_petName);
    LAYOUT_ASSIGN_MEMBER(this, "m_petRace", engine::LabelTTF, m_petRace);
    LAYOUT_ASSIGN_MEMBER(this, "m_spNPCImage", engine::Node, m_spNPCImage);
    LAYOUT_ASSIGN_MEMBER(this, "m_spLowIcon", engine::Sprite, m_spLowIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_spMidIcon", engine::Sprite, m_spMidIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_spHighIcon", engine::Sprite, m_spHighIcon);
    return false;
}

void CatchPetScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // All sixteen layout members must be present, because chooseOffer, playResult and
    // onCatchAnswer use theirs without testing them. If one is missing, the screen is not set up
    // any further.
    if (!m_primary || !m_middle || !m_high || !m_giveUp || !m_primaryNum || !m_middleNum || !m_highNum ||
        !m_primaryTips || !m_middleTips || !m_highTips || !m_petName || !m_petRace || !m_spNPCImage || !m_spLowIcon ||
        !m_spMidIcon || !m_spHighIcon) {
        ENGINE_ASSERT_BOX();
        return;
    }
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    reloadAvartarData();
    chooseOffer();
    checkDisplayManual(this, kClassName);
    // Comes on top of the tutorial lock in reloadAvartarData: this mission blocks only giving up
    // and leaves the charms usable.
    if (missionOpen(kNoGiveUpMission)) m_giveUp->setEnabled(false);
}

// The pet comes from the last battle's result. If that id has no item row (Itemtype 0), the first
// entry of the stored pet list takes its place. The item's D_value then leads to the npc that
// supplies name, race and model.
void CatchPetScene::chooseOffer() {
    GlobalData* data = GlobalData::sharedData();
    const std::uint32_t catchable = data->getBattleResult().catchablePet;
    GLOBAL_ITEM_INFO item = data->getItemInfo(catchable);
    const std::vector<std::uint32_t> eggs = data->getPetList();
    if (item.Itemtype == 0 && !eggs.empty()) item = data->getItemInfo(eggs.front());
    // Kept for onCatchAnswer, which compares it with the head of the pet list before clearing that
    // list.
    m_offeredItemID = item.Itemtype;

    const GLOBAL_NPC_INFO npc = data->getNPCInfo(item.D_value);
    // Without an npc row there is nothing to draw: name, race and picture stay as the layout made
    // them.
    if (npc.npctype == 0) {
        engine::messageBox(engine::formatString("Error with NPCID %u", catchable), "Warning");
        return;
    }
    m_petName->setString(npc.name);
    m_petName->setColor(GlobalData::getQualityColor(npc.Qual));
    m_petRace->setString(GlobalData::getSeriesName(static_cast<GLOBAL_NPC_SERIES>(npc.Series)));
    m_spNPCImage->removeAllChildrenWithCleanup(true);
    engine::Sprite* model = GlobalData::getAnimationFirstFrame(npc.Model_for, npc.ActPosition, "stand");
    if (!model) return;
    const engine::Rect& box = npc.ActPosition;
    if (engine::Sprite* shadow = engine::Sprite::create(kShadow)) {
        const engine::Size size = shadow->getContentSize();
        // Half the figure's height below the model's position: with the model at y 150 and a box
        // 200 high, the shadow sits at y 50.
        shadow->setPosition(engine::Point(model->getPositionX(), model->getPositionY() - box.size.height / 2));
        // The size tests keep an empty picture from causing a division by zero. The shadow is
        // added before the model so that it lies beneath it.
        if (size.height > 0) shadow->setScaleX((box.size.height - 40) / size.height);
        if (size.width > 0) shadow->setScaleY(box.size.width / size.width);
        m_spNPCImage->addChild(shadow);
    }
    m_spNPCImage->addChild(model);
}

// Called at load and after each reply, reading the avatar's counts afresh each time.
void CatchPetScene::reloadAvartarData() {
    const SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
    engine::LabelTTF* counts[kCharms] = {m_primaryNum.get(), m_middleNum.get(), m_highNum.get()};
    engine::LabelTTF* hints[kCharms] = {m_primaryTips.get(), m_middleTips.get(), m_highTips.get()};
    for (int i = 0; i < kCharms; ++i) {
        const std::uint16_t held = charmCount(avatar, i);
        if (counts[i]) counts[i]->setString(engine::formatString("x%u", static_cast<unsigned>(held)));
        // The hint follows the same test as pressedCharm: with none held, a press buys instead of
        // throwing, and the text says so.
        if (hints[i]) hints[i]->setString(held != 0 ? charm(i).hint : "(点击购买)");
    }
    // The tutorial's catch: only the low charm.
    if (missionOpen(kLowCharmOnlyMission))
        for (engine::MenuItem* item : {m_middle.get(), m_high.get(), m_giveUp.get()})
            if (item) item->setEnabled(false);
}

engine::MenuItem* CatchPetScene::charmButton(int which) const {
    return which == kLow ? m_primary.get() : which == kMiddle ? m_middle.get() : m_high.get();
}

void CatchPetScene::showLoading() { LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true); }

// Buttons are matched by tag, not by pointer, so the four tags in the layout must differ. The same
// tag also moves the manual on, and that happens before the button's own action.
void CatchPetScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    for (int i = 0; i < kCharms; ++i) {
        engine::MenuItem* button = charmButton(i);
        if (button && button->getTag() == tag) return pressedCharm(i);
    }
    // Giving up travels as a catch request with action 0 and no charm, so its answer also comes
    // back through onCatchAnswer.
    if (m_giveUp && m_giveUp->getTag() == tag) sendCatch(kGiveUp, 0);
}

// A held charm is thrown at once if the bag has room. With none held, the price decides between
// the recharge question, the purchase question and, when the player has turned that question off,
// a purchase without asking.
void CatchPetScene::pressedCharm(int which) {
    GlobalData* data = GlobalData::sharedData();
    const CharmInfo& info = charm(which);
    if (charmCount(data->getAvatarInfo(), which) != 0) {
        if (data->checkBackPackFull(1)) {
            CFDialog::showAlert(this, "背包格子不够，请清理背包！");
            return;
        }
        return sendCatch(kCatch, info.itemId);
    }
    const std::uint32_t price = data->getItemInfo(info.itemId).Gold_cost;
    // Having exactly the price is enough: at a price of 50, a total of 50 goes on to the purchase
    // and 49 gets the recharge question.
    if (data->getTotalGlod() < price) {
        CFDialog* ask = CFDialog::create(kDialogBackground, kDialogButton, kDialogSecondButton, "提示",
                                         "您的仙石不足,是否充值？ ", "否 ", "是 ", nullptr);
        if (!ask) return;
        ask->setTag(kRechargeDialogTag);
        ask->setDelegate(this);
        ask->show(this, engine::Point(0, 0));
        return;
    }
    if (SaveData::sharedData()->isGoldTipsEnabled()) {
        GoldTipsDialog* ask = GoldTipsDialog::create(kDialogBackground, kDialogButton, kDialogSecondButton, "提示",
                                                     engine::formatString(info.question, price), "否", "是", nullptr);
        if (!ask) return;
        // The item id doubles as the dialog's tag, which is how dialogClickedButtonAtIndex learns
        // which charm was meant. kRechargeDialogTag must therefore differ from all three ids.
        ask->setTag(static_cast<int>(info.itemId));
        ask->setDelegate(this);
        ask->show(this, engine::Point(0, 0));
        return;
    }
    buyCharm(info.itemId);
}

void CatchPetScene::buyCharm(std::uint32_t itemId) {
    const int index = charmMallIndex(itemId);
    if (index < 0) {
        // Buying "index 0" would spend stones on whatever the row sells first.
        engine::log("CatchPetScene: mall row %u does not sell the charm %u; nothing bought", kCharmMallRow, itemId);
        return;
    }
    itemmsg::sendBuyItem(itemmsg::BUY_ITEM_SHOP_MALL, kCharmMallRow, static_cast<std::uint32_t>(index), 1);
    // From here onItemResult accepts a buy result; in any other state it ignores item results.
    m_awaiting = Awaiting::Purchase;
    showLoading();
}

// Serves both throwing a charm and giving up. m_awaiting holds a single value, so this replaces
// whatever answer was awaited before.
void CatchPetScene::sendCatch(std::uint8_t action, std::uint32_t charmId) {
    battlemsg::MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_CATCH_PET request;
    request.action = action;
    request.charm = charmId;
    showLoading();
    battlemsg::send(request);
    m_awaiting = Awaiting::Catch;
}

// Index 1 is the second button, "是" (yes), in both dialogs. The tag tells the recharge question
// from the three purchase questions.
void CatchPetScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog) return;
    const int tag = dialog->getTag();
    if (tag == kRechargeDialogTag) {
        if (index == 1) SceneManager::sharedManager()->pushScene("VipScene", true, nullptr);
        return;
    }
    for (int i = 0; i < kCharms; ++i) {
        if (tag != static_cast<int>(charm(i).itemId)) continue;
        // A refusal buys nothing and also leaves the stored setting for this question as it was;
        // the dialog's choice is saved only together with a yes.
        if (index != 1) return;
        buyCharm(charm(i).itemId);
        if (auto* tips = dynamic_cast<GoldTipsDialog*>(dialog)) {
            SaveData::sharedData()->setGoldTipsEnabled(tips->getIsTips());
            SaveData::sharedData()->save();
        }
        return;
    }
}

// The answer will not come over a lost connection. Forgetting it makes both handlers ignore
// anything that arrives before a new request is sent.
void CatchPetScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_awaiting = Awaiting::Nothing; }

void CatchPetScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (in.is(battlemsg::kBattleCategory, battlemsg::kCatchPetAck)) return onCatchAnswer(in);
    if (in.is(itemmsg::kDataCategory, itemmsg::kItemResult)) return onItemResult(in);
}

// The animations must be loaded before this is called. The returned sprite is kept by the caller,
// which removes it when the next answer comes; nullptr means nothing was drawn.
engine::Sprite* CatchPetScene::playResult(const char* animationName, bool thenLeave) {
    engine::AnimationPacker* packer = engine::AnimationPacker::getInstance();
    engine::Animation* animation = packer->getAnimationByName(kResultEffect, animationName);
    if (!animation || animation->getFrames().empty()) {
        // The screen still has to be left when the effect is missing: after a catch all four
        // buttons are disabled, so the delay and callback run on the screen itself instead of on
        // the effect.
        if (thenLeave)
            runAction(engine::Sequence::create(
                engine::DelayTime::create(kLeaveDelay),
                engine::CallFunc::create(this, callfunc_selector(CatchPetScene::successAnimationCallback))));
        return nullptr;
    }
    engine::Sprite* effect = engine::Sprite::createWithSpriteFrame(animation->getFrames().front()->getSpriteFrame());
    effect->setPosition(m_spNPCImage->getPosition());
    addChild(effect);
    if (thenLeave) {
        // The steps run one after another: the whole animation, a pause of kLeaveDelay, then the
        // way back.
        effect->runAction(engine::Sequence::create(
            engine::Animate::create(animation), engine::DelayTime::create(kLeaveDelay),
            engine::CallFunc::create(this, callfunc_selector(CatchPetScene::successAnimationCallback))));
    } else {
        effect->runAction(engine::Animate::create(animation));
    }
    return effect;
}

void CatchPetScene::onCatchAnswer(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::Catch) return;
    // The length is tested before the result byte at offset 10 is read.
    if (!in.has(battlemsg::kCatchPetAckSize)) {
        engine::log("CatchPetScene: catch answer of %zu bytes dropped", in.length());
        return;
    }
    m_awaiting = Awaiting::Nothing;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // An escape leaves its effect on the screen while the player tries again, so the earlier
    // sprite is taken away before a new one is shown.
    for (engine::RefPtr<engine::Sprite>* effect : {&m_success, &m_escape}) {
        if (*effect) (*effect)->removeFromParentAndCleanup(true);
        *effect = nullptr;
    }
    GlobalData* data = GlobalData::sharedData();
    const std::uint8_t result = in.u8(10);
    const std::vector<std::uint32_t> eggs = data->getPetList();
    // A result other than an error uses up the stored offer, but only if the list's head is the
    // pet shown here. A list headed by another pet is left alone.
    if (result != battlemsg::CATCH_PET_ERROR && !eggs.empty() && eggs.front() == m_offeredItemID) data->clearPetInfo();
    reloadAvartarData();
    const bool sound = SaveData::sharedData()->isSoundEnabled();
    switch (result) {
        case battlemsg::CATCH_PET_CAUGHT:
            // No further request can start while the success effect plays and the screen waits to
            // leave.
            for (engine::MenuItem* item : {m_primary.get(), m_middle.get(), m_high.get(), m_giveUp.get()})
                item->setEnabled(false);
            engine::AnimationPacker::getInstance()->loadAnimations(kResultEffect);
            m_success = playResult("success", true);
            if (sound) engine::SimpleAudioEngine::getInstance()->playEffect(kCaughtSound);
            return;
        // The buttons are not touched, so another charm can be thrown at the same pet.
        case battlemsg::CATCH_PET_ESCAPED:
            engine::AnimationPacker::getInstance()->loadAnimations(kResultEffect);
            m_escape = playResult("fail", false);
            if (sound) engine::SimpleAudioEngine::getInstance()->playEffect(kEscapedSound);
            return;
        case battlemsg::CATCH_PET_ERROR:
            CFDialog::showAlert(this, "捕捉异常");
            return;
        default:
            // Given up, or whatever ends the offer.
            backScene();
            return;
    }
}

void CatchPetScene::onItemResult(const CFMessageReader& in) {
    if (m_awaiting != Awaiting::Purchase) return;
    if (!in.has(itemmsg::kItemResultSize)) {
        engine::log("CatchPetScene: item result of %zu bytes dropped", in.length());
        return;
    }
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Another request's result: the purchase's own is still to come.
    if (in.u32(itemmsg::kItemOperationAt) != itemmsg::ITEM_HANDLE_BUY) return;
    // Reached only for the result of a buy, successful or not. A result of another operation
    // returns above with the purchase still awaited.
    m_awaiting = Awaiting::Nothing;
    reloadAvartarData();
    TipsDialog::sharedTipsDialog(in.u32(itemmsg::kItemResultAt) == itemmsg::ITEM_HANDLE_SUCCESS ? "恭喜,购买成功!"
                                                                                                : "购买失败,系统错误!")
        ->show(this);
}

// The end of both leaving sequences in playResult, with the effect or without it.
void CatchPetScene::successAnimationCallback() { backScene(); }

void CatchPetScene::onNextSceneCreate(engine::Scene* scene) { m_return.onNextSceneCreate(scene); }
