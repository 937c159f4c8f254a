/*
 * Shows one refining: what it can produce, its two materials, the guardians already there and the
 * time left, and lets the player ask to guard it. setCustodianInfo supplies the data and fills
 * whatever nodes the layout has assigned by then, so it belongs after loading. A one-second timer
 * then counts the time down locally. Pressing the guard button runs the checks in guard and sends
 * a request naming the refining by its owner. While m_bGuardOut is set, the reply is turned into
 * an alert, and closing the one for success returns to the list.
 */
#include "Scenes/Pets/CustodianDetailScene.h"

#include <cmath>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/Pets/CustodianMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/IconBase.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

const engine::Color3B kOutline(0, 0, 0);
constexpr float kOutlineWidth = 1.f;

}  // namespace

// ------------------------------------------------------------------- rules

std::string CustodianDetailScene::countdownText(std::int64_t ms) {
    // A negative time is shown as 00:00:00.
    if (ms < 0) ms = 0;
    // Hours are the whole count and do not wrap at 24, while minutes and seconds are remainders.
    // 3,661,000 ms gives 01:01:01, and 100 hours gives 100:00:00.
    return engine::formatString("%.2d:%.2d:%.2d", static_cast<int>(ms / 3600000),
                                static_cast<int>(ms % 3600000 / 60000), static_cast<int>(ms / 1000 % 60));
}

std::int64_t CustodianDetailScene::countDown(std::int64_t ms, float dt, float timeScale) {
    // Whole milliseconds in 64 bits: a float would lose some above four and a half hours.
    if (ms <= 0 || timeScale <= 0) return ms;
    // Dividing by the time scale takes a speed-up of the game clock out of dt: a dt of 1 at scale
    // 2 removes 500 ms, so 10,000 becomes 9,500. A scale of zero or less has already returned
    // above, so the division is defined.
    const std::int64_t left =
        ms - static_cast<std::int64_t>(std::llround(static_cast<double>(dt) * 1000.0 / timeScale));
    // A last step longer than the rest ends at 0, not below it.
    return left > 0 ? left : 0;
}

// ---------------------------------------------------------------- life cycle

CustodianDetailScene::CustodianDetailScene() {
    // The timer calls onTimer once a second from construction on, whether or not a refining has
    // been set yet.
    m_timer = coreframework::FrameTimer::timerWithTarget(this, schedule_selector(CustodianDetailScene::onTimer), 1.f);
    m_timer->validate();
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The guardians' bars are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

CustodianDetailScene::~CustodianDetailScene() {
    // Timer and network were both given this scene in the constructor. Both must let go of it
    // here, or a later tick or message would reach a destroyed object.
    m_timer->invalidate();
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler CustodianDetailScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", CustodianDetailScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", CustodianDetailScene::pressedIntro);
    return nullptr;
}

bool CustodianDetailScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    // The layout names array members with their index, "m_spBig[0]" to "m_spBig[2]", so the names
    // are built to match. The loop bounds must agree with the array sizes.
    for (std::size_t i = 0; i < 3; ++i) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spBig[%zu]", i), engine::Node, m_spBig[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spSmall[%zu]", i), engine::Node, m_spSmall[i]);
    }
    for (std::size_t i = 0; i < 2; ++i)
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spMaterial[%zu]", i), engine::Node, m_spMaterial[i]);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTime", CFLabelStroke, m_lblTime);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGet", CFLabelStroke, m_lblGet);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGetName", CFLabelStroke, m_lblGetName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMessage", CFLabelStroke, m_lblMessage);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCustodian", engine::MenuItem, m_btnCustodian);
    return false;
}

void CustodianDetailScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // The list holds raw pointers just for this loop; a label missing from the layout is null and
    // is skipped.
    for (CFLabelStroke* label : {m_lblGet.get(), m_lblGetName.get(), m_lblMessage.get(), m_lblTime.get()})
        if (label) label->setStroke(kOutlineWidth, kOutline);
    if (m_btnCustodian) checkSystemOpenWithButton(m_btnCustodian.get(), SYSTEM_OPEN_BUTTON_DISABLE);
    // Puts the time up at once instead of leaving the layout's text until the first tick.
    updateCD();
}

// ------------------------------------------------------------------ drawing

engine::Node* CustodianDetailScene::productIcon(std::uint32_t itemId) {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_INFO item = data->getItemInfo(itemId);
    // For a pet item, D_value is the key of the NPC record that has the picture; other items use
    // their own icon.
    if (item.Subtype == kPetItemSubtype) {
        // The item stands for a pet: the pet's icon, of a pet not owned.
        const GLOBAL_NPC_INFO npc = data->getNPCInfo(item.D_value);
        return NPCIcon::create(recordText(npc.Icon_for), npc.npctype, NPCIcon::kNotOwned);
    }
    return ItemIcon::create(recordText(item.Icon_for), itemId, ItemIcon::kNotOwned);
}

