#pragma once

// Stand-ins for the screens a screen hands data to: each records what it was
// handed, for the test that put it under the registry's name to look at (and
// to clear first).
#include <cstdint>
#include <string>
#include <vector>

#include "Shell/SceneRegistry.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"

// The area hub: the areas it was handed.
class RecordingHub : public engine::Layer, public AreaHubScreen {
public:
    std::string getClassName() const override { return "SelBattleScene"; }
    void setAreaInfo(GLOBAL_AREA_INFO area) override { areas.push_back(area.AreaID); }
    static inline std::vector<std::uint32_t> areas;
};

// The battle screen: the backgrounds it was handed.
class RecordingBattle : public engine::Layer, public BattleScreen {
public:
    std::string getClassName() const override { return "BattleScene"; }
    void setBackground(const std::string& path) override { backgrounds.push_back(path); }
    static inline std::vector<std::string> backgrounds;
};

// The refining detail: the records it was handed, byte for byte.
class RecordingRefining : public engine::Layer, public RefiningDetailScreen {
public:
    std::string getClassName() const override { return "OgreDetailScene"; }
    void setOgreInfo(MSG_CLIENT2GAME_DATA_GAME_NOTIFY_CLIENT_NPC_COMPOSE_INFO info) override {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
        records.emplace_back(bytes, bytes + sizeof info);
    }
    static inline std::vector<std::vector<std::uint8_t>> records;
};

// A screen that hosts the item pop-ups as the bag or the fate-stone screen
// does: the calls they make of it.
class RecordingItemHost : public engine::Layer, public ItemPopUpHost {
public:
    explicit RecordingItemHost(bool fateStones) : m_bFate(fateStones) {}
    static RecordingItemHost* create(bool fateStones) {
        auto* host = new RecordingItemHost(fateStones);
        host->init();
        host->autorelease();
        return host;
    }
    void setForbidTouch(bool enable) override { calls.push_back(enable ? "touch on" : "touch off"); }
    void saleItem() override { calls.push_back("sale"); }
    void useItem() override { calls.push_back("use"); }
    bool keepsFateStones() const override { return m_bFate; }
    std::vector<std::string> calls;

private:
    bool m_bFate;
};

// A scene holding a new stand-in.
template <class Screen>
engine::Scene* standInScene() {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::createAutoreleased<Screen>());
    return scene;
}
// The stand-in in place of the screen the registry knows by `name`.
template <class Screen>
void installStandIn(const char* name) {
    SceneRegistry::add(name, &standInScene<Screen>);
}
