/*
 * Runs the town's settings overlay: ticks, a row of buttons, a help picture and a layer for
 * changing the password. onNodeLoaded builds whatever the layout does not supply, and presses from
 * the layout's items and the items built here meet in pressedButton, which picks the action by
 * tag. A password change starts in confirmModifyPassword and finishes in onSocketDidReadData, with
 * m_bPasswordChangeOut and m_pendingPassword carrying the state between them; endPasswordChange
 * resets both. Leaving, by closeOverlay or backLogin, removes the container that holds this layer,
 * and works only if that container's parent is a MainScene.
 */
#include "Scenes/Town/SettingScene.h"

#include <cstring>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "CoreFramework/CFWebView.h"
#include "Data/GlobalData.h"
#include "Scenes/Town/MainScene.h"
#include "Scenes/Town/SettingMessages.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "Shell/SoundSwitches.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/SecretBox.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace settingmsg;

namespace {

constexpr const char* kHelpFrame = "KSM_imgHelpBG.png";
constexpr const char* kPasswordBackground = "Scene/SceneBackground/Setting_imgModifyPassword_BG.png";
constexpr const char* kPasswordFont = "Helvetica";
constexpr float kPasswordFontSize = 18.f;
const engine::Size kPasswordFieldSize(180, 30);

// Copies a text into its field: at most width - 1 bytes, then 0 to the end.
template <std::size_t N>
void setField(char (&field)[N], const std::string& text) {
    // Room is kept for the terminator: with N = 25, a text of 30 bytes gives n = 24, so byte 24
    // keeps the 0 that memset wrote. A text of 5 bytes leaves bytes 5 to 24 at 0.
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), n);
}

// Cuts at the same 24 bytes as setField does for a field of kTextField, so a text kept here
// matches what the message carries.
std::string cut(const std::string& text) { return text.substr(0, kTextField - 1); }

}  // namespace

// The network holds a plain pointer to this object from here on, so the destructor has to take it
// back.
SettingScene::SettingScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

// Wipes a password still waiting for its answer. With no change outstanding, endPasswordChange has
// nothing to forget and does no harm.
SettingScene::~SettingScene() {
    endPasswordChange();
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

// ----------------------------------------------------------------- the layout

engine::SEL_MenuHandler SettingScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    // Items placed by the layout get the same handler as those addItem builds, so one method sees
    // every button press of the screen.
    LAYOUT_MENU_SELECTOR(this, "pressedButton", SettingScene::pressedButton);
    return nullptr;
}

bool SettingScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCloseSet", engine::MenuItem, m_btnCloseSet);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBackLogin", engine::MenuItem, m_btnBackLogin);
    LAYOUT_ASSIGN_MEMBER(this, "m_btn91Communtity", engine::MenuItem, m_btn91Communtity);
    LAYOUT_ASSIGN_MEMBER(this, "m_btn91Gold", engine::MenuItem, m_btn91Gold);
    return false;
}

// The order matters: the saved switches are read before initTickSetting draws them, the frame
// sheet is loaded before sprites are made by frame name, and m_items is reset before
// initTickSetting appends to it.
void SettingScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    SaveData* saved = SaveData::sharedData();
    m_bMusic = saved->isMusicEnabled();
    m_bSound = saved->isSoundEnabled();
    m_bGoldTips = saved->isGoldTipsEnabled();
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    m_spHelp = engine::Sprite::createWithSpriteFrameName(kHelpFrame);
    if (m_spHelp) {
        m_spHelp->setName("m_spHelp");
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        m_spHelp->setPosition(window.width / 2, window.height / 2);
        m_spHelp->setVisible(false);
        addChild(m_spHelp, kHelpZOrder);
    }

    // Assigning, and clearing m_ticks, starts both lists afresh. The confirm and cancel items of
    // the password layer are left out of m_items on purpose of use: setButtonEnabled must not
    // reach them while that layer shows.
    m_items = {m_btnBackLogin, m_btnCloseSet};
    m_ticks.clear();
    initModifyPasswordLayer();
    initTickSetting();
    if (m_btn91Communtity) m_btn91Communtity->setVisible(false);
    if (m_btn91Gold) m_btn91Gold->setVisible(false);
}

