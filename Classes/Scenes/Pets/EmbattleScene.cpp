/*
 * Lets the player place pets in the front, middle and back positions and sends the result when the
 * screen is left. onEnter copies the formation from the shared pet list into m_formation, and the
 * edits work on that copy alone. A position is chosen first, then putSelectedPet or restPosition
 * changes it, after which the pictures and the pet list are rebuilt from m_formation. Leaving goes
 * through changeScene: with nothing edited it switches at once, otherwise it sends the three
 * positions and the answer decides whether switchTo runs or a prompt asks.
 */
#include "Scenes/Pets/EmbattleScene.h"

#include <vector>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Shell/LoadingDialog.h"
#include "Tutorial/ManualManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using petmsg::kNoPet;

namespace {

// The list's height is this times the number of pets, less 4: three pets give 161.
constexpr float kCellPitch = 55.f;  // per pet in the container's height
constexpr float kFlashSeconds = 0.3f;
// Indexed by position minus 1, so the order must stay front, middle, back.
constexpr const char* kPositionNames[] = {"前锋", "中坚", "后卫"};

bool stepIs(std::uint32_t step) { return ManualManager::sharedManager()->getCurStepManualID() == step; }

}  // namespace

// The screen listens to the network from construction to destruction, longer than it is on stage;
// onSocketDidReadData therefore checks m_bOnStage itself.
EmbattleScene::EmbattleScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The list's cells are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

EmbattleScene::~EmbattleScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler EmbattleScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", EmbattleScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", EmbattleScene::pressedIntro);
    return nullptr;
}

bool EmbattleScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_closeBtn", engine::MenuItem, m_closeBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_embattleBtn", engine::MenuItem, m_embattleBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_petBtn", engine::MenuItem, m_petBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_equipBtn", engine::MenuItem, m_equipBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_skillBtn", engine::MenuItem, m_skillBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_embattleLyr", engine::Layer, m_embattleLyr);
    LAYOUT_ASSIGN_MEMBER(this, "m_emName", engine::LabelTTF, m_emName);
    LAYOUT_ASSIGN_MEMBER(this, "m_emLevel", engine::LabelTTF, m_emLevel);
    LAYOUT_ASSIGN_MEMBER(this, "m_emRacial", engine::LabelTTF, m_emRacial);
    LAYOUT_ASSIGN_MEMBER(this, "m_emHP", engine::LabelTTF, m_emHP);
    LAYOUT_ASSIGN_MEMBER(this, "m_emSP", engine::LabelTTF, m_emSP);
    LAYOUT_ASSIGN_MEMBER(this, "m_emAttack", engine::LabelTTF, m_emAttack);
    LAYOUT_ASSIGN_MEMBER(this, "m_emDefense", engine::LabelTTF, m_emDefense);
    LAYOUT_ASSIGN_MEMBER(this, "m_emSpeed", engine::LabelTTF, m_emSpeed);
    LAYOUT_ASSIGN_MEMBER(this, "m_emPerception", engine::LabelTTF, m_emPerception);
    LAYOUT_ASSIGN_MEMBER(this, "m_emWeapon", engine::Node, m_emWeapon);
    LAYOUT_ASSIGN_MEMBER(this, "m_emAccessory", engine::Node, m_emAccessory);
    LAYOUT_ASSIGN_MEMBER(this, "m_emHelmet", engine::Node, m_emHelmet);
    LAYOUT_ASSIGN_MEMBER(this, "m_emArmor", engine::Node, m_emArmor);
    LAYOUT_ASSIGN_MEMBER(this, "m_emTalisman", engine::Node, m_emTalisman);
    LAYOUT_ASSIGN_MEMBER(this, "m_spIcon", engine::Node, m_spIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_emFront", engine::Node, m_emFront);
    LAYOUT_ASSIGN_MEMBER(this, "m_emMiddle", engine::Node, m_emMiddle);
    LAYOUT_ASSIGN_MEMBER(this, "m_emBack", engine::Node, m_emBack);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblFront", engine::LabelTTF, m_lblFront);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMiddle", engine::LabelTTF, m_lblMiddle);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblBack", engine::LabelTTF, m_lblBack);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnFront", engine::MenuItem, m_btnFront);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMiddle", engine::MenuItem, m_btnMiddle);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBack", engine::MenuItem, m_btnBack);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnChange", engine::MenuItem, m_btnChange);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnRest", engine::MenuItem, m_btnRest);
    return false;
}

void EmbattleScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
}

void EmbattleScene::onEnter() {
    LayoutScreen<EmbattleScene>::onEnter();
    m_bOnStage = true;
    // The screen can be entered again, so the choice and the formation are rebuilt from the shared
    // list each time. Every position starts empty, because only pets with a position of their own
    // write into it.
    m_setting = EMBATTLE_SETTING_NONE;
    m_formation.fill(kNoPet);
    // A later pet of the same position overwrites an earlier one.
    for (const SNPCStateInfoToClient& pet : GlobalData::sharedData()->getNPCList())
        if (pet.formationPos >= EMBATTLE_SETTING_FRONT && pet.formationPos <= EMBATTLE_SETTING_BACK)
            position(pet.formationPos) = pet.key;
    // Needs m_formation filled: the order of the list and the position labels on its cells are
    // both read from it.
    createPetList(true);
    // Positions start at 1, so 0 and 0 match none and the pictures appear without a flash.
    updateEnmbattle(0, 0);
    setEmbattleSetting(EMBATTLE_SETTING_NONE);
    pettabs::lock(*this, {m_petBtn.get(), m_equipBtn.get(), m_skillBtn.get()});
    checkDisplayManual(this, kClassName);
}

void EmbattleScene::onExit() {
    // Lowered first, so an answer that arrives from here on is ignored.
    m_bOnStage = false;
    removePetScrollView();
    LayoutScreen<EmbattleScene>::onExit();
}

// --------------------------------------------------------------- the formation

std::uint16_t& EmbattleScene::position(int setting) {
    // The caller must pass front, middle or back; "none" would index outside the array. The result
    // is a reference, so assigning to it edits the formation.
    return m_formation[static_cast<std::size_t>(setting - EMBATTLE_SETTING_FRONT)];
}

// The reverse of position: finds where a pet stands. The check for "no pet" comes first, since an
// empty position holds that same value and would otherwise count as a match.
int EmbattleScene::positionOf(std::uint32_t petId) const {
    if (petId == kNoPet) return EMBATTLE_SETTING_NONE;
    for (std::size_t i = 0; i < m_formation.size(); ++i)
        if (m_formation[i] == petId) return static_cast<int>(i) + EMBATTLE_SETTING_FRONT;
    return EMBATTLE_SETTING_NONE;
}

bool EmbattleScene::isMainCharacter(std::uint16_t petId) const {
    // An empty position is ruled out before the look-up, so callers may pass whatever a position
    // holds.
    return petId != kNoPet && petpanel::isMainCharacter(GlobalData::sharedData()->getNPCDetailInfo(petId));
}

// Lists the placed pets first, in the order front, middle, back, then the rest in the order of the
// shared list. With pets 5, 7, 9 and 11, 9 in front and 5 at the back, the list reads 9, 5, 7, 11.
void EmbattleScene::createPetList(bool slideIn) {
    const std::vector<SNPCStateInfoToClient> all = GlobalData::sharedData()->getNPCList();
    std::vector<SNPCStateInfoToClient> ordered;
    ordered.reserve(all.size());
    for (std::uint16_t placed : m_formation)
        for (const SNPCStateInfoToClient& pet : all)
            if (placed != kNoPet && pet.key == placed) {
                ordered.push_back(pet);
                break;
            }
    // Takes only pets without a position, so none is listed twice.
    for (const SNPCStateInfoToClient& pet : all)
        if (positionOf(pet.key) == EMBATTLE_SETTING_NONE) ordered.push_back(pet);

    // Counted before the vector is moved into the call below, where it is needed both for the
    // height and as an argument.
    const auto count = static_cast<unsigned int>(ordered.size());
    engine::ScrollView* view =
        createPetScrollView(std::move(ordered), engine::Size(kListWidth, kListHeight),
                            engine::Size(kListWidth, kCellPitch * static_cast<float>(count) - 4.f), count, slideIn);
    if (!view) return;
    view->setPosition(kListX, kListY);
    if (m_embattleLyr) m_embattleLyr->addChild(view);
}

// Labels the cell of a placed pet with its position. The label is made once with the cell, so a
// changed formation shows in the list only after createPetList has run again.
void EmbattleScene::onPetCellCreated(SVPetCell* cell, GLOBAL_NPC_DETAIL_INFO pet) {
    const int at = positionOf(pet.petKey);
    if (!cell || at == EMBATTLE_SETTING_NONE) return;
    coreframework::CFLabelStroke* label = coreframework::CFLabelStroke::create(kPositionNames[at - 1], kFont, 15);
    if (!label) return;
    label->setColor(engine::Color3B(255, 255, 0));
    label->setStroke(1, engine::Color3B(0, 0, 0));
    label->setPosition(120, 15);
    cell->addChild(label);
}

void EmbattleScene::onPetScrollViewSelected(unsigned long petId) {
    // Only the panel follows the selection; the formation stays as it is until putSelectedPet
    // runs.
    petpanel::fill(panel(), GlobalData::sharedData()->getNPCDetailInfo(static_cast<std::uint32_t>(petId)));
    // Picking a pet is itself a tutorial step, so it moves the tutorial on without a button of its
    // own.
    if (stepIs(kStepChoosePet) || stepIs(kStepChoosePetAgain)) {
        nextManualStep(kClassName, kAnyButton);
        checkDisplayManual(this, kClassName);
    }
}

void EmbattleScene::setEquipIcon(GLOBAL_ITEM_DETAIL_INFO item) { petpanel::setEquipIcon(panel(), item); }

// Redraws all three positions from m_formation. a and b name the positions that changed and should
// flash; 0 stands for none, and a swap passes both.
void EmbattleScene::updateEnmbattle(std::uint16_t a, std::uint16_t b) {
    engine::Node* holders[] = {m_emFront.get(), m_emMiddle.get(), m_emBack.get()};
    for (int at = EMBATTLE_SETTING_FRONT; at <= EMBATTLE_SETTING_BACK; ++at) {
        // Here, as with the position names and buttons, minus 1 relies on front, middle and back
        // being 1, 2 and 3.
        engine::Node* holder = holders[at - 1];
        if (!holder) continue;
        // Removed before the check for an empty position, so a pet that was taken out loses its
        // picture.
        holder->removeAllChildrenWithCleanup(true);
        const std::uint16_t petId = position(at);
        if (petId == kNoPet) continue;
        const GLOBAL_NPC_DETAIL_INFO pet = GlobalData::sharedData()->getNPCDetailInfo(petId);
        engine::Sprite* picture = engine::Sprite::create(recordText(pet.Icon_for));
        if (!picture) continue;
        // The position that just changed flashes up from black.
        if (at == a || at == b) {
            picture->setColor(engine::Color3B(0, 0, 0));
            picture->runAction(engine::TintTo::create(kFlashSeconds, 255, 255, 255));
        }
        holder->addChild(picture);
    }
}

