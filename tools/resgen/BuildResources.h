#pragma once

#include <string>
#include <vector>

#include "engine/io/FileUtils.h"

// Resources as a build from this repository has them (link fc_resource_paths):
// the repository's own Resources/ (layouts, tables, plists) first, then the
// placeholder art, sheets, effects and sounds the build generates.
namespace resgen {

inline std::vector<std::string> buildResourcePaths() { return {FC_RESOURCES_DIR "/", FC_GENERATED_RESOURCES_DIR "/"}; }

// Makes the two folders the search paths of the file lookup.
inline void useBuildResources() { engine::FileUtils::getInstance()->setSearchPaths(buildResourcePaths()); }

}  // namespace resgen
