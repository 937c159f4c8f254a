/*
 * Runs the screen where a player picks one of six roles and a name and has the gateway create the
 * character. m_step orders the exchange: Choosing, Creating once the request is out, Created when
 * it is accepted, Entering when the gateway login answer has its create-new flag at 0, and Done
 * when the game data has loaded; Leaving is the way back to the login screen. The handlers of
 * server answers test the step first and drop what does not fit it. The choice is held in
 * m_headPicIdx and m_petID, which createPlayer copies into the request.
 */
#include "Scenes/Account/CreateScene.h"

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Account/AccountMessages.h"
#include "Scenes/Account/FirstGameScreen.h"
#include "Scenes/ScreenScene.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace accountmsg;

namespace {

// Each of the three texts serves both the male and the female role of its kind.
constexpr const char* kSwordsman = "魔武双修，一剑飞仙。剑侠的能力较为平均，可担任队伍中任何位置，堪称多面手。 ";
constexpr const char* kImmortal = "以武入道，以力破巧。千钧有较高的生命和防御，适合担任前锋位置，保护身后队伍。 ";
constexpr const char* kAlchemist = "缥缈仙术，无坚不摧。仙道攻击力非常突出，但防御较弱，适合放在后卫受队友保护。 ";

// The middle role of each sex is the default.
constexpr int kMaleDefault = 1;
// An index into kRoles, not a headPicIdx: entry 4 is the role whose headPicIdx is 5.
constexpr int kFemaleDefault = 4;

}  // namespace

// The order matters: entries 0 to 2 are male and 3 to 5 female, in the order of the buttons in
// roleButton, and headPicIdx is the index plus 1. setSelectRole computes button positions from
// this, so a reordered table would mark the wrong button.
const CreateScene::Role CreateScene::kRoles[6] = {
    {true, 1, 2004001, kSwordsman},  {true, 2, 2002001, kImmortal},  {true, 3, 2003001, kAlchemist},
    {false, 4, 2014001, kSwordsman}, {false, 5, 2012001, kImmortal}, {false, 6, 2013001, kAlchemist},
};

CreateScene::CreateScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

// Pairs with the constructor: without the removal the network would keep a pointer to a destroyed
// scene.
CreateScene::~CreateScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler CreateScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", CreateScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "selectRole", CreateScene::selectRole);
    return nullptr;
}

bool CreateScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_backBtn", engine::MenuItem, m_backBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_okBtn", engine::MenuItem, m_okBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_randBtn", engine::MenuItem, m_randBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_maleBtn", engine::MenuItem, m_maleBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_femaleBtn", engine::MenuItem, m_femaleBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_maleMenu", engine::Menu, m_maleMenu);
    LAYOUT_ASSIGN_MEMBER(this, "m_maleSwordsman", engine::MenuItem, m_maleSwordsman);
    LAYOUT_ASSIGN_MEMBER(this, "m_maleImmortal", engine::MenuItem, m_maleImmortal);
    LAYOUT_ASSIGN_MEMBER(this, "m_maleAlchemist", engine::MenuItem, m_maleAlchemist);
    LAYOUT_ASSIGN_MEMBER(this, "m_femaleMenu", engine::Menu, m_femaleMenu);
    LAYOUT_ASSIGN_MEMBER(this, "m_femaleSwordsman", engine::MenuItem, m_femaleSwordsman);
    LAYOUT_ASSIGN_MEMBER(this, "m_femaleImmortal", engine::MenuItem, m_femaleImmortal);
    LAYOUT_ASSIGN_MEMBER(this, "m_femaleAlchemist", engine::MenuItem, m_femaleAlchemist);
    LAYOUT_ASSIGN_MEMBER(this, "m_playerName", engine::TextField, m_playerName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExplain", engine::LabelTTF, m_lblExplain);
    return false;
}

void CreateScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // The name field stands behind the layer in touch priority.
    setSwallowsTouches(false);
    setTouchEnabled(true);

    if (m_playerName) {
        m_playerName->setDelegate(this);
        m_playerName->setFontSize(kNameFontSize);
        drawRandomName();
    }
    if (m_maleMenu) m_maleMenu->setVisible(true);
    if (m_femaleMenu) m_femaleMenu->setVisible(false);
    // The choice must match the menu made visible above. Entry 1 gives headPicIdx 2 and petID
    // 2002001, so a player who touches no role button still has a valid role to create.
    setSelectRole(true, kRoles[kMaleDefault].headPicIdx);
    m_headPicIdx = kRoles[kMaleDefault].headPicIdx;
    m_petID = kRoles[kMaleDefault].petID;
    if (m_lblExplain) {
        m_lblExplain->setString("");
        m_lblExplain->setString(kRoles[kMaleDefault].description);
    }
}

// When no random name can be had the field ends up empty, which createPlayer refuses until the
// player types a name.
void CreateScene::drawRandomName() {
    m_playerName->setString("");
    engine::String* name = GlobalData::sharedData()->getRandomName();
    m_playerName->setString(name ? name->getString() : std::string());
}

