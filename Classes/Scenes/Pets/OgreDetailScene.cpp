/*
 * Shows a running refining and lets the player finish it early or call for custodians. setOgreInfo
 * turns one server record into products, names and remaining time, and a one-second timer then
 * counts that time down locally. The quick finish goes out through m_request, and its answer is
 * accepted in onSocketDidReadData just while that request is open. The time of the last call for
 * custodians is static, so the lock on that button outlives the screen and is checked on loading,
 * on the timer and after each call.
 */
#include "Scenes/Pets/OgreDetailScene.h"

#include <chrono>

#include "CoreFramework/CFDate.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Pets/RefiningMessages.h"
#include "Scenes/Pets/RefiningProducts.h"
#include "Scenes/Social/SocialMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "Widgets/GoldTipsDialog.h"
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

constexpr int kFinishDialogTag = 1;
constexpr float kStrokeWidth = 1.f;
constexpr float kNameSize = 16.f;

// A label the layout did not bind is passed over.
void outline(const engine::RefPtr<CFLabelStroke>& label) {
    if (label) label->setStroke(kStrokeWidth, engine::Color3B(0, 0, 0));
}

}  // namespace

OgreDetailScene::OgreDetailScene() {
    // The timer fires once per second of game time; onTimer converts that to real time.
    m_timer = coreframework::FrameTimer::timerWithTarget(this, schedule_selector(OgreDetailScene::onTimer), 1.f);
    m_timer->validate();
    CFNetwork::sharedNetwork()->addDelegate(this);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

// Undoes the constructor's two registrations, so that neither the timer nor the network calls into
// a destroyed screen.
OgreDetailScene::~OgreDetailScene() {
    m_timer->invalidate();
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler OgreDetailScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", OgreDetailScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", OgreDetailScene::pressedIntro);
    return nullptr;
}

bool OgreDetailScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    for (int k = 0; k < 3; ++k) {
        // The layout's names carry the index in brackets, "m_spBig[0]" to "m_spBig[2]", so they
        // are built for each k.
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spBig[%d]", k), engine::Node, m_spBig[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spSmall[%d]", k), engine::Node, m_spSmall[k]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTime", CFLabelStroke, m_lblTime);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGet", CFLabelStroke, m_lblGet);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGetName", CFLabelStroke, m_lblGetName);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnFinish", engine::MenuItem, m_btnFinish);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSendChat", engine::MenuItem, m_btnSendChat);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCompose", engine::MenuItem, m_btnCompose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMyCompose", engine::MenuItem, m_btnMyCompose);
    return false;
}

void OgreDetailScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    outline(m_lblTime);
    outline(m_lblGet);
    outline(m_lblGetName);
    // An earlier instance may have made a call less than five minutes ago; without this the button
    // would stay enabled until the first tick.
    updateRequestCustodianCD();
}

// ------------------------------------------------------------------ the record

void OgreDetailScene::setOgreInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info) {
    // The record names its formula by id; products and finishing cost are looked up in the local
    // store.
    m_formula = GlobalData::sharedData()->getFomulaInfo(info.formulaId);
    engine::Node* const big[3] = {m_spBig[0].get(), m_spBig[1].get(), m_spBig[2].get()};
    engine::Node* const small[3] = {m_spSmall[0].get(), m_spSmall[1].get(), m_spSmall[2].get()};
    // The formula's Other list fills the big holders and its Wanted list the small ones; the names
    // below are those of the Wanted list.
    refining::showProducts(m_formula.Other_Npctype_Create, big);
    refining::showProducts(m_formula.Wanted_Npctype_Create, small);
    std::string names;
    for (std::uint32_t product : m_formula.Wanted_Npctype_Create) names += refining::productName(product) + " ";
    if (m_lblGetName) m_lblGetName->setString(names);
    // Kept in milliseconds, the unit timeText and onTimer work in.
    m_timeLeft = info.timeLeft;
    buildCustodians(info);
    if (m_lblTime) m_lblTime->setString(timeText(m_timeLeft));
}

