// InBox.h — CInBox, one page item of the front document (object identifier 14): its bounds
// relative to its page (or to its spread when it lies on the pasteboard), moving and resizing
// it, detaching it from its master, its master-page test and moving it to another layer.
#pragma once
#include <cstdint>
#include <vector>

#include "IOS_Box.h"
#include "layouthost/LHDatabase.h"

class CInBox final : public IOS_Box {
public:
    void Release() override { delete this; }
    short Initalize(long box) override;
    short GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) override;
    short SetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) override;
    short MoveTo(IOS_FixedValue* top, IOS_FixedValue* left) override;
    short DeleteMasterPageLink(long page) override;
    short ReSizeHeight(long mode, IOS_FixedValue* delta) override;
    short IsBoxOnMasterPage() override;
    short MoveToLayer(char* name) override;

    // The bounds GetSize gives, as a host rectangle.
    short GetSizeReal(lh::PMRect* bounds);
    // Moves one item by an offset (pasteboard points); the host's error code.
    static lh::ErrorCode CreateAndProcessMoveRelCmd(const lh::UIDRef& item, const lh::PMPoint& offset);
    // Moves one item so that its path bounds' top-left corner lands on the first point.
    static lh::ErrorCode CreateAndProcessMoveAbsoluteCmd(const lh::UIDRef& item, const std::vector<lh::PMPoint>& points);
    // Stroke bounds in pasteboard coordinates: of a page item, of a page, or of a spread (its
    // pasteboard). False when the object has no geometry.
    static bool StrokeBounds(const lh::Database& db, lh::UID uid, lh::PMRect* bounds);
    // Resizes an item to a stroke-bounds height and width, its top-left corner staying.
    static lh::ErrorCode DoSetHeightAndWidth(const lh::UIDRef& item, lh::PMReal height, lh::PMReal width);

    lh::UID GetItem() const { return mItem; }
    lh::UID GetParent() const { return mParent; }

private:
    lh::Database* Document() const;
    short Bounds(lh::PMRect* item, lh::PMRect* parent) const;

    long mDocument = 0;  // handle of the document bound at Initalize; 0: none
    lh::UID mItem = lh::kInvalidUID;
    lh::UID mParent = lh::kInvalidUID;
};
