/*
 * Creates the single store on demand and drops the creating reference on release.
 */
#include "GlobalData.h"

namespace {
GlobalData* g_sharedData = nullptr;
}

GlobalData* GlobalData::sharedData() {
    if (!g_sharedData) g_sharedData = new GlobalData();
    return g_sharedData;
}

void GlobalData::releaseData() {
    GlobalData* data = g_sharedData;
    // Cleared first, so code running during the release cannot get the dying store.
    g_sharedData = nullptr;
    if (data) data->release();
}

GlobalData::GlobalData() { loadConfigCatalogue(m_tables); }

GlobalData::~GlobalData() {
    for (auto& table : m_tables) table.reset();
}
