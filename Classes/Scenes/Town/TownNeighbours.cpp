#include "Scenes/Town/TownNeighbours.h"

#include "Data/GlobalData.h"
#include "Scenes/Town/MainScene.h"
#include "engine/base/Log.h"

namespace {

// A holder node whose first child is a placeholder panel, as the overlays'
// factories return them.
engine::Node* placeholderHolder(const std::string& className) {
    engine::Node* holder = engine::Node::create();
    holder->addChild(PlaceholderPanel::create(className));
    engine::log("%s: placeholder panel created", className.c_str());
    return holder;
}

}  // namespace

namespace townneighbours {

engine::Node* friendPanel() { return placeholderHolder("FriendScene"); }

void setBackgroundMask(engine::Node* panelLayer) {
    if (auto* panel = dynamic_cast<PlaceholderPanel*>(panelLayer)) panel->setBackgroundMask();
}

bool checkAreaOpened(std::uint32_t areaId) {
    GlobalData* data = GlobalData::sharedData();
    return data->getAreaInfo(areaId).AreaID == areaId && areaId != 0 && areaId <= data->getAvatarInfo().currentArea;
}

}  // namespace townneighbours

PlaceholderPanel* PlaceholderPanel::create(const std::string& className) {
    return engine::createAutoreleasedWith<PlaceholderPanel>([&](PlaceholderPanel* panel) {
        panel->m_className = className;
        // Found by its class's name, as a layout's member name would find it.
        panel->setName(className);
        return panel->init();
    });
}

bool PlaceholderPanel::init() {
    if (!Layer::init()) return false;
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool PlaceholderPanel::touchBegan(engine::Touch*) { return true; }

void PlaceholderPanel::touchEnded(engine::Touch*) { close(); }

void PlaceholderPanel::close() {
    engine::RefPtr<engine::Node> keep(this);
    if (engine::Node* holder = getParent()) {
        if (holder->getParent()) holder->removeFromParentAndCleanup(true);
    }
    if (MainScene* town = MainScene::sharedTown()) town->setForbidTouch(true);
}