// The array follows the order of kRoles, so one index serves both. The result is nullptr for an
// index outside 0 to 5 or a button that was not assigned, so callers test it.
engine::MenuItem* CreateScene::roleButton(int index) const {
    engine::MenuItem* const buttons[6] = {m_maleSwordsman.get(),   m_maleImmortal.get(),   m_maleAlchemist.get(),
                                          m_femaleSwordsman.get(), m_femaleImmortal.get(), m_femaleAlchemist.get()};
    return index >= 0 && index < 6 ? buttons[index] : nullptr;
}

// Female with headPicIdx 5: first is 3 and chosen is 5 - 1 - 3 = 1, so button 4 is disabled while
// 3 and 5 are enabled. Male with 5 would give 4, which is out of range, and nothing changes. The
// buttons of the other sex are not touched.
void CreateScene::setSelectRole(bool male, int headPicIdx) {
    const int first = male ? 0 : 3;
    const int chosen = headPicIdx - 1 - first;
    if (chosen < 0 || chosen > 2) return;
    // The disabled image marks the choice.
    for (int i = 0; i < 3; ++i)
        if (engine::MenuItem* button = roleButton(first + i)) button->setEnabled(i != chosen);
}

void CreateScene::selectRole(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (m_lblExplain) m_lblExplain->setString("");
    for (int i = 0; i < 6 && item; ++i) {
        engine::MenuItem* button = roleButton(i);
        // Buttons are told apart by tag and the first match wins, so the six need different tags.
        // With no match the earlier role stays chosen.
        if (!button || button->getTag() != item->getTag()) continue;
        m_headPicIdx = kRoles[i].headPicIdx;
        m_petID = kRoles[i].petID;
        setSelectRole(kRoles[i].male, m_headPicIdx);
        if (m_lblExplain) m_lblExplain->setString(kRoles[i].description);
        break;
    }
    engine::log("petID: %d, headPicIdx: %d", m_petID, m_headPicIdx);
}

// The button of the sex now shown is disabled. A switch discards the role picked before: choosing
// headPicIdx 3, going to female and coming back to male gives headPicIdx 2.
void CreateScene::changeSexy(bool male) {
    if (m_maleBtn) m_maleBtn->setEnabled(!male);
    if (m_femaleBtn) m_femaleBtn->setEnabled(male);
    if (m_maleMenu) m_maleMenu->setVisible(male);
    if (m_femaleMenu) m_femaleMenu->setVisible(!male);
    setRoleDefaultSelect(male);
}

// headPicIdx and petID are taken from one table entry, so the request cannot pair one role's index
// with another's petID.
void CreateScene::setRoleDefaultSelect(bool male) {
    const Role& role = kRoles[male ? kMaleDefault : kFemaleDefault];
    if (m_lblExplain) m_lblExplain->setString(role.description);
    setSelectRole(male, role.headPicIdx);
    m_headPicIdx = role.headPicIdx;
    m_petID = role.petID;
}

void CreateScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_backBtn)) {
        if (m_playerName) m_playerName->detachWithIME();
        keyBackClicked();
    } else if (press.is(m_okBtn)) {
        createPlayer();
    } else if (press.is(m_randBtn)) {
        drawRandomName();
    } else if (press.is(m_maleBtn)) {
        changeSexy(true);
    } else if (press.is(m_femaleBtn)) {
        changeSexy(false);
    }
}

// Counts a byte of 0x80 or more as the start of a three-byte UTF-8 character worth 2 units, any
// other byte as 1 unit. Six Chinese characters (18 bytes) and twelve Latin letters both give 12.
// If the last character is cut short, i steps past the size and the loop simply ends.
int CreateScene::nameUnits(const std::string& name) {
    int units = 0;
    for (std::size_t i = 0; i < name.size();) {
        if (static_cast<unsigned char>(name[i]) >= 0x80) {
            units += 2;
            i += 3;
        } else {
            units += 1;
            i += 1;
        }
    }
    return units;
}

void CreateScene::createPlayer() {
    // Ignores a further press while a request is out. The checks below leave the step at Choosing,
    // so the player can correct the input and press again.
    if (m_step != Step::Choosing) return;
    if (m_petID <= 0) return showAlert("请选择一个角色！");
    const std::string name = m_playerName->getString();
    if (name.empty()) return showAlert("请输入名字！");
    if (GlobalData::sharedData()->checkSensitive(name)) return showAlert("您的输入包含敏感词，请重新输入！");
    if (nameUnits(name) > kMaxNameUnits) return showAlert("名字不能超过6个汉字或12个英文！");

    MSG_CLIENT2GATEWAY_LOGIN_CLIENT_REQUEST_GATEWAY_CREATE_PLAYER request;
    request.accountID = GlobalData::sharedData()->getAccountID();
    request.headPicIdx = static_cast<std::uint8_t>(m_headPicIdx);
    // The field holds 36 bytes and its terminator, and six three-byte characters need 18.
    setText(request.playerName, name);
    request.petID = static_cast<std::uint32_t>(m_petID);
    // Set before the send, since onCreatePlayerResult drops an answer that finds another step.
    m_step = Step::Creating;
    send(request, 0);
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    m_playerName->detachWithIME();
}

