/*
 * Shows the HP and SP reserve pools as bars and labels, and sells refills for silver. Loading the
 * layout takes a copy of the main city's record, from which the bars, the slider's range and the
 * fill-all amounts get their capacities. A button press either opens the slider panel for one pool
 * or asks to fill both, and both paths meet in sendRefill. The answer is taken only while
 * m_bRefillOut is set. m_recoveryType ties the panel, the slider and the answer together: it says
 * which pool they are about, and RECOVERY_NONE means no pool is chosen.
 */
#include "Scenes/Pets/CureScene.h"

#include <cmath>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Pets/ArtificeMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Texture.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr const char* kTownScene = "MainScene";
constexpr const char* kBothFull = "当前HP和SP已满，无需补充 ";

// Goes through two lookups: the building info names the main city, and that key fetches its detail
// record. The record is returned by value, so the copy kept in m_city does not follow a later
// change in the store.
GLOBAL_BUILDING_DETAIL_INFO mainCity() {
    GlobalData* data = GlobalData::sharedData();
    return data->getBuildingDetailInfo(data->getBuildingInfo().mainCity);
}

}  // namespace

// ------------------------------------------------------------------- rules

std::uint32_t CureScene::roomOf(std::uint32_t capacity, std::uint32_t pool) {
    // A pool above the capacity (a push, or a level since the load) has no room, not 4 billion.
    return pool >= capacity ? 0 : capacity - pool;
}

std::uint32_t CureScene::maxAmount(std::uint32_t capacity, std::uint32_t pool, std::uint32_t silver,
                                   std::uint32_t perSilver) {
    // The smaller of room and purchasing power wins. With capacity 1000, pool 400, 30 silver and
    // 10 points a silver, the room is 600 but the silver pays for 300, so 300 is returned.
    const std::uint32_t room = roomOf(capacity, pool);
    // Multiplied in 64 bits because the product can pass 32: 500,000,000 silver at 10 points is
    // 5,000,000,000. The cast below loses nothing, since it is reached only when the product is
    // under the 32-bit room.
    const std::uint64_t affordable = std::uint64_t{silver} * perSilver;
    return affordable < room ? static_cast<std::uint32_t>(affordable) : room;
}

std::uint32_t CureScene::amountOf(float value, float maximum, std::uint32_t largest) {
    // A maximum of zero or less would make the division meaningless, so it yields no amount.
    if (maximum <= 0) return 0;
    // Scales the slider's share to the largest amount and drops the fraction: value 50 of 100 with
    // 1235 at most gives 617.5, hence 617. At the slider's end the result is exactly the largest
    // amount.
    const double amount = static_cast<double>(value) / static_cast<double>(maximum) * largest;
    return amount <= 0 ? 0 : static_cast<std::uint32_t>(amount);
}

float CureScene::easeTowards(float shown, float target) {
    // Moving by a fraction of the distance would never quite arrive, so the bar jumps to the
    // target once the whole parts differ by less than 2. For a target of 100, 98.9 still eases and
    // 99.1 jumps.
    if (std::abs(static_cast<int>(shown) - static_cast<int>(target)) < 2) return target;
    // Each call covers a fifth of what is left: from 0 towards 100 the widths run 20, 36, 48.8,
    // fast at first and then slower. It works the same way downwards.
    return shown + (target - shown) * kEasing;
}

// ---------------------------------------------------------------- life cycle

CureScene::CureScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

