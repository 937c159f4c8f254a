/*
 * Runs the screen that refines a pet's aptitudes, drawing everything from the records in
 * GlobalData. It opens on the pet list. Choosing a pet fills its labels and swaps in the material
 * list, and from there a button spends a material with silver, or silver alone. Both ways check
 * the price first, send through m_request and keep a copy of the pet in m_sentPet. The socket
 * handler accepts the answer only while that request is out, then redraws from the store and shows
 * how far each aptitude rose above the copy.
 */
#include "Scenes/Pets/ArtificeInfoScene.h"

#include <algorithm>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Pets/ArtificeMessages.h"
#include "Scenes/Pets/ArtificeScene.h"
#include "Scenes/Pets/PetPanel.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using artificemsg::kAptitudes;
using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

const engine::Color3B ArtificeInfoScene::kRiseColour(60, 255, 51);

namespace {

// The names the layout gives the six labels and buttons of each kind, in the aptitude table's order.
constexpr const char* kExNames[6] = {"m_lblHPEx", "m_lblSPEx", "m_lblAtkEx", "m_lblDefEx", "m_lblSpdEx", "m_lblPcpEx"};
// Index i means the same aptitude in these tables, in the member arrays and in kAptitudes. Button
// 2, m_btnAtkArtifice, opens the single screen with kAptitudes[2].nature, so reordering one table
// alone would open or label the wrong aptitude.
constexpr const char* kButtonNames[6] = {"m_btnHPArtifice",  "m_btnSPArtifice",  "m_btnAtkArtifice",
                                         "m_btnDefArtifice", "m_btnSpdArtifice", "m_btnPcpArtifice"};
constexpr const char* kAdvanceNames[6] = {"m_lblHPAdvance",  "m_lblSPAdvance",  "m_lblAtkAdvance",
                                          "m_lblDefAdvance", "m_lblSpdAdvance", "m_lblPcpAdvance"};

// The note that stands in a dialog's message, one OK button, centred.
void showNote(engine::Node* screen, const std::string& message) { CFDialog::showAlert(screen, message); }

// One aptitude below its limit is enough for false: five full ones and one at 99 of 100 still
// allow a refining. A value above its limit counts as full, and so does 0 of 0.
bool everyAptitudeAtItsLimit(const GLOBAL_NPC_DETAIL_INFO& pet) {
    return std::all_of(std::begin(kAptitudes), std::end(kAptitudes), [&](const artificemsg::Aptitude& a) {
        return pet.aptitude[a.pair] >= pet.aptitudeLimit[a.pair];
    });
}

}  // namespace

// ---------------------------------------------------------------- life cycle

ArtificeInfoScene::ArtificeInfoScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The list cells are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

// Pairs with addDelegate in the constructor; without it the network would go on calling a
// destroyed screen.
ArtificeInfoScene::~ArtificeInfoScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler ArtificeInfoScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", ArtificeInfoScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", ArtificeInfoScene::pressedIntro);
    return nullptr;
}

bool ArtificeInfoScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnUpgrade", engine::MenuItem, m_btnUpgrade);
    LAYOUT_ASSIGN_MEMBER(this, "m_spIcon", engine::Sprite, m_spIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", engine::LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblLevel", engine::LabelTTF, m_lblLevel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSeries", engine::LabelTTF, m_lblSeries);
    // Each pass binds the three widgets of one aptitude, so a layout name missing from the tables
    // leaves that slot null. The drawing code therefore tests each label before using it.
    for (int i = 0; i < 6; ++i) {
        LAYOUT_ASSIGN_MEMBER(this, kExNames[i], engine::LabelTTF, m_lblEx[i]);
        LAYOUT_ASSIGN_MEMBER(this, kButtonNames[i], engine::MenuItem, m_btnArtifice[i]);
        LAYOUT_ASSIGN_MEMBER(this, kAdvanceNames[i], engine::LabelTTF, m_lblAdvance[i]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_ndMaterial", engine::Node, m_ndMaterial);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAllArtifice", engine::MenuItem, m_btnAllArtifice);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnBack", engine::MenuItem, m_btnBack);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnOneKeyArtice", engine::MenuItem, m_btnOneKeyArtice);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrTipsLabel", engine::Layer, m_lyrTipsLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCoin", engine::LabelTTF, m_lblCoin);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCost", engine::LabelTTF, m_lblCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSurplus", engine::LabelTTF, m_lblSurplus);
    return false;
}

