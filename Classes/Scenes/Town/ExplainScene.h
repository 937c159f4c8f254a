#pragma once

#include <cstdint>
#include <string>

#include "Scenes/ScreenScene.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

// The modal pop-up that explains a feature: the text of a row of
// "Config/uidetail.txt" in a vertical scroll view. An introduction button
// opens a new `scene()` over the scene it lies on (SysIntroductionBase).
// While it is on the stage it takes every touch before anything below it
// and the back key alone; it hands each touch to its close menu and its
// scroll view itself, so the close item works and the text scrolls.
class ExplainScene : public LayoutScreen<ExplainScene>, public ExplainScreen {
public:
    static constexpr const char* kClassName = "ExplainScene";
    static constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
    static constexpr float kFontSize = 16.f;
    static constexpr int kTouchPriority = -129;
    static constexpr float kViewWidth = 285.f;
    static constexpr float kViewHeight = 148.f;
    static constexpr float kViewX = 98.f;
    static constexpr float kViewY = 55.f;
    static constexpr float kWrapMargin = 10.f;

    // Layout.
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    // Fills the pop-up with the text of the row; 0 does nothing.
    void setDescription(std::uint32_t descriptionId) override;

    void pressedButton(engine::Ref* sender);
    void keyBackClicked() override;
    // Takes the pop-up's container off whatever holds it.
    void closePopUp();

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    std::uint32_t getDescriptionId() const { return m_descriptionId; }
    engine::ScrollView* getScrollView() const { return m_scrollView; }
    // nullptr until a description is set.
    engine::LabelTTF* getTextLabel() const { return m_lblText; }

private:
    // A phase of the followed touch to those that took its beginning; the
    // last phase ends the following.
    template <class F>
    void forward(engine::Touch* touch, bool last, F phase);

    engine::RefPtr<engine::Menu> m_menu;
    engine::RefPtr<engine::MenuItem> m_btnClose;
    engine::ScrollView* m_scrollView = nullptr;  // a child
    engine::LabelTTF* m_lblText = nullptr;       // in the scroll view
    std::uint32_t m_descriptionId = 0;
    // The touch being followed and who took it.
    int m_touchId = -1;
    bool m_bMenuTouched = false;
    bool m_bScrollTouched = false;
};

using ExplainSceneLoader = ExplainScene::Loader;