CureScene::~CureScene() {
    // The slider was given this scene as its callback target. It is unregistered first, so that a
    // slider still held by its parent layer cannot call valueChanged on a destroyed scene.
    if (m_slider) m_slider->removeTargetWithActionForControlEvents(this, nullptr, engine::kControlEventValueChanged);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler CureScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    // Most buttons of the screen share this one handler, which tells them apart by the member they
    // were assigned to. The strings are the names used by the layout and must match it exactly.
    LAYOUT_MENU_SELECTOR(this, "pressedButton", CureScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", CureScene::pressedIntro);
    return nullptr;
}

bool CureScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    // A name the layout does not deliver leaves its member null, which is why the rest of the
    // class checks these pointers before use.
    LAYOUT_ASSIGN_MEMBER(this, "m_spHP", engine::Sprite, m_spHP);
    LAYOUT_ASSIGN_MEMBER(this, "m_spSP", engine::Sprite, m_spSP);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblHP", engine::LabelTTF, m_lblHP);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSP", engine::LabelTTF, m_lblSP);
    LAYOUT_ASSIGN_MEMBER(this, "m_spTick", engine::Sprite, m_spTick);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBuilding", engine::MenuItem, m_btnBuilding);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCrue", engine::MenuItem, m_btnCrue);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMoney", engine::MenuItem, m_btnMoney);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnHPReplenish", engine::MenuItem, m_btnHPReplenish);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSPReplenish", engine::MenuItem, m_btnSPReplenish);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnALLReplenish", engine::MenuItem, m_btnALLReplenish);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrReplenish", engine::Layer, m_lyrReplenish);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRecoveryType", engine::LabelTTF, m_lblRecoveryType);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRecoveryValue", engine::LabelTTF, m_lblRecoveryValue);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCost", engine::LabelTTF, m_lblCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReClose", engine::MenuItem, m_btnReClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReReplenish", engine::MenuItem, m_btnReReplenish);
    return false;
}

void CureScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // Must come before the setStatuBar calls, which take the capacities from m_city.
    m_city = mainCity();
    // Starting from empty makes both bars grow to their level over the first frames.
    setStatuBar(RECOVERY_HP, true);
    setStatuBar(RECOVERY_SP, true);
    updateHPSPLabel();
    m_slider = engine::ControlSlider::create(kTrack, kProgress, kThumb);
    if (m_slider) {
        m_slider->setName(kSliderName);
        m_slider->setAnchorPoint(engine::Point(0.5f, 1.0f));
        m_slider->setMinimumValue(0);
        m_slider->setMaximumValue(kSliderMaximum);
        m_slider->setPosition(240, 200);
        m_slider->addTargetWithActionForControlEvents(this, control_selector(CureScene::valueChanged),
                                                      engine::kControlEventValueChanged);
        // The slider is a child of the refill panel, so it appears and disappears with it.
        if (m_lyrReplenish) m_lyrReplenish->addChild(m_slider.get(), kSliderZOrder);
    } else {
        engine::log("CureScene: the slider's pictures cannot be loaded");
    }
    for (engine::MenuItem* tab : {m_btnBuilding.get(), m_btnMoney.get()})
        if (tab) checkSystemOpenWithButton(tab, SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
    checkDisplayManual(this, kClassName);
}

// ------------------------------------------------------------------ drawing

std::uint32_t CureScene::getMaxValue(int) const {
    // The parameter is unnamed and ignored: the pool is chosen by m_recoveryType, so that must be
    // set before calling. The avatar is read afresh, so the result follows pushes of silver and
    // reserves.
    const SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
    switch (m_recoveryType) {
        case RECOVERY_HP:
            return maxAmount(m_city.HPCureMax, avatar.hpReserve, avatar.silver, kHpPerSilver);
        case RECOVERY_SP:
            // SP costs one silver a point, so the silver itself is the affordable amount.
            return maxAmount(m_city.SPCureMax, avatar.spReserve, avatar.silver, 1);
        default:
            return 0;
    }
}

// Works out how wide one bar should be and where its movement starts; the drawing is left to
// moveBar. The branches only pick which pool's sprite, button and widths the common part below
// works on, and another type changes nothing.
void CureScene::setStatuBar(int type, bool fromEmpty) {
    const SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
    engine::Sprite* bar = nullptr;
    engine::MenuItem* button = nullptr;
    std::uint32_t pool = 0;
    std::uint32_t capacity = 0;
    float* shown = nullptr;
    float* target = nullptr;
    if (type == RECOVERY_HP) {
        bar = m_spHP.get();
        button = m_btnHPReplenish.get();
        pool = avatar.hpReserve;
        capacity = m_city.HPCureMax;
        shown = &m_hpShown;
        target = &m_hpTarget;
    } else if (type == RECOVERY_SP) {
        bar = m_spSP.get();
        button = m_btnSPReplenish.get();
        pool = avatar.spReserve;
        capacity = m_city.SPCureMax;
        shown = &m_spShown;
        target = &m_spTarget;
    } else {
        return;
    }
    // The full width comes from the texture and not from the sprite, whose visible rectangle
    // moveBar keeps cutting down. Without a sprite or texture the width is 0.
    const float full = bar && bar->getTexture() ? std::floor(bar->getTexture()->getContentSize().width) : 0.f;
    // A capacity of 0 counts as an empty bar instead of dividing by zero. A pool of 300 out of
    // 1200 on a texture 200 wide gives a ratio of 0.25 and a target of 50.
    const float ratio = capacity == 0 ? 0.f : static_cast<float>(pool) / static_cast<float>(capacity);
    // A full pool has nothing to buy, so its refill button is turned off.
    if (ratio >= 1.0f && button) button->setEnabled(false);
    *target = full * ratio;
    *shown = fromEmpty ? 0.f : *target;
}

