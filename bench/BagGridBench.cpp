// The bag rebuilds its whole grid on every "ITEMINFO": a full bag (96 items,
// every one new, so 96 bobbing marks) with 66 locked lattices is the largest
// grid. Measured against one frame of the bag on the stage ("vs_frame") and
// against a 60 fps frame ("vs_60fps", 16.7 ms). A box of ten items posts ten
// "ITEMINFO" at once: BM_TenRebuilds reports its share of a 60 fps frame;
// the goal is ten rebuilds within one.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Data/GlobalData.h"
#include "Scenes/Items/CommodityScene.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/Texture.h"
#include "tools/resgen/BuildResources.h"

namespace {

constexpr double kFrame60 = 1.0 / 60.0;
constexpr std::uint32_t kGoods[] = {10010004, 11110003, 11400104, 11302011, 12110001, 11400158};

// A bag of the level-1 warehouse (30 lattices) holding 96 new items.
void fillStore() {
    resgen::useBuildResources();
    GlobalData::releaseData();
    GlobalData* data = GlobalData::sharedData();
    SBuildingInfoToClient buildings{};
    buildings.mainCity = 1001001;
    buildings.warehouse = 4001001;
    data->setBuildingInfo(buildings);
    for (std::uint16_t i = 0; i < 96; ++i) {
        SItemInfoToClient item{};
        item.itemType = kGoods[i % 6];
        item.position = static_cast<std::uint16_t>(100 + i);
        data->addItemInfo(item);
        data->addNewItem(item);
    }
}

struct Stage {
    Stage() {
        fillStore();
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setClock([this] { return now; });
        engine::Scene* scene = CommodityScene::scene();
        bag = dynamic_cast<CommodityScene*>(scene->getChildAt(0));
        director->runWithScene(scene);
        director->mainLoop();
        engine::TextureCache::getInstance()->waitForAsyncLoads();
    }
    ~Stage() {
        engine::Director::getInstance()->reset();
        engine::TextureCache::getInstance()->cancelAsyncLoads();
        engine::AutoreleasePool::shared().drain();
        GlobalData::releaseData();
    }
    double frame() {
        const auto start = std::chrono::steady_clock::now();
        now += kFrame60;
        engine::Director::getInstance()->mainLoop();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double now = 0.0;
    CommodityScene* bag = nullptr;
};

template <class Work>
double secondsOf(int runs, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        work();
        engine::AutoreleasePool::shared().drain();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_FullBagRebuild(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        stage.bag->buildGrid();
        benchmark::DoNotOptimize(stage.bag->getGrid());
        engine::AutoreleasePool::shared().drain();
    }
    constexpr int kRuns = 20;
    const double rebuild = secondsOf(kRuns, [&] { stage.bag->buildGrid(); });
    double frames = 0;
    for (int i = 0; i < kRuns; ++i) frames += stage.frame();
    state.counters["buttons"] = static_cast<double>(stage.bag->getItemButtons().size());
    state.counters["vs_frame"] = rebuild / (frames / kRuns);
    state.counters["vs_60fps"] = rebuild / kFrame60;
}
BENCHMARK(BM_FullBagRebuild)->Unit(benchmark::kMillisecond);

void BM_TenRebuilds(benchmark::State& state) {
    Stage stage;
    auto tenPosts = [] {
        for (int i = 0; i < 10; ++i) engine::NotificationCenter::getInstance()->postNotification("ITEMINFO");
    };
    for (auto _ : state) {
        tenPosts();
        engine::AutoreleasePool::shared().drain();
    }
    state.counters["vs_60fps"] = secondsOf(5, tenPosts) / kFrame60;
}
BENCHMARK(BM_TenRebuilds)->Unit(benchmark::kMillisecond);

}  // namespace
