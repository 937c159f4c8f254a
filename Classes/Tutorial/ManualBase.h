#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"

// The tutorial's mix-in of the screens: shows the current step's hint on the
// screen's own widgets and advances the step when its button is pressed.
//
// A screen checks the tutorial when it is shown:
//
//     checkManualStatus();
//     checkDisplayManual(this, getClassName());
//
// and every button handler advances it first, before anything else:
//
//     void MainScene::pressedButton(Ref* sender, unsigned int event) {
//         nextManualStep(sender);  // the screen's class name and the sender's tag
//         ...
//
// A step belongs to the screens its row's Stage names ("$" between names);
// its hint is the screen's node tagged with the step id, whose child tagged
// 6666 gets the text. The step is completed on the screen whose name is the
// whole Stage text by the button tagged with the row's Button.
class ManualBase {
public:
    // The tag that completes a step whatever its button.
    static constexpr int kAnyButton = INT_MAX;
    // The child of a hint node that shows the step's text.
    static constexpr int kHintTextTag = 6666;

    ManualBase() = default;
    virtual ~ManualBase();

    // Installs the step list of the player's main-line mission, or starts its
    // forced guide in the town (on another screen: goes to the town first).
    void checkManualStatus();
    // Shows the current step on this screen when it belongs here.
    void checkDisplayManual(engine::Node* root, const std::string& screenName);
    // The same; then, when the current step is `stepId`, completes it and
    // shows the next. Whether it advanced.
    bool checkDisplayManualWithSavePoint(engine::Node* root, const std::string& screenName, std::uint32_t stepId);
    // Completes the current step when this press is its button; whether it advanced.
    bool nextManualStep(const std::string& screenName, int buttonTag);
    // The same for a button handler: this screen's class name and the sender's tag.
    bool nextManualStep(engine::Ref* sender);
    // Depth first, the node itself first; nullptr when absent.
    static engine::Node* getManualNode(engine::Node* node, int tag);

    engine::Node* getHintNode() const { return m_pHintNode.get(); }

private:
    void hideHint();

    engine::RefPtr<engine::Node> m_pHintNode;
    engine::Point m_tHintPosition;
};