void CureScene::moveBar(engine::Sprite* bar, float& shown, float target) {
    if (!bar) return;
    shown = easeTowards(shown, target);
    // The bar is cropped from its left edge to the shown width and not scaled, so its picture is
    // not squeezed.
    bar->setTextureRect(engine::Rect(0, 0, shown, bar->getContentSize().height));
    bar->setVisible(true);
}

void CureScene::draw() {
    // The step is taken once per drawn frame, without a time delta, so the bars' speed follows the
    // frame rate.
    LayoutScreen<CureScene>::draw();
    moveBar(m_spHP.get(), m_hpShown, m_hpTarget);
    moveBar(m_spSP.get(), m_spShown, m_spTarget);
}

void CureScene::updateHPSPLabel() {
    const SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
    const GLOBAL_BUILDING_DETAIL_INFO city = mainCity();
    if (m_lblHP) m_lblHP->setString(engine::formatString("%u / %u", avatar.hpReserve, city.HPCureMax));
    if (m_lblSP) m_lblSP->setString(engine::formatString("%u / %u", avatar.spReserve, city.SPCureMax));
}

void CureScene::setRecoveryData(int type) {
    // Stored before the slider is touched, because valueChanged uses it to find the largest amount
    // and the price.
    m_recoveryType = static_cast<std::uint16_t>(type);
    if (m_lblRecoveryType) m_lblRecoveryType->setString(type == RECOVERY_HP ? "补充HP量：" : "补充SP量：");
    // Setting the value fills both labels through valueChanged.
    if (m_slider) m_slider->setValue(kSliderMaximum / 2);
}

void CureScene::valueChanged(engine::Ref* sender, unsigned int) {
    auto* slider = dynamic_cast<engine::ControlSlider*>(sender);
    if (!slider) return;
    // The slider holds only a share, 0 to 100; the points are worked out from the silver and
    // reserves of this moment.
    const std::uint32_t amount = amountOf(slider->getValue(), slider->getMaximumValue(), getMaxValue(m_recoveryType));
    if (m_lblRecoveryValue) m_lblRecoveryValue->setString(engine::formatString("%u", amount));
    // The division drops the remainder, as Missing::price does: 617 HP are shown at 61 silver.
    const std::uint32_t price = m_recoveryType == RECOVERY_HP ? amount / kHpPerSilver : amount;
    if (m_lblCost) m_lblCost->setString(engine::formatString("%u", price));
}

// ------------------------------------------------------------------- buttons

void CureScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The tutorial moves on before the button acts, because several branches below replace the
    // scene.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnBuilding)) {
        SceneManager::sharedManager()->replaceScene("BuildingScene", false, nullptr);
    } else if (press.is(m_btnCrue)) {
        // This tab is already shown.
    } else if (press.is(m_btnMoney)) {
        SceneManager::sharedManager()->replaceScene("GlodenScene", false, nullptr);
    } else if (press.is(m_btnHPReplenish) || press.is(m_btnSPReplenish)) {
        if (m_lyrReplenish) m_lyrReplenish->setVisible(true);
        setRecoveryData(press.is(m_btnHPReplenish) ? RECOVERY_HP : RECOVERY_SP);
    } else if (press.is(m_btnALLReplenish)) {
        askFillAll();
    } else if (press.is(m_btnReClose)) {
        if (m_lyrReplenish) m_lyrReplenish->setVisible(false);
        // Forgetting the pool matters: an answer to a later fill-all would otherwise refresh only
        // the bar of the panel closed here.
        m_recoveryType = RECOVERY_NONE;
    } else if (press.is(m_btnReReplenish)) {
        // Computed again at the press instead of read from the label, so silver or reserves pushed
        // since the last slider move are taken into account.
        const std::uint32_t amount =
            m_slider ? amountOf(m_slider->getValue(), m_slider->getMaximumValue(), getMaxValue(m_recoveryType)) : 0;
        if (m_recoveryType == RECOVERY_HP) {
            sendRefill(amount, 0);
        } else {
            sendRefill(0, amount);
        }
    }
}