void SettingScene::initModifyPasswordLayer() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    m_lyrModifyPassword = engine::LayerColor::create(engine::Color4B(0, 0, 0, 125), window.width, window.height);
    // Without the layer both field pointers stay null; the methods that use them check for that,
    // and confirmModifyPassword then sends nothing.
    if (!m_lyrModifyPassword) return;
    m_lyrModifyPassword->setName("m_lyrModifyPassword");
    m_lyrModifyPassword->setVisible(false);
    addChild(m_lyrModifyPassword, kPasswordLayerZOrder);

    if (engine::Sprite* background = engine::Sprite::create(kPasswordBackground)) {
        background->setPosition(window.width / 2, window.height / 2);
        m_lyrModifyPassword->addChild(background);
    }
    // Makes one masked field on the password layer. The early exit returns the null input rather
    // than nullptr, which lets both returns deduce the same pointer type.
    auto field = [&](const char* placeholder, const engine::Point& at, const char* name) {
        engine::TextField* input = engine::TextField::create(
            placeholder, kPasswordFieldSize, engine::TextAlignment::Center, kPasswordFont, kPasswordFontSize);
        if (!input) return input;
        input->setName(name);
        input->setSecureTextEntry(true);
        // Typed text passes through onTextFieldInsertText, which enforces the ASCII rule and the
        // length limit.
        input->setDelegate(this);
        input->setPosition(at);
        m_lyrModifyPassword->addChild(input);
        return input;
    };
    m_inputNewPassword = field("请输入新的密码", engine::Point(222, 160), "m_inputNewPassword");
    m_inputConfirmPassword = field("请再次输入新的密码", engine::Point(222, 107), "m_inputConfirmPassword");
    addItem(m_lyrModifyPassword, "Trade_btnOK_Normal.png", 1.f, kConfirmPasswordTag, engine::Point(170, 80),
            "m_btnConfirmPassword");
    addItem(m_lyrModifyPassword, "SendMsgScene_btnCancle_Normal.png", 1.f, kCancelPasswordTag, engine::Point(310, 80),
            "m_btnCancelPassword");
}

void SettingScene::initTickSetting() {
    // Each tick starts from the value onNodeLoaded read out of the save. The three sit 35 units
    // apart, at y 185, 150 and 115.
    m_tickMusic = makeTick(kMusicTickTag, engine::Point(260, 185), "m_btnMusicTick", m_bMusic);
    m_tickSound = makeTick(kSoundTickTag, engine::Point(260, 150), "m_btnSoundTick", m_bSound);
    m_tickGoldTips = makeTick(kGoldTipsTickTag, engine::Point(260, 115), "m_btnGoldTipsTick", m_bGoldTips);
    if (m_btnBackLogin) {
        m_btnBackLogin->setPosition(132, 80);
        m_btnBackLogin->setScale(0.9f);
    }
    // Together with the back-to-login item at x 132 these form one row at y 80, 72 units apart:
    // 132, 204, 276, 348. An item that could not be made goes into the list as null, which
    // setButtonEnabled skips.
    for (engine::MenuItem* item :
         {addItem(this, "KMS_btnExit_Normal.png", 0.6f, kExitTag, engine::Point(348, 80), "m_btnExit"),
          addItem(this, "KMS_btnHelp_Normal.png", 0.6f, kHelpTag, engine::Point(276, 80), "m_btnHelp"),
          addItem(this, "Setting_btnModifyPassword_Normal.png", 0.9f, kModifyPasswordTag, engine::Point(204, 80),
                  "m_btnModifyPassword")})
        m_items.emplace_back(item);
    for (const SettingTick* tick : {&m_tickMusic, &m_tickSound, &m_tickGoldTips}) m_ticks.emplace_back(tick->button);
}

SettingTick SettingScene::makeTick(int tag, const engine::Point& at, const char* name, bool on) {
    const SettingTick tick =
        SettingTick::create(this, tag, at, name, on, this, control_selector(SettingScene::pressedTickButton));
    if (!tick.button) engine::log("SettingScene: no tick button for %d", tag);
    return tick;
}

