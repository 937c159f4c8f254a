/*
 * Lists the formulas the refining house has unlocked and hands the chosen one to the start screen.
 * The list is built once the layout is loaded, from the building and formula records in
 * GlobalData. A tap stores the formula in m_chosen and replaces the scene with this object as
 * delegate; onNextSceneCreate then passes the stored copy to the new screen.
 */
#include "Scenes/Pets/OgreFormulaScene.h"

#include "Data/GlobalData.h"
#include "Scenes/Pets/OgrePutScene.h"
#include "Scenes/Pets/RefiningProducts.h"
#include "engine/base/Log.h"
#include "engine/ui/SpriteFrame.h"

namespace {

// Id of the building record of level 0; the level is added to it.
constexpr std::uint32_t kRefiningHouseBase = 6001000;

}  // namespace

OgreFormulaScene::OgreFormulaScene() {
    // The formula cells are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

engine::SEL_MenuHandler OgreFormulaScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", OgreFormulaScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", OgreFormulaScene::pressedIntro);
    return nullptr;
}

bool OgreFormulaScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnProtect", engine::MenuItem, m_btnProtect);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMyCompose", engine::MenuItem, m_btnMyCompose);
    return false;
}

void OgreFormulaScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    updateFormulaList();
}

std::vector<GLOBAL_FOMULA_INFO> OgreFormulaScene::unlockedFormulas() {
    GlobalData* data = GlobalData::sharedData();
    // The last three digits are the level: a value ending in 003 gives 3, and the loop reads
    // records 6001000 to 6001003.
    const std::uint32_t level = data->getBuildingInfo().refiningHouse % 1000;
    std::vector<GLOBAL_FOMULA_INFO> out;
    for (std::uint32_t i = 0; i <= level; ++i) {
        const std::uint32_t supplied = data->getBuildingDetailInfo(kRefiningHouseBase + i).Formula_Supply;
        // A level may supply nothing (0) or a formula that is not a normal one; neither belongs in
        // this list.
        if (!supplied || !refining::isNormalFormula(supplied)) continue;
        const GLOBAL_FOMULA_INFO formula = data->getFomulaInfo(supplied);
        // An id of 0 means the store returned no usable formula, so no empty row is made for it.
        if (formula.FormulaID == 0) continue;
        out.push_back(formula);
    }
    return out;
}

void OgreFormulaScene::updateFormulaList() {
    // The old list goes before the test for an empty one, so a refresh that finds no formulas
    // leaves no stale rows.
    removeFormulaScrollView();
    const std::vector<GLOBAL_FOMULA_INFO> formulas = unlockedFormulas();
    if (formulas.empty()) return;
    const auto n = static_cast<unsigned int>(formulas.size());
    // The content has a gap between rows but none after the last: 3 rows need 62 * 3 - 2 = 184.
    engine::ScrollView* view =
        createFormulaScrollView(formulas, engine::Size(kListWidth, kListHeight),
                                engine::Size(kListWidth, kRowPitch * static_cast<float>(n) - 2.f), n, true);
    if (!view) return;
    view->setPosition(kListX, kListY);
    addChild(view);
}

void OgreFormulaScene::onFormulaScrollViewSelected(engine::MenuItem* button) {
    if (!button) return;
    // The button's tag is the formula's id. m_chosen must be set before the scene is replaced,
    // because onNextSceneCreate reads it.
    m_chosen = GlobalData::sharedData()->getFomulaInfo(static_cast<std::uint32_t>(button->getTag()));
    SceneManager::sharedManager()->replaceScene("OgrePutScene", true, this);
}

void OgreFormulaScene::onNextSceneCreate(engine::Scene* scene) {
    // The hand-over is done once; clearing the delegate keeps the manager from calling this screen
    // for later scenes.
    SceneManager::sharedManager()->setDelegate(nullptr);
    if (!scene || !scene->getChildrenCount()) return;
    // The screen is expected as the scene's first child; anything else there is left without a
    // formula.
    if (auto* put = dynamic_cast<OgrePutScene*>(scene->getChildAt(0))) put->setFormulaInfo(m_chosen);
}

void OgreFormulaScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnProtect)) {
        SceneManager::sharedManager()->replaceScene("CustodianScene", true, nullptr);
    } else if (press.is(m_btnMyCompose)) {
        SceneManager::sharedManager()->replaceScene("MyCustodianScene", true, nullptr);
    }
}

void OgreFormulaScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }
