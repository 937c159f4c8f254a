/*
 * Answers yes only for a non-zero id that the area data holds and the avatar has reached.
 */
#include "Scenes/Town/TownNeighbours.h"

#include "Data/GlobalData.h"

namespace townneighbours {

bool checkAreaOpened(std::uint32_t areaId) {
    GlobalData* data = GlobalData::sharedData();
    return data->getAreaInfo(areaId).AreaID == areaId && areaId != 0 && areaId <= data->getAvatarInfo().currentArea;
}

}  // namespace townneighbours
