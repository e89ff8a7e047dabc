// LHTypes.h — the layout host's plain values: UIDs, class numbers, points, rectangles,
// matrices, UID references and lists, UTF-16 text. Geometry arithmetic is in UGeometry.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lh {

class Database;

typedef int32_t UID;        // an object's number in its database; 0 is no object
typedef int32_t ClassID;    // the kind of an object or of a command
typedef int32_t ErrorCode;  // 0 success
typedef int32_t ActionID;
typedef int32_t ServiceID;
typedef double PMReal;      // lengths in points
typedef std::u16string WideString;

constexpr UID kInvalidUID = 0;
constexpr ClassID kInvalidClass = 0;
constexpr ErrorCode kSuccess = 0;
constexpr ErrorCode kFailure = 1;
constexpr ErrorCode kCancel = 2;  // a hook refused the change

struct PMPoint {
    PMReal x = 0;
    PMReal y = 0;
    bool operator==(const PMPoint&) const = default;
};

// Left, top, right, bottom; y grows downwards.
struct PMRect {
    PMReal left = 0;
    PMReal top = 0;
    PMReal right = 0;
    PMReal bottom = 0;
    bool operator==(const PMRect&) const = default;
    PMReal Width() const { return right - left; }
    PMReal Height() const { return bottom - top; }
    PMPoint Center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(PMPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    PMRect Union(const PMRect& other) const;
    PMRect Inset(PMReal dx, PMReal dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }
};

// Affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct PMMatrix {
    PMReal a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const PMMatrix&) const = default;
    static PMMatrix Translation(PMReal dx, PMReal dy);
    static PMMatrix Rotation(PMReal degrees);  // counter-clockwise on the page, as the user sees it
    static PMMatrix Scale(PMReal sx, PMReal sy);
    PMPoint Apply(PMPoint p) const;
    PMRect ApplyToBounds(const PMRect& r) const;  // bounding box of the four mapped corners
    PMMatrix Then(const PMMatrix& next) const;    // this first, then `next`
    PMMatrix Inverse() const;                     // identity when the matrix is singular
    PMReal RotationAngle() const;                 // degrees in (-180, 180]
    PMReal XScale() const;
    PMReal YScale() const;
    bool IsIdentity() const { return *this == PMMatrix(); }
};

// An object of one database. A null database or the invalid UID makes the null reference.
struct UIDRef {
    Database* db = nullptr;
    UID uid = kInvalidUID;
    bool IsNull() const { return db == nullptr || uid == kInvalidUID; }
    bool operator==(const UIDRef&) const = default;
};

// Ordered UIDs of one database.
class UIDList {
public:
    UIDList() = default;
    explicit UIDList(Database* db) : mDb(db) {}
    UIDList(Database* db, std::vector<UID> uids) : mDb(db), mUIDs(std::move(uids)) {}
    Database* GetDataBase() const { return mDb; }
    void SetDataBase(Database* db) { mDb = db; }
    long Length() const { return static_cast<long>(mUIDs.size()); }
    bool IsEmpty() const { return mUIDs.empty(); }
    UID At(long index) const { return index >= 0 && index < Length() ? mUIDs[index] : kInvalidUID; }
    UIDRef GetRef(long index) const { return {mDb, At(index)}; }
    void Append(UID uid) { mUIDs.push_back(uid); }
    void Insert(UID uid, long index);  // clamped to the list
    void Remove(long index);           // nothing out of range
    void Clear() { mUIDs.clear(); }
    long Location(UID uid) const;      // -1 when absent
    bool Contains(UID uid) const;
    const std::vector<UID>& UIDs() const { return mUIDs; }
    bool operator==(const UIDList&) const = default;

private:
    Database* mDb = nullptr;
    std::vector<UID> mUIDs;
};

}  // namespace lh
