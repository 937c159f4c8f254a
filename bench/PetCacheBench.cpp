// The pet detail cache rebuilt for a full roster: 20 pets (the most that
// have worn positions), each wearing five strengthened items, with a full
// bag, fate stones, 45 techs and a spirit value, on the shipped tables.
#include <benchmark/benchmark.h>

#include "Data/GlobalData.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"

namespace {

// One row for each worn slot, with the column picked by key % 4. The pet with key 6 gets
// kEquipment[2][2] = 10224004 in slot 2, at position 6 * 5 + 2 = 32.
constexpr std::uint32_t kEquipment[5][4] = {
    {10021004, 10022004, 10024004, 10014004},  // weapons
    {10121004, 10122004, 10124004, 10114004},  // accessories
    {10221004, 10222004, 10224004, 10214004},  // helmets
    {10321004, 10322004, 10324004, 10314004},  // armour
    {10421004, 10422004, 10424004, 10414004},  // talismans
};
// Picked by key % 5. Key 0 gets a type of its own in fullRoster, so 3010001 first appears at key
// 5.
constexpr std::uint32_t kPets[] = {3010001, 3010002, 3010003, 3020001, 3020002};

SItemInfoToClient item(std::uint32_t type, std::uint16_t position, std::uint8_t level) {
    SItemInfoToClient r{};
    r.itemType = type;
    r.position = position;
    r.strengthenLevel = level;
    return r;
}

// Drops the data of an earlier benchmark before filling the store, so each benchmark starts from
// the same roster. The caller has to release the data again when it is done.
GlobalData* fullRoster() {
    engine::FileUtils::getInstance()->setSearchPaths({std::string(FC_SOURCE_DIR) + "/Resources"});
    GlobalData::releaseData();
    GlobalData* data = GlobalData::sharedData();
    SBuildingInfoToClient buildings{};
    buildings.spirit = 110023;
    data->setBuildingInfo(buildings);
    for (std::uint16_t key = 0; key < 20; ++key) {
        for (std::uint16_t slot = 0; slot < 5; ++slot) {
            // Five positions in a row belong to one pet, so 20 pets fill 0 to 99. The modulo keeps
            // the strengthen level within 0 to 12: key 19 in slot 4 gives 23 % 13 = 10.
            data->addItemInfo(item(kEquipment[slot][key % 4], static_cast<std::uint16_t>(key * 5 + slot),
                                   static_cast<std::uint8_t>((key + slot) % 13)));
        }
        SNPCStateInfoToClient pet{};
        pet.key = key;
        pet.npcType = key == 0 ? 2004001 : kPets[key % 5];
        pet.level = 10u + key;
        // Keys 0, 1 and 2 take formation places 1, 2 and 3; 0 is left for the other pets.
        pet.formationPos = key < 3 ? static_cast<std::uint8_t>(key + 1) : 0;
        for (int i = 0; i < 6; ++i) pet.aptitude[i] = static_cast<std::uint16_t>(20 + key + i);
        const std::uint32_t skills[4] = {2011, 2012, 2013, 2014};
        for (int i = 0; i < 4; ++i) pet.skill[i] = skills[i];
        data->addNPCStateInfo(pet);
    }
    // Starts right behind the last worn position, 99. These 96 items and the 24 of the next loop
    // bring the store to 220 items without a position used twice.
    for (std::uint16_t position = 100; position <= 195; ++position) data->addItemInfo(item(11400106, position, 0));
    for (std::uint16_t position = 196; position <= 219; ++position) data->addItemInfo(item(13010001, position, 0));
    std::uint32_t techs[kTechListCount];
    // Cycles through five ids, 1001010 to 1005010: i = 7 gives 7 % 5 + 1 = 3, so 1003010.
    for (int i = 0; i < kTechListCount; ++i) techs[i] = 1000000u + (i % 5 + 1) * 1000u + 10u;
    data->setTechList(techs, kTechListCount);
    return data;
}

void BM_RebuildAllPetDetails(benchmark::State& state) {
    GlobalData* data = fullRoster();
    for (auto _ : state) {
        data->updateAllNPCDetailCacheInfo();
        benchmark::DoNotOptimize(data);
    }
    // Read after the timed loop, so it costs no measured time, and before the data is released.
    state.counters["pets"] = static_cast<double>(data->getNPCDetailCacheList().size());
    GlobalData::releaseData();
    engine::AutoreleasePool::shared().drain();
}
BENCHMARK(BM_RebuildAllPetDetails)->Unit(benchmark::kMicrosecond);

// One pet, as after a change of one of its fields.
void BM_RebuildOnePetDetail(benchmark::State& state) {
    GlobalData* data = fullRoster();
    // Builds the whole cache once outside the timed loop, so the loop measures a refresh in a
    // filled cache and not the first build.
    data->updateAllNPCDetailCacheInfo();
    for (auto _ : state) {
        // Key 11 is an ordinary pet of the roster: type kPets[1], level 21, items at positions 55
        // to 59 and no formation place.
        data->updateNPCDetailCacheInfo(11);
        benchmark::DoNotOptimize(data);
    }
    GlobalData::releaseData();
    engine::AutoreleasePool::shared().drain();
}
BENCHMARK(BM_RebuildOnePetDetail)->Unit(benchmark::kMicrosecond);

}  // namespace
