#pragma once

#include <cstdint>
#include <vector>

#include "Data/ServerRecords.h"
#include "Lists/SVMailCell.h"
#include "Lists/SVScrollSupport.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/ui/ScrollView.h"

class SVMailScrollBase;

// The menu target of the mail list's cells, so that a tap reaches the mix-in.
class SVMailScrollBaseRespoder : public engine::Ref {
public:
    explicit SVMailScrollBaseRespoder(SVMailScrollBase* owner) : m_pOwner(owner) {}
    // The menu callback of every cell; the sender's tag is the mail id.
    void selectMailList(engine::Ref* sender);
    void setOwner(SVMailScrollBase* owner) { m_pOwner = owner; }

private:
    SVMailScrollBase* m_pOwner;  // not owned
};

// Mixed into a screen: a vertical list of the player's mails with one
// selected entry. A tap on a cell selects it (highlighted and disabled, the
// others normal), remembers its mail id and calls onMailScrollViewSelected
// with the cell.
class SVMailScrollBase {
public:
    SVMailScrollBase();
    virtual ~SVMailScrollBase();
    SVMailScrollBase(const SVMailScrollBase&) = delete;
    SVMailScrollBase& operator=(const SVMailScrollBase&) = delete;

    virtual bool onMailScrollViewDefaultSelected() { return true; }
    virtual void onMailCellCreated(SVMailCell*) {}
    virtual void onMailScrollViewSelected(SVMailCell*) {}
    // False vetoes the selection of that mail id.
    virtual bool beforeSelectedMailScrollView(unsigned long) { return true; }
    // For the screen's own use; the list never calls it.
    virtual void afterSelectedMailScrollView(unsigned long) {}

    // Builds the list from the first count records, replacing the view of an
    // earlier build (taken off its parent). Null for count 0.
    engine::ScrollView* createMailScrollView(std::vector<SMailInfoToClent> records, const engine::Size& viewSize,
                                             const engine::Size& containerSize, unsigned int count, bool animate);
    // Over the player's whole mail list, or its first count mails.
    engine::ScrollView* createMailScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                             bool animate);
    engine::ScrollView* createMailScrollView(const engine::Size& viewSize, const engine::Size& containerSize,
                                             unsigned int count, bool animate);

    // Selects the mail with that id as a tap does; nothing is called when no cell has it.
    void selectMailListItem(unsigned int mailId);
    void selectMailList(engine::Ref* sender);

    engine::ScrollView* getMailScrollView() const { return m_listMail.view.get(); }
    void removeMailScrollView();
    engine::Array* getMailCells() const { return m_listMail.cells.get(); }
    // The mail id selected last; 0xffff before any.
    std::uint32_t getSelectedMailID() const { return m_nSelectedMailID; }
    void setSelectedMailID(std::uint32_t mailId) { m_nSelectedMailID = mailId; }

protected:
    svscroll::ListState m_listMail;
    engine::RefPtr<SVMailScrollBaseRespoder> m_pMailResponder;
    std::uint32_t m_nSelectedMailID = svscroll::kNoneSelected;
};
