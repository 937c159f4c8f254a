#pragma once

#include <string>

#include "CoreFramework/CFWebView.h"
#include "Scenes/ScreenScene.h"
#include "engine/ui/Menu.h"

// The town's announcement overlay: the current game server's announcement
// page in a web view over the frame of `m_lyrContent`. One container is kept
// for the run; the town adds it to itself from its announcement button (and
// presses that button itself under its own rule) and gives up its touches.
// Each showing makes a new web view and loads the page again, so a change of
// server changes the page; leaving the stage lets the view go.
class AnnouncementScene : public LayoutScreen<AnnouncementScene> {
public:
    static constexpr const char* kClassName = "AnnouncementScene";

    // The cached container, built on first use.
    static engine::Scene* sharedScene();
    // Takes the cached container off its parent and drops it; the next
    // sharedScene builds a new one.
    static void releasedScene();

    ~AnnouncementScene() override;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    void onEnter() override;
    void onExit() override;

    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;
    // Closes the overlay when it lies on the town: the town gets its touches
    // back; the container stays cached.
    void closeOverlay();

    // The page's view while the overlay is on the stage.
    coreframework::CFWebView* getWebView() const { return m_webView.get(); }

private:
    engine::RefPtr<engine::LayerColor> m_lyrContent;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::RefPtr<coreframework::CFWebView> m_webView;

    static engine::Scene* s_pInstance;  // retained
};

using AnnouncementSceneLoader = AnnouncementScene::Loader;
