/*
 * Shows the techs held in GlobalData as a scrolling list and sends a raise for the row whose
 * button is pressed. onNodeLoaded builds the first list; selectSkill checks the martial soul and
 * sends the request; onSocketDidReadData matches the answer to that request and rebuilds the rows
 * from the store. updateSkillList and createSkillCell work through shared members: m_listView has
 * to be set before a row is made, because the row hangs its button in it, and the button comes
 * back through m_lastButton.
 */
#include "Scenes/Pets/TalentScene.h"

#include <algorithm>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Pets/RaiseMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/IconBase.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

// Gap and height add up to the step of 81 that contentHeight multiplies by in the header, so a
// change to either has to be made there as well.
constexpr float kRowGap = 6.f;
constexpr float kRowHeight = 75.f;  // the button's row as the layout of the list counts it
constexpr float kButtonX = 375.f;
constexpr float kButtonDrop = 36.f;

}  // namespace

TalentScene::TalentScene() {
    // The network keeps a plain pointer to this scene, so the destructor has to take it off again.
    // The sheets are loaded here because onNodeLoaded already builds rows from frames looked up by
    // name.
    CFNetwork::sharedNetwork()->addDelegate(this);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCommonSheet);
}

TalentScene::~TalentScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler TalentScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", TalentScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", TalentScene::pressedIntro);
    return nullptr;
}

bool TalentScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    // A member the layout does not supply stays null, which is why the methods test these three
    // before use.
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrContainer", engine::Layer, m_lyrContainer);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblHeroSoul", engine::LabelTTF, m_lblHeroSoul);
    return false;
}

void TalentScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    setTouchEnabled(true);
    updateSkillList();
    checkDisplayManual(this, kClassName);
    updateHeroSoul();
}

// ------------------------------------------------------------------ the list

bool TalentScene::isOwned(std::uint32_t techId) {
    GlobalData* data = GlobalData::sharedData();
    // A slot holding 0 is skipped, so tech id 0 does not count as owned even when slots are empty.
    for (int i = 0; i < 5; ++i)
        if (data->getTech(i) != 0 && data->getTech(i) == techId) return true;
    return false;
}

void TalentScene::updateHeroSoul() {
    if (m_lblHeroSoul)
        m_lblHeroSoul->setString(GlobalData::getValueChangeDisplay(GlobalData::sharedData()->getAvatarInfo().heroSoul));
}

void TalentScene::updateSkillList() {
    // The old buttons live inside the view being removed, so m_buttons is emptied along with it.
    // Both happen before the early returns below, which therefore leave no list at all instead of
    // an outdated one.
    if (m_listView) {
        m_listView->removeFromParentAndCleanup(true);
        m_listView = nullptr;
    }
    m_buttons.clear();
    GlobalData* data = GlobalData::sharedData();
    if (data->getMainCityLevel() < kOpenLevel) return;
    const std::vector<GLOBAL_TECH_INFO> techs = data->getTechListAll();
    if (techs.empty() || !m_lyrContainer) return;

    // Five rows give 81 * 5 - 6 = 399. The view is 237 high, so the offset set below is 237 - 399
    // = -162, which brings the top row into sight first.
    const float height = contentHeight(techs.size());
    engine::ScrollView* view = engine::ScrollView::create(engine::Size(kViewWidth, kViewHeight));
    view->setDirection(engine::ScrollView::Direction::Vertical);
    view->setPosition(32, 26);
    view->setContentSize(engine::Size(kContainerWidth, height));
    view->setScrollBarImages("Scene/ScrollBar.png", "Scene/ScrollMark.png");
    view->setContentOffset(engine::Point(0, kViewHeight - height), false);
    // Set before the loop because createSkillCell adds each button to m_listView; with a null view
    // the rows would come out without working buttons.
    m_listView = view;

    // Built from the bottom row up; the buttons are kept top row first.
    m_buttons.assign(techs.size(), nullptr);
    // The unsigned index is tested before it is lowered, so the loop ends cleanly at 0. With five
    // rows, the button of row 0 sits at 399 - 36 = 363 and that of row 4 at 399 - 300 - 36 - 24 =
    // 39.
    for (std::size_t k = techs.size(); k-- > 0;) {
        const float i = static_cast<float>(k);
        engine::Node* cell =
            createSkillCell(techs[k], engine::Point(kButtonX, height - kRowHeight * i - kButtonDrop - kRowGap * i));
        // Placed by its lower-left corner, as the buttons are.
        cell->setAnchorPoint(engine::Point(0, 0));
        cell->setPosition(0, height - (i + 1) * cell->getContentSize().height - kRowGap * i);
        view->addChild(cell);
        m_buttons[k] = m_lastButton;
    }
    // Cleared so that it does not outlast the list it points into; from here on the buttons are
    // reached through m_buttons.
    m_lastButton = nullptr;
    m_lyrContainer->addChild(view);
}

