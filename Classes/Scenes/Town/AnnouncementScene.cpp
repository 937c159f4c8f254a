/*
 * Keeps one overlay container for the run and gives it a fresh web page view on each showing. The
 * view exists only between onEnter and onExit, while the container survives detached through a
 * reference held in s_pInstance. The close button and the back key both end in closeOverlay, whose
 * removal of the container takes the layer off the stage.
 */
#include "Scenes/Town/AnnouncementScene.h"

#include "Data/GlobalData.h"
#include "Scenes/Town/MainScene.h"
#include "Shell/ApplicationConfig.h"
#include "engine/base/Log.h"

engine::Scene* AnnouncementScene::s_pInstance = nullptr;

engine::Scene* AnnouncementScene::sharedScene() {
    if (!s_pInstance) {
        s_pInstance = scene();
        // This reference keeps the container alive while it has no parent; releasedScene gives it
        // back.
        s_pInstance->retain();
    }
    return s_pInstance;
}

void AnnouncementScene::releasedScene() {
    engine::Scene* cached = s_pInstance;
    // Cleared before the removal, so code that runs during it cannot fetch the container about to
    // be released.
    s_pInstance = nullptr;
    if (!cached) return;
    if (cached->getParent()) cached->removeFromParentAndCleanup(true);
    cached->release();
}

AnnouncementScene::~AnnouncementScene() = default;

engine::SEL_MenuHandler AnnouncementScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", AnnouncementScene::pressedButton);
    return nullptr;
}

bool AnnouncementScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrContent", engine::LayerColor, m_lyrContent);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    return false;
}

void AnnouncementScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
}

void AnnouncementScene::onEnter() {
    Layer::onEnter();
    // Without the placeholder layer there is no frame for the page, so m_webView stays null and
    // onExit skips it.
    if (!m_lyrContent) return;
    const engine::Point at = m_lyrContent->getPosition();
    const engine::Size size = m_lyrContent->getContentSize();
    m_webView = coreframework::CFWebView::createWithFrame(engine::Rect(at.x, at.y, size.width, size.height));
    if (!m_webView) return;
    m_webView->loadRequest(
        ApplicationConfig::sharedConfig()->getAnnouncementURL(GlobalData::sharedData()->getServerID()));
    m_webView->show();
    m_webView->setScalesPageToFit(true);
}

void AnnouncementScene::onExit() {
    if (m_webView) {
        m_webView->hide();
        m_webView->reload();
        m_webView.reset();
    }
    Layer::onExit();
}

void AnnouncementScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    engine::log("Button tag: %d", item->getTag());
    if (m_btnClose && item->getTag() == m_btnClose->getTag()) closeOverlay();
}

void AnnouncementScene::keyBackClicked() { closeOverlay(); }

void AnnouncementScene::closeOverlay() {
    engine::Node* container = getParent();
    // The town is the container's parent, two levels above this layer; under any other parent
    // nothing is closed.
    MainScene* town = container ? dynamic_cast<MainScene*>(container->getParent()) : nullptr;
    if (!town) return;
    // Holds the layer until the method returns, as its own code is still running when the
    // container is detached.
    engine::RefPtr<AnnouncementScene> keep(this);
    town->setForbidTouch(true);
    container->removeFromParentAndCleanup(true);
}
