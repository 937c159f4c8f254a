#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Node.h"

// What the town asks of the screens around it that are not built yet: the
// overlays it opens over itself and the few answers it needs from other
// screens. Each screen, when it lands, replaces its line here with a call of
// its own (FriendScene::scene() and so on).
namespace townneighbours {

// The overlays, each a node whose first child is the overlay's layer; the
// town adds the node to itself. Every overlay gives the town its touches
// back (MainScene::setForbidTouch with true) when it closes.
engine::Node* friendPanel();  // FriendScene::scene()
// The end of a slide-in: the panel's layer dims what lies behind it
// (FriendScene::setBackgroundMask).
void setBackgroundMask(engine::Node* panelLayer);

// Whether the area may be entered (WorldMapScene::checkAreaOpened): here an
// area of Area.txt up to the avatar's.
bool checkAreaOpened(std::uint32_t areaId);

}  // namespace townneighbours

// Stands in for an overlay that is not built yet: a window-sized layer that
// takes every touch while shown; a tap closes it, as its close button will,
// and gives the town its touches back.
class PlaceholderPanel : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;

    static PlaceholderPanel* create(const std::string& className);
    std::string getClassName() const override { return m_className; }

    bool init() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    // Takes the panel's holder (its parent node) off the town, then gives the
    // town its touches back.
    void close();
    bool hasBackgroundMask() const { return m_bBackgroundMask; }
    void setBackgroundMask() { m_bBackgroundMask = true; }

private:
    std::string m_className;
    bool m_bBackgroundMask = false;
};