// Starts in pet mode with blank labels, because neither list selects a cell by default. The labels
// can only be cleared here, not in the constructor, since the layout has bound them by now.
void ArtificeInfoScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    initAbilityExLabel();
    setScrollViewVisible(true, false);
    updateCoin();
    updateSurplusLabel();
    checkDisplayManual(this, kClassName);
}

// ------------------------------------------------------------------ drawing

void ArtificeInfoScene::initAbilityExLabel() {
    for (engine::LabelTTF* label : {m_lblName.get(), m_lblLevel.get(), m_lblSeries.get(), m_lblCost.get()})
        if (label) label->setString("");
    for (const auto& label : m_lblEx)
        if (label) label->setString("");
    clearPrpAdvanceLabel();
    if (m_spIcon) m_spIcon->removeAllChildrenWithCleanup(true);
}

// True builds that list anew from the store, so it shows what the player owns now; false only
// hides the view if there is one. The three material buttons follow the second flag, which keeps
// them disabled while the pet list is up.
void ArtificeInfoScene::setScrollViewVisible(bool pets, bool materials) {
    if (pets) {
        createPetList();
    } else if (engine::ScrollView* view = getPetScrollView()) {
        view->setVisible(false);
    }
    if (materials) {
        createItemList();
    } else if (engine::ScrollView* view = getItemScrollView()) {
        view->setVisible(false);
    }
    m_bMaterialMode = materials;
    for (engine::MenuItem* button : {m_btnAllArtifice.get(), m_btnOneKeyArtice.get(), m_btnBack.get()})
        if (button) button->setEnabled(materials);
}

void ArtificeInfoScene::createPetList() {
    std::vector<SNPCStateInfoToClient> pets;
    GlobalData* data = GlobalData::sharedData();
    for (const SNPCStateInfoToClient& pet : data->getNPCList())
        if (!petpanel::isMainCharacter(data->getNPCDetailInfo(pet.key))) pets.push_back(pet);
    // The content height follows the number of cells: 3 pets give 55 * 3 - 4 = 161, which fits the
    // 203 high view, while 4 give 216 and need scrolling.
    const auto count = static_cast<unsigned int>(pets.size());
    engine::ScrollView* view =
        createPetScrollView(pets, engine::Size(kListWidth, kListHeight),
                            engine::Size(kListWidth, kCellPitch * static_cast<float>(count) - 4.f), count, true);
    if (!view) return;
    view->setPosition(kListX, kListY);
    addChild(view);
}

void ArtificeInfoScene::createItemList() {
    std::vector<SItemInfoToClient> materials;
    GlobalData* data = GlobalData::sharedData();
    for (const SItemInfoToClient& item : data->getItemList())
        if (data->getItemDetailInfo(item.position).Subtype == artificemsg::kMaterialSubtype) materials.push_back(item);
    const auto count = static_cast<unsigned int>(materials.size());
    // A new list has no chosen cell, and the old bag position may since be empty or hold another
    // item, so the choice is dropped. This comes before the null check so that it also holds when
    // no view could be made.
    m_nMaterial = POSITION_NONE;
    engine::ScrollView* view =
        createItemScrollView(materials, engine::Size(kListWidth, kListHeight),
                             engine::Size(kListWidth, kCellPitch * static_cast<float>(count) - 4.f), count, true);
    if (!view) return;
    view->setPosition(kListX, kListY);
    addChild(view);
}

