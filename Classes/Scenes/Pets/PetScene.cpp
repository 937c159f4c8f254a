/*
 * Shows the player's pets in a scrolling list, the selected pet's details beside it, and handles
 * releasing a pet and buying a slot. updatePetList rebuilds the list from GlobalData, and
 * onPetScrollViewSelected fills the details for one pet. Both requests go out through m_request,
 * which ties a later answer to the operation sent; a success rebuilds the list from the store
 * instead of patching it. The scene is a network delegate from constructor to destructor, but
 * m_bOnStage limits the handling of answers to the time between onEnter and onExit.
 */
#include "Scenes/Pets/PetScene.h"

#include <algorithm>
#include <cmath>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Pets/PetMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr float kRowPitch = 53.f;      // per slot in the container's height
constexpr float kBuyRowHeight = 51.f;  // the buy cell's share of it
// Cells overlap by this much, so the distance from one row to the next is the cell height less 4.
constexpr float kRowOverlap = 4.f;
constexpr std::uint32_t kFirstStarValue = 79;
constexpr std::uint32_t kStarStep = 130;
// Three steps make a light star and the rest are dark, so eleven steps are three light and two
// dark stars, the fullest row starsOf can give.
constexpr std::uint32_t kMostStarSteps = 11;

}  // namespace

// ------------------------------------------------------------------ geometry

PetScene::ListGeometry PetScene::listGeometry(std::size_t pets, std::uint32_t slots, std::uint32_t bought,
                                              std::uint32_t buyable) {
    // Four pets in six slots, with one of three extra slots bought, give two empty cells, the buy
    // cell in row 6 and a height of 53 * 6 + 51 = 369. With all three bought there is no buy cell
    // and the height is 53 * 6 - 2 = 316.
    ListGeometry g;
    g.buyCell = bought < buyable;
    g.height =
        g.buyCell ? kRowPitch * static_cast<float>(slots) + kBuyRowHeight : kRowPitch * static_cast<float>(slots) - 2.f;
    // More pets than slots leave no empty cell.
    const std::int64_t empty = std::int64_t{slots} - static_cast<std::int64_t>(pets);
    // The difference is signed: seven pets in six slots give -1 and so no empty cell, where an
    // unsigned subtraction would wrap to a huge count. The buy row then follows the last pet, in
    // row 7.
    g.emptyCells = empty > 0 ? static_cast<int>(empty) : 0;
    g.buyRow = static_cast<int>(pets) + g.emptyCells;
    return g;
}

// Rows count down from the top while y grows upward, so the result is the cell's lower edge. In a
// container 369 high with cells of 57, row 0 lies at 312 and row 1 at 369 - 114 + 4 = 259.
// Fractions are cut off.
float PetScene::rowY(float containerHeight, int row, float cellHeight) {
    return std::trunc(containerHeight - cellHeight * static_cast<float>(row + 1) +
                      kRowOverlap * static_cast<float>(row));
}

PetScene::Stars PetScene::starsOf(std::uint32_t value) {
    // Below the first step the rule has no row to show.
    if (value < kFirstStarValue) return {};
    // The first step is reached at 79 itself, hence the + 1; the check above also keeps the
    // unsigned subtraction from wrapping. A value of 500 gives 421 / 130 + 1 = 4 steps, one light
    // and one dark star; from 1379 on the result stays at eleven steps.
    const std::uint32_t steps = std::min((value - kFirstStarValue) / kStarStep + 1, kMostStarSteps);
    return {steps / 3, steps % 3};
}

// ---------------------------------------------------------------- life cycle

PetScene::PetScene() {
    // Paired with removeDelegate in the destructor; without that the network would keep a pointer
    // to a destroyed scene.
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The cells and the stars are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

PetScene::~PetScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler PetScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", PetScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", PetScene::pressedIntro);
    return nullptr;
}

