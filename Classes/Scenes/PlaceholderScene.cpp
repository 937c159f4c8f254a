#include "Scenes/PlaceholderScene.h"

#include <map>

#include "engine/base/Log.h"

namespace {

std::map<std::string, engine::RefPtr<engine::Scene>>& cachedScenes() {
    // Never destroyed: the engine may outlive static destruction order.
    static auto* scenes = new std::map<std::string, engine::RefPtr<engine::Scene>>();
    return *scenes;
}

}  // namespace

PlaceholderLayer* PlaceholderLayer::create(const std::string& className) {
    auto* layer = new PlaceholderLayer();
    layer->m_className = className;
    layer->init();
    layer->autorelease();
    return layer;
}

engine::Scene* PlaceholderScene::scene(const std::string& className) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(PlaceholderLayer::create(className));
    engine::log("%s: placeholder screen created", className.c_str());
    return scene;
}

engine::Scene* PlaceholderScene::sharedScene(const std::string& className) {
    // operator[] adds an empty entry for a new name, which the next line fills.
    engine::RefPtr<engine::Scene>& cached = cachedScenes()[className];
    if (!cached) cached = scene(className);
    return cached.get();
}

void PlaceholderScene::releasedScene(const std::string& className) { cachedScenes().erase(className); }