void OgreDetailScene::buildCustodians(const MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO& info) {
    // A second record builds a new list, so the former view must leave the screen first.
    if (m_custodianView) m_custodianView->removeFromParentAndCleanup(true);
    m_custodianView = engine::ScrollView::create(engine::Size(kViewWidth, kViewHeight));
    m_custodianView->setDirection(engine::ScrollView::Direction::Vertical);
    m_custodianView->setPosition(kViewX, kViewY);
    float height = 0;
    // Counts the bars really placed, apart from the seat number, so empty seats leave no gap: with
    // seats 0 and 2 taken, the bars stand at 0 and h.
    int placed = 0;
    for (std::size_t seat = 0; seat < composemsg::kCustodianSeats; ++seat) {
        const std::string name = composemsg::custodianName(info, seat);
        if (name.empty()) continue;
        engine::Sprite* bar = svscroll::frameSprite(kBarFrame);
        // Without the bar's frame the seat is skipped before placed grows, so the stack stays
        // closed.
        if (!bar) continue;
        const engine::Size size = bar->getContentSize();
        CFLabelStroke* label = CFLabelStroke::create(name, kFont, kNameSize);
        label->setAnchorPoint(engine::Point(0.5f, 0.5f));
        label->setPosition(size.width / 2, size.height / 2);
        label->setStroke(kStrokeWidth, engine::Color3B(0, 0, 0));
        bar->addChild(label);
        // Its lower-left corner at (0, n x h): the bars stack inside the
        // container, the first at its bottom.
        bar->setAnchorPoint(engine::Point(0.f, 0.f));
        bar->setPosition(0.f, static_cast<float>(placed) * size.height);
        m_custodianView->addChild(bar);
        ++placed;
        height = static_cast<float>(placed) * size.height;
    }
    m_custodianView->setContentSize(engine::Size(kViewWidth, height));
    // Lines the top of the content up with the top of the view. Bars 100 high in all give an
    // offset of 70, and 200 give -30, which leaves the lowest 30 below the edge.
    m_custodianView->setContentOffset(engine::Point(0.f, kViewHeight - height));
    addChild(m_custodianView.get());
}

// ------------------------------------------------------------------ the countdown

std::string OgreDetailScene::timeText(std::int64_t millis) {
    // Example: 3725000 ms gives 1 hour, 125000 ms over and so 2 minutes, and 3725 % 60 = 5
    // seconds: "01:02:05". Parts of a second are cut off, so 999 ms already reads "00:00:00".
    const std::int64_t t = millis > 0 ? millis : 0;
    return engine::formatString("%.2lld:%.2lld:%.2lld", static_cast<long long>(t / 3600000),
                                static_cast<long long>(t % 3600000 / 60000), static_cast<long long>(t / 1000 % 60));
}

void OgreDetailScene::onTimer(float dt) {
    const float scale = engine::Director::getInstance()->getTimeScale();
    // No real time can be told from game time that does not run.
    if (m_timeLeft > 0 && scale > 0.f) {
        // dt is scaled game time. At a time scale of 2, a dt of 1 second is half a real second and
        // takes off 500 ms; without the division the countdown would run at double speed.
        m_timeLeft -= static_cast<std::int64_t>(dt / scale * 1000.f);
        // A tick can overshoot the end, so the stored time is held at 0 as well as the text.
        if (m_timeLeft < 0) m_timeLeft = 0;
    }
    if (m_lblTime) m_lblTime->setString(timeText(m_timeLeft));
    // A lock that runs out while the screen is open lets the button go.
    if (s_lastCall) updateRequestCustodianCD();
}

// ------------------------------------------------------------------ the call lock

OgreDetailScene::CallTime OgreDetailScene::now() {
    // Takes both readings each time, since it is not known yet whether the later moment will have
    // a date to compare with. With no date from the device the optional stays empty.
    CallTime t;
    t.clockSeconds = s_clock
                         ? s_clock()
                         : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (const coreframework::CFDate* date = coreframework::CFDate::getCurrentDate())
        t.date = std::array<std::uint32_t, 6>{date->getYear(), date->getMonth(),  date->getDay(),
                                              date->getHour(), date->getMinute(), date->getSecond()};
    return t;
}

