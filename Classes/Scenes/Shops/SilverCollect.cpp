/*
 * Works out silver-collecting allowances, price and yield from GlobalData on every call, so
 * results follow the player's current state.
 */
#include "Scenes/Shops/SilverCollect.h"

#include "Data/GlobalData.h"

namespace silvercollect {

// The cast keeps the subtraction signed: 4 used gives 11, 17 used gives -2.
int freeCollectsLeft() {
    return kFreeCollectsPerDay - static_cast<int>(GlobalData::sharedData()->getAvatarInfo().freeCollectsUsed);
}

int paidCollectsLeft() {
    GlobalData* data = GlobalData::sharedData();
    const auto allowed = static_cast<std::int64_t>(data->getVIPInfo(data->getAccountInfo().vipLevel).TaxesTimes);
    return static_cast<int>(allowed - data->getAvatarInfo().paidCollectsUsed);
}

// The uses so far pick the row, whose two values are added.
std::uint32_t paidCollectPrice() {
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_TIMES_INFO row =
        data->getTimesInfo(data->getTimeID(TIMES_TYPE_COLLECT_SILVER, data->getAvatarInfo().paidCollectsUsed));
    return row.T_Value1 + row.T_Value2;
}

std::uint32_t silverPerCollect() {
    GlobalData* data = GlobalData::sharedData();
    return data->getBuildingDetailInfo(data->getBuildingInfo().mainCity).Coin_Supply_daily;
}

}  // namespace silvercollect