engine::Node* TalentScene::createSkillCell(const GLOBAL_TECH_INFO& tech, const engine::Point& buttonAt) {
    GlobalData* data = GlobalData::sharedData();
    engine::Sprite* row = engine::Sprite::createWithSpriteFrameName(kCellFrame);
    // An empty sprite stands in for a missing frame, so the labels and icon still have a parent.
    if (!row) row = engine::Sprite::create();

    m_lastButton = nullptr;
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(kButtonFrame);
    engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName(kButtonFrame);
    engine::Sprite* disabled = engine::Sprite::createWithSpriteFrameName(kButtonDisabledFrame);
    // If one of the three frames is missing the row has no button, and its place in m_buttons
    // stays null.
    if (normal && pressed && disabled) {
        pressed->setColor(engine::Color3B(125, 125, 125));
        m_lastButton =
            engine::MenuItemSprite::create(normal, pressed, disabled, this, menu_selector(TalentScene::selectSkill));
        // The tag carries the tech id to selectSkill, which has no other link to the row.
        m_lastButton->setTag(static_cast<int>(tech.TechID));
        engine::Menu* menu = engine::Menu::createWithItem(m_lastButton);
        menu->setPosition(buttonAt);
        // The menu goes into the scroll view and not into the row, so buttonAt is measured in the
        // view's content, not from the row's corner.
        if (m_listView) m_listView->addTouchableChild(menu, kButtonZOrder, -1);
    }

    if (engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName(kIconFrame)) {
        frame->setPosition(40, 36);
        row->addChild(frame);
        if (IconBase* icon = IconBase::create(tech.Icon_for)) {
            icon->setTouchEnabled(false);
            icon->setPosition(25, 25);
            frame->addChild(icon);
        }
    }

    const std::uint32_t roomLevel = data->getTechRoomLevel();
    // The soul is left out of this test: a row the player cannot pay for stays pressable, and
    // selectSkill answers the press with an alert.
    bool enabled = roomLevel >= tech.Req_Tech_room_Lv && tech.TechID != 0;
    engine::log("techLevel: %d, soul: %u", static_cast<int>(roomLevel), data->getAvatarInfo().heroSoul);
    engine::log("ReqTechLevel: %d, ReqSoul: %u", static_cast<int>(tech.Req_Tech_room_Lv), tech.Soul_cost);

    std::string title;
    std::string text;
    // Past the table's last level the store hands back the level held: that
    // is the top as much as a row asking for a room of 100 is.
    if (tech.Req_Tech_room_Lv >= kTopRoomLevel || (tech.TechID != 0 && isOwned(tech.TechID))) {
        title = engine::formatString("%s", tech.Name);
        text = kTopText;
        enabled = false;
    } else {
        title = engine::formatString("%s LV: %d", tech.Name, static_cast<int>(tech.Req_Tech_room_Lv));
        text = engine::formatString("%s,需要武魂%u,需要天赋等级%d", tech.Overview, tech.Soul_cost,
                                    static_cast<int>(tech.Req_Tech_room_Lv));
    }
    CFLabelStroke* titleLabel = CFLabelStroke::create(title, engine::Size(100, 20), engine::TextAlignment::Left,
                                                      engine::VerticalTextAlignment::Center, kFont, 18);
    titleLabel->setAnchorPoint(engine::Point(0, 0.5f));
    titleLabel->setColor(engine::Color3B(221, 214, 37));
    titleLabel->setStroke(1, engine::Color3B(0, 0, 0));
    titleLabel->setPosition(75, 55);
    row->addChild(titleLabel);
    CFLabelStroke* textLabel = CFLabelStroke::create(text, engine::Size(270, 60), engine::TextAlignment::Left,
                                                     engine::VerticalTextAlignment::Top, kFont, 16);
    textLabel->setAnchorPoint(engine::Point(0, 1));
    textLabel->setColor(engine::Color3B(95, 204, 198));
    textLabel->setStroke(1, engine::Color3B(0, 0, 0));
    textLabel->setPosition(75, 45);
    row->addChild(textLabel);

    // Done last, since the top-level case above can still turn the button off.
    if (m_lastButton) m_lastButton->setEnabled(enabled);
    return row;
}