// The strings must match the member names in the layout. A member the layout does not supply stays
// null, which is why the code below tests widgets before using them.
bool PetScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_closeBtn", engine::MenuItem, m_closeBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_embattleBtn", engine::MenuItem, m_embattleBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_petBtn", engine::MenuItem, m_petBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_equipBtn", engine::MenuItem, m_equipBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_skillBtn", engine::MenuItem, m_skillBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnRelease", engine::MenuItem, m_btnRelease);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTraining", engine::MenuItem, m_btnTraining);
    LAYOUT_ASSIGN_MEMBER(this, "m_petLyr", engine::Layer, m_petLyr);
    LAYOUT_ASSIGN_MEMBER(this, "m_name", engine::LabelTTF, m_name);
    LAYOUT_ASSIGN_MEMBER(this, "m_level", engine::LabelTTF, m_level);
    LAYOUT_ASSIGN_MEMBER(this, "m_racial", engine::LabelTTF, m_racial);
    LAYOUT_ASSIGN_MEMBER(this, "m_HP", engine::LabelTTF, m_HP);
    LAYOUT_ASSIGN_MEMBER(this, "m_SP", engine::LabelTTF, m_SP);
    LAYOUT_ASSIGN_MEMBER(this, "m_attack", engine::LabelTTF, m_attack);
    LAYOUT_ASSIGN_MEMBER(this, "m_defense", engine::LabelTTF, m_defense);
    LAYOUT_ASSIGN_MEMBER(this, "m_speed", engine::LabelTTF, m_speed);
    LAYOUT_ASSIGN_MEMBER(this, "m_perception", engine::LabelTTF, m_perception);
    LAYOUT_ASSIGN_MEMBER(this, "m_HPEx", engine::LabelTTF, m_HPEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_SPEx", engine::LabelTTF, m_SPEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_attackEx", engine::LabelTTF, m_attackEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_defenseEx", engine::LabelTTF, m_defenseEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_speedEx", engine::LabelTTF, m_speedEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_perceptionEx", engine::LabelTTF, m_perceptionEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrHPBone", engine::Layer, m_lyrHPBone);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSPBone", engine::Layer, m_lyrSPBone);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrAtkBone", engine::Layer, m_lyrAtkBone);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrDefBone", engine::Layer, m_lyrDefBone);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSpdBone", engine::Layer, m_lyrSpdBone);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrPcpBone", engine::Layer, m_lyrPcpBone);
    LAYOUT_ASSIGN_MEMBER(this, "m_petWeapon", engine::Node, m_petWeapon);
    LAYOUT_ASSIGN_MEMBER(this, "m_petAccessory", engine::Node, m_petAccessory);
    LAYOUT_ASSIGN_MEMBER(this, "m_petHelmet", engine::Node, m_petHelmet);
    LAYOUT_ASSIGN_MEMBER(this, "m_petArmor", engine::Node, m_petArmor);
    LAYOUT_ASSIGN_MEMBER(this, "m_petTalisman", engine::Node, m_petTalisman);
    LAYOUT_ASSIGN_MEMBER(this, "m_spNPCIcon", engine::Node, m_spNPCIcon);
    return false;
}

void PetScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    setTouchEnabled(true);
}

void PetScene::onEnter() {
    LayoutScreen<PetScene>::onEnter();
    // Set before the list is built; from here on onSocketDidReadData accepts answers.
    m_bOnStage = true;
    // Rebuilt on each entry, because onExit drops the list and answers that arrive off stage are
    // ignored.
    updatePetList();
    pettabs::lock(*this, {m_embattleBtn.get(), m_equipBtn.get(), m_skillBtn.get()});
    checkDisplayManual(this, kClassName);
}

void PetScene::onExit() {
    // Cleared first, so that no answer can rebuild the list while it is being taken down.
    m_bOnStage = false;
    removePetScrollView();
    m_buyCell = nullptr;
    LayoutScreen<PetScene>::onExit();
}

// ------------------------------------------------------------------ the list

