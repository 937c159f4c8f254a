// The battle screen: one frame of a battle at its busiest (six animated
// units, three flights in the air, a figure rising over every unit) against
// an idle battle frame (the six units standing), aiming at 3x at most; and
// building the screen for a record of 200 skill commands (two effects each,
// cached when the screen is made), per command, against one effect's
// creation, aiming at 3x at most.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "Data/GlobalData.h"
#include "Scenes/Battles/BattleScene.h"
#include "Shell/SaveData.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/ui/AnimationPacker.h"
#include "tools/resgen/BuildResources.h"

namespace {

constexpr std::uint32_t kPlainSkill = 1001;  // casting and hit effects
constexpr const char* kEffect = "Effect/hero_sword/hero_sword.xml";
constexpr const char* kFlight = "Effect/wind/wind.xml";

SBattleUnitInfo unit(std::uint32_t npcType) {
    SBattleUnitInfo u{};
    u.npcType = npcType;
    u.level = 10;
    u.hp[0] = u.hp[1] = 500;
    u.sp[0] = u.sp[1] = 100;
    u.attack = 100;
    u.defence = 50;
    return u;
}

// The store on the shipped tables with three animated units a side and
// `commands` skill commands.
void prepare(std::size_t commands) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->getOpenGLView()->setFrameSize(480, 320);
    director->getOpenGLView()->setDesignResolutionSize(480, 320, engine::View::Policy::ShowAll);
    resgen::useBuildResources();
    static const std::string data = [] {
        char folder[] = "/tmp/fc-battle-bench.XXXXXX";
        return std::string(::mkdtemp(folder));
    }();
    engine::UserDefault::getInstance()->setStoragePath(data);
    SaveData::sharedData()->setMusicEnabled(false);
    SaveData::sharedData()->setSoundEnabled(false);
    GlobalData::releaseData();
    GlobalData* store = GlobalData::sharedData();
    SPlayerBattleInfoToClient setup{};
    setup.side0.ownerId = 10001;
    const std::uint32_t left[3] = {3010002, 3020002, 3030002};
    const std::uint32_t right[3] = {5000002, 5000003, 5000004};
    for (int i = 0; i < 3; ++i) {
        setup.side0.units[i] = unit(left[i]);
        setup.side1.units[i] = unit(right[i]);
    }
    store->setBattleInfo(setup);
    store->clearBattleCommand();
    for (std::size_t i = 0; i < commands; ++i)
        store->addBattleCommand(SCOMMAND{BATTLE_COMMAND_SKILL, kPlainSkill, 10, 20, 0});
}

// A battle screen on the stage on a fake clock, its tick stopped so that
// every frame shows the same.
struct Battle {
    Battle() {
        prepare(1);
        engine::Director* director = engine::Director::getInstance();
        director->setClock([this] { return now; });
        engine::Scene* scene = BattleScene::scene();
        screen = static_cast<BattleScene*>(scene->getChildAt(0));
        screen->unschedule(schedule_selector(BattleScene::tick));
        director->runWithScene(scene);
        step();
    }
    ~Battle() {
        engine::Director::getInstance()->reset();
        GlobalData::releaseData();
        engine::AnimationPacker::getInstance()->freeAllAnimations();
    }
    void step() {
        now += 1.0 / 60.0;
        engine::Director::getInstance()->mainLoop();
    }
    // Three flights from the left to the right units, over and again, and a
    // figure rising over every unit (a three-digit damage, as the battles of
    // the tours deal).
    void busy() {
        for (int i = 0; i < 3; ++i) {
            AnimateEffect* flight = AnimateEffect::create(kFlight);
            const engine::Point from = screen->getLeftUnits()[i]->getPosition();
            const engine::Point to = screen->getRightUnits()[i]->getPosition();
            flight->setScale(1.7f);
            flight->setPosition(from);
            flight->playEffect(true);
            flight->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::MoveTo::create(0.3f, to), engine::Place::create(from))));
            screen->addChild(flight, BattleScene::kEffectZ);
        }
        for (const auto* side : {&screen->getLeftUnits(), &screen->getRightUnits()}) {
            for (const engine::RefPtr<Character>& c : *side) {
                engine::Sprite* figure = Character::createBattleFontSprite(-228, false, -2);
                figure->setPosition(0, c->getBarTop());
                figure->runAction(engine::RepeatForever::create(
                    engine::Sequence::create(engine::MoveBy::create(0.6f, engine::Point(0, 15)),
                                             engine::MoveBy::create(0.f, engine::Point(0, -15)))));
                c->addChild(figure);
            }
        }
        step();
    }

    double now = 0.0;
    BattleScene* screen = nullptr;
};

void BM_BattleIdleFrame(benchmark::State& state) {
    Battle battle;
    for (auto _ : state) battle.step();
}
BENCHMARK(BM_BattleIdleFrame);

void BM_BattleBusiestFrame(benchmark::State& state) {
    Battle battle;
    battle.busy();
    for (auto _ : state) battle.step();
}
BENCHMARK(BM_BattleBusiestFrame);

// Per command: the items are the record's commands.
void BM_BattleScreenCreation200Commands(benchmark::State& state) {
    prepare(200);
    for (auto _ : state) {
        engine::RefPtr<BattleScene> screen(BattleScene::create());
        engine::AutoreleasePool::shared().drain();
        benchmark::DoNotOptimize(screen.get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200);
    engine::Director::getInstance()->reset();
    GlobalData::releaseData();
}
BENCHMARK(BM_BattleScreenCreation200Commands)->Unit(benchmark::kMillisecond);

void BM_AnimateEffectCreate(benchmark::State& state) {
    prepare(0);
    for (auto _ : state) {
        engine::RefPtr<AnimateEffect> effect(AnimateEffect::create(kEffect));
        engine::AutoreleasePool::shared().drain();
        benchmark::DoNotOptimize(effect.get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    engine::Director::getInstance()->reset();
    GlobalData::releaseData();
}
BENCHMARK(BM_AnimateEffectCreate);

}  // namespace