void CustodianDetailScene::fillProducts(engine::RefPtr<engine::Node> (&holders)[3],
                                        const std::vector<std::uint32_t>& items) {
    // The place in the list decides the holder. With two items the third holder is left empty, and
    // items after the third are not shown.
    for (std::size_t i = 0; i < 3; ++i) {
        if (!holders[i]) continue;
        // Cleared even when no item follows, so that a second call neither stacks icons nor leaves
        // old ones behind.
        holders[i]->removeAllChildrenWithCleanup(true);
        if (i < items.size())
            if (engine::Node* icon = productIcon(items[i])) holders[i]->addChild(icon);
    }
}

void CustodianDetailScene::fillMaterial(engine::Node* holder, std::uint32_t npcType) {
    if (!holder) return;
    holder->removeAllChildrenWithCleanup(true);
    // Zero means the formula needs no material here; the holder has already been emptied.
    if (npcType == 0) return;
    const GLOBAL_NPC_INFO npc = GlobalData::sharedData()->getNPCInfo(npcType);
    // A record whose own npctype is 0 is treated as not found, and no icon is made from it.
    if (npc.npctype == 0) return;
    if (engine::Sprite* icon = engine::Sprite::create(recordText(npc.Icon_for))) holder->addChild(icon);
}

void CustodianDetailScene::setCustodianInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info,
                                            const std::string& owner) {
    // Kept in a member because guard later checks the level that this formula asks of a helper.
    m_formula = GlobalData::sharedData()->getFomulaInfo(info.formulaId);
    m_timeLeft = info.timeLeft;
    m_formulaId = info.formulaId;
    // An empty owner keeps the name from an earlier call, so an update without a name does not
    // lose it. The name is cut to one less than the size of its message field.
    if (!owner.empty()) m_owner = owner.substr(0, composemsg::kNameField - 1);
    const std::string self = composemsg::ownName(GlobalData::sharedData()->getAvatarInfo());
    // The empty check keeps an unknown owner from counting as the player, even if the player's own
    // name were empty too.
    const bool own = !m_owner.empty() && m_owner == self;
    if (m_lblMessage) m_lblMessage->setVisible(own);
    // The reward is for a helper, so the owner of the refining sees the message label in its
    // place.
    if (own) {
        if (m_lblGet) m_lblGet->setVisible(false);
        if (m_lblGetName) m_lblGetName->setVisible(false);
    }
    if (m_lblGetName) m_lblGetName->setString(engine::formatString("%u银两", m_formula.Helper_Coin_Reward));
    fillProducts(m_spBig, m_formula.Other_Npctype_Create);
    fillProducts(m_spSmall, m_formula.Wanted_Npctype_Create);
    fillMaterial(m_spMaterial[0].get(), m_formula.Npctype_Req1);
    fillMaterial(m_spMaterial[1].get(), m_formula.Npctype_Req2);
    // Runs after the owner is settled and may itself turn the guard button off, when the player is
    // found among the guardians.
    buildGuardianList(info);
    // Guarding needs the owner's name to name the refining.
    if (m_owner.empty() && m_btnCustodian) m_btnCustodian->setEnabled(false);
    updateCD();
}

void CustodianDetailScene::buildGuardianList(const MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO& info) {
    // The list is rebuilt from nothing on each call, so the former view has to leave the scene
    // first or both would be drawn.
    if (m_list) m_list->removeFromParentAndCleanup(true);
    m_list = engine::ScrollView::create(engine::Size(kListWidth, kListHeight));
    if (!m_list) return;
    m_list->setDirection(engine::ScrollView::Direction::Vertical);
    m_list->setPosition(kListX, kListY);
    addChild(m_list.get());
    const std::string self = composemsg::ownName(GlobalData::sharedData()->getAvatarInfo());
    int shown = 0;
    float barHeight = 0;
    for (std::size_t seat = 0; seat < composemsg::kCustodianSeats; ++seat) {
        const std::string name = composemsg::custodianName(info, seat);
        // Empty seats can lie between taken ones. They are skipped here, and bars are placed by
        // the count shown, not by the seat, so no gap appears.
        if (name.empty()) continue;
        // Already a guardian of this refining.
        if (name == self && m_btnCustodian) m_btnCustodian->setEnabled(false);
        engine::Sprite* bar = engine::Sprite::createWithSpriteFrameName(kBarFrame);
        if (!bar) continue;
        const engine::Size size = bar->getContentSize();
        barHeight = size.height;
        CFLabelStroke* label = CFLabelStroke::create(name, kFont, kNameFontSize);
        if (label) {
            label->setAnchorPoint(engine::Point(0.5f, 0.5f));
            label->setHorizontalAlignment(engine::TextAlignment::Center);
            label->setStroke(kOutlineWidth, kOutline);
            label->setPosition(size.width / 2, size.height / 2);
            bar->addChild(label);
        }
        // By its lower-left corner, inside the view's width.
        bar->setAnchorPoint(engine::Point(0, 0));
        // Bars are stacked upwards from the bottom of the content: at a height of 30 they stand at
        // 0, 30 and 60, the first guardian lowest.
        bar->setPosition(0, static_cast<float>(shown) * barHeight);
        m_list->addChild(bar);
        ++shown;
    }
    // Kept for guard, which compares it with the most guardians allowed before it sends anything.
    m_nGuardians = shown;
    const float contentHeight = static_cast<float>(shown) * barHeight;
    m_list->setContentSize(engine::Size(kListWidth, contentHeight));
    // Lines up the top of the content with the top of the view. For example, content 90 high in a
    // view of 200 is moved up by 110, while content higher than the view gets a negative offset
    // and starts at its upper end.
    m_list->setContentOffset(engine::Point(0, kListHeight - contentHeight), false);
}

