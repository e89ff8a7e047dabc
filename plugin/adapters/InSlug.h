// InSlug.h — CInSlug, a tagged block of bytes the core keeps on a page item, a page or the
// document (object identifier 3): one slot of the slot store on the target, written through
// the set-data command so that the change is one command of the host.
#pragma once
#include <cstdint>
#include <memory>

#include "IOS_Slug.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHTypes.h"

class ZMDataPersist;

class CInSlug final : public IOS_Slug {
public:
    // Kinds of target.
    enum : short { kBoxSlug = 0, kPageSlug = 2, kDocumentSlug = 4, kDocumentSlug2 = 6, kTableCellSlug = 7 };

    void Release() override { delete this; }
    // Binds the target's store: 0 when bound, -1 when the kind names nothing or the target
    // carries no store.
    short Initalize(long target, short kind, unsigned long tag, short dirty) override;
    short Exist() override;
    short SetBytes(void* bytes, unsigned long length) override;
    short GetBytes(void* buffer, unsigned long length) override;
    unsigned long GetLength() override;
    short Dispose() override;

    // The set-data command on the target carrying a copy of its store, with the adapter's
    // dirty flag; null when unbound. The adapter's own entry after the interface's.
    virtual std::unique_ptr<lh::Command> CreateSlugModifyCmd();

    // Set by the table adapter around its queries of a cell: while the flag is 1 every slug
    // that is bound takes the cell (sTabCellCol, sTabCellRow) of table sTableModelUID.
    static int16_t sFromAppFlagFromBoxlink;
    static int32_t sTabCellRow;
    static int32_t sTabCellCol;
    static lh::UID sTableModelUID;

private:
    // The bound target's store as it is now; null when unbound or the document has gone.
    std::unique_ptr<ZMDataPersist> Store();
    // Binds the store of a table's cell: 0, or -1 when the table or the cell is not there.
    short BindCell(lh::Database* db, lh::UID table, long column, long row);
    // Writes or removes a slot of the bound cell straight in its store.
    void ChangeCell(void* bytes, unsigned long length, bool remove);

    int32_t mTag = 0;
    short mKind = -1;
    lh::UID mTarget = lh::kInvalidUID;
    int32_t mDocument = 0;  // the handle of the document bound to; 0 when unbound
    short mDirty = 0;
    bool mBound = false;
    // A cell's store: the table is mTarget.
    bool mCell = false;
    int32_t mCellCol = 0;
    int32_t mCellRow = 0;
};
