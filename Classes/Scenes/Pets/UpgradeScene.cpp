/*
 * Runs the pet training screen, which switches one list between two views: the training positions,
 * and the choice of a pet to put into one. m_bChoosing says which view createPetList builds, and
 * picking an empty position turns it on. A picked pet is copied into m_detail for the panel, while
 * rememberedPet checks the selection against the store again before a request goes out. Requests
 * are noted in m_request under the operation their answer carries; onSocketDidReadData takes them
 * back by it and then redraws from GlobalData.
 */
#include "Scenes/Pets/UpgradeScene.h"

#include <algorithm>
#include <cmath>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Lists/SVScrollSupport.h"
#include "Scenes/Pets/RaiseMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr std::uint32_t kSavePointStep = 14005;
// First and span make a half-open range: 14000 to 14999 belong to the training guide, 15000 does
// not.
constexpr std::uint32_t kGuideFirst = 14000;
constexpr std::uint32_t kGuideSpan = 1000;
// Guide steps that are completed by picking an entry in the list, whichever entry it is.
constexpr std::uint32_t kPetChosenSteps[] = {14003, 27001, 31001};
constexpr std::uint8_t kMode120 = 2;
constexpr float kRowOverlap = 4.f;

}  // namespace

// Turns the index of the chosen length into units of 4 hours: 0, 1 and 2 stand for 4, 8 and 24
// hours and give 1, 2 and 6. Prices and the request are counted in these units.
std::uint8_t UpgradeScene::unitsOf(int duration) {
    switch (duration) {
        case 1:
            return 2;
        case 2:
            return 6;
        default:
            return 1;
    }
}

// Reads the same units back from a pet's state byte, where each length has its own bit. Bit 2 is
// left out here because it marks the 120% option: a byte of 10 (8 + 2) gives 2 units. With no
// length bit set the result is 0.
std::uint32_t UpgradeScene::unitsOfMode(std::uint8_t mode) {
    if (mode & 4) return 1;
    if (mode & 8) return 2;
    if (mode & 16) return 6;
    return 0;
}

// Keyed by the positions already open, so the value is the price of the next one: with 3 open, the
// fourth costs 200. The counts priced here are the ones lockedText can mark as purchasable.
std::uint32_t UpgradeScene::positionPrice(std::uint32_t open) {
    switch (open) {
        case 2:
            return 50;
        case 3:
            return 200;
        case 4:
            return 500;
        default:
            return 0;
    }
}

// Also keyed by the positions already open. purchasable is set on each path, so the caller need
// not prepare it; with 3 open it is true from VIP 2 and with 4 open from VIP 4, while the text
// changes to match.
std::string UpgradeScene::lockedText(std::uint32_t open, std::uint32_t vipLevel, bool& purchasable) {
    purchasable = false;
    switch (open) {
        case 1:
            return engine::formatString("主城\nLV%d开放 ", 8);
        case 2:
            purchasable = true;
            return "点击购买 ";
        case 3:
            purchasable = vipLevel >= 2;
            return purchasable ? "点击购买 " : "VIP2开启 ";
        case 4:
            purchasable = vipLevel >= 4;
            return purchasable ? "点击购买 " : "VIP4开启 ";
        default:
            return "未开放　";
    }
}

std::string UpgradeScene::remainText(std::uint32_t millis) {
    // Parts of a second are cut off and hours are not wrapped into days: 3725999 ms is 3725 s and
    // shows as 01:02:05.
    const std::uint32_t s = millis / 1000;
    return engine::formatString("%.2u:%.2u:%.2u", s / 3600, s / 60 % 60, s % 60);
}

// ---------------------------------------------------------------- life cycle

UpgradeScene::UpgradeScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The cells are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

UpgradeScene::~UpgradeScene() {
    // Ends the frame updates and the network callbacks before the members they use are gone.
    unscheduleUpdate();
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler UpgradeScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", UpgradeScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "pressedTrainTime", UpgradeScene::pressedTrainTime);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", UpgradeScene::pressedIntro);
    return nullptr;
}

