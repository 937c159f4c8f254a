// Arbitrary bytes as a configuration table: the loader, which scans 64 bytes
// at a time, must make of them exactly the header, rows and cells the scanner
// before it made byte by byte (tests/data/ConfigScanOracle.h). Besides the
// sanitizers' checks, any difference aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Ref.h"
#include "tests/data/ConfigScanOracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!(configoracle::load(bytes) == configoracle::scan(bytes))) {
        std::fprintf(stderr, "the loader and the byte-by-byte scanner differ on %zu bytes\n", size);
        std::abort();
    }
    engine::AutoreleasePool::shared().drain();
    return 0;
}