CureScene::Missing CureScene::missing() const {
    const SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
    return {roomOf(m_city.HPCureMax, avatar.hpReserve), roomOf(m_city.SPCureMax, avatar.spReserve)};
}

// Only asks; the purchase itself waits for dialogClickedButtonAtIndex. The price shown for 1005 HP
// and 20 SP missing is 100 + 20 = 120 silver.
void CureScene::askFillAll() {
    const Missing m = missing();
    if (m.hp == 0 && m.sp == 0) return showAlert(kBothFull);
    CFDialog* dialog = CFDialog::create(
        CFDialog::kBackgroundImage, CFDialog::kButtonImage, CFDialog::kSecondButtonImage, CFDialog::kTitle,
        engine::formatString("是否消耗%llu银两全部补满？", static_cast<unsigned long long>(m.price())), "否", "是",
        nullptr);
    if (!dialog) return;
    // The tag lets the delegate recognise this dialog among others that report to the scene.
    dialog->setTag(kFillAllTag);
    dialog->setDelegate(this);
    dialog->show(this, engine::Point(0, 0));
}

void CureScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // Index 1 is the second button, 是; with any other the refill is dropped.
    if (!dialog || dialog->getTag() != kFillAllTag || index != 1) return;
    // Worked out anew, since pools and silver can change while the dialog is open. The amounts
    // sent are therefore those of the click, not those of the question.
    const Missing m = missing();
    if (m.hp == 0 && m.sp == 0) return showAlert(kBothFull);
    if (GlobalData::sharedData()->getAvatarInfo().silver < m.price()) return showAlert("银两不够");
    sendRefill(m.hp, m.sp);
}

void CureScene::sendRefill(std::uint32_t hp, std::uint32_t sp) {
    artificemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_RECOVER request;
    // The request carries points of each pool, not silver. A pool that is not to be refilled gets
    // 0.
    request.hp = hp;
    request.sp = sp;
    CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&request, sizeof request), 0);
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    // Lets onSocketDidReadData accept the next answer; it is cleared there or when the connection
    // goes.
    m_bRefillOut = true;
}

void CureScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

void CureScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene(kTownScene, false, nullptr); }

// ------------------------------------------------------------------- answers

void CureScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_bRefillOut = false; }

void CureScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (!in.is(artificemsg::kDataCategory, artificemsg::kRecoverAck)) return;
    // Checked before the result byte at offset 10 is read, so a short message is not read past its
    // end.
    if (in.length() < artificemsg::kRecoverAckSize) {
        engine::log("%s: refill answer of %zu bytes dropped", kClassName, in.length());
        return;
    }
    if (!m_bRefillOut) return;
    // The flag and the loading dialog are cleared before the result is looked at, so that a
    // refusal also gives the screen back to the player.
    m_bRefillOut = false;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // A refusal leaves the panel and the bars as they are.
    if (in.u8(10) != 0) return;
    updateHPSPLabel();
    TipsDialog::sharedTipsDialog("补充成功!")->show(this);
    if (m_lyrReplenish) m_lyrReplenish->setVisible(false);
    // The type still tells which pool the panel bought, so only that bar grows again from empty.
    // With no pool chosen, as after fill-all, both do.
    if (m_recoveryType == RECOVERY_HP || m_recoveryType == RECOVERY_SP) {
        setStatuBar(m_recoveryType, true);
        m_recoveryType = RECOVERY_NONE;
    } else {
        setStatuBar(RECOVERY_HP, true);
        setStatuBar(RECOVERY_SP, true);
    }
}
