#pragma once

#include <cstdint>
#include <vector>

#include "Data/ServerRecords.h"
#include "Lists/SVMissionCell.h"
#include "Lists/SVScrollSupport.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/ui/ScrollView.h"

class SVMissionScrollBase;

// The menu target of the mission list's cells, so that a tap reaches the mix-in.
class SVMissionScrollBaseRespoder : public engine::Ref {
public:
    explicit SVMissionScrollBaseRespoder(SVMissionScrollBase* owner) : m_pOwner(owner) {}
    // The menu callback of every cell; the sender's tag is the mission key.
    void selectMissionList(engine::Ref* sender);
    void setOwner(SVMissionScrollBase* owner) { m_pOwner = owner; }

private:
    SVMissionScrollBase* m_pOwner;  // not owned
};

// Mixed into a screen: a vertical list of the player's missions with one
// selected entry. A tap on a cell selects it (highlighted and disabled, the
// others normal), remembers its mission key and calls onMissionScrollViewSelected
// with the cell.
class SVMissionScrollBase {
public:
    SVMissionScrollBase();
    virtual ~SVMissionScrollBase();
    SVMissionScrollBase(const SVMissionScrollBase&) = delete;
    SVMissionScrollBase& operator=(const SVMissionScrollBase&) = delete;

    virtual bool onMissionScrollViewDefaultSelected() { return true; }
    virtual void onMissionCellCreated(SVMissionCell*) {}
    virtual void onMissionScrollViewSelected(SVMissionCell*) {}
    // False vetoes the selection of that mission key.
    virtual bool beforeSelectedMissionScrollView(unsigned long) { return true; }
    // For the screen's own use; the list never calls it.
    virtual void afterSelectedMissionScrollView(unsigned long) {}

    // Builds the list from the first count records, replacing the view of an
    // earlier build (taken off its parent). Null for count 0.
    engine::ScrollView* createMissionScrollView(std::vector<SMissionInfo> records, const engine::Size& viewSize,
                                                const engine::Size& containerSize, unsigned int count, bool animate);
    // Over the player's whole mission list, or its first count missions.
    engine::ScrollView* createMissionScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                                bool animate);
    engine::ScrollView* createMissionScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                                unsigned int count, bool animate);

    // Selects the mission with that id as a tap does; nothing is called when no cell has it.
    void selectMissionListItem(unsigned int missionKey);
    void selectMissionList(engine::Ref* sender);

    engine::ScrollView* getMissionScrollView() const { return m_listMission.view.get(); }
    void removeMissionScrollView();
    engine::Array* getMissionCells() const { return m_listMission.cells.get(); }
    // The mission key selected last; 0xffff before any.
    std::uint32_t getSelectedMissionID() const { return m_nSelectedMissionID; }
    void setSelectedMissionID(std::uint32_t missionKey) { m_nSelectedMissionID = missionKey; }

protected:
    svscroll::ListState m_listMission;
    engine::RefPtr<SVMissionScrollBaseRespoder> m_pMissionResponder;
    std::uint32_t m_nSelectedMissionID = svscroll::kNoneSelected;
};