bool UpgradeScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    // Members the layout does not supply stay null, so the code below tests each one before using
    // it.
    LAYOUT_ASSIGN_MEMBER(this, "m_spIcon", engine::Sprite, m_spIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", engine::LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrInTraining", engine::Layer, m_lyrInTraining);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrPrepareTraining", engine::Layer, m_lyrPrepareTraining);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrIconMsg", engine::Layer, m_lyrIconMsg);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrTrainingMsg", engine::Layer, m_lyrTrainingMsg);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnArtifice", engine::MenuItem, m_btnArtifice);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCoinCost", engine::LabelTTF, m_lblCoinCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTips", engine::LabelTTF, m_lblTips);
    LAYOUT_ASSIGN_MEMBER(this, "m_btn4Hour", engine::MenuItem, m_btn4Hour);
    LAYOUT_ASSIGN_MEMBER(this, "m_btn8Hour", engine::MenuItem, m_btn8Hour);
    LAYOUT_ASSIGN_MEMBER(this, "m_btn24Hour", engine::MenuItem, m_btn24Hour);
    LAYOUT_ASSIGN_MEMBER(this, "m_btn120Exp", engine::MenuItem, m_btn120Exp);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStartTraining", engine::MenuItem, m_btnStartTraining);
    LAYOUT_ASSIGN_MEMBER(this, "m_spTimeTick", engine::Sprite, m_spTimeTick);
    LAYOUT_ASSIGN_MEMBER(this, "m_sp120Tick", engine::Sprite, m_sp120Tick);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSelClose", engine::MenuItem, m_btnSelClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnFast", engine::MenuItem, m_btnFast);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStop", engine::MenuItem, m_btnStop);
    LAYOUT_ASSIGN_MEMBER(this, "m_spExpBar", engine::Sprite, m_spExpBar);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblExpProcess", engine::LabelTTF, m_lblExpProcess);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblFastExp", engine::LabelTTF, m_lblFastExp);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblFastRemain", engine::LabelTTF, m_lblFastRemain);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTotalExp", engine::LabelTTF, m_lblTotalExp);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTotalExpUnit", engine::LabelTTF, m_lblTotalExpUnit);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRemainTime", engine::LabelTTF, m_lblRemainTime);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMultipleType", engine::LabelTTF, m_lblMultipleType);
    LAYOUT_ASSIGN_MEMBER(this, "m_lbl120Desc", engine::LabelTTF, m_lbl120Desc);
    return false;
}

GLOBAL_BUILDINGTYPE_INFO UpgradeScene::trainingHouse() const {
    GlobalData* data = GlobalData::sharedData();
    // The city's record holds the training house's type id, and this turns it into the table row
    // with the coin cost.
    return data->getBuildingInfo(data->getBuildingInfo().trainingHouse);
}

void UpgradeScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    setTouchEnabled(true);
    if (m_lblCoinCost) m_lblCoinCost->setString(engine::formatString("%u", trainingHouse().TrainingCoinCost));
    // What the option shows is what the request carries: off, at 4 hours' price.
    if (m_sp120Tick) m_sp120Tick->setVisible(m_exp120 != 0);
    if (m_lbl120Desc) m_lbl120Desc->setString(engine::formatString("花费%d仙石获得120％经验 ", kExp120PerUnit));
    // The list comes before the guide check below, which selects an entry in it.
    createPetList();
    updateTrainFast();
    updateRemainTime();
    if (m_btnArtifice) checkSystemOpenWithButton(m_btnArtifice.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
    checkTrainTimeOpen();
    if (checkDisplayManualWithSavePoint(this, kClassName, kSavePointStep)) {
        // Resuming at the save point needs a pet in training to be selected again; with several,
        // the last in the store's order is selected last.
        for (const SNPCStateInfoToClient& pet : GlobalData::sharedData()->getNPCList())
            if (pet.trainingState != 0) selectPetListItem(pet.key);
    }
    scheduleUpdate();
}

void UpgradeScene::update(float) {
    // m_detail is a copy made when the pet was picked, so its time merely tells whether there is a
    // countdown to show. The running value is read from the store in updateRemainTime.
    if (m_detail.timedStateLeft != 0) updateRemainTime();
}

// ------------------------------------------------------------------ the list