void ArtificeInfoScene::updateCoin() {
    if (m_lblCoin)
        m_lblCoin->setString(engine::formatString("银两:%u", GlobalData::sharedData()->getAvatarInfo().silver));
}

// Widened to 64 bits before the subtraction so that the result can go negative: 3 allowed and 5
// used gives -2. Callers must therefore test for 0 or less, not for equality with 0.
std::int64_t ArtificeInfoScene::silverRefinesLeft() {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_VIP_INFO vip = data->getVIPInfo(data->getAccountInfo().vipLevel);
    return std::int64_t{vip.DirRefTimes} - data->getAvatarInfo().directRefinesUsed;
}

void ArtificeInfoScene::updateSurplusLabel() {
    if (m_lblSurplus)
        m_lblSurplus->setString(engine::formatString("今日剩余:%lld", static_cast<long long>(silverRefinesLeft())));
}

void ArtificeInfoScene::setAbilityExLabel(engine::LabelTTF* label, std::uint16_t value, std::uint16_t cap) {
    petpanel::setAbilityExLabel(label, value, cap);
}

// The hint and the material's picture take the same place in turn: showing the hint removes the
// picture, while hiding it leaves the picture alone.
void ArtificeInfoScene::updateArtificeMeterialInfo(bool showHint) {
    if (m_lyrTipsLabel) m_lyrTipsLabel->setVisible(showHint);
    if (showHint && m_ndMaterial) m_ndMaterial->removeAllChildrenWithCleanup(true);
}

// Only a rise is shown: a change of 5 reads "↑5", while 0 or a drop hides the label.
void ArtificeInfoScene::setProPertyAdvance(engine::LabelTTF* label, int change) {
    if (!label) return;
    if (change < 1) {
        label->setVisible(false);
        return;
    }
    label->setString(engine::formatString("↑%d", change));
    label->setColor(kRiseColour);
    label->setVisible(true);
}

void ArtificeInfoScene::clearPrpAdvanceLabel() {
    for (const auto& label : m_lblAdvance) {
        if (!label) continue;
        label->setString("");
        label->setVisible(false);
    }
}

// Reads the store afresh on each call, so after a refining it gives the new values while m_sentPet
// still holds the old ones.
GLOBAL_NPC_DETAIL_INFO ArtificeInfoScene::chosenPet() const {
    return GlobalData::sharedData()->getNPCDetailInfo(getSelectedPetID());
}

// ------------------------------------------------------------------- choices

