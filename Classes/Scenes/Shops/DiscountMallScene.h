#pragma once

#include <string>
#include <vector>

#include "CoreFramework/CFLabelStroke.h"
#include "Scenes/Shops/StonesMall.h"

namespace coreframework {
class CFDate;
}

// The discount mall, open while the operation event 1201 runs: the goods of
// the mall's fifth tab, every one priced with the first row's discount, and
// the time left until the event ends. Reached from the other shops' tabs.
class DiscountMallScene : public LayoutScreen<DiscountMallScene, StonesMallLayer> {
public:
    static constexpr const char* kClassName = "DiscountMallScene";
    static constexpr std::int32_t kTab = 5;
    static constexpr std::uint32_t kOperationID = 1201;

    DiscountMallScene();

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    // Writes the time left into m_lblRemainTime.
    void updateRemainTime();

    // "还剩下dd天HH小时" of the whole days and the hours left from `now` to
    // `end`; 0 and 0 once the end has passed. Empty without either date.
    static std::string remainTimeText(const coreframework::CFDate* end, const coreframework::CFDate* now);

protected:
    float discountOf(const Goods& goods) const override;
    std::vector<Tab> tabs() const override;
    // The pop-up checks the price the cell shows.
    void priceGoods(GLOBAL_ITEM_DETAIL_INFO& detail, const Row& row, std::size_t index) const override;
    void onShopLoaded() override;

private:
    engine::RefPtr<coreframework::CFLabelStroke> m_lblRemainTime;
};

using DiscountMallSceneLoader = DiscountMallScene::Loader;
