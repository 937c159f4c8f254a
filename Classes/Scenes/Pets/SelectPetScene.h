#pragma once

#include <string>
#include <vector>

#include "Scenes/ScreenScene.h"
#include "engine/base/Geometry.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

// The starter-pet carousel: three pages in an endless row, turned by a
// swipe of more than 40 points inside its window or by the page buttons,
// each turn 0.3 s and none while one runs. Drawn clipped to its window.
class SelectPetLayer : public engine::Layer {
public:
    static constexpr const char* kSheet = "Scene/SelectPetScene/SelcetPetScene.plist";
    static constexpr const char* kNotChosenFrame = "SelPet_Pet_NoSel.png";
    static constexpr const char* kChosenFrame = "SelPet_Pet_Sel.png";
    static constexpr float kPageWidth = 350.f;
    static constexpr float kTurnSeconds = 0.3f;
    static constexpr float kSwipe = 40.f;

    static SelectPetLayer* create();
    bool init() override;
    void visit() override;

    // The window, in design units: where swipes count and what is drawn.
    static engine::Rect window() { return engine::Rect(70, 140, 339, 130); }
    // The window in frame pixels through the layer's scale and the view.
    engine::Rect clipInFrame() const;

    void touchesBegan(const std::vector<engine::Touch*>& touches) override;
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;

    void scrollLeft();
    void scrollRight();
    void scrollEnd();

    bool isBusy() const { return m_bBusy; }
    int getCurrentTag() const { return m_currentTag; }
    // The pages' tags from left to right.
    std::vector<int> pageOrder() const;

private:
    void turned();

    std::vector<engine::RefPtr<engine::Sprite>> m_pages;  // left to right
    engine::Point m_start;
    engine::Point m_end;
    bool m_bBusy = false;
    int m_currentTag = 2;
};

// The starter-pet choice: the carousel, two page buttons, back to character
// creation and OK to the town. Nothing opens it and it sends nothing.
class SelectPetScene : public LayoutScreen<SelectPetScene> {
public:
    static constexpr const char* kClassName = "SelectPetScene";

    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;

    SelectPetLayer* getCarousel() const { return m_carousel.get(); }

private:
    engine::RefPtr<engine::MenuItem> m_backBtn;
    engine::RefPtr<engine::MenuItem> m_okBtn;
    engine::RefPtr<engine::MenuItem> m_pageUpBtn;
    engine::RefPtr<engine::MenuItem> m_pageDownBtn;
    engine::RefPtr<engine::Sprite> m_explain;
    engine::RefPtr<SelectPetLayer> m_carousel;
};

using SelectPetSceneLoader = SelectPetScene::Loader;
