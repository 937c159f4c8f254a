// The pet detail cache. The stat formula comes with the detail rules; until
// then no detail is computed and the cache stays empty.

#include "GlobalData.h"

void GlobalData::updateNPCDetailCacheInfo(std::uint32_t) {}

void GlobalData::updateAllNPCDetailCacheInfo() {}

void GlobalData::deleteNPCDetailCacheInfo(std::uint32_t) {}