engine::MenuItem* SettingScene::addItem(engine::Node* parent, const char* frame, float scale, int tag,
                                        const engine::Point& at, const char* name) {
    // The item takes a separate sprite for each of its states, though all three show the same
    // frame. Only the normal one decides whether an item is made at all.
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(frame);
    engine::Sprite* disabled = engine::Sprite::createWithSpriteFrameName(frame);
    engine::MenuItemSprite* item = normal ? engine::MenuItemSprite::create(normal, selected, disabled, this,
                                                                           menu_selector(SettingScene::pressedButton))
                                          : nullptr;
    if (!item) {
        engine::log("SettingScene: no item of the frame %s", frame);
        return nullptr;
    }
    item->setName(name);
    item->setTag(tag);
    item->setScale(scale);
    // The position goes to the menu wrapped around the item, not to the item, so moving the button
    // later means moving its parent.
    engine::Menu* menu = engine::Menu::createWithItem(item);
    menu->setPosition(at);
    parent->addChild(menu);
    return item;
}

// ------------------------------------------------------------------- the ticks

void SettingScene::pressedTickButton(engine::Ref* sender, unsigned int) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    SaveData* saved = SaveData::sharedData();
    switch (button->getTag()) {
        case kMusicTickTag:
            // The tick handles m_bMusic first, and whatever the field holds afterwards is what
            // gets applied. The other two cases keep the same order.
            m_tickMusic.toggle(m_bMusic);
            soundswitches::setMusic(m_bMusic);
            return;
        case kSoundTickTag:
            m_tickSound.toggle(m_bSound);
            soundswitches::setSound(m_bSound);
            return;
        case kGoldTipsTickTag:
            // Read by the screens that ask before premium currency is spent.
            m_tickGoldTips.toggle(m_bGoldTips);
            // This switch is written to the save here, whereas music and sound are handed to
            // soundswitches.
            saved->setGoldTipsEnabled(m_bGoldTips);
            saved->save();
            return;
        default:
            return;
    }
}

// -------------------------------------------------------------------- buttons

void SettingScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    engine::log("Button tag: %d", tag);
    // The tags of the two layout items are not among the constants of this class, so they are
    // compared at run time. They come before the switch: if the layout gave one of them 902, it
    // would win over kHelpTag.
    if (m_btnCloseSet && tag == m_btnCloseSet->getTag()) return closeOverlay();
    if (m_btnBackLogin && tag == m_btnBackLogin->getTag()) {
        CFDialog* dialog = CFDialog::createPrompt("是否返回登陆？", "否", "是", nullptr);
        if (!dialog) return;
        dialog->setTag(kBackLoginDialogTag);
        dialog->setDelegate(this);
        dialog->show(this, engine::Point(0, 0));
        return;
    }
    switch (tag) {
        case kHelpTag:
            if (!m_spHelp) return;
            m_spHelp->setVisible(true);
            // The items stay disabled until touchesEnded sees a touch on the picture and hides it.
            setButtonEnabled(false);
            return;
        case kModifyPasswordTag:
            return setModifyPasswordLayerVisible(true);
        case kConfirmPasswordTag:
            return confirmModifyPassword();
        case kCancelPasswordTag:
            return setModifyPasswordLayerVisible(false);
        default:
            // The exit item has no action of its own.
            return;
    }
}

void SettingScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog) return;
    switch (dialog->getTag()) {
        case kBackLoginDialogTag:
            // Index 1 is the second button of the prompt, the yes; any other index leaves the
            // player in the settings.
            if (index == 1) backLogin(true);
            return;
        case kPortalDialogTag: {
            // Both buttons end the game; index 1 also opens the portal page, provided the
            // configuration has an address for it.
            if (index != 0 && index != 1) return;
            engine::Director::getInstance()->end();
            const std::string& portal = ApplicationConfig::sharedConfig()->getPartnerPortalURL();
            if (index == 1 && !portal.empty()) coreframework::CFWebView::openURL(portal);
            return;
        }
        default:
            return;
    }
}

void SettingScene::keyBackClicked() {
    // Closed now, the overlay would miss the answer to the change it asked for.
    if (m_bPasswordChangeOut) return;
    closeOverlay();
}

