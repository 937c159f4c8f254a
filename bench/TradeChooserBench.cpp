// The trading house's sale page builds its chooser of what can be sold
// (updatePetList) from 20 pets and 96 eggs on each opening; the bag's item
// list (SVItemScrollBase::createItemScrollView) of 116 items is the list it is
// measured by: the goal is at most twice its time. The chooser's benchmark
// reports the ratio of the two as "vs_item_list".
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Data/GlobalData.h"
#include "Lists/SVItemScrollBase.h"
#include "Scenes/Shops/TradeSaleScene.h"
#include "engine/base/Ref.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"
#include "tools/resgen/BuildResources.h"

namespace {

// Taken in turn by i % 6, so the 96 eggs are 16 of each type.
constexpr std::uint32_t kEggs[] = {12110001, 12120002, 12130003, 12140001, 12150002, 12160003};
constexpr std::uint32_t kPets[] = {3010001, 3010002, 3010003, 3020001, 3020002};
constexpr std::uint32_t kWorn = 10021004;

// Adds nothing to the base class; it gives the benchmarks a plain list to build without a scene
// around it.
class ItemList : public SVItemScrollBase {};

// The main character and 19 pets; 96 eggs in the bag and an item worn by each pet.
std::vector<SItemInfoToClient> fillStore() {
    resgen::useBuildResources();
    GlobalData::releaseData();
    GlobalData* data = GlobalData::sharedData();
    // Loaded during the set-up, so the first timed build does not pay for reading the sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(TradeSaleScene::kFrameSheet);
    std::vector<SItemInfoToClient> items;
    for (std::uint16_t key = 0; key < 20; ++key) {
        SNPCStateInfoToClient pet{};
        pet.key = key;
        pet.npcType = key == 0 ? 2004001 : kPets[key % 5];
        pet.level = 10u + key;
        data->addNPCStateInfo(pet);
        SItemInfoToClient worn{};
        worn.itemType = kWorn;
        // The first of the five worn positions of each pet: key 3 wears its item at 15. The last
        // one is 95, which keeps clear of the eggs from 100 on.
        worn.position = static_cast<std::uint16_t>(key * 5);
        items.push_back(worn);
    }
    for (std::uint16_t i = 0; i < 96; ++i) {
        SItemInfoToClient egg{};
        egg.itemType = kEggs[i % 6];
        egg.position = static_cast<std::uint16_t>(100 + i);
        items.push_back(egg);
    }
    // The store and the returned vector hold the same 116 items, 20 worn and 96 eggs. The chooser
    // works from the store and the item list from the vector.
    for (const SItemInfoToClient& item : items) data->addItemInfo(item);
    // Runs after all pets and items are in, so that the cached details take the worn items into
    // account.
    data->updateAllNPCDetailCacheInfo();
    return items;
}

// Ends a benchmark once its views are dropped. Waiting and cancelling come before the drain, so
// image loads started by the views do not run on into the next benchmark.
void done() {
    engine::TextureCache::getInstance()->waitForAsyncLoads();
    engine::TextureCache::getInstance()->cancelAsyncLoads();
    engine::AutoreleasePool::shared().drain();
}

// Gives the total time of all runs, not the mean. The pool is drained inside the timed part, as in
// the benchmark loops, so freeing the views of a build counts as part of its cost.
template <class Build>
double secondsOf(int runs, Build build) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        build();
        engine::AutoreleasePool::shared().drain();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SaleChooser(benchmark::State& state) {
    const std::vector<SItemInfoToClient> items = fillStore();
    // The RefPtr holds its own reference, so draining the pool after each build leaves the page
    // alive.
    engine::RefPtr<TradeSaleScene> page(TradeSaleScene::create());
    for (auto _ : state) {
        page->updatePetList();
        benchmark::DoNotOptimize(page->getChooserView());
        engine::AutoreleasePool::shared().drain();
    }
    state.counters["entries"] = static_cast<double>(page->getSellableGoods().size());
    ItemList list;
    // Both builds get the same number of runs, so it cancels out of the ratio: 30 ms against 20 ms
    // gives 1.5, within the goal of 2. This happens after the benchmark loop and is not part of
    // its reported time.
    constexpr int kRuns = 20;
    const double chooser = secondsOf(kRuns, [&] { page->updatePetList(); });
    const double itemList = secondsOf(kRuns, [&] {
        // The content height is 116 * 51 = 5916, one step of 51 for each item. The 116 has to
        // follow the number of items that fillStore returns.
        list.createItemScrollView(items, engine::Size(150, 200), engine::Size(150, 116 * 51), 116, false);
    });
    state.counters["vs_item_list"] = chooser / itemList;
    list.removeItemScrollView();
    // Gives up the page before done() drains the pool and before the data it was built from is
    // released.
    page = nullptr;
    done();
    GlobalData::releaseData();
}
BENCHMARK(BM_SaleChooser)->Unit(benchmark::kMillisecond);

void BM_ItemList(benchmark::State& state) {
    const std::vector<SItemInfoToClient> items = fillStore();
    ItemList list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            list.createItemScrollView(items, engine::Size(150, 200), engine::Size(150, 116 * 51), 116, false));
        engine::AutoreleasePool::shared().drain();
    }
    // A fixed number, not read from the list: change it together with fillStore and the sizes
    // above.
    state.counters["entries"] = 116;
    list.removeItemScrollView();
    done();
    GlobalData::releaseData();
}
BENCHMARK(BM_ItemList)->Unit(benchmark::kMillisecond);

}  // namespace
