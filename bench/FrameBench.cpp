// One frame of the loop over a screen-sized tree: 40 layers of 25 nodes each,
// with a running action on every layer and a scheduled update on every tenth
// node; the visit alone, the part of a frame that walks every node; and the
// visit of 200 textured sprites, each drawn through the GL layer; and the same
// for 200 nine-patch sprites. Then frames that draw: a screen of 200 sprites
// from five textures with two blend functions, and the town as the tests'
// initial data leaves it. Those report the GL calls and the allocations of a
// frame beside its time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Data/GlobalData.h"
#include "Scenes/SceneTable.h"
#include "Scenes/Town/MainScene.h"
#include "Shell/SaveData.h"
#include "Shell/SceneRegistry.h"
#include "data/AllocationCounter.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/gl/GL.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"
#include "tools/resgen/BuildResources.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT ((void)0)
#endif

namespace {

class Ticking : public engine::Node {
public:
    static Ticking* create() { return engine::createAutoreleased<Ticking>(); }
    void update(float dt) override { elapsed += dt; }
    float elapsed = 0.f;
};

engine::Scene* screen() {
    engine::Scene* scene = engine::Scene::create();
    for (int l = 0; l < 40; ++l) {
        engine::Layer* layer = engine::Layer::create();
        for (int n = 0; n < 25; ++n) {
            Ticking* node = Ticking::create();
            node->setPosition(static_cast<float>(n), static_cast<float>(l));
            if (n % 10 == 0) node->scheduleUpdate();
            layer->addChild(node, n % 3 - 1);
        }
        layer->runAction(engine::RepeatForever::create(engine::MoveBy::create(1.f, engine::Point(1, 0))));
        scene->addChild(layer);
    }
    return scene;
}

struct Loop {
    explicit Loop(engine::Scene* scene = nullptr) {
        const engine::RefPtr<engine::Scene> keep(scene);  // through the reset's drain
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setClock([this] { return now; });
        director->runWithScene(scene ? scene : screen());
        director->mainLoop();
    }
    ~Loop() {
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setClock(nullptr);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    void frame() {
        now += 1.0 / 60.0;
        engine::Director::getInstance()->mainLoop();
    }
    double now = 0.0;
};

void BM_Frame(benchmark::State& state) {
    Loop loop;
    for (auto _ : state) loop.frame();
}
BENCHMARK(BM_Frame);

void BM_Visit(benchmark::State& state) {
    Loop loop;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    for (auto _ : state) scene->visit();
}
BENCHMARK(BM_Visit);

void BM_VisitSprites(benchmark::State& state) {
    engine::Director::getInstance()->reset();
    engine::RefPtr<engine::Scene> scene(engine::Scene::create());
    engine::Texture2D* texture = engine::Texture2D::createWithSize(64, 64);
    for (int i = 0; i < 200; ++i) scene->addChild(engine::Sprite::createWithTexture(texture));
    engine::AutoreleasePool::shared().drain();
    for (auto _ : state) scene->visit();
    scene = nullptr;
    engine::Director::getInstance()->reset();
}
BENCHMARK(BM_VisitSprites);

void BM_VisitNinePatches(benchmark::State& state) {
    engine::Director::getInstance()->reset();
    engine::RefPtr<engine::Scene> scene(engine::Scene::create());
    engine::Texture2D* texture = engine::Texture2D::createWithSize(30, 30);
    engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 30, 30));
    for (int i = 0; i < 200; ++i) {
        engine::Scale9Sprite* box = engine::Scale9Sprite::createWithSpriteFrame(frame);
        box->setPreferredSize(engine::Size(120, 60));
        scene->addChild(box);
    }
    engine::AutoreleasePool::shared().drain();
    for (auto _ : state) scene->visit();
    scene = nullptr;
    engine::Director::getInstance()->reset();
}
BENCHMARK(BM_VisitNinePatches);

// The recorded GL calls and the allocations of one frame, averaged, once the
// GL log is full (as it is after a few seconds of play). Untimed. Under
// callgrind --collect-atstart=no, the first run's 600 counted frames are the
// ones collected: its instructions per frame are the total over 600.
void countPerFrame(benchmark::State& state, Loop& loop) {
    static bool collected = false;
    constexpr int kFrames = 600;
    engine::GLRecorder& gl = engine::GLRecorder::shared();
    std::size_t calls = 0;
    for (int i = 0; i < 60; ++i) {
        gl.clearCalls();
        loop.frame();
        calls += gl.calls().size();
    }
    const std::size_t filled = engine::GLRecorder::kMaxCalls / (calls / 60 + 1) + 1;
    for (std::size_t i = 0; i < filled; ++i) loop.frame();
    const bool collect = !collected;
    collected = true;
    if (collect) CALLGRIND_TOGGLE_COLLECT;
    const std::size_t before = testsupport::allocationCount();
    for (int i = 0; i < kFrames; ++i) loop.frame();
    const std::size_t allocations = testsupport::allocationCount() - before;
    if (collect) CALLGRIND_TOGGLE_COLLECT;
    state.counters["GL calls/frame"] = static_cast<double>(calls) / 60.0;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / kFrames;
}

