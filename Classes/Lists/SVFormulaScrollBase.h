#pragma once

#include <cstdint>
#include <vector>

#include "Data/ConfigRecordsItems.h"
#include "Lists/SVFormulaCell.h"
#include "Lists/SVScrollSupport.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

class SVFormulaScrollBase;

// The menu target of the formula list's use buttons, so that a tap reaches the mix-in.
class SVFormulaScrollBaseRespoder : public engine::Ref {
public:
    explicit SVFormulaScrollBaseRespoder(SVFormulaScrollBase* owner) : m_pOwner(owner) {}
    // The menu callback of every use button; the sender's tag is the "FormulaID".
    void selectFormulaList(engine::Ref* sender);
    void setOwner(SVFormulaScrollBase* owner) { m_pOwner = owner; }

private:
    SVFormulaScrollBase* m_pOwner;  // not owned
};

// Mixed into a screen: a vertical list of refining formulas, each a picture
// with a use button beside it. The first record lies at the bottom of the
// container and the view opens on its top. A tap on a use button calls
// onFormulaScrollViewSelected with the button, again on every tap.
class SVFormulaScrollBase {
public:
    static constexpr const char* kUseButtonFrame = "OFS_btnUse_Normal.png";

    SVFormulaScrollBase();
    virtual ~SVFormulaScrollBase();
    SVFormulaScrollBase(const SVFormulaScrollBase&) = delete;
    SVFormulaScrollBase& operator=(const SVFormulaScrollBase&) = delete;

    // The list never selects an entry by itself, whatever this answers.
    virtual bool onFormulaScrollViewDefaultSelected() { return false; }
    // The list never calls it.
    virtual void onFormulaCellCreated(SVFormulaCell*) {}
    // The use button tapped; its tag is the formula's "FormulaID".
    virtual void onFormulaScrollViewSelected(engine::MenuItem*) {}
    // False vetoes the selection of that "FormulaID".
    virtual bool beforeSelectedFormulaScrollView(unsigned long) { return true; }
    // For the screen's own use; the list never calls it.
    virtual void afterSelectedFormulaScrollView(unsigned long) {}

    // Builds the list from the first count records, replacing the view of an
    // earlier build (taken off its parent); an empty view for count 0. The
    // list does not slide in, whatever animate says.
    engine::ScrollView* createFormulaScrollView(std::vector<GLOBAL_FOMULA_INFO> records, const engine::Size& viewSize,
                                                const engine::Size& containerSize, unsigned int count, bool animate);

    // Selects the formula of that "FormulaID" as a tap on its button does.
    void selectFormulaListItem(unsigned int formulaId);
    void selectFormulaList(engine::Ref* sender);

    engine::ScrollView* getFormulaScrollView() const { return m_listFormula.view.get(); }
    void removeFormulaScrollView();
    // The use buttons.
    engine::Array* getFormulaButtons() const { return m_listFormula.cells.get(); }
    // The "FormulaID" selected last; 0 before any.
    std::uint32_t getSelectedFormulaID() const { return m_nSelectedFormulaID; }
    void setSelectedFormulaID(std::uint32_t formulaId) { m_nSelectedFormulaID = formulaId; }

protected:
    svscroll::ListState m_listFormula;
    engine::RefPtr<SVFormulaScrollBaseRespoder> m_pFormulaResponder;
    std::uint32_t m_nSelectedFormulaID = 0;
};