// Input refused by createPlayer uses the plain form; the server's refusals use the one with
// Cancel.
void CreateScene::showAlert(const std::string& message, bool withCancel) {
    if (!withCancel) {
        CFDialog::showAlert(this, message);
        return;
    }
    if (CFDialog* dialog = CFDialog::create("Dialog/dlg_bg.png", "Dialog/dlg_btn_other.png",
                                            "Dialog/dlg_btn_default.png", "提示", message, "OK", "Cancel", nullptr))
        dialog->show(this, engine::Point(0, 0));
}

// Raises the whole layer while the keyboard is open; the detach handler brings it back. Both moves
// name a fixed position, not a distance, so repeated calls do not add up.
bool CreateScene::onTextFieldAttachWithIME(engine::TextField*) {
    runAction(engine::MoveTo::create(kKeyboardMoveTime, engine::Point(0, kKeyboardRise)));
    return false;
}

bool CreateScene::onTextFieldDetachWithIME(engine::TextField*) {
    runAction(engine::MoveTo::create(kKeyboardMoveTime, engine::Point(0, 0)));
    return false;
}

bool CreateScene::onTextFieldInsertText(engine::TextField* field, const char* text, int length) {
    // A lone newline passes even when the field is full, as true here means the text is refused.
    if (length == 1 && text[0] == '\n') return false;
    // Full once the text drawn on one line fills the field.
    const float width = engine::text_metrics::lineWidth(field->getString(), field->getFontSize());
    // Only the text already in the field is measured: the insertion that reaches the edge is
    // accepted and the next one refused.
    return width >= field->getContentSize().width;
}

bool CreateScene::touchBegan(engine::Touch*) { return true; }

void CreateScene::touchEnded(engine::Touch* touch) {
    // Uses the field's box in world coordinates because the layer may be raised at this moment. A
    // touch outside the field ends the input.
    if (m_playerName && !m_playerName->worldBoundingBox().containsPoint(touch->getLocation()))
        m_playerName->detachWithIME();
}

void CreateScene::keyBackClicked() {
    // A second press while the notice is on its way sends nothing more.
    if (m_step == Step::Leaving) return;
    // Before the send: its write may be reported from within it.
    m_step = Step::Leaving;
    sendLeave();
}

void CreateScene::onSocketDidWriteData(long tag) {
    // Other records of this scene go out with tag 0, so this tag singles out the leave notice.
    if (tag == kLeaveWriteTag && m_step == Step::Leaving) leaveForLogin();
}

void CreateScene::onSocketDidReadData(engine::ByteBuffer* data) {
    // The scene stays a delegate until it is destroyed, so messages can reach it while another
    // scene is running.
    if (!isOnRunningScene(this)) return;
    const CFMessageReader in(data);
    if (in.is(kGatewayCategory, kCreatePlayerResult)) return onCreatePlayerResult(in);
    if (in.is(kGatewayCategory, kGatewayLoginResult)) return onGatewayLoginResult(in);
    if (in.is(kGameDataCategory, kDataLoaded)) return onDataLoaded();
}

void CreateScene::onCreatePlayerResult(const CFMessageReader& in) {
    if (m_step != Step::Creating) return;
    // A short answer changes nothing: the step stays at Creating and the loading dialog stays up.
    if (!in.has(kCreatePlayerResultSize)) {
        engine::log("CreateScene: creation answer of %zu bytes dropped", in.length());
        return;
    }
    LoadingDialog::sharedDialog()->dismiss(0, true);
    engine::log("llAccountID: %lld", static_cast<long long>(in.i64(2)));
    switch (in.u8(kCreateResultAt)) {
        case 1:
            m_step = Step::Choosing;
            return showAlert("名字重复", true);
        case 2:
            m_step = Step::Choosing;
            return showAlert("非法字符", true);
        case 3:
            m_step = Step::Choosing;
            return showAlert("异常", true);
        // Any result other than 1, 2 or 3 counts as created; the next move waits for the gateway
        // login answer.
        default:
            m_step = Step::Created;
            return;
    }
}

void CreateScene::onGatewayLoginResult(const CFMessageReader& in) {
    // Creating is accepted too, so this answer may overtake the creation answer, which then finds
    // the step at Entering and is dropped.
    if (m_step != Step::Creating && m_step != Step::Created) return;
    if (!in.has(kGatewayLoginResultSize)) {
        engine::log("CreateScene: gateway login answer of %zu bytes dropped", in.length());
        return;
    }
    // A flag other than 0 leaves the step as it is, so a later answer can still let the player in.
    if (in.u8(kIsCreateNewAt) != 0) return;
    m_step = Step::Entering;
    send(MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_ENTERGAME{}, 0);
}

void CreateScene::onDataLoaded() {
    if (m_step != Step::Entering) return;
    // Moving on to Done makes a repeated end-of-data message harmless: the scene is replaced once.
    m_step = Step::Done;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    SceneManager::sharedManager()->replaceScene(firstGameScreen(false), true, nullptr);
}