void PetScene::updatePetList() {
    GlobalData* data = GlobalData::sharedData();
    const std::size_t pets = data->getNPCList().size();
    const SBuildingInfoToClient buildings = data->getBuildingInfo();
    // The limit on bought slots comes from the record of the player's current pet room, so the buy
    // cell can come back when that record changes.
    const ListGeometry g = listGeometry(pets, data->getNPCSlotNum(), data->getAvatarInfo().petSlotsBought,
                                        data->getBuildingDetailInfo(buildings.petRoom).Npc_Store_Max_Buy);
    // Reset before the view is made, so the early returns below leave no count or cell from the
    // previous list.
    m_emptyCells = 0;
    m_buyCell = nullptr;

    // The container gets the same height that rowY is given below; the two must agree, since rows
    // are measured down from the container's top.
    engine::ScrollView* view =
        createPetScrollView(engine::Size(kListWidth, kListHeight), engine::Size(kListWidth, g.height), true);
    if (!view) return;
    view->setPosition(kListX, kListY);
    if (m_petLyr) m_petLyr->addChild(view);

    if (g.emptyCells > 0) {
        for (int i = 0; i < g.emptyCells; ++i) {
            engine::Sprite* slot = engine::Sprite::createWithSpriteFrameName(kSlotFrame);
            if (!slot) break;
            const int row = static_cast<int>(pets) + i;
            const float y = rowY(g.height, row, slot->getContentSize().height);
            // Lined up with the pet cells: its lower-left corner at the row's.
            slot->setAnchorPoint(engine::Point(0, 0));
            slot->setPosition(-100, y);
            // Cells slide in from the left one after another: row 5 waits 0.15 seconds, then moves
            // for 0.3, running 10 past its place before it settles at x = 0. The y stays fixed
            // throughout.
            slot->runAction(engine::Sequence::create(engine::DelayTime::create(0.03f * static_cast<float>(row)),
                                                     engine::MoveTo::create(0.1f, engine::Point(-30, y)),
                                                     engine::MoveTo::create(0.1f, engine::Point(10, y)),
                                                     engine::MoveTo::create(0.1f, engine::Point(0, y))));
            view->addChild(slot);
            ++m_emptyCells;
        }
        view->setContentSize(engine::Size(kListWidth, g.height));
        // The offset places the container's lower edge, so this brings its top to the top of the
        // view: a container 100 higher than the view gets -100 and the list starts at row 0.
        view->setContentOffset(engine::Point(0, kListHeight - g.height), false);
    }

    if (!g.buyCell) return;
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(kSlotFrame);
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(kSlotFrame);
    if (!normal || !selected) return;
    // The grey tint sets the buy cell apart from the empty cells, which use the same frame.
    normal->setColor(engine::Color3B(125, 125, 125));
    engine::MenuItemSprite* cell =
        engine::MenuItemSprite::create(normal, selected, this, menu_selector(PetScene::onClickBuyNPCSlot));
    cell->setAnchorPoint(engine::Point(0, 0));
    const float h = cell->getContentSize().height;
    const float y = rowY(g.height, g.buyRow, h);
    engine::Menu* menu = engine::Menu::createWithItem(cell);
    // The menu carries the row's position and the cell sits at its origin by its lower-left
    // corner, which lines it up with the rows above.
    menu->setPosition(0, y);
    view->addTouchableChild(menu, kBuyCellZOrder, kBuyCellTag);
    engine::LabelTTF* label = engine::LabelTTF::create("点击购买", kFont, 16);
    label->setHorizontalAlignment(engine::TextAlignment::Left);
    label->setAnchorPoint(engine::Point(0, 0.5f));
    // The label is a child of the view, not of the cell, so the row's y has to be added. With a
    // cell 57 high at y = 30 it lands at 28.5 + 30 - 8 = 50.5.
    label->setPosition(53, h / 2 + y - 8);
    view->addChild(label, kBuyLabelZOrder);
    m_buyCell = cell;
}

void PetScene::onPetScrollViewSelected(unsigned long petId) {
    const GLOBAL_NPC_DETAIL_INFO pet = GlobalData::sharedData()->getNPCDetailInfo(static_cast<std::uint32_t>(petId));
    const bool main = petpanel::isMainCharacter(pet);
    // releaseSelectedPet does not test for the main character itself; the disabled button is what
    // rules that out.
    if (m_btnRelease) m_btnRelease->setEnabled(!main);
    resetPropertyDisplay(main);
    if (main) {
        setMainRoleStar(m_lyrHPBone.get(), pet.HP_Bone);
        setMainRoleStar(m_lyrSPBone.get(), pet.SP_Bone);
        setMainRoleStar(m_lyrAtkBone.get(), pet.Att_Bone);
        setMainRoleStar(m_lyrDefBone.get(), pet.Def_Bone);
        setMainRoleStar(m_lyrSpdBone.get(), pet.Spd_Bone);
        // Perception takes a fixed value here, while the other five rows read theirs from the
        // pet's record.
        setMainRoleStar(m_lyrPcpBone.get(), kPerceptionStars);
    } else {
        // The order must follow the APTITUDE_ constants, because the loop uses one index for the
        // label, the value and its cap.
        engine::LabelTTF* labels[] = {m_HPEx.get(),      m_SPEx.get(),    m_attackEx.get(),
                                      m_defenseEx.get(), m_speedEx.get(), m_perceptionEx.get()};
        for (int i = APTITUDE_HP; i <= APTITUDE_PERCEPTION; ++i)
            setAbilityExLabel(labels[i], pet.aptitude[i], pet.aptitudeLimit[i]);
    }
    petpanel::fill(panel(), pet);
}