void ArtificeInfoScene::onPetScrollViewSelected(unsigned long petId) {
    // Runs on a tap in the list and again from updatePropertyAdvance, which uses it to redraw the
    // same pet after a refining. Whatever is added here must bear being repeated for one pet.
    const GLOBAL_NPC_DETAIL_INFO pet = GlobalData::sharedData()->getNPCDetailInfo(static_cast<std::uint32_t>(petId));
    if (m_lblName) m_lblName->setString(recordText(pet.name));
    if (m_lblLevel) m_lblLevel->setString(engine::formatString("%d", int{pet.level}));
    if (m_spIcon) {
        m_spIcon->removeAllChildrenWithCleanup(true);
        if (engine::Sprite* icon = engine::Sprite::create(recordText(pet.Icon_for))) m_spIcon->addChild(icon);
    }
    if (m_lblSeries) m_lblSeries->setString(GlobalData::getSeriesName(static_cast<GLOBAL_NPC_SERIES>(pet.Series)));
    for (int i = 0; i < 6; ++i)
        setAbilityExLabel(m_lblEx[i].get(), pet.aptitude[kAptitudes[i].pair], pet.aptitudeLimit[kAptitudes[i].pair]);
    // A record with npctype 0 is not taken as a pet to refine: the screen stays on its present
    // list and the cost is left as it was.
    if (pet.npctype != 0) {
        // Rebuilds the material list, which also clears m_nMaterial, so a material has to be
        // chosen again after every choice of pet.
        setScrollViewVisible(false, true);
        if (m_lblCost)
            m_lblCost->setString(engine::formatString(
                "消耗银币:%llu",
                static_cast<unsigned long long>(artificemsg::materialRefineCost(pet.level, pet.Qual))));
    }
    // The step is compared first because nextManualStep moves the tutorial on; the short circuit
    // keeps choices made at other steps from advancing it.
    if (ManualManager::sharedManager()->getCurStepManualID() == kChoosePetStep &&
        nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
}

void ArtificeInfoScene::onItemScrollViewSelected(unsigned long position) {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_DETAIL_INFO item = data->getItemDetailInfo(static_cast<std::uint32_t>(position));
    // The material's D_value is the key of an NPC record, whose icon serves as the material's
    // picture.
    const GLOBAL_NPC_INFO npc = data->getNPCInfo(item.D_value);
    if (npc.npctype != 0) {
        if (m_lyrTipsLabel) m_lyrTipsLabel->setVisible(false);
        if (m_ndMaterial) {
            m_ndMaterial->removeAllChildrenWithCleanup(true);
            if (engine::Sprite* picture = engine::Sprite::create(recordText(npc.Icon_for))) {
                // Starts transparent so that the picture is not drawn at full strength before the
                // fade's first step.
                picture->setOpacity(0);
                picture->runAction(engine::FadeIn::create(kMaterialFadeSeconds));
                m_ndMaterial->addChild(picture);
            }
        }
    }
    // Set outside the picture branch, so a material without a matching NPC record is still chosen
    // and can be sent.
    m_nMaterial = static_cast<std::uint32_t>(position);
    if (ManualManager::sharedManager()->getCurStepManualID() == kChooseMaterialStep &&
        nextManualStep(kClassName, ManualBase::kAnyButton))
        checkDisplayManual(this, kClassName);
}

// ------------------------------------------------------------------- buttons

void ArtificeInfoScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The tutorial advances before the button acts, since several branches below return at once or
    // replace this screen.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) return keyBackClicked();
    if (press.is(m_btnUpgrade)) return (void)SceneManager::sharedManager()->replaceScene(kUpgradeScene, false, nullptr);
    for (int i = 0; i < 6; ++i)
        if (press.is(m_btnArtifice[i])) return openSingle(kAptitudes[i].nature);
    if (press.is(m_btnAllArtifice)) return refineWithMaterial();
    if (press.is(m_btnBack)) {
        // Going back rebuilds the pet list and disables the material buttons, then restores the
        // hint and blanks the pet's labels. m_nMaterial is not touched here; the next
        // createItemList clears it.
        setScrollViewVisible(true, false);
        updateArtificeMeterialInfo(true);
        initAbilityExLabel();
        return;
    }
    if (press.is(m_btnOneKeyArtice)) return refineWithSilver();
}

void ArtificeInfoScene::openSingle(int nature) {
    // Must be set before replaceScene, which gets this screen as its delegate: onNextSceneCreate
    // reads m_nNature to set up the new screen.
    m_nNature = nature;
    SceneManager::sharedManager()->replaceScene(kSingleScene, false, this);
}

void ArtificeInfoScene::refineWithMaterial() {
    // The checks run from missing choices to price, and each one returns before anything is sent
    // or m_sentPet changes. Silver equal to the cost is enough.
    if (getSelectedPetID() == svscroll::kNoneSelected) return showNote(this, "请选择需要炼化的宠物再进行炼化！ ");
    if (m_nMaterial == POSITION_NONE) return showNote(this, "请放入炼化材料再进行炼化！ ");
    const GLOBAL_NPC_DETAIL_INFO pet = chosenPet();
    if (everyAptitudeAtItsLimit(pet)) return showNote(this, "所有资质已达上限!");
    if (GlobalData::sharedData()->getAvatarInfo().silver < artificemsg::materialRefineCost(pet.level, pet.Qual)) {
        TipsDialog::sharedTipsDialog("银两不足!")->show(this);
        return;
    }
    artificemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_REFINE request;
    request.petId = static_cast<std::uint16_t>(getSelectedPetID());
    request.material = static_cast<std::uint16_t>(m_nMaterial);
    m_request.send(this, request, NPC_HANDLE_REFINE);
    // The copy was read before the request went out, so it holds the values from before the
    // refining, which updatePropertyAdvance subtracts.
    m_sentPet = pet;
}

