/*
 * Prepares a refining: the player picks two pets for a formula, confirms the cost and sends the
 * request. The formula comes from the previous screen or from a formula page in the bag, and a
 * change by page empties both pet slots. Two pop-up lists, one of pages and one of pets, share
 * m_listView and switch the main menu off while open. After a successful start the screen asks the
 * server for the player's own refining record and opens the detail screen with it, so control runs
 * from startChecks through the dialogs to onSocketDidReadData and onNextSceneCreate.
 */
#include "Scenes/Pets/OgrePutScene.h"

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Pets/RefiningProducts.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr float kRowGap = 4.f;
constexpr float kLabelSize = 16.f;
const engine::Color3B kNameColour(221, 214, 37);
const engine::Color3B kBlack(0, 0, 0);

// Gives the lists' texts one size, colour and box, so pages and pets look alike.
CFLabelStroke* rowLabel(const std::string& text) {
    return svscroll::createLabel(text, engine::Size(100, 20), engine::TextAlignment::Left,
                                 engine::VerticalTextAlignment::Center, kLabelSize, kNameColour);
}

// A frame with a picture centred in it, centred at x and half the row's height.
engine::Sprite* framedPicture(engine::Node* row, float x, const std::string& picture) {
    engine::Sprite* frame = svscroll::frameSprite(OgrePutScene::kIconFrame);
    // Without the frame nothing is added and the caller gets null, which it must allow for when it
    // measures the frame.
    if (!frame) return nullptr;
    frame->setPosition(x, row->getContentSize().height / 2);
    row->addChild(frame);
    // A record without a picture still gets its empty frame, so the columns of the row stay in
    // place.
    if (engine::Sprite* icon = picture.empty() ? nullptr : engine::Sprite::create(picture)) {
        icon->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
        frame->addChild(icon);
    }
    return frame;
}

}  // namespace

OgrePutScene::OgrePutScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The frames used by the list rows are taken from this sheet, so it is loaded before a list
    // can be opened.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

// Pairs with addDelegate in the constructor, so that no message reaches a destroyed screen.
OgrePutScene::~OgrePutScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler OgrePutScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", OgrePutScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", OgrePutScene::pressedIntro);
    return nullptr;
}

bool OgrePutScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMain", CFLabelStroke, m_lblMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAssistant", CFLabelStroke, m_lblAssistant);
    for (int k = 0; k < 3; ++k) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spBig[%d]", k), engine::Node, m_spBig[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spSmall[%d]", k), engine::Node, m_spSmall[k]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCost", engine::LabelTTF, m_lblCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTime", engine::LabelTTF, m_lblTime);
    // This menu is switched off while a list is open, so taps do not reach the buttons beneath.
    LAYOUT_ASSIGN_MEMBER(this, "m_menu", engine::Menu, m_menu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMain", engine::MenuItem, m_btnMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAssistant", engine::MenuItem, m_btnAssistant);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStart", engine::MenuItem, m_btnStart);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSpecial", engine::MenuItem, m_btnSpecial);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClear", engine::MenuItem, m_btnClear);
    LAYOUT_ASSIGN_MEMBER(this, "m_spMain", engine::Node, m_spMain);
    LAYOUT_ASSIGN_MEMBER(this, "m_spAssistant", engine::Node, m_spAssistant);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrFormula", engine::LayerColor, m_lyrFormula);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnFoClose", engine::MenuItem, m_btnFoClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSelectPet", engine::LayerColor, m_lyrSelectPet);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSelClose", engine::MenuItem, m_btnSelClose);
    return false;
}

// Draws no formula: that waits for setFormulaInfo, which has to come after the nodes are bound, as
// updateOgreData skips unbound ones and is not run again here.
void OgrePutScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    if (m_lblMain) m_lblMain->setStroke(1.f, kBlack);
    if (m_lblAssistant) m_lblAssistant->setStroke(1.f, kBlack);
}

// ------------------------------------------------------------------ the formula

void OgrePutScene::setFormulaInfo(GLOBAL_FOMULA_INFO formula) {
    // The copy is kept because the pet lists, the checks and the request all read it later.
    m_formula = formula;
    updateOgreData();
}