void UpgradeScene::createPetList() {
    GlobalData* data = GlobalData::sharedData();
    std::vector<SNPCStateInfoToClient> entries;
    // The two tests are compared with each other: the position view keeps the pets in training,
    // the choice keeps the others.
    for (const SNPCStateInfoToClient& pet : data->getNPCList())
        if ((pet.trainingState != 0) != m_bChoosing) entries.push_back(pet);
    const std::uint32_t open = data->getAvatarInfo().trainingPositions;
    // Open positions without a pet become entries with the key kNoPet, which
    // onPetScrollViewSelected takes as a wish to choose one. One pet in training and three open
    // positions give two such entries.
    if (!m_bChoosing) {
        for (std::size_t i = entries.size(); i < open; ++i) {
            SNPCStateInfoToClient empty{};
            empty.key = kNoPet;
            entries.push_back(empty);
        }
    }
    const std::size_t n = entries.size();
    // The choice grows with its pets. The position view has a fixed height, since its rows run on
    // to kMostPositions whatever is open.
    const float height = m_bChoosing ? svscroll::listHeight(n) : kPositionsHeight;
    // The locked cells and the buy button are children of the old view, so they are let go
    // together with it.
    m_lockedCells.clear();
    m_buyCell = nullptr;
    removePetScrollView();
    engine::ScrollView* view =
        createPetScrollView(entries, engine::Size(kListWidth, kListHeight), engine::Size(kListWidth, height),
                            static_cast<unsigned int>(n), false);
    if (view) {
        view->setPosition(kListX, kListY);
        if (m_lyrIconMsg) m_lyrIconMsg->addChild(view);
    }

    if (!m_bChoosing) {
        const std::uint32_t vip = data->getAccountInfo().vipLevel;
        // The rows after the open positions are locked. Just the first of them, i == n, gets the
        // condition or offer for the next position; the rest read as not open.
        for (std::size_t i = n; view && i < kMostPositions; ++i) {
            engine::Sprite* cell = engine::Sprite::createWithSpriteFrameName(kCellFrame);
            if (!cell) break;
            const float c = cell->getContentSize().height;
            // Rows overlap by 4, so each one starts c - 4 below the one before. With cells 60
            // high, row 2 lies at height - 180 + 8 = height - 172.
            const float y = height - static_cast<float>(i + 1) * c + kRowOverlap * static_cast<float>(i);
            cell->setColor(engine::Color3B(125, 125, 125));
            // By its lower-left corner, over its buy button, as the pets' cells stand.
            cell->setAnchorPoint(engine::Point(0, 0));
            cell->setPosition(0, y);
            bool purchasable = false;
            const std::string text = i == n ? lockedText(open, vip, purchasable) : "未开放　";
            engine::LabelTTF* label = engine::LabelTTF::create(text, kFont, 16);
            label->setHorizontalAlignment(engine::TextAlignment::Left);
            label->setAnchorPoint(engine::Point(0, 0.5f));
            label->setPosition(53, c / 2);
            cell->addChild(label);
            view->addChild(cell);
            m_lockedCells.push_back(cell);
            if (!purchasable) continue;
            // The button is two fully transparent copies of the cell frame, so it covers the whole
            // row for touches while the grey cell below stays visible.
            engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(kCellFrame);
            engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(kCellFrame);
            normal->setOpacity(0);
            selected->setOpacity(0);
            auto* button = engine::MenuItemSprite::create(normal, selected, this,
                                                          menu_selector(UpgradeScene::onClickBuyTrainingPos));
            button->setAnchorPoint(engine::Point(0, 0));
            engine::Menu* menu = engine::Menu::createWithItem(button);
            menu->setPosition(0, y);
            view->addTouchableChild(menu, kBuyCellZOrder, kBuyCellTag);
            m_buyCell = button;
        }
        // Going back to the positions empties the panel until a pet is picked. A caller that wants
        // one shown has to select it after this method, as onReloadedNPCInfo does.
        if (m_spIcon) m_spIcon->removeAllChildrenWithCleanup(true);
        if (m_lblName) m_lblName->setString("");
        if (m_lyrTrainingMsg) m_lyrTrainingMsg->setVisible(false);
        if (m_lblTips) m_lblTips->setVisible(true);
    }

    // Both layers go one step behind the layer that holds the list, so neither can cover it.
    const int z = m_lyrIconMsg ? m_lyrIconMsg->getZOrder() - 1 : 0;
    for (const auto& [layer, shown] :
         {std::pair{m_lyrInTraining.get(), !m_bChoosing}, std::pair{m_lyrPrepareTraining.get(), m_bChoosing}}) {
        if (!layer) continue;
        layer->setVisible(shown);
        if (layer->getParent()) layer->getParent()->reorderChild(layer, z);
    }
    // The training guide keeps the pet in its position and the choice open
    // while it runs; a finished guide keeps its last step, which holds nothing.
    ManualManager* manual = ManualManager::sharedManager();
    const std::uint32_t step = manual->getCurStepManualID();
    const bool guided = !manual->isManualCompleted() && step >= kGuideFirst && step < kGuideFirst + kGuideSpan;
    if (m_btnStop) m_btnStop->setEnabled(!guided);
    if (m_btnSelClose) m_btnSelClose->setEnabled(!guided);
}

