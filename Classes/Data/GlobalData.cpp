#include "Data/GlobalData.h"

namespace {
GlobalData* g_sharedData = nullptr;
}

GlobalData* GlobalData::sharedData() {
    if (!g_sharedData) g_sharedData = new GlobalData();
    return g_sharedData;
}

void GlobalData::releaseData() {
    GlobalData* data = g_sharedData;
    g_sharedData = nullptr;
    if (data) data->release();
}

GlobalData::GlobalData() {
    initPlayerState();
    loadConfigCatalogue(m_tables);
    // Last, once the store is complete: the clock may tick from the next frame.
    startAvatarCDTimer();
}

GlobalData::GlobalData(const ConfigTables& tables) : m_tables(tables) { initPlayerState(); }

GlobalData::~GlobalData() {
    stopAvatarCDTimer();
    for (auto& table : m_tables) table.reset();
}
