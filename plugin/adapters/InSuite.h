// InSuite.h — the plug-in's selection suite: the current selection in one form whatever the
// user selected (frames on the layout, a text range with the frame that shows its start, or a
// table-cell focus). An abstract part forwards to the concrete part of the selection's kind;
// the layout and text parts also tell the selection's observers when the plug-in's set-data
// command changed a selected item.
#pragma once
#include <memory>
#include <vector>

#include "layouthost/LHInterface.h"
#include "layouthost/LHSelectionSuites.h"

// The focus of a table-cell selection: the table and its selected cells.
struct InCellFocus {
    lh::UIDRef table;
    lh::CellRange cells;
};

// Selection kinds the suite reports.
enum : short { kInSuiteLayoutOrTable = 0, kInSuiteText = 1 };

class IInSuite {
public:
    virtual ~IInSuite() = default;
    // The selection as items, kind, text range and an extra object (the cell focus of a
    // table selection); what a part does not know it leaves as it was.
    virtual void GetUIDList(lh::UIDList& items, short& kind, long& start, long& end, std::shared_ptr<InCellFocus>& extra) = 0;
};

// What the concrete parts share: the selection-extension side.
class InSuiteCSB : public IInSuite {
public:
    // The part's own view of the selection.
    virtual lh::UIDList GetTarget(short& kind, long& start, long& end) = 0;
    void Startup() {}
    void Shutdown() {}
    void SelectionChanged() {}
    // Adds the plug-in's data change to `changes` when the set-data command that sent the
    // message worked on an item of this part's target.
    void SelectionAttributeChanged(lh::SelectionAttributes& changes, int32_t protocol, const lh::BroadcastMessage& message);
    void HandleIntegratorSuiteMessage() {}
    std::vector<int32_t> CreateObserverProtocolCollection();
    // 1 when `items` are of the target's database and one of them is in the target.
    int16_t IntersectsTarget(const lh::UIDList& items);
};

class InSuiteLayoutCSB final : public InSuiteCSB {
public:
    void GetUIDList(lh::UIDList& items, short& kind, long& start, long& end, std::shared_ptr<InCellFocus>& extra) override;
    lh::UIDList GetTarget(short& kind, long& start, long& end) override;
};

class InSuiteTextCSB final : public InSuiteCSB {
public:
    void GetUIDList(lh::UIDList& items, short& kind, long& start, long& end, std::shared_ptr<InCellFocus>& extra) override;
    lh::UIDList GetTarget(short& kind, long& start, long& end) override;
};

class InSuiteTableCSB final : public InSuiteCSB {
public:
    void GetUIDList(lh::UIDList& items, short& kind, long& start, long& end, std::shared_ptr<InCellFocus>& extra) override;
    lh::UIDList GetTarget(short& kind, long& start, long& end) override;
    int16_t CanShowPrnSelDialog();
    void StoreSelectionData() {}
};

// The abstract part: asks the concrete part of the current selection.
class InSuiteASB final : public IInSuite {
public:
    InSuiteASB(InSuiteLayoutCSB& layout, InSuiteTextCSB& text, InSuiteTableCSB& table)
        : mLayout(layout), mText(text), mTable(table)
    {
    }
    void GetUIDList(lh::UIDList& items, short& kind, long& start, long& end, std::shared_ptr<InCellFocus>& extra) override;

private:
    InSuiteLayoutCSB& mLayout;
    InSuiteTextCSB& mText;
    InSuiteTableCSB& mTable;
};

// Passes the host's selection-extension calls to a concrete part.
template <class Part>
class SelectionExt final : public lh::SelectionExtension {
public:
    explicit SelectionExt(Part& part) : mPart(part) {}
    void Startup() override { mPart.Startup(); }
    void Shutdown() override { mPart.Shutdown(); }
    void SelectionAttributeChanged(lh::SelectionAttributes& changes, int32_t protocol,
                                   const lh::BroadcastMessage& message) override
    {
        mPart.SelectionAttributeChanged(changes, protocol, message);
    }
    std::vector<int32_t> CreateObserverProtocolCollection() override { return mPart.CreateObserverProtocolCollection(); }

private:
    Part& mPart;
};

// The suite on the host's selection; the adapters ask it through the abstract part.
IInSuite* inQuerySelectionSuite();
// The concrete parts as the host's selection architecture holds them (tests ask them alone).
InSuiteLayoutCSB& inLayoutSuitePart();
InSuiteTextCSB& inTextSuitePart();
InSuiteTableCSB& inTableSuitePart();
// The layout and text parts join the host's selection extensions (at plug-in load) and leave
// them again.
void inRegisterSelectionSuite();
void inUnregisterSelectionSuite();