void CustodianDetailScene::onTimer(float dt) {
    // The clock is only an estimate between messages; each setCustodianInfo call replaces it with
    // the time the message carries.
    m_timeLeft = countDown(m_timeLeft, dt, engine::Director::getInstance()->getTimeScale());
    updateCD();
}

void CustodianDetailScene::updateCD() {
    if (m_lblTime) m_lblTime->setString(countdownText(m_timeLeft));
}

// ------------------------------------------------------------------- buttons

void CustodianDetailScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    // Buttons are told apart by tag, not by pointer, so these two need different tags in the
    // layout. The close button is tested first.
    if (m_btnClose && tag == m_btnClose->getTag()) return keyBackClicked();
    if (m_btnCustodian && tag == m_btnCustodian->getTag()) guard();
}

// Turns down what can be judged locally, each with its own alert, and stops at the first reason.
// It relies on the formula, owner and guardian count left by setCustodianInfo.
void CustodianDetailScene::guard() {
    GlobalData* data = GlobalData::sharedData();
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    if (data->getRefiningHouseLevel() < m_formula.Helper_Rdroom_Lv_Req)
        return showAlert("当前主城等级不够，请升级你的主城等级！ ");
    if (m_owner == composemsg::ownName(avatar)) return showAlert("不能为自己护法！  ");
    if (avatar.helpingUsesLeft == 0) return showAlert("今日护法次数已用尽！  ");
    if (m_nGuardians >= static_cast<int>(custodianmsg::kMostGuardians)) return showAlert("护法人数已满！  ");
    // The refining is identified by its owner's name alone, which is why the button is off while
    // m_owner is empty.
    const custodianmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_HELP_NPC_COMPOSE request(m_owner);
    CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&request, sizeof request), 0);
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    // From here on an NPC result is taken as a possible answer; until then such messages are
    // ignored by this scene.
    m_bGuardOut = true;
}

void CustodianDetailScene::showAlert(const std::string& message, coreframework::CFDialogDelegate* delegate, int tag) {
    CFDialog::showAlert(this, message, delegate, tag);
}

void CustodianDetailScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene(kListScene, false, nullptr); }

void CustodianDetailScene::dialogClickedButtonAtIndex(CFDialog* dialog, int) {
    // Whichever button closes the success alert, the scene goes back to the list. Alerts with
    // another tag leave the player here.
    if (dialog && dialog->getTag() == kStartedTag) keyBackClicked();
}

// ------------------------------------------------------------------- answers

void CustodianDetailScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_bGuardOut = false; }

void CustodianDetailScene::onSocketDidReadData(engine::ByteBuffer* data) {
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    // False means the message is not a usable NPC result, and answer must not be read then.
    if (!readNpcResult(CFMessageReader(data), kClassName, answer)) return;
    if (!m_bGuardOut) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // NPC results also report other operations; only one about helping a refining settles the
    // request, so the flag stays set for the rest.
    if (answer.operation != NPC_HANDLE_HELP_COMPOSE) return;
    m_bGuardOut = false;
    switch (answer.result) {
        case NPC_HANDLE_SUCCESS:
            // The only alert here given a delegate and tag, so it alone leads back to the list;
            // after a failure the player stays on this screen.
            return showAlert("护法开始！", this, kStartedTag);
        case NPC_HANDLE_FULL:
            // Possible in spite of the check in guard, because others may have taken the last seat
            // since the list was received.
            return showAlert("护法人数已满");
        case NPC_HANDLE_NOT_FOUND:
            return showAlert("找不到该用户");
        default:
            return showAlert("用户加载出错");
    }
}