void ArtificeInfoScene::refineWithSilver() {
    const GLOBAL_NPC_DETAIL_INFO pet = chosenPet();
    if (GlobalData::sharedData()->getAvatarInfo().silver < artificemsg::silverRefineCost(pet.level, pet.Qual)) {
        TipsDialog::sharedTipsDialog("银两不足!")->show(this);
        return;
    }
    // Tests for 0 or less because the count can be negative once more refinings were made than are
    // now allowed.
    if (silverRefinesLeft() <= 0) {
        TipsDialog::sharedTipsDialog("剩余次数不足!")->show(this);
        return;
    }
    artificemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_MONEY_NPC_REFINE request;
    request.petId = static_cast<std::uint16_t>(getSelectedPetID());
    // Waits for the same operation as the material refining, so one answer path serves both.
    m_request.send(this, request, NPC_HANDLE_REFINE);
    m_sentPet = pet;
}

void ArtificeInfoScene::keyBackClicked() { goBack(); }

void ArtificeInfoScene::onNextSceneCreate(engine::Scene* scene) {
    // A null or empty scene gives a null child, the cast then fails, and the scene goes on to
    // handOpeningArea like any screen other than the single one.
    engine::Node* first = scene && scene->getChildrenCount() ? scene->getChildAt(0) : nullptr;
    if (auto* single = dynamic_cast<ArtificeScene*>(first)) {
        single->setArtificeParam(m_nNature, static_cast<int>(getSelectedPetID()));
        return;
    }
    ArtificeScene::handOpeningArea(scene);
}

// ------------------------------------------------------------------- answers

void ArtificeInfoScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void ArtificeInfoScene::onSocketDidReadData(engine::ByteBuffer* data) {
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    if (!readNpcResult(CFMessageReader(data), kClassName, answer)) return;
    // Checked before the dialog is dismissed, so a result that arrives while this screen waits for
    // nothing does not close a loading dialog shown for something else.
    if (!m_request.isOut()) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (!m_request.take(answer.operation)) return;
    // A failure leaves the chosen material and the labels as they are, so the player can press
    // again without choosing anew.
    if (answer.result != NPC_HANDLE_SUCCESS) {
        TipsDialog::sharedTipsDialog("炼化失败!")->show(this);
        return;
    }
    m_nMaterial = POSITION_NONE;
    TipsDialog::sharedTipsDialog("恭喜，炼化成功！")->show(this);
    updatePropertyAdvance();
}

// The order matters: redrawing the pet rebuilds the material list from the store, and only then is
// the hint put back in place of the old picture. The rises come last, from the store's new values:
// attack 80 when sent and 86 now shows "↑6".
void ArtificeInfoScene::updatePropertyAdvance() {
    clearPrpAdvanceLabel();
    onPetScrollViewSelected(getSelectedPetID());
    updateArtificeMeterialInfo(true);
    updateCoin();
    updateSurplusLabel();
    const GLOBAL_NPC_DETAIL_INFO pet = chosenPet();
    for (int i = 0; i < 6; ++i) {
        const eNPC_APTITUDE pair = kAptitudes[i].pair;
        setProPertyAdvance(m_lblAdvance[i].get(), int{pet.aptitude[pair]} - int{m_sentPet.aptitude[pair]});
    }
}
