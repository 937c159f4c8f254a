#pragma once

#include <cstdint>
#include <vector>

#include "Data/DetailRecords.h"
#include "Data/ServerRecords.h"
#include "Lists/SVItemCell.h"
#include "Lists/SVScrollSupport.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/ui/ScrollView.h"

class SVItemScrollBase;

// The menu target of the item list's cells, so that a tap reaches the mix-in.
class SVItemScrollBaseRespoder : public engine::Ref {
public:
    explicit SVItemScrollBaseRespoder(SVItemScrollBase* owner) : m_pOwner(owner) {}
    // The menu callback of every cell; the sender's tag is the item's position.
    void selectItemList(engine::Ref* sender);
    void setOwner(SVItemScrollBase* owner) { m_pOwner = owner; }

private:
    SVItemScrollBase* m_pOwner;  // not owned
};

// Mixed into a screen: a vertical list of owned items with one selected entry.
// The screen builds the list whenever its data changes, places the returned
// view and adds it to its layer, and overrides the hooks to react to a choice.
// A tap on a cell selects it (shown highlighted and disabled, the others
// normal), remembers its position and calls onItemScrollViewSelected once.
class SVItemScrollBase {
public:
    SVItemScrollBase();
    virtual ~SVItemScrollBase();
    SVItemScrollBase(const SVItemScrollBase&) = delete;
    SVItemScrollBase& operator=(const SVItemScrollBase&) = delete;

    // Whether the first entry is selected as the list is built.
    virtual bool onItemScrollViewDefaultSelected() { return true; }
    // Each cell as it is built, with the item's detail, to decorate it.
    virtual void onItemCellCreated(SVItemCell*, GLOBAL_ITEM_DETAIL_INFO) {}
    // The item at that position was selected.
    virtual void onItemScrollViewSelected(unsigned long) {}
    // False vetoes the selection of that position.
    virtual bool beforeSelectedItemScrollView(unsigned long) { return true; }
    // For the screen's own use; the list never calls it.
    virtual void afterSelectedItemScrollView(unsigned long) {}

    // Builds the list from the first count records, replacing the view of an
    // earlier build (taken off its parent). Null for count 0. The caller
    // places the view and adds it to its layer.
    engine::ScrollView* createItemScrollView(std::vector<SItemInfoToClient> records, const engine::Size& viewSize,
                                             const engine::Size& containerSize, unsigned int count, bool animate);
    // Over the player's whole item list, or its first count items.
    engine::ScrollView* createItemScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                             bool animate);
    engine::ScrollView* createItemScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                             unsigned int count, bool animate);

    // Selects the entry of that position as a tap does.
    void selectItemListItem(unsigned long position);
    // The tap (or selectItemListItem) on the cell whose tag is the sender's.
    void selectItemList(engine::Ref* sender);

    engine::ScrollView* getItemScrollView() const { return m_listItem.view.get(); }
    // Takes the view of the last build off its parent and forgets it; the selection stays.
    void removeItemScrollView();
    engine::Array* getItemCells() const { return m_listItem.cells.get(); }
    // The position selected last; POSITION_NONE before any.
    std::uint32_t getSelectedItemID() const { return m_nSelectedItemID; }
    void setSelectedItemID(std::uint32_t position) { m_nSelectedItemID = position; }

protected:
    svscroll::ListState m_listItem;
    engine::RefPtr<SVItemScrollBaseRespoder> m_pItemResponder;
    std::uint32_t m_nSelectedItemID = POSITION_NONE;
};