// The star rows and the aptitude labels are shown in turn, never together. Both groups are set on
// each selection, so nothing of the previously selected pet's kind stays visible.
void PetScene::resetPropertyDisplay(bool mainCharacter) {
    for (engine::Node* row : {m_lyrHPBone.get(), m_lyrSPBone.get(), m_lyrAtkBone.get(), m_lyrDefBone.get(),
                              m_lyrSpdBone.get(), m_lyrPcpBone.get()})
        if (row) row->setVisible(mainCharacter);
    for (engine::Node* label :
         {m_HPEx.get(), m_SPEx.get(), m_attackEx.get(), m_defenseEx.get(), m_speedEx.get(), m_perceptionEx.get()})
        if (label) label->setVisible(!mainCharacter);
}

void PetScene::setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint16_t cap) {
    petpanel::setAbilityExLabel(label, value, cap);
}

void PetScene::setEquipIcon(GLOBAL_ITEM_DETAIL_INFO item) { petpanel::setEquipIcon(panel(), item); }

// The row's children are the star places, filled from the first on: light stars, then dark ones,
// then none. Each place is emptied first, so a lower value clears the stars of the pet shown
// before. Stars beyond the number of places are not drawn.
void PetScene::setMainRoleStar(engine::Node* row, std::uint32_t value) {
    if (!row || !row->getChildren()) return;
    const Stars stars = starsOf(value);
    unsigned light = stars.light;
    unsigned dark = stars.dark;
    for (std::size_t i = 0; i < row->getChildrenCount(); ++i) {
        engine::Node* holder = row->getChildAt(i);
        holder->removeAllChildrenWithCleanup(true);
        const char* frame = nullptr;
        if (light > 0) {
            --light;
            frame = kLightStarFrame;
        } else if (dark > 0) {
            --dark;
            frame = kDarkStarFrame;
        }
        if (!frame) continue;
        if (engine::Sprite* star = engine::Sprite::createWithSpriteFrameName(frame)) holder->addChild(star);
    }
}

// Built afresh for each use from borrowed pointers, so a Panel should not be kept. The slots are
// indexed by item type because petpanel::setEquipIcon finds the holder by the item's Subtype.
petpanel::Panel PetScene::panel() const {
    petpanel::Panel p;
    p.name = m_name.get();
    p.level = m_level.get();
    p.racial = m_racial.get();
    p.hp = m_HP.get();
    p.sp = m_SP.get();
    p.attack = m_attack.get();
    p.defense = m_defense.get();
    p.speed = m_speed.get();
    p.perception = m_perception.get();
    p.icon = m_spNPCIcon.get();
    p.equip[ITEM_TYPE_WEAPON] = m_petWeapon.get();
    p.equip[ITEM_TYPE_ACCESSORY] = m_petAccessory.get();
    p.equip[ITEM_TYPE_HELMET] = m_petHelmet.get();
    p.equip[ITEM_TYPE_ARMOUR] = m_petArmor.get();
    p.equip[ITEM_TYPE_TALISMAN] = m_petTalisman.get();
    return p;
}

// ------------------------------------------------------------------- buttons

void PetScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // Done before the button acts, since several branches below leave for another scene.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_closeBtn)) {
        keyBackClicked();
    } else if (press.is(m_embattleBtn)) {
        pettabs::open(pettabs::kEmbattleScene);
    } else if (press.is(m_petBtn)) {
        // This tab is already shown.
    } else if (press.is(m_equipBtn)) {
        pettabs::open(pettabs::kEquipScene);
    } else if (press.is(m_skillBtn)) {
        pettabs::open(pettabs::kSkillScene);
    } else if (press.is(m_btnTraining)) {
        SceneManager::sharedManager()->replaceScene("UpgradeScene", false, nullptr);
    } else if (press.is(m_btnRelease)) {
        releaseSelectedPet();
    }
}

