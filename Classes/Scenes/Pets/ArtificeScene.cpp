/*
 * Refines one aptitude of one pet with a material the player picks. setArtificeParam stores the
 * pet and the aptitude, and updateArtifice draws them beside a list of the refining materials.
 * Picking a list cell shows that material's model, and the start button leads to startRefining,
 * which sends the request and keeps a copy of the pet in m_sentPet. The answer reaches
 * onSocketDidReadData, and on success onReloadedNPCInfo redraws and shows the new value less the
 * kept one. m_request ties an answer to the request that is out, so results that arrive with none
 * out are ignored.
 */
#include "Scenes/Pets/ArtificeScene.h"

#include <cstdlib>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Pets/ArtificeInfoScene.h"
#include "Scenes/Pets/ArtificeMessages.h"
#include "Scenes/Pets/PetPanel.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/TipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

const engine::Color3B ArtificeScene::kRiseColour(60, 255, 51);
const engine::Color3B ArtificeScene::kFallColour(255, 60, 51);

namespace {

// The model's first "stand" frame, placed by the npc row's figure rectangle.
engine::Sprite* modelOf(const GLOBAL_NPC_INFO& npc) {
    return GlobalData::getAnimationFirstFrame(recordText(npc.Model_for), npc.ActPosition,
                                              ArtificeScene::kStandAnimation);
}

}  // namespace

ArtificeScene::ArtificeScene() {
    // Paired with the removal in the destructor: the network is handed a bare pointer to this
    // screen, which must not stay registered once the screen is gone.
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The list cells are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

ArtificeScene::~ArtificeScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

// One handler serves the screen's own buttons and tells them apart by sender; a name not listed
// here resolves to nullptr.
engine::SEL_MenuHandler ArtificeScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", ArtificeScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", ArtificeScene::pressedIntro);
    return nullptr;
}

// The strings must match the names in the layout. A name the layout lacks leaves its member null,
// which is why the drawing code tests each one before use.
bool ArtificeScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnUpgrade", engine::MenuItem, m_btnUpgrade);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAutoSelect", engine::MenuItem, m_btnAutoSelect);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStartArifice", engine::MenuItem, m_btnStartArifice);
    LAYOUT_ASSIGN_MEMBER(this, "m_spPet1Image", engine::Sprite, m_spPet1Image);
    LAYOUT_ASSIGN_MEMBER(this, "m_spPet2Image", engine::Sprite, m_spPet2Image);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrPet2BlankLabel", engine::Layer, m_lyrPet2BlankLabel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblNatureType", engine::LabelTTF, m_lblNatureType);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblAbilityEx", engine::LabelTTF, m_lblAbilityEx);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblValueCompare", engine::LabelTTF, m_lblValueCompare);
    return false;
}

void ArtificeScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // While the pet is still the default -1, this fills only the material list; setArtificeParam
    // draws again once the pet is known.
    updateArtifice(false);
    if (m_lblValueCompare) m_lblValueCompare->setString("");
    // A locked training feature shows locked from the start, not only after a first press.
    if (m_btnUpgrade) checkSystemOpenWithButton(m_btnUpgrade.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
}

bool ArtificeScene::hasPet() const { return m_nPet != kNoPet && m_nPet != svscroll::kNoneSelected; }

void ArtificeScene::setArtificeParam(int nature, int petId) {
    m_nNature = nature;
    m_nPet = petId;
    updateArtifice(false);
}

// ------------------------------------------------------------------ drawing

void ArtificeScene::updateArtifice(bool slideIn) {
    GlobalData* data = GlobalData::sharedData();
    const artificemsg::Aptitude* aptitude = artificemsg::aptitudeOfNature(m_nNature);
    // Both are needed: the pet to look up and the aptitude to index its values with. If either is
    // missing, the pet's side keeps what it showed and only the list is rebuilt.
    if (hasPet() && aptitude) {
        const GLOBAL_NPC_DETAIL_INFO pet = data->getNPCDetailInfo(static_cast<std::uint32_t>(m_nPet));
        if (m_spPet1Image) {
            // This method runs again after each successful refining, so the old model has to go
            // first or the models would pile up.
            m_spPet1Image->removeAllChildrenWithCleanup(true);
            if (engine::Sprite* model = modelOf(pet)) m_spPet1Image->addChild(model);
        }
        if (m_lblNatureType) m_lblNatureType->setString(aptitude->name);
        // The same pair index picks the value and its limit, so the two arrays must keep one
        // order.
        petpanel::setAbilityExLabel(m_lblAbilityEx.get(), pet.aptitude[aptitude->pair],
                                    pet.aptitudeLimit[aptitude->pair]);
    }

    std::vector<SItemInfoToClient> materials;
    // The bag list is filtered by the subtype in each item's detail row, looked up by bag
    // position.
    for (const SItemInfoToClient& item : data->getItemList())
        if (data->getItemDetailInfo(item.position).Subtype == artificemsg::kMaterialSubtype) materials.push_back(item);
    const auto count = static_cast<unsigned int>(materials.size());
    engine::ScrollView* view = createItemScrollView(
        materials, engine::Size(ArtificeInfoScene::kListWidth, ArtificeInfoScene::kListHeight),
        engine::Size(ArtificeInfoScene::kListWidth, ArtificeInfoScene::kCellPitch * static_cast<float>(count) - 4.f),
        count, slideIn);
    // Cleared before the early return, so that even without a new list no old position is left for
    // startRefining to send.
    setSelectedItemID(POSITION_NONE);
    if (!view) return;
    view->setPosition(ArtificeInfoScene::kListX, ArtificeInfoScene::kListY);
    addChild(view);
}