void OgrePutScene::updateOgreData() {
    engine::Node* const big[3] = {m_spBig[0].get(), m_spBig[1].get(), m_spBig[2].get()};
    engine::Node* const small[3] = {m_spSmall[0].get(), m_spSmall[1].get(), m_spSmall[2].get()};
    // The icons of the former formula are let go first, or setProductDetail would go on switching
    // icons that are no longer shown.
    m_productIcons.clear();
    // Icons from both product lists are collected in one place, so that setProductDetail reaches
    // them together.
    for (IconBase* icon : refining::showProducts(m_formula.Other_Npctype_Create, big))
        m_productIcons.emplace_back(icon);
    for (IconBase* icon : refining::showProducts(m_formula.Wanted_Npctype_Create, small))
        m_productIcons.emplace_back(icon);
    GlobalData* data = GlobalData::sharedData();
    // Builds the name and the level on two lines, such as a pet's name over "LV 10", from the
    // type's general record and not from a pet the player owns.
    auto requirement = [data](std::uint32_t type, std::uint32_t level) {
        return engine::formatString("%s\nLV %u", recordText(data->getNPCInfo(type).name).c_str(), level);
    };
    if (m_lblMain) m_lblMain->setString(requirement(m_formula.Npctype_Req1, m_formula.Npctype_Lv_Req1));
    if (m_lblAssistant) m_lblAssistant->setString(requirement(m_formula.Npctype_Req2, m_formula.Npctype_Lv_Req2));
    if (m_lblCost) m_lblCost->setString(engine::formatString("炼妖花费:%u银两", m_formula.Coin_Cost));
    if (m_lblTime) m_lblTime->setString(engine::formatString("炼妖花费时间:%u分钟", m_formula.Time_Cost));
}

void OgrePutScene::setProductDetail(bool enabled) {
    // Used while the pet list is open: the product icons are not part of m_menu, so switching that
    // off would not stop them from opening their details.
    for (const auto& icon : m_productIcons) icon->setEnabledDetail(enabled);
}

// ------------------------------------------------------------------ the pop-up lists

engine::MenuItemSprite* OgrePutScene::rowButton(engine::SEL_MenuHandler handler, int tag) {
    // Two sprites of the same frame are needed, since a node can have just one parent and the
    // button takes one for each state.
    engine::Sprite* normal = svscroll::frameSprite(kRowFrame);
    engine::Sprite* selected = svscroll::frameSprite(kRowFrame);
    if (!normal || !selected) return nullptr;
    engine::MenuItemSprite* button = engine::MenuItemSprite::create(normal, selected, this, handler);
    // The tag is what the handler gets back from the tap: a bag position in the formula list, a
    // pet's key in the pet list.
    button->setTag(tag);
    return button;
}

void OgrePutScene::showList(engine::Node* layer, const std::vector<engine::Node*>& rows) {
    // Both lists use the one m_listView, so whichever was shown before is removed here.
    if (m_listView) m_listView->removeFromParentAndCleanup(true);
    // Counts on rows 56 high with a gap of 4: 3 rows give 60 * 3 - 4 = 176. rows must not be
    // empty, or the height would be -4; both callers turn back before that.
    const float height = 60.f * static_cast<float>(rows.size()) - kRowGap;
    m_listView = engine::ScrollView::create(engine::Size(kListWidth, kListHeight));
    m_listView->setDirection(engine::ScrollView::Direction::Vertical);
    m_listView->setPosition(kListX, kListY);
    m_listView->setContentSize(engine::Size(kListWidth, height));
    // Starts the list at its first row by bringing the top of the content to the top of the view.
    m_listView->setContentOffset(engine::Point(0.f, kListHeight - height));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row sits in a menu of its own, which is what the view takes as a touchable child.
        engine::Menu* menu = engine::Menu::create();
        menu->addChild(rows[i]);
        const float h = rows[i]->getContentSize().height;
        // Sets the row's centre, counted down from the top. With height 176 and rows 56 high the
        // centres are 148, 88 and 28, so the last row ends at 0.
        menu->setPosition(kListWidth / 2, height - static_cast<float>(i) * (h + kRowGap) - h / 2);
        m_listView->addTouchableChild(menu, kRowOrder, static_cast<int>(i));
    }
    layer->addChild(m_listView.get());
    layer->setVisible(true);
}

