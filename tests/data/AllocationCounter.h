#pragma once

#include <cstddef>

namespace testsupport {
// Number of global operator new calls so far in this program.
std::size_t allocationCount();
}  // namespace testsupport
