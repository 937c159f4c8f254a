/*
 * Creates a mission button from a name and a state, with a finish mark for a mission that can be
 * handed in. The mark is decided once in init; setMissionState can later swap the normal image but
 * neither adds nor removes the mark.
 */
#include "Lists/SVMissionCell.h"

#include "Lists/SVScrollSupport.h"

using namespace engine;

namespace {

constexpr int kContentZOrder = 10;
const Color3B kNameColour(221, 214, 37);

}  // namespace

SVMissionCell* SVMissionCell::create(const std::string& name, int state, Ref* target, SEL_MenuHandler selector) {
    return createAutoreleased<SVMissionCell>(name, state, target, selector);
}

bool SVMissionCell::init(const std::string& name, int state, Ref* target, SEL_MenuHandler selector) {
    Sprite* normal = svscroll::frameSprite(kNormalFrame);
    if (!normal || !initWithNormalSprite(normal, svscroll::frameSprite(kPressFrame), svscroll::frameSprite(kPressFrame),
                                         target, selector))
        return false;

    m_lblName =
        svscroll::createLabel(name, Size(150, 20), TextAlignment::Center, VerticalTextAlignment::Top, 16, kNameColour);
    if (!m_lblName) return false;
    m_lblName->setPosition(77, 18);
    addChild(m_lblName, kContentZOrder);

    if (state == kStateCanHandIn) {
        // The mark is optional: without its frame the cell is still built.
        if (Sprite* mark = svscroll::frameSprite(kFinishFrame)) {
            mark->setPosition(135, 20);
            addChild(mark, kContentZOrder);
        }
    }

    setContentSize(svscroll::largestImageSize(this));
    return true;
}

void SVMissionCell::setMissionState(int state, Node* normalImage) {
    // A null node is ignored, so the button keeps the image it has.
    if (state == kStateCanHandIn && normalImage) setNormalImage(normalImage);
}