void SettingScene::closeOverlay() {
    engine::Node* container = getParent();
    MainScene* town = container ? dynamic_cast<MainScene*>(container->getParent()) : nullptr;
    if (!town) return;
    // Removing the container may drop the last reference to this layer while its own method is
    // still running; keep holds it until the return.
    engine::RefPtr<SettingScene> keep(this);
    town->setForbidTouch(true);
    container->removeFromParentAndCleanup(true);
}

void SettingScene::backLogin(bool switchAccount) {
    engine::Node* container = getParent();
    MainScene* town = container ? dynamic_cast<MainScene*>(container->getParent()) : nullptr;
    if (!town) return;
    // The container goes first, and with it the scene graph's hold on this layer.
    engine::RefPtr<SettingScene> keep(this);
    town->setForbidTouch(true);
    container->removeFromParentAndCleanup(true);

    GlobalData* data = GlobalData::sharedData();
    // The gateway's end of the connection is no loss.
    data->setIgnoreCloseSocket(true);
    // The default head already holds category 13 and id 1, which is the whole two-byte message.
    const MSG_CLIENT2GATEWAY_LOGOUT_CLIENT_NOTIFY_GATEWAY_DISCONNECT logout;
    CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&logout, sizeof logout), 0);
    data->clear();
    MainScene::releasedScene();
    // Set after clear(), so that clearing the data cannot undo it before the login screen opens.
    if (switchAccount) data->setSwitchAccount(true);
    SceneManager::sharedManager()->replaceScene("LoginScene", true, nullptr);
}

void SettingScene::setButtonEnabled(bool enabled) {
    for (const engine::RefPtr<engine::MenuItem>& item : m_items)
        if (item) item->setEnabled(enabled);
    for (const engine::RefPtr<engine::ControlButton>& tick : m_ticks)
        if (tick) tick->setEnabled(enabled);
}

// ------------------------------------------------------------ the password

void SettingScene::setModifyPasswordLayerVisible(bool visible) {
    // Emptied on showing as well as on hiding, so a password typed earlier is never left in the
    // fields for the next opening.
    cleanAllMessage();
    if (!visible) detachAllIME();
    if (m_lyrModifyPassword) m_lyrModifyPassword->setVisible(visible);
    // Covers the items beneath the layer only; its own confirm and cancel items are in neither
    // list and keep working.
    setButtonEnabled(!visible);
}

void SettingScene::detachAllIME() {
    for (engine::TextField* field : {m_inputNewPassword, m_inputConfirmPassword})
        if (field) field->detachWithIME();
}

void SettingScene::cleanAllMessage() {
    for (engine::TextField* field : {m_inputNewPassword, m_inputConfirmPassword})
        if (field) field->setString("");
}

void SettingScene::confirmModifyPassword() {
    detachAllIME();
    // A second request would overwrite m_pendingPassword while the first answer is still due, so a
    // press during that time does nothing.
    if (!m_inputNewPassword || !m_inputConfirmPassword || m_bPasswordChangeOut) return;
    const std::string& typed = m_inputNewPassword->getString();
    const std::string& repeated = m_inputConfirmPassword->getString();
    // The empty checks come before the comparison because two empty fields are equal and would
    // otherwise pass.
    if (typed.empty()) return showAlert("请输入新的密码!");
    if (repeated.empty()) return showAlert("请再次输入新的密码!");
    if (typed != repeated) return showAlert("两次输入密码不同,请重新输入!");

    engine::String* last = SaveData::sharedData()->getLastActiveUser();
    const std::string account = last ? last->getString() : std::string();
    std::string old;
    // The old password comes from the save, not from the player; if none is found for the account,
    // nothing is sent.
    if (!SaveData::sharedData()->findPassword(account, old)) return showAlert("获取旧密码失败!");

    MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_GAME_UPDATEA_PASSWORD request;
    setField(request.account, account);
    setField(request.oldPassword, old);
    engine::SecretBox::wipe(old);
    // Held in the cut form, so the password stored after success is the one the server received.
    m_pendingPassword = cut(typed);
    setField(request.newPassword, m_pendingPassword);
    // The wire carries the passwords in clear; no copy outlives the send.
    engine::ByteBuffer* body = engine::ByteBuffer::create(&request, sizeof request);
    CFNetwork::sharedNetwork()->sendMessage(body, 0);
    engine::SecretBox::wipe(body->mutableBytes(), body->length());
    engine::SecretBox::wipe(&request, sizeof request);
    // From here the back key is ignored, another confirm is refused and onSocketDidReadData
    // accepts the answer.
    m_bPasswordChangeOut = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

// Returning true keeps the text out of the field, false lets it in. A length of zero or less
// counts as no bytes.
bool SettingScene::onTextFieldInsertText(engine::TextField* field, const char* text, int length) {
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Every byte of a non-ASCII character in UTF-8 is 0x80 or higher. The cast is needed where
        // char is signed, since such bytes would be negative there and the test would never hold.
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            showAlert("不能包含中文字符!");
            detachAllIME();
            return true;
        }
    }
    // A lone newline is let through uncounted, even with 12 characters already typed. Otherwise 11
    // + 1 = 12 fits, while 12 + 1 = 13 is turned away.
    if (size == 1 && text[0] == '\n') return false;
    // Counted with what goes in, so a pasted run cannot pass the limit either.
    return !field || field->getString().size() + size > kMaxPasswordBytes;
}

