#pragma once

#include <gtest/gtest.h>

#include "engine/core/Director.h"

// Boots the director on a fake clock and resets it afterwards.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director()->reset();
        director()->setClock([this] { return m_now; });
        director()->mainLoop();  // the first frame only starts the clock
    }
    void TearDown() override {
        director()->reset();
        director()->setClock(nullptr);
    }
    static engine::Director* director() { return engine::Director::getInstance(); }
    // One frame of `dt` seconds of clock time.
    void step(double dt = 1.0 / 60.0) {
        m_now += dt;
        director()->mainLoop();
    }
    void steps(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) step(dt);
    }

    double m_now = 100.0;
};
