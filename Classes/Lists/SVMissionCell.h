#pragma once

#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "engine/ui/Menu.h"

// The entry of the mission list: a button with the mission's name, marked
// once the mission can be handed in.
class SVMissionCell : public engine::MenuItemSprite {
public:
    static constexpr const char* kNormalFrame = "Mission_btnSelect_Normal.png";
    static constexpr const char* kPressFrame = "Mission_btnSelect_Press.png";
    static constexpr const char* kFinishFrame = "ML_imgFinish.png";
    // The state of a mission that can be handed in.
    static constexpr int kStateCanHandIn = 1;

    // Null when the cell's images are not in the frame cache.
    static SVMissionCell* create(const std::string& name, int state, engine::Ref* target,
                                 engine::SEL_MenuHandler selector);
    using engine::MenuItemSprite::init;
    bool init(const std::string& name, int state, engine::Ref* target, engine::SEL_MenuHandler selector);

    // For a mission that can be handed in the node becomes the normal image;
    // any other state changes nothing.
    void setMissionState(int state, engine::Node* normalImage);

    coreframework::CFLabelStroke* getNameLabel() const { return m_lblName; }

private:
    coreframework::CFLabelStroke* m_lblName = nullptr;  // child
};