void OgrePutScene::updateFormulaList(bool open) {
    // Closing hides the list without destroying it; the next showList removes it. The menu is
    // given back here, so each way out of an open list has to pass through this branch.
    if (!open) {
        if (m_lyrFormula) m_lyrFormula->setVisible(false);
        if (m_listView) m_listView->setVisible(false);
        if (m_menu) m_menu->setTouchEnabled(true);
        return;
    }
    if (m_menu) m_menu->setTouchEnabled(false);
    GlobalData* data = GlobalData::sharedData();
    std::vector<engine::Node*> rows;
    for (const SItemInfoToClient& owned : data->getItemList()) {
        const GLOBAL_ITEM_INFO item = data->getItemInfo(owned.itemType);
        // The bag holds items of many kinds; those whose subtype marks a formula page make a row.
        if (item.Subtype != kFormulaPageSubtype) continue;
        engine::MenuItemSprite* row =
            rowButton(menu_selector(OgrePutScene::selectFormulaCell), static_cast<int>(owned.position));
        if (!row) continue;
        // A page's D_value is the id of the formula it stands for.
        const GLOBAL_FOMULA_INFO formula = data->getFomulaInfo(item.D_value);
        engine::Sprite* frame = framedPicture(row, 30.f, recordText(item.Icon_for));
        CFLabelStroke* name = rowLabel(recordText(formula.Name));
        name->setAnchorPoint(engine::Point(0.f, 0.5f));
        // The name begins 13 beyond the frame's width: a frame 50 wide puts it at x = 63. Without
        // a frame the sizes count as 0, so the name starts at 13.
        name->setPosition((frame ? frame->getContentSize().width : 0.f) + 13.f,
                          (frame ? frame->getContentSize().height : 0.f) / 2);
        row->addChild(name);
        framedPicture(row, 160.f, recordText(data->getNPCInfo(formula.Npctype_Req1).Icon_for));
        if (engine::Sprite* plus = svscroll::frameSprite(kPlusFrame)) {
            plus->setPosition(210.f, row->getContentSize().height / 2);
            row->addChild(plus);
        }
        // Together with the picture at 160 and the plus between them, this shows the two pets the
        // formula asks for.
        framedPicture(row, 260.f, recordText(data->getNPCInfo(formula.Npctype_Req2).Icon_for));
        rows.push_back(row);
    }
    if (rows.empty()) {
        CFDialog::showAlert(this, "没有可使用的特殊配方");
        // The menu was switched off above, so an empty list must take the closing path or the
        // screen would stay locked.
        updateFormulaList(false);
        return;
    }
    if (m_lyrFormula) showList(m_lyrFormula.get(), rows);
}

void OgrePutScene::selectFormulaCell(engine::Ref* sender) {
    int tag = 0;
    // A sender that yields no tag changes nothing.
    if (!svscroll::senderTag(sender, tag)) return;
    // Kept for the special request, which names the page by position; the formula alone would not
    // tell which page is meant.
    m_specialPosition = static_cast<std::uint32_t>(tag);
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_DETAIL_INFO page = data->getItemDetailInfo(static_cast<std::uint32_t>(tag));
    setFormulaInfo(data->getFomulaInfo(page.D_value));
    updateFormulaList(false);
    // The pets were picked for the former formula's requirements, so they do not carry over to the
    // new one.
    clearSelectPet();
}

bool OgrePutScene::qualifies(const SNPCStateInfoToClient& pet, std::uint32_t required) const {
    // A pet placed in the formation or in training cannot be used up.
    if (pet.formationPos != 0 || pet.trainingState != 0) return false;
    // A requirement is either one exact pet type or a whole series. For a series a pet of another
    // type fits too, as long as its Series equals that of the required type.
    if (!isSeriesRequirement(required)) return pet.npcType == required;
    GlobalData* data = GlobalData::sharedData();
    // One pet may suit both slots of a series formula, so a pet already held by either slot is not
    // offered again.
    return data->getNPCInfo(pet.npcType).Series == data->getNPCInfo(required).Series &&
           static_cast<int>(pet.key) != m_petId[kMain] && static_cast<int>(pet.key) != m_petId[kAssistant];
}