// The chosen item's D_value names the npc whose model stands for it. The blank label is hidden
// even when that npc has no row (npctype 0); in that case the model already shown stays.
void ArtificeScene::onItemScrollViewSelected(unsigned long position) {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_ITEM_DETAIL_INFO item = data->getItemDetailInfo(static_cast<std::uint32_t>(position));
    const GLOBAL_NPC_INFO npc = data->getNPCInfo(item.D_value);
    if (m_lyrPet2BlankLabel) m_lyrPet2BlankLabel->setVisible(false);
    if (npc.npctype == 0 || !m_spPet2Image) return;
    m_spPet2Image->removeAllChildrenWithCleanup(true);
    if (engine::Sprite* model = modelOf(npc)) {
        // Starts fully transparent, so that the fade does not begin with a flash of the finished
        // picture.
        model->setOpacity(0);
        model->runAction(engine::FadeIn::create(kMaterialFadeSeconds));
        m_spPet2Image->addChild(model);
    }
}

// The arrow carries the sign, so the number is printed without one: -3 gives "↓3". No change
// counts as a rise and gives "↑0".
void ArtificeScene::setCompareLabel(int change) {
    if (!m_lblValueCompare) return;
    if (change >= 0) {
        m_lblValueCompare->setString(engine::formatString("↑%d", change));
        m_lblValueCompare->setColor(kRiseColour);
    } else {
        m_lblValueCompare->setString(engine::formatString("↓%d", std::abs(change)));
        m_lblValueCompare->setColor(kFallColour);
    }
}

// ------------------------------------------------------------------- buttons

void ArtificeScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnUpgrade)) {
        SceneManager::sharedManager()->replaceScene(kUpgradeScene, false, nullptr);
    } else if (press.is(m_btnStartArifice)) {
        // Without a material nothing is sent; POSITION_NONE is what updateArtifice and a
        // successful refining leave behind.
        if (getSelectedItemID() == POSITION_NONE) {
            CFDialog::showAlert(this, "请放入炼化材料再进行炼化！ ");
            return;
        }
        startRefining();
    }
    // m_btnAutoSelect and any other sender do nothing.
    if (m_btnUpgrade) checkSystemOpenWithButton(m_btnUpgrade.get(), SYSTEM_OPEN_BUTTON_DISABLE_SELECT);
}

void ArtificeScene::startRefining() {
    const artificemsg::Aptitude* aptitude = artificemsg::aptitudeOfNature(m_nNature);
    artificemsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_NPC_REFINE request;
    // The cast to 16 bits turns the default -1 into 0xffff, the request's "no pet".
    request.petId = static_cast<std::uint16_t>(m_nPet);
    request.code = aptitude ? aptitude->code : 0;
    request.material = static_cast<std::uint16_t>(getSelectedItemID());
    m_request.send(this, request, NPC_HANDLE_REFINE);
    // The base for the later comparison. It has to be taken before the answer's new values are in
    // the pet data, or the change would always come out as 0.
    m_sentPet = GlobalData::sharedData()->getNPCDetailInfo(static_cast<std::uint32_t>(m_nPet));
}

void ArtificeScene::keyBackClicked() { goBack(); }

// An empty or null scene gives a null first child, the cast then fails and the result is false.
// The function-enter id is cleared only after the hub has its area, so a scene that is no hub
// leaves the id in place.
bool ArtificeScene::handOpeningArea(engine::Scene* scene) {
    engine::Node* first = scene && scene->getChildrenCount() ? scene->getChildAt(0) : nullptr;
    auto* hub = dynamic_cast<AreaHubScreen*>(first);
    if (!hub) return false;
    GlobalData* data = GlobalData::sharedData();
    hub->setAreaInfo(data->getAreaInfo(data->getFunctionEnterID()));
    data->setFunctionEnterID(0);
    return true;
}

// ------------------------------------------------------------------- answers

void ArtificeScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

// The checks run from general to specific: an npc result at all, a request out, then the operation
// that request asked for. The loading dialog closes before the last check.
void ArtificeScene::onSocketDidReadData(engine::ByteBuffer* data) {
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    if (!readNpcResult(CFMessageReader(data), kClassName, answer)) return;
    if (!m_request.isOut()) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (!m_request.take(answer.operation)) return;
    // A failure leaves the chosen material selected, so the player can press start again.
    if (answer.result != NPC_HANDLE_SUCCESS) {
        TipsDialog::sharedTipsDialog("炼化失败，系统错误！")->show(this);
        return;
    }
    setSelectedItemID(POSITION_NONE);
    TipsDialog::sharedTipsDialog("恭喜，炼化成功！")->show(this);
    onReloadedNPCInfo();
}

void ArtificeScene::onReloadedNPCInfo() {
    updateArtifice(false);
    if (m_spPet2Image) m_spPet2Image->removeAllChildrenWithCleanup(true);
    if (m_lyrPet2BlankLabel) m_lyrPet2BlankLabel->setVisible(true);
    const artificemsg::Aptitude* aptitude = artificemsg::aptitudeOfNature(m_nNature);
    if (!aptitude) return;
    const GLOBAL_NPC_DETAIL_INFO pet = GlobalData::sharedData()->getNPCDetailInfo(static_cast<std::uint32_t>(m_nPet));
    // Now less then, in int, so that a fall is negative: 120 after 115 gives 5 and "↑5", 115 after
    // 120 gives -5 and "↓5".
    setCompareLabel(int{pet.aptitude[aptitude->pair]} - int{m_sentPet.aptitude[aptitude->pair]});
}