// Chooses a position, or none, and brings the buttons in line with it. Without a choice the change
// and rest buttons are disabled and all three positions can be pressed.
void EmbattleScene::setEmbattleSetting(EMBATTLE_SETTING_TYPE setting) {
    m_setting = setting;
    const bool chosen = setting != EMBATTLE_SETTING_NONE;
    if (m_btnChange) m_btnChange->setEnabled(chosen);
    if (m_btnRest) m_btnRest->setEnabled(chosen);
    engine::MenuItem* buttons[] = {m_btnFront.get(), m_btnMiddle.get(), m_btnBack.get()};
    // All are enabled first, which releases the button of the position chosen before.
    for (engine::MenuItem* button : buttons)
        if (button) button->setEnabled(true);
    if (chosen) {
        // The chosen position's button shows as chosen.
        if (engine::MenuItem* button = buttons[setting - 1]) button->setEnabled(false);
        if (position(setting) == kNoPet && m_btnRest) m_btnRest->setEnabled(false);
        if (stepIs(kStepChoosePosition)) {
            nextManualStep(kClassName, kAnyButton);
            checkDisplayManual(this, kClassName);
        }
    }
}

// Puts the pet selected in the list into the chosen position. A pet that already stands elsewhere
// changes places with the one here, so no pet ends up in two positions; a pet from outside the
// formation replaces the one here.
void EmbattleScene::putSelectedPet() {
    // Set before any check, so a press that ends in an alert also makes changeScene send the
    // formation.
    m_bChanged = true;
    if (m_setting == EMBATTLE_SETTING_NONE) return;
    const int into = m_setting;
    const std::uint32_t selected = getSelectedPetID();
    if (selected == kNoPet) return;
    const int from = positionOf(selected);
    std::uint16_t& target = position(into);
    if (from != EMBATTLE_SETTING_NONE && from != into) {
        // A swap: the other position takes this one's pet, or none.
        position(from) = target;
        // Must follow the line above: target refers into m_formation, and its old pet has to be
        // moved out before it is overwritten. With 9 in front and 5 at the back, putting 9 at the
        // back gives 5 in front and 9 at the back.
        target = static_cast<std::uint16_t>(selected);
        // A swap needs no main character check, as both pets stay in the formation.
        updateEnmbattle(static_cast<std::uint16_t>(into), static_cast<std::uint16_t>(from));
    } else if (from == into) {
        // Both alerts return with the position still chosen, so another pet can be tried straight
        // away.
        return showAlert("角色已在出战位");
    } else if (isMainCharacter(target)) {
        return showAlert("主角不能下阵");
    } else {
        target = static_cast<std::uint16_t>(selected);
        updateEnmbattle(static_cast<std::uint16_t>(into), 0);
    }
    // The choice is spent. The list is rebuilt afterwards because its order and labels depend on
    // the formation, this time without sliding in.
    setEmbattleSetting(EMBATTLE_SETTING_NONE);
    createPetList(false);
}

// Empties the chosen position unless the main character stands there. Unlike putSelectedPet, a
// refusal also drops the choice and redraws.
void EmbattleScene::restPosition() {
    m_bChanged = true;
    if (m_setting == EMBATTLE_SETTING_NONE) return;
    std::uint16_t& target = position(m_setting);
    if (isMainCharacter(target)) {
        showAlert("主角不能下阵");
    } else {
        target = kNoPet;
    }
    setEmbattleSetting(EMBATTLE_SETTING_NONE);
    updateEnmbattle(0, 0);
    createPetList(false);
}

void EmbattleScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

// Gathers the layout's nodes for the petpanel functions. The pointers are borrowed from this
// screen's members, so the result should be used at once and not stored; the equipment slots are
// indexed by item type.
petpanel::Panel EmbattleScene::panel() const {
    petpanel::Panel p;
    p.name = m_emName.get();
    p.level = m_emLevel.get();
    p.racial = m_emRacial.get();
    p.hp = m_emHP.get();
    p.sp = m_emSP.get();
    p.attack = m_emAttack.get();
    p.defense = m_emDefense.get();
    p.speed = m_emSpeed.get();
    p.perception = m_emPerception.get();
    p.icon = m_spIcon.get();
    p.equip[ITEM_TYPE_WEAPON] = m_emWeapon.get();
    p.equip[ITEM_TYPE_ACCESSORY] = m_emAccessory.get();
    p.equip[ITEM_TYPE_HELMET] = m_emHelmet.get();
    p.equip[ITEM_TYPE_ARMOUR] = m_emArmor.get();
    p.equip[ITEM_TYPE_TALISMAN] = m_emTalisman.get();
    return p;
}

