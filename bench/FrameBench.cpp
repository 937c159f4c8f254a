// One frame of the loop over a screen-sized tree: 40 layers of 25 nodes each,
// with a running action on every layer and a scheduled update on every tenth
// node; the visit alone, the part of a frame that walks every node; and the
// visit of 200 textured sprites, each drawn through the GL layer; and the same
// for 200 nine-patch sprites.
#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture.h"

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
    Loop() {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setClock([this] { return now; });
        director->runWithScene(screen());
        director->mainLoop();
    }
    ~Loop() { engine::Director::getInstance()->reset(); }
    double now = 0.0;
};

void BM_Frame(benchmark::State& state) {
    Loop loop;
    for (auto _ : state) {
        loop.now += 1.0 / 60.0;
        engine::Director::getInstance()->mainLoop();
    }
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

}  // namespace
