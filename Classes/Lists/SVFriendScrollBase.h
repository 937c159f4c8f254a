#pragma once

#include <cstdint>
#include <vector>

#include "Data/ServerRecords.h"
#include "Lists/SVFriendCell.h"
#include "Lists/SVScrollSupport.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/ui/ScrollView.h"

class SVFriendScrollBase;

// The menu target of the friend list's cells, so that a tap reaches the mix-in.
class SVFriendScrollBaseRespoder : public engine::Ref {
public:
    explicit SVFriendScrollBaseRespoder(SVFriendScrollBase* owner) : m_pOwner(owner) {}
    // The menu callback of every cell; the sender's tag is the friend key.
    void selectFriendList(engine::Ref* sender);
    void setOwner(SVFriendScrollBase* owner) { m_pOwner = owner; }

private:
    SVFriendScrollBase* m_pOwner;  // not owned
};

// Mixed into a screen: a vertical list of the player's friends. A tap on a
// cell remembers its key and calls onFriendScrollViewSelected with the cell;
// the cells keep no selection look, so a cell fires again on every tap.
class SVFriendScrollBase {
public:
    SVFriendScrollBase();
    virtual ~SVFriendScrollBase();
    SVFriendScrollBase(const SVFriendScrollBase&) = delete;
    SVFriendScrollBase& operator=(const SVFriendScrollBase&) = delete;

    virtual bool onFriendScrollViewDefaultSelected() { return false; }
    virtual void onFriendCellCreated(SVFriendCell*) {}
    virtual void onFriendScrollViewSelected(SVFriendCell*) {}
    // False vetoes the selection of that friend key.
    virtual bool beforeSelectedFriendScrollView(unsigned long) { return true; }
    // For the screen's own use; the list never calls it.
    virtual void afterSelectedFriendScrollView(unsigned long) {}

    // Builds the list from the first count records, replacing the view of an
    // earlier build (taken off its parent). Null for count 0.
    engine::ScrollView* createFriendScrollView(std::vector<SFriendInfoToClient> records, const engine::Size& viewSize,
                                               const engine::Size& containerSize, unsigned int count, bool animate);
    // Over the player's whole friend list, or its first count friends.
    engine::ScrollView* createFriendScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                               bool animate);
    engine::ScrollView* createFriendScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                               unsigned int count, bool animate);

    // Selects the friend with that id as a tap does; nothing is called when no cell has it.
    void selectFriendListItem(unsigned int friendKey);
    void selectFriendList(engine::Ref* sender);

    engine::ScrollView* getFriendScrollView() const { return m_listFriend.view.get(); }
    void removeFriendScrollView();
    engine::Array* getFriendCells() const { return m_listFriend.cells.get(); }
    // The friend key selected last; 0 before any.
    std::uint32_t getSelectedFriendID() const { return m_nSelectedFriendID; }
    void setSelectedFriendID(std::uint32_t friendKey) { m_nSelectedFriendID = friendKey; }

protected:
    svscroll::ListState m_listFriend;
    engine::RefPtr<SVFriendScrollBaseRespoder> m_pFriendResponder;
    std::uint32_t m_nSelectedFriendID = 0;
};
