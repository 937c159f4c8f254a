/*
 * Builds the mission list by handing svscroll::buildCellList one function that makes a cell and
 * one that selects the first entry. The mission key travels as the cell's tag, so taps and
 * selectMissionListItem take one path: responder, veto hook, then selectAmong over the built
 * cells. The responder stands between cells and list because a cell can outlive the screen that
 * mixes the list in.
 */
#include "Lists/SVMissionScrollBase.h"

#include <algorithm>

#include "Data/GlobalData.h"
#include "engine/core/Node.h"

using namespace engine;

namespace {

// Cells 6 points apart.
const svscroll::CellLayout kLayout{78, -6};

}  // namespace

void SVMissionScrollBaseRespoder::selectMissionList(Ref* sender) {
    if (m_pOwner) m_pOwner->selectMissionList(sender);
}

SVMissionScrollBase::SVMissionScrollBase() : m_pMissionResponder(new SVMissionScrollBaseRespoder(this)) {
    // new leaves one reference and the RefPtr takes its own; dropping the first makes the RefPtr
    // the sole owner.
    m_pMissionResponder->release();
}

SVMissionScrollBase::~SVMissionScrollBase() {
    // A cell or view held elsewhere may still send a tap later. With the owner cleared the
    // responder ignores it.
    m_pMissionResponder->setOwner(nullptr);
    m_listMission.detachCells();
}

ScrollView* SVMissionScrollBase::createMissionScrollView(std::vector<SMissionInfo> records, const Size& viewSize,
                                                         const Size& containerSize, unsigned int count, bool animate) {
    // Compared as size_t before narrowing. Asking for 10 with 3 records builds 3, so makeCell
    // cannot index past the end.
    count = static_cast<unsigned int>(std::min<std::size_t>(count, records.size()));
    GlobalData* data = GlobalData::sharedData();
    auto makeCell = [&](unsigned int i) -> MenuItem* {
        const SMissionInfo& mission = records[i];
        const GLOBAL_MISSION_INFO row = data->getMissionInfo(mission.missionId);
        SVMissionCell* cell =
            SVMissionCell::create(recordText(row.MissionName), mission.state, m_pMissionResponder.get(),
                                  menu_selector(SVMissionScrollBaseRespoder::selectMissionList));
        if (!cell) return nullptr;
        // The tag is the mission's key, while missionId above only looks up the row with the name.
        cell->setTag(svscroll::tagOfId(mission.key));
        onMissionCellCreated(cell);
        return cell;
    };
    // Runs before the cell is in the array, so selectAmong could not find it and the look is set
    // directly. The veto hook is not asked here, and the selected hook runs before the key is
    // stored.
    auto selectFirst = [&](MenuItem* cell) {
        if (!onMissionScrollViewDefaultSelected()) return;
        svscroll::showSelected(cell, true);
        onMissionScrollViewSelected(static_cast<SVMissionCell*>(cell));
        m_nSelectedMissionID = svscroll::idOfTag(cell->getTag());
    };
    return svscroll::buildCellList(m_listMission, viewSize, containerSize, count, animate, kLayout, makeCell,
                                   selectFirst);
}

ScrollView* SVMissionScrollBase::createMissionScrollView(const Size& viewSize, const Size& containerSize,
                                                         bool animate) {
    std::vector<SMissionInfo> missions = GlobalData::sharedData()->getMissionList();
    // Read before the move below, which leaves the vector's size unspecified.
    const auto count = static_cast<unsigned int>(missions.size());
    return createMissionScrollView(std::move(missions), viewSize, containerSize, count, animate);
}

ScrollView* SVMissionScrollBase::createMissionScrollView(const Size& viewSize, const Size& containerSize,
                                                         unsigned int count, bool animate) {
    return createMissionScrollView(GlobalData::sharedData()->getMissionList(), viewSize, containerSize, count, animate);
}

void SVMissionScrollBase::selectMissionListItem(unsigned int missionKey) {
    if (!m_pMissionResponder) return;
    RefPtr<Node> sender(Node::create());
    sender->setTag(svscroll::tagOfId(missionKey));
    m_pMissionResponder->selectMissionList(sender.get());
}

void SVMissionScrollBase::selectMissionList(Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    if (!beforeSelectedMissionScrollView(svscroll::idOfTag(tag))) return;
    // The key is stored before the hook, so the hook can read it back. A key without a cell leaves
    // the stored key alone but shows every cell unselected.
    svscroll::selectAmong(m_listMission.cells.get(), tag, [&](MenuItem* cell) {
        m_nSelectedMissionID = svscroll::idOfTag(tag);
        onMissionScrollViewSelected(static_cast<SVMissionCell*>(cell));
    });
}

void SVMissionScrollBase::removeMissionScrollView() { m_listMission.removeView(); }