void PetScene::releaseSelectedPet() {
    const std::uint32_t petId = getSelectedPetID();
    // A local copy, so the entry found in it stays valid to the end of the method whatever happens
    // to the store.
    const std::vector<SNPCStateInfoToClient> pets = GlobalData::sharedData()->getNPCList();
    const auto entry =
        std::find_if(pets.begin(), pets.end(), [petId](const SNPCStateInfoToClient& pet) { return pet.key == petId; });
    // Nothing is sent when the selected id is no longer in the list, for instance when no pet is
    // selected.
    if (entry == pets.end()) return;
    const GLOBAL_NPC_DETAIL_INFO detail = GlobalData::sharedData()->getNPCDetailInfo(petId);
    const bool wearing = std::any_of(std::begin(detail.equip), std::end(detail.equip),
                                     [](const GLOBAL_ITEM_DETAIL_INFO& item) { return item.itemTypeId != 0; });
    // Worn equipment is checked before the formation, so a pet that fails both tests shows just
    // the equipment message.
    if (wearing) return (void)CFDialog::showAlert(this, "请先卸载宠物装备再放生！");
    // Position 0 means the pet is not in the formation.
    if (entry->formationPos != 0) return (void)CFDialog::showAlert(this, "正在出战的宠物不能放生！");
    petmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_FREE_NPC request;
    request.petId = static_cast<std::uint16_t>(petId);
    // The operation passed here is what the server's answer must name for onSocketDidReadData to
    // accept it.
    m_request.send(this, request, NPC_HANDLE_FREE_NPC);
}

void PetScene::onClickBuyNPCSlot(engine::Ref*) {
    const std::uint32_t price = GlobalData::sharedData()->getPetSlotOpenCostGold();
    const SpendQuestion question{kBuyDialogTag, engine::formatString("是否消费%u个仙石购买？", price), "取消", "确定"};
    // buySlot is handed over here and again in dialogClickedButtonAtIndex, where the answer to the
    // question comes back under kBuyDialogTag. The tag must be the same in both places or a
    // confirmation would not lead to a purchase.
    gateGoldSpend(this, this, price, rechargetag::kPetScene, question, [this] { buySlot(); });
}

void PetScene::buySlot() {
    // The message is a bare head with neither price nor count; the price was used just for the
    // question and the gold check.
    m_request.send(this, petmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_PET_BAG{}, NPC_HANDLE_OPEN_PET_BAG);
}

void PetScene::keyBackClicked() { goBack(); }

void PetScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // The purchase question is tried first; a dialog it does not claim goes on to the recharge
    // prompt.
    if (answerSpendConfirmation(dialog, index, kBuyDialogTag, [this] { buySlot(); })) return;
    answerRechargePrompt(dialog, index, rechargetag::kPetScene);
}

// ------------------------------------------------------------------- answers

void PetScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void PetScene::onSocketDidReadData(engine::ByteBuffer* data) {
    // Off stage there is no list to refresh, and onEnter reads the store anew anyway.
    if (!m_bOnStage) return;
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    if (!readNpcResult(CFMessageReader(data), kClassName, answer)) return;
    // The waiting dialog closes on any pet result that could be read, refusals included, before it
    // is known whether this scene asked for it.
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Pet results can also belong to requests sent elsewhere; one that does not match the pending
    // operation ends here.
    if (!m_request.take(answer.operation)) return;
    switch (answer.operation) {
        case NPC_HANDLE_FREE_NPC:
            // The released pet is gone from the store by now; a refusal says nothing.
            if (answer.result == NPC_HANDLE_SUCCESS) updatePetList();
            return;
        case NPC_HANDLE_OPEN_PET_BAG:
            if (answer.result != NPC_HANDLE_SUCCESS) {
                TipsDialog::sharedTipsDialog("购买失败!")->show(this);
                return;
            }
            TipsDialog::sharedTipsDialog("购买成功!")->show(this);
            // The slot count and the number bought are read again, so the new empty cell appears
            // and the buy cell goes once the limit is reached.
            updatePetList();
            return;
        default:
            return;
    }
}
