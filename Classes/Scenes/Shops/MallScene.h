#pragma once

#include <vector>

#include "Scenes/Shops/StonesMall.h"

// The stones mall: the goods of the mall's first tab, hot goods first, some
// for VIP levels only. The town's shop button opens it.
class MallScene : public LayoutScreen<MallScene, StonesMallLayer> {
public:
    static constexpr const char* kClassName = "MallScene";
    static constexpr std::int32_t kTab = 1;

    MallScene();

protected:
    std::vector<Tab> tabs() const override;
};

using MallSceneLoader = MallScene::Loader;
