#pragma once

#include <cstdint>

// What the town asks of the screens around it that are not built yet: the
// few answers it needs from other screens. Each screen, when it lands,
// replaces its line here with a call of its own.
namespace townneighbours {

// Whether the area may be entered (WorldMapScene::checkAreaOpened): here an
// area of Area.txt up to the avatar's.
bool checkAreaOpened(std::uint32_t areaId);

}  // namespace townneighbours
