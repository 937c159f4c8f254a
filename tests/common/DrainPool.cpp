// Linked into every test program: objects autoreleased by a test that ran no
// frame are released after it, as the frame loop would.
#include <gtest/gtest.h>

#include "engine/base/Ref.h"

namespace {
class DrainPool : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::AutoreleasePool::shared().drain(); }
};

const bool g_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainPool());
    return true;
}();
}  // namespace