void SettingScene::touchesEnded(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        // Once the picture is hidden, further touches of the same batch fail the visibility test,
        // so the items are enabled once.
        if (m_spHelp && m_spHelp->isVisible() && m_spHelp->containsWorldPoint(touch->getLocation())) {
            m_spHelp->setVisible(false);
            setButtonEnabled(true);
        }
        const bool onField = (m_inputNewPassword && m_inputNewPassword->isTouchInside(touch)) ||
                             (m_inputConfirmPassword && m_inputConfirmPassword->isTouchInside(touch));
        if (!onField) detachAllIME();
    }
}

void SettingScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

void SettingScene::endPasswordChange() {
    m_bPasswordChangeOut = false;
    // Wiped before clear(), which only resets the length and could leave the characters in the
    // buffer.
    engine::SecretBox::wipe(m_pendingPassword);
    m_pendingPassword.clear();
}

// ------------------------------------------------------------------ messages

void SettingScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // The change went down with the connection.
    endPasswordChange();
}

void SettingScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    // Passes over other messages, and also a password answer that this screen is not waiting for.
    if (!in.is(kDataCategory, kModifyPasswordAck) || !m_bPasswordChangeOut) return;
    // Eleven bytes are needed because the result is read at offset 10.
    if (!in.has(kModifyPasswordAckSize)) {
        engine::log("SettingScene: password answer of %zu bytes dropped", in.length());
        return;
    }
    LoadingDialog::sharedDialog()->dismiss(0, true);
    const std::uint8_t result = in.u8(kModifyPasswordResultAt);
    if (result == kPasswordChanged) {
        showAlert("修改密码成功!");
        // Empties the input fields but not m_pendingPassword, which the loop below still has to
        // store.
        setModifyPasswordLayerVisible(false);
        SaveData* saved = SaveData::sharedData();
        engine::String* last = saved->getLastActiveUser();
        const std::string account = last ? last->getString() : std::string();
        std::vector<SAVEDATA_USER_INFO> users = saved->getUserList();
        for (std::size_t i = 0; i < users.size(); ++i) {
            // An empty account means no last user is known, so no entry is changed. The first
            // entry that matches is updated and the search ends.
            if (account.empty() || SaveData::accountOf(users[i]) != account) continue;
            saved->setUserInfo(i, users[i].kind, account, m_pendingPassword);
            saved->save();
            break;
        }
        // The list is this method's own copy, passwords included, so it is wiped before it is
        // freed; the new password went into the save through setUserInfo.
        for (SAVEDATA_USER_INFO& u : users) engine::SecretBox::wipe(u.password, sizeof u.password);
    } else if (result == kPasswordRefused) {
        showAlert("修改密码失败!");
        setModifyPasswordLayerVisible(false);
    }
    // Runs for every result value and has to come last, because it erases the password that the
    // success branch stores.
    endPasswordChange();
}