// 200 sprites from five textures in runs of ten, every fifth run blending
// additively, all on screen.
engine::Scene* spriteScreen() {
    engine::Scene* scene = engine::Scene::create();
    engine::Texture2D* textures[5];
    for (engine::Texture2D*& t : textures) t = engine::Texture2D::createWithSize(64, 64);
    for (int i = 0; i < 200; ++i) {
        const int run = i / 10;
        engine::Sprite* sprite = engine::Sprite::createWithTexture(textures[run % 5]);
        if (run % 5 == 4) sprite->setBlendFunc(engine::kBlendFuncAdditive);
        sprite->setPosition(static_cast<float>(i % 20) * 24.f, static_cast<float>(i / 20) * 32.f);
        scene->addChild(sprite);
    }
    return scene;
}

void BM_FrameOfMixedSprites(benchmark::State& state) {
    engine::setLogSink([](const std::string&) {});
    {
        Loop loop(spriteScreen());
        countPerFrame(state, loop);
        for (auto _ : state) loop.frame();
    }
    engine::setLogSink(nullptr);
}
BENCHMARK(BM_FrameOfMixedSprites);

// The town on the stage as the screen tests have it: the build's resources,
// a fresh data folder, the screens registered and a logged-in player of the
// tests' initial data (no connection: the town's requests go nowhere).
struct Town {
    Town() {
        engine::setLogSink([](const std::string&) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "fc-bench-XXXXXX").string();
        folder = ::mkdtemp(&pattern[0]) ? pattern : std::string();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        resgen::useBuildResources();
        files->setWritablePath(folder);
        engine::UserDefault::getInstance()->setStoragePath(folder);
        SaveData::releaseData();
        SceneRegistry::clear();
        registerGameScreens();

        GlobalData* data = GlobalData::sharedData();
        data->clear();
        SAvatarInfoToClient avatar{};
        setRecordText(avatar.name, "云中客");
        avatar.roleKind = 1;
        avatar.silver = 5000;
        avatar.vigour = 50;
        avatar.heroSoul = 30;
        avatar.mainLineProgress = 10003;
        avatar.currentArea = 1001;
        avatar.talismanGift = 255;
        avatar.fruitState = 1;
        avatar.giftsTakenToday = kDailyGiftEgg | kDailyGiftSmallVigour | kDailyGiftSilver | kDailyGiftGold;
        data->setAvatarInfo(avatar);
        SPlayerAccountInfoToClient account{};
        account.giftGold = 100;
        account.boughtGold = 50;
        data->setAccountInfo(account);
        SBuildingInfoToClient buildings{};
        buildings.mainCity = 1001001;
        buildings.trainingHouse = 2001001;
        buildings.petRoom = 3001001;
        buildings.warehouse = 4001001;
        buildings.techRoom = 5001001;
        buildings.refiningHouse = 6001001;
        data->setBuildingInfo(buildings);
        SNPCStateInfoToClient hero{};
        hero.npcType = 2004001;
        hero.level = 12;
        data->addNPCStateInfo(hero);
        data->addMissionInfo(SMissionInfo{1, 100004, 0, 0, 1});
        data->setGameDataLoaded(true);
    }
    ~Town() {
        MainScene::releasedScene();
        GlobalData::sharedData()->clear();
        SaveData::releaseData();
        engine::setLogSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    Town(const Town&) = delete;
    Town& operator=(const Town&) = delete;

    std::string folder;
};

void BM_TownFrame(benchmark::State& state) {
    Town town;
    {
        Loop loop(MainScene::sharedScene());
        if (!MainScene::sharedTown()) {
            state.SkipWithError("no town");
            return;
        }
        // The town's entrance actions settle.
        for (int i = 0; i < 120; ++i) loop.frame();
        countPerFrame(state, loop);
        for (auto _ : state) loop.frame();
    }
}
BENCHMARK(BM_TownFrame);

}  // namespace