void UpgradeScene::onPetScrollViewSelected(unsigned long petId) {
    // The guide is moved on before the list is switched below, so a pick of an empty position
    // counts for it too.
    const std::uint32_t step = ManualManager::sharedManager()->getCurStepManualID();
    if (std::find(std::begin(kPetChosenSteps), std::end(kPetChosenSteps), step) != std::end(kPetChosenSteps) &&
        nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
    // The choice replaces the list, and an empty position has no details to show, so the method
    // ends here.
    if (!m_bChoosing && petId == kNoPet) {
        m_bChoosing = true;
        createPetList();
        return;
    }
    GlobalData* data = GlobalData::sharedData();
    m_detail = data->getNPCDetailInfo(static_cast<std::uint32_t>(petId));
    // A type of 0 counts as no pet, and the panel keeps what it showed.
    if (m_detail.npctype == 0) return;
    if (m_spIcon) {
        m_spIcon->removeAllChildrenWithCleanup(true);
        if (engine::Sprite* icon = engine::Sprite::create(m_detail.Icon_for)) {
            const engine::Size size = m_spIcon->getContentSize();
            icon->setPosition(size.width / 2, size.height / 2);
            m_spIcon->addChild(icon);
        }
    }
    if (m_lblName) m_lblName->setString(engine::formatString("%s   LV %u", m_detail.name, unsigned{m_detail.level}));
    // The choice shows just icon and name; the rest of the panel describes a training under way.
    if (m_bChoosing) return;

    if (m_lyrTrainingMsg) m_lyrTrainingMsg->setVisible(true);
    if (m_lblTips) m_lblTips->setVisible(false);
    updateRemainTime();
    const std::uint32_t needed = data->getNPCLevelupExp(m_detail);
    // Past the level table nothing more is needed: a full bar.
    const double ratio = needed == 0 ? 1.0 : std::min(1.0, static_cast<double>(m_detail.exp) / needed);
    if (m_spExpBar && m_spExpBar->getTexture()) {
        // The width is taken from the whole texture and not from the current cut, so repeated
        // picks do not shrink the bar further. At 0.75, a texture 200 wide shows 150.
        const engine::Size texture = m_spExpBar->getTexture()->getContentSize();
        m_spExpBar->setTextureRect(engine::Rect(0, 0, static_cast<float>(texture.width * ratio), texture.height));
    }
    if (m_lblExpProcess) m_lblExpProcess->setString(engine::formatString("%u / %u", m_detail.exp, needed));

    // A state byte of 10 means 2 units and the 120% option: the experience is asked for 480, then
    // multiplied by 1.2 and cut to a whole number, so 1003 becomes 1203.
    std::uint32_t total = data->getTrainingExp(unitsOfMode(m_detail.stateByte) * 240);
    const bool exp120 = (m_detail.stateByte & kMode120) != 0;
    if (exp120) total = static_cast<std::uint32_t>(total * 1.2);
    if (m_lblMultipleType) m_lblMultipleType->setString(exp120 ? "120％　" : "100％　");
    if (m_lblTotalExp) {
        m_lblTotalExp->setString(engine::formatString("%u", total));
        // The unit follows the number, so it is placed after the text is set and its width known:
        // a number at x 100 and 48 wide puts it at 153.
        if (m_lblTotalExpUnit)
            m_lblTotalExpUnit->setPositionX(m_lblTotalExp->getPositionX() + m_lblTotalExp->getContentSize().width + 5);
    }
    updateTrainFast();
}

void UpgradeScene::onReloadedNPCInfo() {
    // Selection and scroll offset are read first because createPetList throws the old view away.
    // Selecting the pet again also fetches a fresh m_detail, which brings the bar and figures up
    // to date.
    const std::uint32_t petId = getSelectedPetID();
    engine::ScrollView* view = getPetScrollView();
    const engine::Point offset = view ? view->getContentOffset() : engine::Point();
    const bool hadList = view != nullptr;
    createPetList();
    if (hadList && getPetScrollView()) getPetScrollView()->setContentOffset(offset, false);
    selectPetListItem(petId);
}

void UpgradeScene::updateTrainFast() {
    if (!m_lblFastRemain) return;
    const std::uint32_t free = GlobalData::sharedData()->getAvatarInfo().freeQuickTrainings;
    // Free uses are shown while there are some; after that the label gives the price in gold, in
    // line with the order quickTraining spends them in.
    m_lblFastRemain->setString(free > 0 ? engine::formatString("%u个　", free) : std::string("消耗20仙石突飞"));
}

void UpgradeScene::updateRemainTime() {
    if (!m_lblRemainTime) return;
    const std::vector<SNPCStateInfoToClient> pets = GlobalData::sharedData()->getNPCList();
    const std::uint32_t key = m_detail.petKey;
    const auto pet =
        std::find_if(pets.begin(), pets.end(), [key](const SNPCStateInfoToClient& p) { return p.key == key; });
    // A pet no longer in the store's list leaves the label blank.
    m_lblRemainTime->setString(pet == pets.end() ? std::string() : remainText(pet->timedStateLeft));
}

void UpgradeScene::checkTrainTimeOpen() {
    GlobalData* data = GlobalData::sharedData();
    // The limit is given in the units of unitsOf: with 2, the 4 and 8 hour buttons are on and the
    // 24 hour one is off. Other values than 1, 2 and 6 leave the buttons as they are.
    const std::uint32_t longest = data->getVIPInfo(data->getAccountInfo().vipLevel).TraningTimeLast;
    if (longest != 1 && longest != 2 && longest != 6) return;
    if (m_btn4Hour) m_btn4Hour->setEnabled(true);
    if (m_btn8Hour) m_btn8Hour->setEnabled(longest >= 2);
    if (m_btn24Hour) m_btn24Hour->setEnabled(longest >= 6);
}

// ------------------------------------------------------------------- buttons

void UpgradeScene::pressedTrainTime(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::MenuItem*>(sender);
    if (!button) return;
    // Turns the permitted lengths back on, including the one chosen before, and so has to run
    // before the pressed button is turned off to mark it as chosen.
    checkTrainTimeOpen();
    int duration = 0;
    if (m_btn8Hour && button->getTag() == m_btn8Hour->getTag()) duration = 1;
    if (m_btn24Hour && button->getTag() == m_btn24Hour->getTag()) duration = 2;
    button->setEnabled(false);
    if (m_spTimeTick) m_spTimeTick->setPosition(button->getPosition());
    m_duration = duration;
    // With 24 hours the units are 6: a house cost of 100 shows as 600 coins and the 120% option as
    // 120 gold.
    const std::uint32_t units = unitsOf(duration);
    // The price shown is the price checked and paid: 20 gold for every 4 hours.
    if (m_lbl120Desc) m_lbl120Desc->setString(engine::formatString("花费%d仙石获得120％经验 ", units * kExp120PerUnit));
    if (m_lblCoinCost) m_lblCoinCost->setString(engine::formatString("%u", trainingHouse().TrainingCoinCost * units));
}

std::optional<std::uint16_t> UpgradeScene::rememberedPet(bool training) const {
    // The selection can be out of date, so the pet counts only if the store still has it in the
    // wanted state: true for stopping and quick training, false for starting. Without a match the
    // callers send nothing.
    const std::uint32_t petId = getSelectedPetID();
    if (petId == kNoPet) return std::nullopt;
    for (const SNPCStateInfoToClient& pet : GlobalData::sharedData()->getNPCList())
        if (pet.key == petId && (pet.trainingState != 0) == training) return pet.key;
    return std::nullopt;
}

void UpgradeScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The guide is told before the press is acted on, since closing and the artifice button both
    // leave this scene.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnArtifice)) {
        SceneManager::sharedManager()->replaceScene(kArtificeScene, false, nullptr);
    } else if (press.is(m_btnStartTraining)) {
        startTraining();
    } else if (press.is(m_btnFast)) {
        quickTraining();
    } else if (press.is(m_btnStop)) {
        if (const std::optional<std::uint16_t> pet = rememberedPet(true)) {
            raisemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN_CALC_EXP request;
            request.petId = *pet;
            m_request.send(this, request, NPC_HANDLE_TRAIN_CALC_EXP);
        }
    } else if (press.is(m_btn120Exp)) {
        // The tick itself holds the state and m_exp120 follows it, so the request carries what the
        // player sees.
        if (m_sp120Tick) {
            m_sp120Tick->setVisible(!m_sp120Tick->isVisible());
            m_exp120 = m_sp120Tick->isVisible() ? 1 : 0;
        }
    } else if (press.is(m_btnSelClose)) {
        // Leaves the choice without sending anything; no pet has changed, so redrawing the
        // positions is enough.
        m_bChoosing = false;
        createPetList();
    }
}