void OgrePutScene::updatePetList(int slot, bool open) {
    // Mirrors the steps of opening: layer, list, menu and product details all go back. The slot is
    // not read on this path.
    if (!open) {
        if (m_lyrSelectPet) m_lyrSelectPet->setVisible(false);
        if (m_listView) m_listView->setVisible(false);
        if (m_menu) m_menu->setTouchEnabled(true);
        setProductDetail(true);
        return;
    }
    if (m_menu) m_menu->setTouchEnabled(false);
    setProductDetail(false);
    // Each slot has its own requirement; a slot other than kMain is treated as the assistant's.
    const std::uint32_t required = slot == kMain ? m_formula.Npctype_Req1 : m_formula.Npctype_Req2;
    GlobalData* data = GlobalData::sharedData();
    std::vector<engine::Node*> rows;
    for (const SNPCStateInfoToClient& pet : data->getNPCList()) {
        if (!qualifies(pet, required)) continue;
        const GLOBAL_NPC_DETAIL_INFO detail = data->getNPCDetailInfo(pet.key);
        // The pet's key is the tag, by which selectPetCell finds it again.
        engine::MenuItemSprite* row = rowButton(menu_selector(OgrePutScene::selectPetCell), pet.key);
        if (!row) continue;
        engine::Sprite* frame = framedPicture(row, 30.f, recordText(detail.Icon_for));
        CFLabelStroke* name = rowLabel(recordText(detail.name));
        name->setAnchorPoint(engine::Point(0.f, 0.5f));
        name->setPosition((frame ? frame->getContentSize().width : 0.f) + 13.f,
                          (frame ? frame->getContentSize().height : 0.f) / 2);
        row->addChild(name);
        CFLabelStroke* level = rowLabel(engine::formatString("LV: %d", static_cast<int>(detail.level)));
        level->setAnchorPoint(engine::Point(0.f, 0.5f));
        // Measured from the right edge, so the levels line up however long the names are.
        level->setPosition(row->getContentSize().width - 50.f, row->getContentSize().height / 2);
        row->addChild(level);
        rows.push_back(row);
    }
    if (rows.empty()) {
        CFDialog::showAlert(this, "没有可以使用的宠物！");
        // As with the formulas, closing at once gives the menu and the product details back.
        updatePetList(slot, false);
        return;
    }
    if (m_lyrSelectPet) showList(m_lyrSelectPet.get(), rows);
}

void OgrePutScene::selectPetCell(engine::Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    // The list closes whatever becomes of the choice, so the alerts below appear over a usable
    // screen.
    updatePetList(m_openSlot, false);
    // m_openSlot is used as an index into the slot arrays further down, so any other value has to
    // stop here.
    if (m_openSlot != kMain && m_openSlot != kAssistant) return;
    GlobalData* data = GlobalData::sharedData();
    const SNPCStateInfoToClient* found = nullptr;
    // found points into this vector, so it must be a named local that lives until the method is
    // done.
    const std::vector<SNPCStateInfoToClient> pets = data->getNPCList();
    for (const SNPCStateInfoToClient& pet : pets)
        if (pet.key == tag && tag != m_petId[kMain] && tag != m_petId[kAssistant] && pet.formationPos == 0 &&
            pet.trainingState == 0)
            found = &pet;
    // The pet is looked up anew, since the store may have changed while the list was open. One
    // that has gone or is no longer free is dropped without a word.
    if (!found) return;
    const GLOBAL_NPC_DETAIL_INFO detail = data->getNPCDetailInfo(found->key);
    // One worn item is enough to refuse the pet; an itemTypeId of 0 marks an empty place.
    for (const GLOBAL_ITEM_DETAIL_INFO& worn : detail.equip)
        if (worn.itemTypeId != 0) return (void)CFDialog::showAlert(this, "请先卸载宠物装备再炼妖！");
    const int slot = m_openSlot;
    engine::Node* holder = (slot == kMain ? m_spMain : m_spAssistant).get();
    const std::uint32_t level = slot == kMain ? m_formula.Npctype_Lv_Req1 : m_formula.Npctype_Lv_Req2;
    // Emptied before the level check, so a pet that is too weak leaves no earlier picture behind;
    // the branch below clears the slot's key and mark to match.
    if (holder) holder->removeAllChildrenWithCleanup(true);
    // The required level itself is enough: with 20 required, level 20 passes and 19 is refused.
    if (detail.level < level) {
        CFDialog::showAlert(this, engine::formatString("宠物等级不够,需要等级%d!", static_cast<int>(level)));
        m_petId[slot] = kNoPet;
        m_chosen[slot] = false;
        return;
    }
    engine::Sprite* picture =
        GlobalData::getAnimationFirstFrame(recordText(detail.Model_for), detail.ActPosition, "stand");
    // The picture is for show: without one, or without a holder, the pet still takes the slot
    // below.
    if (picture && holder) {
        holder->addChild(picture);
        // Grows in from 1.5 and fades in, then blinks.
        picture->setScale(1.5f);
        // FadeIn works up from the present opacity, so the picture has to start invisible.
        picture->setOpacity(0);
        picture->runAction(engine::Sequence::createWithTwoActions(
            engine::Spawn::createWithTwoActions(engine::FadeIn::create(0.3f), engine::ScaleTo::create(0.3f, 1.f)),
            engine::Blink::create(0.3f, 3)));
    }
    // Key and mark are set together, because startChecks asks for both.
    m_petId[slot] = found->key;
    m_chosen[slot] = true;
}

