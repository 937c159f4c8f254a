#pragma once

#include "DataFixture.h"
#include "RecordBytes.h"
#include "engine/core/Director.h"

// A fresh store on the shipped tables per test, on a director with a fake clock.
class StoreFixture : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        director()->reset();
        director()->setClock([this] { return m_now; });
        m_data = GlobalData::sharedData();
    }
    void TearDown() override {
        GlobalData::releaseData();
        director()->reset();
        director()->setClock(nullptr);
        DataFixture::TearDown();
    }
    static engine::Director* director() { return engine::Director::getInstance(); }
    void step(double dt) {
        m_now += dt;
        director()->mainLoop();
    }

    // A mail record: its id and its read state.
    static SMailInfoToClent mail(std::uint32_t id, std::uint8_t read = 0) {
        SMailInfoToClent r{};
        r.mailId = id;
        r.read = read;
        return r;
    }

    GlobalData* m_data = nullptr;
    double m_now = 100.0;
};