void UpgradeScene::startTraining() {
    // Only an owned pet out of training can start.
    const std::optional<std::uint16_t> pet = rememberedPet(false);
    if (!pet) return;
    GlobalData* data = GlobalData::sharedData();
    // The length was stored by pressedTrainTime; here it gives both the price and the units sent,
    // so the two agree.
    const std::uint8_t units = unitsOf(m_duration);
    const std::uint32_t price = trainingHouse().TrainingCoinCost * units;
    if (data->getAvatarInfo().silver < price)
        return (void)CFDialog::showAlert(this, engine::formatString("银两不够，该次训练需要%u银两！ ", price));
    // The pet has to be below the house's level, not equal to it: at house level 20 a pet of level
    // 19 may train and one of level 20 may not.
    const std::uint32_t houseLevel = GlobalData::getBuildingLevel(data->getBuildingInfo().trainingHouse);
    if (data->getNPCDetailInfo(*pet).level >= houseLevel)
        return (void)CFDialog::showAlert(this, "宠物级别超过主城级别，不能训练 ");
    // Gold matters only with the 120% option on. Six units need 6 * 20 = 120 gold; with less, the
    // recharge prompt is shown and no request goes out.
    if (m_exp120 && data->getTotalGlod() < std::uint64_t{units} * kExp120PerUnit) {
        showRechargePrompt(this, this, rechargetag::kUpgradeScene, kRechargeText);
        return;
    }
    raisemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN request;
    request.exp120 = m_exp120;
    request.petId = *pet;
    request.units = units;
    m_request.send(this, request, NPC_HANDLE_TRAIN);
}

