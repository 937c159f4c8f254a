#pragma once

#include <cstdint>
#include <vector>

#include "Data/DetailRecords.h"
#include "Data/ServerRecords.h"
#include "Lists/SVPetCell.h"
#include "Lists/SVScrollSupport.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/ui/ScrollView.h"

class SVPetScrollBase;

// The menu target of the pet list's cells, so that a tap reaches the mix-in.
class SVPetScrollBaseRespoder : public engine::Ref {
public:
    explicit SVPetScrollBaseRespoder(SVPetScrollBase* owner) : m_pOwner(owner) {}
    // The menu callback of every cell; the sender's tag is the pet id.
    void selectPetList(engine::Ref* sender);
    void setOwner(SVPetScrollBase* owner) { m_pOwner = owner; }

private:
    SVPetScrollBase* m_pOwner;  // not owned
};

// Mixed into a screen: a vertical list of owned pets with one selected entry.
// Two screens list stages with it, filling only the id of each record and
// dressing the cells themselves in onPetCellCreated.
// The screen builds the list whenever its data changes, places the returned
// view and adds it to its layer, and overrides the hooks to react to a choice.
// A tap on a cell selects it (shown highlighted and disabled, the others
// normal), remembers its id and calls onPetScrollViewSelected once.
class SVPetScrollBase {
public:
    SVPetScrollBase();
    virtual ~SVPetScrollBase();
    SVPetScrollBase(const SVPetScrollBase&) = delete;
    SVPetScrollBase& operator=(const SVPetScrollBase&) = delete;

    // Whether the first entry is selected as the list is built.
    virtual bool onPetScrollViewDefaultSelected() { return true; }
    // Each cell as it is built, with the pet's detail, to decorate it.
    virtual void onPetCellCreated(SVPetCell*, GLOBAL_NPC_DETAIL_INFO) {}
    // The pet with that id was selected.
    virtual void onPetScrollViewSelected(unsigned long) {}
    // False vetoes the selection of that id.
    virtual bool beforeSelectedPetScrollView(unsigned long) { return true; }
    // For the screen's own use; the list never calls it.
    virtual void afterSelectedPetScrollView(unsigned long) {}

    // Builds the list from the first count records, replacing the view of an
    // earlier build (taken off its parent). Null for count 0. The caller
    // places the view and adds it to its layer.
    engine::ScrollView* createPetScrollView(std::vector<SNPCStateInfoToClient> records, const engine::Size& viewSize,
                                            const engine::Size& containerSize, unsigned int count, bool animate);
    // Over the player's whole pet list, or its first count pets.
    engine::ScrollView* createPetScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                            bool animate);
    engine::ScrollView* createPetScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                            unsigned int count, bool animate);

    // Selects the entry of that id as a tap does.
    void selectPetListItem(unsigned long petId);
    // The tap (or selectPetListItem) on the cell whose tag is the sender's.
    void selectPetList(engine::Ref* sender);

    engine::ScrollView* getPetScrollView() const { return m_listPet.view.get(); }
    // Takes the view of the last build off its parent and forgets it; the selection stays.
    void removePetScrollView();
    engine::Array* getPetCells() const { return m_listPet.cells.get(); }
    // The pet id selected last; 0xffff before any.
    std::uint32_t getSelectedPetID() const { return m_nSelectedPetID; }
    void setSelectedPetID(std::uint32_t petId) { m_nSelectedPetID = petId; }

protected:
    svscroll::ListState m_listPet;
    engine::RefPtr<SVPetScrollBaseRespoder> m_pPetResponder;
    std::uint32_t m_nSelectedPetID = svscroll::kNoneSelected;
};