// ------------------------------------------------------------------- buttons

void EmbattleScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The tutorial moves on before the button acts, since several of the branches below can leave
    // the screen.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_closeBtn)) {
        keyBackClicked();
    } else if (press.is(m_embattleBtn)) {
        // This tab is already shown.
    } else if (press.is(m_petBtn)) {
        changeScene(EMBATTLE_SCENE_PET);
    } else if (press.is(m_equipBtn)) {
        changeScene(EMBATTLE_SCENE_EQUIP);
    } else if (press.is(m_skillBtn)) {
        changeScene(EMBATTLE_SCENE_SKILL);
    } else if (press.is(m_btnFront)) {
        setEmbattleSetting(EMBATTLE_SETTING_FRONT);
    } else if (press.is(m_btnMiddle)) {
        setEmbattleSetting(EMBATTLE_SETTING_MIDDLE);
    } else if (press.is(m_btnBack)) {
        setEmbattleSetting(EMBATTLE_SETTING_BACK);
    } else if (press.is(m_btnChange)) {
        putSelectedPet();
    } else if (press.is(m_btnRest)) {
        restPosition();
    }
}

void EmbattleScene::keyBackClicked() { changeScene(EMBATTLE_SCENE_LEAVE); }

void EmbattleScene::changeScene(EMBATTLE_SCENE_CHANGE target) {
    // The formation already sent decides where the screen goes.
    if (m_request.isOut()) return;
    // Without edits there is nothing to send, so the screen switches at once.
    if (!m_bChanged) return switchTo(target);
    // Kept for later: the switch is made when the answer arrives, or when the player chooses to
    // leave after a refusal.
    m_target = target;
    petmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_SET_NPC_BATTLE_POS request;
    // All three positions are sent each time, an empty one as kNoPet, not just those that changed.
    request.front = position(EMBATTLE_SETTING_FRONT);
    request.middle = position(EMBATTLE_SETTING_MIDDLE);
    request.back = position(EMBATTLE_SETTING_BACK);
    m_request.send(this, request, NPC_HANDLE_SET_BATTLE_POS);
}

void EmbattleScene::switchTo(EMBATTLE_SCENE_CHANGE target) {
    switch (target) {
        case EMBATTLE_SCENE_PET:
            return pettabs::open(pettabs::kPetScene);
        case EMBATTLE_SCENE_EQUIP:
            return pettabs::open(pettabs::kEquipScene);
        case EMBATTLE_SCENE_SKILL:
            return pettabs::open(pettabs::kSkillScene);
        default:
            // Back to the area hub when it opened this screen, also after a sent formation.
            return goBack();
    }
}

void EmbattleScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // "离开" leaves as if the formation had been taken; "确定" stays with it changed.
    if (dialog && dialog->getTag() == kRefusedDialogTag && index == 1) switchTo(m_target);
}

// ------------------------------------------------------------------- answers

void EmbattleScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void EmbattleScene::onSocketDidReadData(engine::ByteBuffer* data) {
    if (!m_bOnStage) return;
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    if (!readNpcResult(CFMessageReader(data), kClassName, answer)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Only the answer to this screen's own request goes on; other pet results end here, after the
    // loading dialog has been dismissed.
    if (!m_request.take(answer.operation)) return;
    if (answer.result == NPC_HANDLE_SUCCESS) return switchTo(m_target);
    // On a refusal the screen stays and m_target is kept, so dialogClickedButtonAtIndex still
    // knows where "离开" leads.
    CFDialog* dialog = CFDialog::createPrompt("参数错误", "确定", "离开", nullptr);
    if (!dialog) return;
    dialog->setTag(kRefusedDialogTag);
    dialog->setDelegate(this);
    dialog->show(this, engine::Point(0, 0));
}