void UpgradeScene::quickTraining() {
    const std::optional<std::uint16_t> pet = rememberedPet(true);
    if (!pet) return;
    GlobalData* data = GlobalData::sharedData();
    const std::uint32_t houseLevel = GlobalData::getBuildingLevel(data->getBuildingInfo().trainingHouse);
    if (data->getNPCDetailInfo(*pet).level >= houseLevel)
        return (void)CFDialog::showAlert(this, "宠物级别必须小于主城级别才能使用！ ");
    // Free uses go first and without a question; gold is asked about when none are left.
    if (data->getAvatarInfo().freeQuickTrainings > 0) return sendQuick();
    // The tag ties the question to dialogClickedButtonAtIndex, which sends the request once it is
    // confirmed.
    const SpendQuestion question{kQuickDialogTag, "需要消耗20仙石，确认操作？", "取消", "确定"};
    gateGoldSpend(
        this, this, kQuickPrice, rechargetag::kUpgradeScene, question, [this] { sendQuick(); }, kRechargeText);
}

void UpgradeScene::sendQuick() {
    // Checked again because the training may have ended while the question was open.
    const std::optional<std::uint16_t> pet = rememberedPet(true);
    if (!pet) return;
    raisemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_TRAIN_QUICK request;
    request.petId = *pet;
    m_request.send(this, request, NPC_HANDLE_TRAIN_QUICK);
}

void UpgradeScene::onClickBuyTrainingPos(engine::Ref*) {
    // The price follows the positions open at the time of the press: 2 open asks for 50 gold, 3
    // for 200.
    const std::uint32_t price = positionPrice(GlobalData::sharedData()->getAvatarInfo().trainingPositions);
    const SpendQuestion question{kBuyDialogTag, engine::formatString("是否花费%u仙石购买？", price), "否", "是"};
    gateGoldSpend(this, this, price, rechargetag::kUpgradeScene, question, [this] { sendBuy(); });
}

