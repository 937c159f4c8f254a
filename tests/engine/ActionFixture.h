#pragma once

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/actions/Actions.h"
#include "engine/core/Node.h"

// A running scene with one node on it, for driving actions frame by frame.
class ActionFixture : public EngineFixture {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        EngineFixture::SetUp();
        m_scene = engine::Scene::create();
        m_node = engine::Node::create();
        m_scene->addChild(m_node);
        director()->runWithScene(m_scene);
        step();  // the scene enters
    }

    // Steps frames until the node runs no action; the number of frames, or
    // -1 when it still runs after `limit` frames.
    int framesToFinish(engine::Node* node, double dt = kFrame, int limit = 10000) {
        for (int frame = 1; frame <= limit; ++frame) {
            step(dt);
            if (node->numberOfRunningActions() == 0) return frame;
        }
        return -1;
    }

    engine::Scene* m_scene = nullptr;  // held by the director
    engine::Node* m_node = nullptr;    // held by the scene
};

// An interval action that writes what happens to it into a log:
// "<name> start", "<name> end" for update(1), "<name> stop".
class ProbeAction : public engine::ActionInterval {
public:
    static ProbeAction* create(std::string name, float duration, std::vector<std::string>* log) {
        auto* probe = new ProbeAction();
        probe->m_name = std::move(name);
        probe->m_log = log;
        probe->initWithDuration(duration);
        probe->autorelease();
        return probe;
    }
    void startWithTarget(engine::Node* target) override {
        ActionInterval::startWithTarget(target);
        m_log->push_back(m_name + " start");
    }
    void update(float t) override {
        m_lastT = t;
        if (t == 1.f) m_log->push_back(m_name + " end");
    }
    void stop() override {
        m_log->push_back(m_name + " stop");
        ActionInterval::stop();
    }
    ProbeAction* clone() const override { return create(m_name, m_duration, m_log); }
    ProbeAction* reverse() const override { return create(m_name + "'", m_duration, m_log); }
    float lastT() const { return m_lastT; }

private:
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
    float m_lastT = -1.f;
};

// An instant action that logs "<name> run".
inline engine::CallFunc* logCall(std::vector<std::string>* log, std::string name) {
    return engine::CallFunc::create([log, name] { log->push_back(name + " run"); });
}