double OgreDetailScene::secondsBetween(const CallTime& earlier, const CallTime& later) {
    // One missing date is enough to fall back on the clock, because a date and a clock reading
    // cannot be compared.
    if (!earlier.date || !later.date) return later.clockSeconds - earlier.clockSeconds;
    const auto& a = *earlier.date;
    const auto& b = *later.date;
    // RefPtr holds both dates for as long as the subtraction needs them.
    engine::RefPtr<coreframework::CFDate> from(coreframework::CFDate::create(a[0], a[1], a[2], a[3], a[4], a[5]));
    engine::RefPtr<coreframework::CFDate> to(coreframework::CFDate::create(b[0], b[1], b[2], b[3], b[4], b[5]));
    const coreframework::CFDate* d = coreframework::CFDate::subDate(from.get(), to.get());
    // The whole difference, days and hours with the minutes.
    return ((static_cast<double>(d->getDay()) * 24 + d->getHour()) * 60 + d->getMinute()) * 60 + d->getSecond();
}

void OgreDetailScene::updateRequestCustodianCD() {
    if (!m_btnSendChat) return;
    // The lock ends at exactly 300 seconds. Resetting s_lastCall frees the button for other
    // instances too, and spares onTimer further checks.
    if (s_lastCall && secondsBetween(*s_lastCall, now()) >= kCallLockSeconds) s_lastCall.reset();
    m_btnSendChat->setEnabled(!s_lastCall);
}

// ------------------------------------------------------------------ buttons

void OgreDetailScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnFinish)) {
        const std::string question = engine::formatString("是否消耗%u个仙石快速完成炼妖？", m_formula.Fasten_Gold_Cost);
        // With the gold tips switched on the player is asked first and finishNow waits for the
        // dialog's answer; with them off the request goes out at once.
        if (SaveData::sharedData()->isGoldTipsEnabled())
            showSpendConfirmation(this, this, SpendQuestion{kFinishDialogTag, question, "否", "是"});
        else
            finishNow();
    } else if (press.is(m_btnCompose)) {
        SceneManager::sharedManager()->replaceScene("CustodianScene", true, nullptr);
    } else if (press.is(m_btnMyCompose)) {
        SceneManager::sharedManager()->replaceScene("MyCustodianScene", true, nullptr);
    } else if (press.is(m_btnSendChat)) {
        callCustodians();
    }
}

void OgreDetailScene::finishNow() {
    // The operation given here is the one onSocketDidReadData offers to m_request.take, so the two
    // must agree.
    m_request.send(this, refiningmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FINISH_COMPOSE{}, NPC_HANDLE_FINISH_COMPOSE);
}

void OgreDetailScene::callCustodians() {
    const socialmsg::MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT line(kCallText);
    // The struct goes out byte for byte, so its memory layout is the message format.
    CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&line, sizeof line), 0);
    // The lock starts with the sending and waits for no answer. The time must be stored before the
    // update, which reads it to disable the button.
    s_lastCall = now();
    updateRequestCustodianCD();
}

void OgreDetailScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

void OgreDetailScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // The tag passed on ties the answer to the finishing question, as this screen also opens plain
    // alerts.
    answerSpendConfirmation(dialog, index, kFinishDialogTag, [this] { finishNow(); });
}

// ------------------------------------------------------------------ the answer

void OgreDetailScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void OgreDetailScene::onSocketDidReadData(engine::ByteBuffer* data) {
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    // The network hands its delegates messages of other kinds too; those that are not an NPC
    // result are left alone.
    if (!readNpcResult(CFMessageReader(data), kClassName, answer)) return;
    // A result for an operation this screen did not ask for ends here, before the loading dialog
    // is touched.
    if (!m_request.take(answer.operation)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (answer.result != NPC_HANDLE_SUCCESS) {
        CFDialog::showAlert(this, "炼妖失败！");
        // After a failure the screen stays, so the player can try again or let the time run.
        return;
    }
    CFDialog::showAlert(this, "炼妖完成，请查看你的邮箱！");
    // The refining is over, so the way leads to the list of formulas, not back to this screen.
    SceneManager::sharedManager()->replaceScene("OgreFormulaScene", true, nullptr);
}