// ------------------------------------------------------------------- buttons

void TalentScene::selectSkill(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    GlobalData* data = GlobalData::sharedData();
    // Looked up again by id, so the cost checked is the store's at the moment of the press.
    const GLOBAL_TECH_INFO tech = data->getTechInfo(static_cast<std::uint32_t>(button->getTag()));
    if (data->getAvatarInfo().heroSoul < tech.Soul_cost) return (void)CFDialog::showAlert(this, "武魂不够");
    raisemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_TECH_UPLEVEL request;
    request.techId = static_cast<std::uint32_t>(button->getTag());
    m_request.send(this, request, raisemsg::kTechUplevelAck);
    // The guide moves on after the request has been sent; a press refused for lack of soul leaves
    // it on the same step.
    if (ManualManager::sharedManager()->getCurStepManualID() == kGuideStep &&
        nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
}

void TalentScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    // The guide is told first, because the close button replaces the scene.
    if (nextManualStep(kClassName, item->getTag())) checkDisplayManual(this, kClassName);
    if (m_btnClose && item->getTag() == m_btnClose->getTag()) keyBackClicked();
}

void TalentScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

// ------------------------------------------------------------------- answers

void TalentScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void TalentScene::onSocketDidReadData(engine::ByteBuffer* data) {
    // An answer counts only while this scene has a raise out. The length is checked before the
    // result is read at offset 10.
    const CFMessageReader in(data);
    if (!in.is(raisemsg::kDataCategory, raisemsg::kTechUplevelAck) || !m_request.isOut(raisemsg::kTechUplevelAck))
        return;
    if (!in.has(raisemsg::kTechUplevelAckSize)) {
        engine::log("TalentScene: talent answer of %zu bytes dropped", in.length());
        return;
    }
    m_request.take(raisemsg::kTechUplevelAck);
    LoadingDialog::sharedDialog()->dismiss(0, true);
    updateHeroSoul();
    const std::uint32_t result = in.u32(10);
    if (result == 0) {
        // The rebuild makes a new view that starts at the top, so the old scroll offset is saved
        // first and put back afterwards.
        const engine::Point offset = m_listView ? m_listView->getContentOffset() : engine::Point();
        updateSkillList();
        if (m_listView) m_listView->setContentOffset(offset, false);
        TipsDialog::sharedTipsDialog("恭喜,升级成功!")->show(this);
    } else if (result == 1) {
        TipsDialog::sharedTipsDialog("很遗憾,升级失败!")->show(this);
    } else {
        CFDialog::showAlert(this, "系统错误！");
    }
}
