#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "support/ScreenTest.h"

// The screen side of a menu: a target that records its senders.
class Receiver : public engine::Ref {
public:
    void pressed(engine::Ref* sender) { senders.push_back(sender); }
    std::vector<engine::Ref*> senders;
};

// A screen test with a receiver for the items it builds, released after it.
class ReceiverScreenTest : public testkit::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        receiver = new Receiver();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        receiver->release();
    }

    Receiver* receiver = nullptr;
};
