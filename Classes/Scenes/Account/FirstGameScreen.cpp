/*
 * Picks the next scene's name by ordered tests; a consulted, non-empty pet list beats the map
 * flag.
 */
#include "Scenes/Account/FirstGameScreen.h"

#include "Data/GlobalData.h"

const char* firstGameScreen(bool consultEggs) {
    GlobalData* data = GlobalData::sharedData();
    if (consultEggs && !data->getPetList().empty()) return "CatchPetScene";
    if (data->forceWorldMap()) return "WorldMapScene";
    return "MainScene";
}