// Puts both slots back to unfilled: pictures, marks and keys. It runs on the clear button, after a
// formula page is chosen and after a request is sent.
void OgrePutScene::clearSelectPet() {
    if (m_spMain) m_spMain->removeAllChildrenWithCleanup(true);
    if (m_spAssistant) m_spAssistant->removeAllChildrenWithCleanup(true);
    m_chosen = {false, false};
    m_petId = {kNoPet, kNoPet};
}

// ------------------------------------------------------------------ the start

void OgrePutScene::startChecks() {
    // A slot without a pet gets the same word as one never filled.
    if (!m_chosen[kMain] || !m_chosen[kAssistant] || m_petId[kMain] == kNoPet || m_petId[kAssistant] == kNoPet)
        return (void)CFDialog::showAlert(this, "缺少材料，不能开始炼妖！");
    GlobalData* data = GlobalData::sharedData();
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    // Exactly the cost is enough: 500 silver pays for a cost of 500. Both amounts are checked
    // before the question, so the player is not asked to agree to what cannot be paid.
    if (avatar.silver < m_formula.Coin_Cost) return (void)CFDialog::showAlert(this, "银两不足！ ");
    if (avatar.heroSoul < m_formula.Soul_Cost) return (void)CFDialog::showAlert(this, "武魂不足！ ");
    // Names the two pets themselves by key, so the player sees which ones will be used up.
    const std::string text = engine::formatString(
        "是否消耗宠物: %s , %s , %u银两, %u武魂进行本次炼妖",
        recordText(data->getNPCDetailInfo(static_cast<std::uint32_t>(m_petId[kMain])).name).c_str(),
        recordText(data->getNPCDetailInfo(static_cast<std::uint32_t>(m_petId[kAssistant])).name).c_str(),
        m_formula.Coin_Cost, m_formula.Soul_Cost);
    CFDialog* dialog = CFDialog::createPrompt(text, "否", "是", nullptr);
    if (!dialog) return;
    dialog->setDelegate(this);
    // The tag carries the kind of formula to dialogClickedButtonAtIndex, which picks the request
    // by it.
    if (refining::isNormalFormula(m_formula.FormulaID))
        dialog->setTag(kNormalTag);
    else if (refining::isSpecialFormula(m_formula.FormulaID))
        dialog->setTag(kSpecialTag);
    dialog->show(this, engine::Point(0, 0));
}

void OgrePutScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog) return;
    // Both keys are read before the switch, as clearSelectPet resets them once a request is out.
    // The requests carry 16-bit keys, while the slots hold a wider type with room for kNoPet.
    const auto main = static_cast<std::uint16_t>(m_petId[kMain]);
    const auto assistant = static_cast<std::uint16_t>(m_petId[kAssistant]);
    switch (dialog->getTag()) {
        case kNormalTag: {
            // Index 1 is the button that agrees; any other answer sends nothing and leaves the
            // pets in their slots.
            if (index != 1) return;
            refiningmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE_NORMAL request;
            // A normal refining names its formula by id, where the special one below names the
            // page in the bag.
            request.formulaId = m_formula.FormulaID;
            request.mainPet = main;
            request.assistantPet = assistant;
            m_request.send(this, request, NPC_HANDLE_COMPOSE);
            // With the slots empty, another press on start stops at the first check and cannot
            // send the same pets twice.
            clearSelectPet();
            return;
        }
        case kSpecialTag: {
            if (index != 1) return;
            refiningmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_COMPOSE request;
            request.page = static_cast<std::uint16_t>(m_specialPosition);
            request.mainPet = main;
            request.assistantPet = assistant;
            m_request.send(this, request, NPC_HANDLE_COMPOSE);
            clearSelectPet();
            return;
        }
        // The alert shown after a successful start. Whichever button closes it, the player's own
        // record is asked for by name, since the detail screen needs it.
        case kStartedTag:
            composemsg::sendSearchCompose(composemsg::ownName(GlobalData::sharedData()->getAvatarInfo()));
            LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
            // This search does not go through m_request, so the flag is what tells
            // onSocketDidReadData that a record is awaited.
            m_bSearchOut = true;
            return;
        default:
            return;
    }
}

// ------------------------------------------------------------------ buttons

void OgrePutScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnMain) || press.is(m_btnAssistant)) {
        // Remembered because the row's tag holds just the pet; selectPetCell learns the slot from
        // here.
        m_openSlot = press.is(m_btnMain) ? kMain : kAssistant;
        // Opening a slot's list takes back its mark, so startChecks refuses until a pet has been
        // picked.
        m_chosen[m_openSlot] = false;
        updatePetList(m_openSlot, true);
    } else if (press.is(m_btnStart)) {
        startChecks();
    } else if (press.is(m_btnSpecial)) {
        updateFormulaList(true);
    } else if (press.is(m_btnClear)) {
        clearSelectPet();
    } else if (press.is(m_btnFoClose)) {
        updateFormulaList(false);
    } else if (press.is(m_btnSelClose)) {
        // The slot given does not matter when closing.
        updatePetList(0, false);
    }
}

void OgrePutScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("OgreFormulaScene", true, nullptr); }

// ------------------------------------------------------------------ answers

void OgrePutScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // Neither the request nor the search can be answered any more. Left set, they could claim a
    // later message that was not meant for them.
    m_request.forget();
    m_bSearchOut = false;
}

void OgrePutScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    // The record is tried first and just while a search is out, so records that come for other
    // reasons do not change the scene.
    if (m_bSearchOut && composemsg::readComposeInfo(in, kClassName, m_record)) {
        m_bSearchOut = false;
        LoadingDialog::sharedDialog()->dismiss(0, true);
        // m_record is already filled, and this screen goes along as delegate to hand it over in
        // onNextSceneCreate.
        SceneManager::sharedManager()->replaceScene("OgreDetailScene", true, this);
        return;
    }
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    if (!readNpcResult(in, kClassName, answer)) return;
    // A result for the search is dealt with before m_request is asked, as m_request never knew of
    // that operation.
    if (m_bSearchOut && answer.operation == NPC_HANDLE_COMPOSE_INFO) {
        // No record came: the loading dialog must not wait for the connection to drop.
        m_bSearchOut = false;
        LoadingDialog::sharedDialog()->dismiss(0, true);
        return;
    }
    // Results of operations this screen did not start stop here and leave the loading dialog up.
    if (!m_request.take(answer.operation)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Success does not change the scene yet: the tagged alert comes back to
    // dialogClickedButtonAtIndex, which begins the search.
    if (answer.result == NPC_HANDLE_SUCCESS)
        CFDialog::showAlert(this, "开始炼妖，炼妖结束后请到邮件查收宠物蛋", this, kStartedTag);
    else
        CFDialog::showAlert(this, "开始炼妖失败！");
}

void OgrePutScene::onNextSceneCreate(engine::Scene* scene) {
    // Cleared before the checks, so the manager does not keep this screen as its delegate even if
    // the new scene is empty.
    SceneManager::sharedManager()->setDelegate(nullptr);
    if (!scene || !scene->getChildrenCount()) return;
    // Goes through the RefiningDetailScreen interface, so this code need not know the class of the
    // detail screen.
    if (auto* detail = dynamic_cast<RefiningDetailScreen*>(scene->getChildAt(0))) detail->setOgreInfo(m_record);
}