void UpgradeScene::sendBuy() {
    // Neither the price nor the position is filled in here; the request just asks for one more.
    m_request.send(this, raisemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_OPEN_TRAIN_BAG{}, NPC_HANDLE_OPEN_TRAIN_BAG);
}

void UpgradeScene::keyBackClicked() { goBack(); }

void UpgradeScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // Each helper reports whether the dialog was its own, so the first match ends the chain and
    // the recharge prompt is tried last.
    if (answerSpendConfirmation(dialog, index, kBuyDialogTag, [this] { sendBuy(); })) return;
    if (answerSpendConfirmation(dialog, index, kQuickDialogTag, [this] { sendQuick(); })) return;
    answerRechargePrompt(dialog, index, rechargetag::kUpgradeScene);
}

// ------------------------------------------------------------------- answers

void UpgradeScene::runFastExpAnimation() {
    if (!m_lblFastExp) return;
    m_lblFastExp->setVisible(true);
    // A second quick training can arrive while the label is still moving. Stopping the old run and
    // resetting the position lets it start afresh rather than mix two movements.
    m_lblFastExp->stopAllActions();
    m_lblFastExp->setPosition(190, 30);
    // Rises from 30 to 41 while fading in, waits, then rises to 50 while fading out: 0.3 + 0.4 +
    // 0.3 makes one second.
    m_lblFastExp->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeIn::create(0.3f), engine::MoveTo::create(0.3f, engine::Point(190, 41))),
        engine::DelayTime::create(0.4f),
        engine::Spawn::create(engine::FadeOut::create(0.3f), engine::MoveTo::create(0.3f, engine::Point(190, 50)))));
}

// The answer cannot arrive on a closed connection, so the request is no longer waited for.
void UpgradeScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void UpgradeScene::onSocketDidReadData(engine::ByteBuffer* data) {
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    if (!readNpcResult(CFMessageReader(data), kClassName, answer)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // The operation is the id the request was sent under. An answer this scene has no request out
    // for changes nothing below.
    if (!m_request.take(answer.operation)) return;
    GlobalData* store = GlobalData::sharedData();
    const bool done = answer.result == NPC_HANDLE_SUCCESS;
    switch (answer.operation) {
        case NPC_HANDLE_TRAIN:
            if (!done) return (void)CFDialog::showAlert(this, "训练失败，系统错误！");
            // Set before the list is built, so the positions come back in place of the choice.
            // onReloadedNPCInfo then selects the pet that has just started.
            m_bChoosing = false;
            createPetList();
            TipsDialog::sharedTipsDialog("训练开始!")->show(this);
            onReloadedNPCInfo();
            return;
        case NPC_HANDLE_TRAIN_QUICK:
            // A critical hit has its own result code and is a success as well, so it must not fall
            // into the failure branch.
            if (!done && answer.result != NPC_HANDLE_TRAIN_CRIT)
                return (void)CFDialog::showAlert(this, "突飞失败，系统错误！");
            if (m_lblFastExp) {
                const bool critical = answer.result == NPC_HANDLE_TRAIN_CRIT;
                // The same flag picks the text and the amount, so both speak of the same kind of
                // hit.
                m_lblFastExp->setString(engine::formatString(critical ? "突飞爆击，获得%u经验" : "获得%u经验",
                                                             store->getTrainingFastExp(critical)));
            }
            updateTrainFast();
            runFastExpAnimation();
            // Fetches the pet anew, as its experience and perhaps its level have changed.
            onReloadedNPCInfo();
            return;
        case NPC_HANDLE_TRAIN_CALC_EXP:
            if (!done) return (void)CFDialog::showAlert(this, "停止失败，系统错误！");
            // The stopped pet has no position any more, so the list is built without selecting it
            // again and the panel stays empty.
            m_bChoosing = false;
            createPetList();
            return;
        case NPC_HANDLE_OPEN_TRAIN_BAG:
            if (!done) return (void)TipsDialog::sharedTipsDialog("购买失败,系统错误!")->show(this);
            TipsDialog::sharedTipsDialog("购买成功!")->show(this);
            // Reads the number of open positions again: going from 2 to 3 adds an empty entry, and
            // the next locked row then asks for VIP 2.
            createPetList();
            return;
        default:
            return;
    }
}
