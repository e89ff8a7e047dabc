// host_sim.cpp — HostSim's model, its menu tree and its layout objects.
#include "host_sim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "IOS_Box.h"
#include "IOS_CB_LLArray.h"
#include "IOS_Document.h"
#include "IOS_FixedValue.h"
#include "IOS_IntArray.h"
#include "IOS_Layer.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_Library.h"
#include "IOS_PictureBox.h"
#include "IOS_PictureTools.h"
#include "IOS_Handle.h"
#include "IOS_Special.h"
#include "IOS_Slug.h"
#include "IOS_SpreadAndPages.h"
#include "IOS_String.h"
#include "IOS_WString.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_FileToolsW.h"
#include "platform/IMAC_FileSystem.h"
#include "platform/IUNI_Handle.h"

namespace host_sim {

namespace {

// Plays the host application: AppCreateObject hands out small objects that implement the IOS_
// interfaces over one in-memory model of documents, boxes, layers, slugs and menus. Each object
// keeps a reference to its HostSim, so a change made through one shows in the others, and the
// HostSim must outlive them. Box ids are looked up afresh in the current document on every call,
// many calls leave an entry in mLog, and preset results in the HostSim force failures. A caller
// asks for an object by id, calls Initalize first where there is one, uses it and ends with
// Release, which mLive tracks.
std::string Num(long value)
{
    return std::to_string(value);
}

// A request's items in their order, "id=value" joined by blanks; a text's value is its UTF-8
// text, another kind's "?".
std::string ItemsOf(CB_LLArray* request)
{
    std::string items;
    for (CB_LLItem* at = request->GetFirst(); at != nullptr; at = at->GetNext()) {
        // The cast holds only while every item in the list is a CX_LLTypeBase; GetID and GetType
        // come from that class, not from CB_LLItem.
        auto* item = static_cast<CX_LLTypeBase*>(at);
        const long id = item->GetID();
        std::string value = "?";
        if (item->GetType() == kZIMTag_Int32) {
            value = Num(request->GetValue<long>(id, 0L));
        } else if (item->GetType() == kZIMTag_CWString) {
            CWString text;
            request->GetAsCWString(id, text);
            value = text.GetUTF8();
        }
        // The blank goes only between items, so two items read like "3=1 7=/a.tif". Text values
        // are not quoted, so a path with blanks in it shows them as they are.
        items += (items.empty() ? "" : " ") + Num(id) + "=" + value;
    }
    return items;
}

// Every object the host hands out counts itself and ends in Release.
template <class Interface>
class SimObject : public Interface {
public:
    // The constructor adds one to mLive and the destructor takes it away, so the counter is the
    // number of objects handed out and not yet released. A caller that forgets a Release leaves it
    // above zero.
    explicit SimObject(HostSim& host) : mHost(host) { ++mHost.mLive; }
    virtual ~SimObject() { --mHost.mLive; }
    // Deleting through the virtual destructor also runs the derived class's part. The pointer is
    // dead afterwards, so Release must be the last call on an object.
    void Release() override { delete this; }

protected:
    HostSim& mHost;
};

// --- Measures ---------------------------------------------------------------------------

class SimMeasure final : public IOS_FixedValue {
public:
    // A measure of this class has no HostSim and does not touch mLive; CountedMeasure adds the
    // counting around it.
    void Release() override { delete this; }
    // The cast is unchecked: each operand must be a non-null SimMeasure. CountedMeasure keeps to
    // this by unwrapping its operand with In before it forwards the call.
    static double Of(IOS_FixedValue* v) { return static_cast<SimMeasure*>(v)->mMM; }
    short Set(IOS_FixedValue* other) override { return Assign(Of(other)); }
    short Add(IOS_FixedValue* other) override { return Assign(mMM + Of(other)); }
    short Sub(IOS_FixedValue* other) override { return Assign(mMM - Of(other)); }
    short Div(IOS_FixedValue* other) override
    {
        if (Of(other) == 0.0)
            return -1;  // the host refuses, the value stays
        return Assign(mMM / Of(other));
    }
    short Mult(IOS_FixedValue* other) override { return Assign(mMM * Of(other)); }
    // Comparison has a tolerance of 1e-9, because sums and unit conversions in doubles rarely meet
    // exactly. LessThan and GreaterThan use the same margin, so two values that count as equal are
    // neither less nor greater than each other.
    short Equal(IOS_FixedValue* other) override { return std::fabs(mMM - Of(other)) < 1e-9 ? 1 : 0; }
    short NotEqual(IOS_FixedValue* other) override { return Equal(other) ? 0 : 1; }
    short LessThan(IOS_FixedValue* other) override { return mMM < Of(other) - 1e-9 ? 1 : 0; }
    short GreaterThan(IOS_FixedValue* other) override { return mMM > Of(other) + 1e-9 ? 1 : 0; }
    // Reads a number with an optional unit and stores it in millimetres: "2,5 cm" becomes "2.5
    // cm", strtod gives 2.5 and the factor 10 makes it 25. A number without a unit is taken as
    // millimetres. Null, text without a number and unknown units give -1 and leave the old value,
    // since Assign is reached only at the end.
    short SetWithChar(char* text) override
    {
        if (text == nullptr)
            return -1;
        std::string s(text);
        // A decimal comma is turned into a point first, as strtod would otherwise stop at the
        // comma and read "2,5" as 2.
        for (char& c : s) {
            if (c == ',')
                c = '.';
        }
        char* end = nullptr;
        double value = strtod(s.c_str(), &end);
        if (end == s.c_str())
            return -1;
        // Blanks between number and unit are skipped, and blanks after a bare number leave an
        // empty unit, so "10 " is accepted. What follows the unit is compared as it is: "10 mm "
        // is refused for its last blank.
        while (*end == ' ')
            ++end;
        std::string unit(end);
        if (unit == "cm")
            value *= 10.0;
        else if (unit == "pt")
            value *= 25.4 / 72.0;
        else if (!unit.empty() && unit != "mm")
            return -1;
        return Assign(value);
    }
    // Writes the value with at most three decimals, a decimal comma and the suffix that unit picks
    // from kSuffix: 12.5 with unit 0 gives "12,5 mm". The unit only chooses the suffix, the number
    // is not converted.
    short ConvertToChar(IOS_String* text, long unit) override
    {
        static const char* const kSuffix[] = {" mm", "%", " deg", ""};
        if (text == nullptr || unit < 0 || unit > 3)
            return -1;
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%.3f", mMM);
        std::string number(buffer);
        // The three decimals guarantee a point in the text, which stops the stripping of zeros:
        // "10.000" becomes "10." and not "1". The point left at the end goes next.
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.')
            number.pop_back();
        // A tiny negative value such as -0.0001 is printed as "-0.000" and stripped to "-0"; the
        // sign is dropped so that it reads as zero.
        if (number == "-0")
            number = "0";
        for (char& c : number) {
            if (c == '.')
                c = ',';
        }
        number += kSuffix[unit];
        text->Set(const_cast<char*>(number.c_str()));
        return 0;
    }
    // Fixed values carry 16 fraction bits: 98304 / 65536 gives 1.5. GetAsFixed multiplies back and
    // rounds to the nearest step, so 1.5 returns as 98304.
    short SetWithFixed(long value) override { return Assign(static_cast<double>(value) / 65536.0); }
    long GetAsFixed() override { return std::lround(mMM * 65536.0); }
    short SetWithDouble(double value) override { return Assign(value); }
    double GetAsDouble() override { return mMM; }
    short SetWithInt32(long value) override { return Assign(static_cast<double>(value)); }
    // Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2. Round instead goes to the nearest whole
    // number, with halves away from zero, and changes the stored value.
    long GetAsInt32() override { return static_cast<long>(std::trunc(mMM)); }
    short Round() override { return Assign(std::round(mMM)); }
    long Truncate() override { return Assign(std::trunc(mMM)); }

private:
    short Assign(double value)
    {
        mMM = value;
        return 0;
    }
    double mMM = 0.0;
};

// The host's measures are counted like its other objects.
class CountedMeasure final : public IOS_FixedValue {
public:
    // Wraps a SimMeasure of its own and forwards each operation to it, so the arithmetic exists
    // once and only the counting is added here.
    CountedMeasure(HostSim& host) : mHost(host), mInner(new SimMeasure) { ++mHost.mLive; }
    void Release() override
    {
        // The counter is reached through the member mHost, so it and the inner measure have to be
        // dealt with before delete this ends the members' life.
        --mHost.mLive;
        mInner->Release();
        delete this;
    }
    // Both operands of an operation must come from the same HostSim-made kind: the cast takes v
    // for a CountedMeasure without checking. A bare measure from NewMeasure must not be passed
    // here.
    static IOS_FixedValue* In(IOS_FixedValue* v) { return static_cast<CountedMeasure*>(v)->mInner; }
    short Set(IOS_FixedValue* o) override { return mInner->Set(In(o)); }
    short Add(IOS_FixedValue* o) override { return mInner->Add(In(o)); }
    short Sub(IOS_FixedValue* o) override { return mInner->Sub(In(o)); }
    short Div(IOS_FixedValue* o) override { return mInner->Div(In(o)); }
    short Mult(IOS_FixedValue* o) override { return mInner->Mult(In(o)); }
    short Equal(IOS_FixedValue* o) override { return mInner->Equal(In(o)); }
    short NotEqual(IOS_FixedValue* o) override { return mInner->NotEqual(In(o)); }
    short LessThan(IOS_FixedValue* o) override { return mInner->LessThan(In(o)); }
    short GreaterThan(IOS_FixedValue* o) override { return mInner->GreaterThan(In(o)); }
    short SetWithChar(char* t) override { return mInner->SetWithChar(t); }
    short ConvertToChar(IOS_String* t, long u) override { return mInner->ConvertToChar(t, u); }
    short SetWithFixed(long v) override { return mInner->SetWithFixed(v); }
    long GetAsFixed() override { return mInner->GetAsFixed(); }
    short SetWithDouble(double v) override { return mInner->SetWithDouble(v); }
    double GetAsDouble() override { return mInner->GetAsDouble(); }
    short SetWithInt32(long v) override { return mInner->SetWithInt32(v); }
    long GetAsInt32() override { return mInner->GetAsInt32(); }
    short Round() override { return mInner->Round(); }
    long Truncate() override { return mInner->Truncate(); }

private:
    HostSim& mHost;
    IOS_FixedValue* mInner;
};

// A null measure is skipped, so a caller of the size methods may pass null for an edge it does not
// need.
void SetMM(IOS_FixedValue* value, double mm)
{
    if (value != nullptr)
        value->SetWithDouble(mm);
}

// --- Documents ----------------------------------------------------------------------------

class SimDocument final : public SimObject<IOS_Document> {
public:
    using SimObject::SimObject;
    short IsDocumentNew(long) override { return 0; }
    short NewDocument(char*, char*, char*, short, long*) override { return -1; }
    // Adds a new document on every call, even for a path that is already open, and does not look
    // for the file. The new document becomes current only when none was, as AddDocument decides;
    // otherwise a SetCurrentDoc has to follow.
    short OpenDocument(char* path, long flags, long* docOut) override
    {
        mHost.mLog.push_back("OpenDocument " + std::string(path != nullptr ? path : "") + " " + Num(flags));
        Document& doc = mHost.AddDocument(path != nullptr ? path : "");
        if (docOut != nullptr)
            *docOut = doc.id;
        return 0;
    }
    // Saving and closing answer -1 and change nothing in the model, so a document stays in the
    // list for as long as the HostSim lives.
    short SaveDocument(long) override { return -1; }
    short SaveDocumentAs(char*, long) override { return -1; }
    short CloseDocument(long) override { return -1; }
    short CloseDocumentFlag(long, long) override { return -1; }
    long CountDocs() override { return static_cast<long>(mDocs().size()); }
    // There is no separate notion of a front document, so this also appears in the log as
    // "SetCurrentDoc".
    short SetFrontMostDoc(long doc) override { return SetCurrentDoc(doc); }
    short SetCurrentDoc(long doc) override
    {
        // The log entry comes before the checks, so refused attempts are recorded too.
        // mRefuseDocument lets one existing document be refused as if it were unknown; on a
        // refusal the current document stays.
        mHost.mLog.push_back("SetCurrentDoc " + Num(doc));
        if (doc == mHost.mRefuseDocument || mHost.FindDocument(doc) == nullptr)
            return -1;
        mHost.mCurrentDoc = doc;
        return 0;
    }
    short SetupNextDoc() override
    {
        mNext = 0;
        return 0;
    }
    // Walks the documents in the order they were added and answers kNoDocument at the end. The
    // position belongs to this object, so two SimDocument objects can walk independently, and
    // SetupNextDoc starts over.
    long NextDoc() override
    {
        if (mNext >= mDocs().size())
            return kNoDocument;
        return mDocs()[mNext++].id;
    }
    long GetCurrentDoc() override { return mHost.mCurrentDoc; }
    short GetDocPath(long doc, IOS_String* path) override
    {
        // kNoDocument means the current document here, which may itself be missing; that case ends
        // in -1 like an unknown id.
        Document* d = doc == kNoDocument ? mHost.Current() : mHost.FindDocument(doc);
        if (d == nullptr || path == nullptr)
            return -1;
        path->Set(const_cast<char*>(d->path.c_str()));
        return 0;
    }
    short ExportToPDF(long, char*, long, long) override { return -1; }
    short ExportToPostScript(long, char*, char*, long, long) override { return -1; }
    short CopyPageContentFromDocument(char*, long, long, IOS_FixedValue*, IOS_FixedValue*, IOS_IntArray*) override
    {
        return -1;
    }
    short CopyCurboxToDocument(long, long, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }

private:
    std::deque<Document>& mDocs() { return mHost.mDocuments; }
    size_t mNext = 0;
};

// --- Picture boxes ------------------------------------------------------------------------

class SimPictureBox final : public SimObject<IOS_PictureBox> {
public:
    using SimObject::SimObject;
    // The id is kept even when the box is unknown. Only the id is stored, never a pointer, so each
    // later call finds the box in whatever document is current at that time.
    short Initalize(long box) override
    {
        mBox = box;
        return mHost.FindBox(box) != nullptr ? 0 : -1;
    }
    long GetPictureState() override
    {
        // Counts how often the state was asked for, whether or not the box exists. An unknown box
        // answers 2, the state for which the path methods refuse.
        ++mHost.mStateQuestions;
        Box* b = mHost.FindBox(mBox);
        return b != nullptr ? b->state : 2;
    }
    // The path is cut to size - 1 bytes plus the ending zero and the result is still 0: with size
    // 5, "/a/bc.tif" arrives as "/a/b". A caller can't tell from the result that it was cut, and
    // the cut may fall inside a UTF-8 character. GetPicturePathW hands over the whole path.
    short GetPicturePath(char* buffer, long size) override
    {
        Box* b = mHost.FindBox(mBox);
        if (b == nullptr || b->state == 2 || buffer == nullptr || size < 1)
            return -1;
        // Cut to the buffer, as the host does.
        snprintf(buffer, static_cast<size_t>(size), "%s", b->path.c_str());
        return 0;
    }
    short GetPicturePathW(IOS_WString* path) override
    {
        Box* b = mHost.FindBox(mBox);
        if (b == nullptr || b->state == 2 || path == nullptr)
            return -1;
        path->SetUTF8(const_cast<char*>(b->path.c_str()));
        return 0;
    }
    // Takes the path as given, without looking for the file; only LoadPictureW does that. A null
    // path is treated as an empty one.
    short LoadPicture(char* path, long flags) override
    {
        return Load("LoadPicture", path != nullptr ? path : "", flags);
    }
    short LoadPictureW(IOS_WString* path, long flags) override
    {
        // Like the real host, the load looks for its file, and a file that is not there (or
        // a folder) is refused before anything else.
        if (path == nullptr || IMAC_KindOfPath(path) != kIMAC_PathFile) {
            // This refusal has its own counter and returns before Load, so it leaves no log entry;
            // the log holds only loads whose file was found or that came through LoadPicture.
            ++mHost.mLoadsRefusedNotThere;
            return -1;
        }
        return Load("LoadPictureW", path->GetUTF8(), flags);
    }
    short AdjustPicture(long) override { return 0; }
    short ClearPicture() override { return 0; }
    short GetPicturePlacement(IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short SetPicturePlacement(IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short GetPictureSize(IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short ExtractPreview(IOS_Handle*, long&) override { return -1; }
    short GetPictureInfo(long, long*, IOS_FixedValue*, IOS_String*) override { return -1; }

private:
    // Common end of both load methods. It logs the attempt first, so failed loads show as well,
    // then checks the box, then the preset result. The box's path and state change only when all
    // of this passes.
    short Load(const char* what, const std::string& path, long flags)
    {
        mHost.mLog.push_back(std::string(what) + " " + Num(mBox) + " " + path + " " + Num(flags));
        Box* b = mHost.FindBox(mBox);
        if (b == nullptr)
            return -1;
        // A result set for this box wins over the general one. With mLoadResult 0 and an entry of
        // -5 for box 7, box 7 fails with -5 while the others load; an entry of 0 lets one box load
        // while the rest fail.
        auto own = mHost.mBoxLoadResults.find(mBox);
        short result = own != mHost.mBoxLoadResults.end() ? own->second : mHost.mLoadResult;
        if (result != 0)
            return result;
        b->path = path;
        // Only path and state are replaced. Facts such as dpi, format and preview stay as the
        // model had them, whatever file was loaded.
        b->state = (flags & kLoadPictureEmbed) != 0 ? kPictureStateEmbedded : kPictureStatePresent;
        return 0;
    }
    long mBox = 0;
};

// --- Slugs -------------------------------------------------------------------------------

class SimSlug final : public SimObject<IOS_Slug> {
public:
    using SimObject::SimObject;
    // The key is fixed here from the document that is current now, or 0 without one. Unlike a box
    // id it doesn't follow a later SetCurrentDoc, so the slug stays tied to its document until the
    // next Initalize.
    short Initalize(long ref, short kind, unsigned long tag, short) override
    {
        Document* d = mHost.Current();
        mKey = {d != nullptr ? d->id : 0, kind, ref, tag};
        return 0;
    }
    short Exist() override { return mHost.mSlugs.count(mKey) != 0 ? 1 : 0; }
    short SetBytes(void* data, unsigned long length) override
    {
        // A reference in mUnwritableSlugRefs reports success but stores nothing, so a caller
        // notices only by reading the slug back.
        if (mHost.mUnwritableSlugRefs.count(mKey.reference) != 0)
            return 0;
        // The string is built from pointer and length, so zero bytes inside the data are kept.
        // Null data stores an empty slug, for which Exist answers 1 and GetLength 0.
        mHost.mSlugs[mKey] = data != nullptr ? std::string(static_cast<char*>(data), length) : std::string();
        return 0;
    }
    short GetBytes(void* buffer, unsigned long length) override
    {
        auto it = mHost.mSlugs.find(mKey);
        if (it == mHost.mSlugs.end() || buffer == nullptr)
            return -1;
        // Copies the smaller of the two lengths and does not report it. With 3 bytes stored and 10
        // asked for, 3 are written and the other 7 bytes of the buffer stay as they were, so
        // GetLength should be asked first.
        std::memcpy(buffer, it->second.data(), std::min<size_t>(length, it->second.size()));
        return 0;
    }
    unsigned long GetLength() override
    {
        auto it = mHost.mSlugs.find(mKey);
        // A missing slug and an empty one both have length 0; Exist tells them apart.
        return it != mHost.mSlugs.end() ? it->second.size() : 0;
    }
    short Dispose() override
    {
        mHost.mSlugs.erase(mKey);
        return 0;
    }

private:
    HostSim::SlugKey mKey{0, 0, 0, 0};
};

// --- Boxes and layers -------------------------------------------------------------------

class SimBox final : public SimObject<IOS_Box> {
public:
    using SimObject::SimObject;
    short Initalize(long box) override
    {
        mBox = box;
        return mHost.FindBox(box) != nullptr ? 0 : -1;
    }
    short GetSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right) override
    {
        Box* box = mHost.FindBox(mBox);
        if (box == nullptr)
            return -1;
        SetMM(top, box->top);
        SetMM(left, box->left);
        SetMM(bottom, box->bottom);
        SetMM(right, box->right);
        return 0;
    }
    short SetSize(IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short MoveTo(IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    // Leaves only a log entry. The box keeps its master flag, so IsBoxOnMasterPage answers the
    // same before and after, and the box isn't checked for existence.
    short DeleteMasterPageLink(long flag) override
    {
        mHost.mLog.push_back("DeleteMasterPageLink " + Num(mBox) + " " + Num(flag));
        return 0;
    }
    short ReSizeHeight(long, IOS_FixedValue*) override { return -1; }
    short IsBoxOnMasterPage() override
    {
        Box* b = mHost.FindBox(mBox);
        return b != nullptr && b->master ? 1 : 0;
    }
    short MoveToLayer(char*) override { return -1; }

private:
    long mBox = 0;
};

class SimLayer final : public SimObject<IOS_Layer> {
public:
    using SimObject::SimObject;
    short SetupNextLayer() override
    {
        mNext = 0;
        return 0;
    }
    // Gives 1 with a name and 0 at the end, the reverse of the methods here that answer 0 for
    // success. The position is held in this object while the layers are those of the current
    // document, so SetupNextLayer is needed after a change of document.
    short NextLayer(IOS_String* name) override
    {
        Document* d = mHost.Current();
        if (d == nullptr || mNext >= d->layers.size() || name == nullptr)
            return 0;
        name->Set(const_cast<char*>(d->layers[mNext++].name.c_str()));
        return 1;
    }
    short GetBoxLayer(long box, IOS_String* name) override
    {
        Box* b = mHost.FindBox(box);
        if (b == nullptr || name == nullptr || b->layer.empty())
            return -1;  // a box without a layer name: its layer cannot be read
        name->Set(const_cast<char*>(b->layer.c_str()));
        return 0;
    }
    // An unknown layer is neither visible nor locked, so 0 from here can also mean that the name
    // was not found.
    short IsLayerVisible(char* name) override
    {
        Layer* l = Find(name);
        return l != nullptr && l->visible ? 1 : 0;
    }
    short IsLayerLocked(char* name) override
    {
        Layer* l = Find(name);
        return l != nullptr && l->locked ? 1 : 0;
    }
    short NewLayer(char*, long) override { return -1; }
    short DeleteLayer(char*) override { return -1; }
    short MoveBoxToLayer(long, char*, IOS_String*) override { return -1; }
    short ShowLayer(char*, short) override { return -1; }
    short KeepRunaroundLayer(char*, short) override { return -1; }
    short LockLayer(char*, short) override { return -1; }

private:
    // Compares names exactly, case included, within the current document; the first layer of that
    // name wins.
    Layer* Find(const char* name)
    {
        Document* d = mHost.Current();
        if (d == nullptr || name == nullptr)
            return nullptr;
        for (Layer& l : d->layers) {
            if (l.name == name)
                return &l;
        }
        return nullptr;
    }
    size_t mNext = 0;
};

// --- Pages, libraries, box iteration ------------------------------------------------------

class SimPages final : public SimObject<IOS_SpreadAndPages> {
public:
    using SimObject::SimObject;
    short Initalize(long doc) override
    {
        // kNoDocument is resolved to the current document once, here. All later calls use that id,
        // so this object keeps speaking of the same document when another becomes current.
        mDoc = doc == kNoDocument ? mHost.mCurrentDoc : doc;
        return mHost.FindDocument(mDoc) != nullptr ? 0 : -1;
    }
    short GotToPage(long page) override
    {
        Document* d = mHost.FindDocument(mDoc);
        // Logged before the range check, so a jump to a page outside 1 to pages is recorded
        // although it is refused and curPage stays.
        mHost.mLog.push_back("GotToPage " + Num(page));
        if (d == nullptr || page < 1 || page > d->pages)
            return -1;
        d->curPage = page;
        return 0;
    }
    long GetPageCount() override
    {
        Document* d = mHost.FindDocument(mDoc);
        return d != nullptr ? d->pages : 0;
    }
    long GetCurrentPageNum() override
    {
        Document* d = mHost.FindDocument(mDoc);
        return d != nullptr ? d->curPage : 0;
    }
    // Page 1 is a right-hand page; even pages lie on the left.
    long GetPageLocation(long page) override
    {
        Document* d = mHost.FindDocument(mDoc);
        if (d == nullptr || page < 1 || page > d->pages)
            return -1;
        return page % 2 == 0 ? 0 : 1;
    }
    // All pages of a document share one size; page is used only for the range check.
    short GetPageSize(long page, IOS_FixedValue* width, IOS_FixedValue* height) override
    {
        Document* d = mHost.FindDocument(mDoc);
        if (d == nullptr || page < 1 || page > d->pages)
            return -1;
        SetMM(width, d->pageWidth);
        SetMM(height, d->pageHeight);
        return 0;
    }
    short SetPageSize(IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short GetAllMasterPageNames(IOS_String* names) override
    {
        Document* d = mHost.FindDocument(mDoc);
        if (d == nullptr || names == nullptr)
            return -1;
        std::string text;
        // Names are joined by a carriage return without one at the end: two masters "A" and "B"
        // give "A\rB". A document without masters gives an empty text and still 0.
        for (const std::string& m : d->masterPages)
            text += (text.empty() ? "" : "\r") + m;
        names->Set(const_cast<char*>(text.c_str()));
        return 0;
    }
    short AddNewPageWithMasterPage(char*, short) override { return -1; }
    short MovePages(long, long, long, long) override { return -1; }
    short DeletePages(long, long) override { return -1; }
    short MakePreview(IOS_String*, long, long, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*,
                      IOS_FixedValue*) override
    {
        return -1;
    }
    short GetBaselineInfo(IOS_FixedValue*, IOS_FixedValue*) override { return -1; }

private:
    long mDoc = kNoDocument;
};

class SimLibrary final : public SimObject<IOS_Library> {
public:
    using SimObject::SimObject;
    short GetAllItemNames(IOS_String* names) override
    {
        if (names == nullptr)
            return -1;
        names->Set(const_cast<char*>(mHost.mLibraryItems.c_str()));
        return 0;
    }
    short CopyItem(char*, long, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short SetupNextCopyBox() override { return -1; }
    long NextCopyBox() override { return 0; }
    short GetSize(IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short AddItem(char*) override { return -1; }
    short AddItemFromPage(char*, long) override { return -1; }
    short ReplaceItem(char*) override { return -1; }
    short ExistItem(char*) override { return 0; }
    short DeleteItem(char*) override { return -1; }
    short CopyPageContentFromDocument(char*, long, long, IOS_FixedValue*, IOS_FixedValue*, IOS_IntArray*) override
    {
        return -1;
    }
};

// The boxes of a page range of the current document, in model order; filter bit 2 keeps
// picture boxes only. Master-page mode walks the master-page items.
class SimSpecial final : public SimObject<IOS_Special> {
public:
    using SimObject::SimObject;
    // Sets the range and filter and starts the walk anew. It must come before Nextbox, since the
    // default range of 0 to 0 matches only boxes on page 0. The third argument has no effect.
    short Initalize(long firstPage, long lastPage, short, long flags) override
    {
        mFirst = firstPage;
        mLast = lastPage;
        mFlags = flags;
        mNext = 0;
        mCurrent = 0;
        return 0;
    }
    short Nextbox() override
    {
        Document* d = mHost.Current();
        // The position moves on before the box is tested, so skipped boxes aren't tested again on
        // the next call. Boxes are taken from the document that is current at each call.
        while (d != nullptr && mNext < d->boxes.size()) {
            const Box& b = d->boxes[mNext++];
            // A box's master flag must equal the current mode, so master items never mix with page
            // items. Both ends of the range count: from 2 to 3 gives the boxes on pages 2 and 3.
            if (b.master != mHost.mMasterPageMode || b.page < mFirst || b.page > mLast)
                continue;
            if ((mFlags & kSpecialFilterPictureBoxes) != 0 && b.type != kLayoutBoxTypePicture)
                continue;
            mCurrent = b.id;
            return 1;
        }
        // At the end mCurrent is left alone, so GetCurBox still gives the last box found. A loop
        // has to stop on this 0 and not on GetCurBox.
        return 0;
    }
    long GetCurBox() override { return mCurrent; }

private:
    long mFirst = 0;
    long mLast = 0;
    long mFlags = 0;
    size_t mNext = 0;
    long mCurrent = 0;
};

// --- Layout helpers -----------------------------------------------------------------------

std::vector<unsigned short> Utf16(const std::string& utf8)
{
    CWString text;
    text.SetUTF8(const_cast<char*>(utf8.c_str()));
    // The added 1 takes in the ending zero, so data() can be passed on as a terminated string:
    // "ab" gives three units. The copy is needed because text is destroyed on return.
    return std::vector<unsigned short>(text.Get(), text.Get() + text.Len() + 1);
}

// Answers questions from the shared model and turns actions into log entries. Some actions also
// change the model, such as GotoBox, SetMasterPageMode and the moving of items; others, such as
// DeleteBox and ImportText, only leave their entry.
class SimHelpers final : public SimObject<IOS_LayoutHelpers> {
public:
    using SimObject::SimObject;
    long GetCurBox() override { return mHost.mSelectedBox; }
    short IsBoxTextbox(long box) override
    {
        Box* b = mHost.FindBox(box);
        return b != nullptr && b->textBox ? 1 : 0;
    }
    long GetBoxType(long box) override
    {
        Box* b = mHost.FindBox(box);
        return b != nullptr ? b->type : 0;
    }
    short IsTextContentMode() override { return mHost.mTextMode ? 1 : 0; }
    long GetTextSelectionOffset(long* start, long* end) override
    {
        // Outside text mode start and end are not written, so a caller must check for -1 before it
        // uses them. Inside text mode either pointer may be null.
        if (!mHost.mTextMode)
            return -1;
        if (start != nullptr)
            *start = mHost.mTextStart;
        if (end != nullptr)
            *end = mHost.mTextEnd;
        return mHost.mTextStart;
    }
    long GetPageCount() override
    {
        Document* d = mHost.Current();
        if (d == nullptr)
            return 0;
        // The meaning changes with the mode: master pages are counted in master-page mode,
        // ordinary pages otherwise. GetMasterPageCount counts the masters in both modes.
        return mHost.mMasterPageMode ? static_cast<long>(d->masterPages.size()) : d->pages;
    }
    long GetCurPage() override
    {
        Document* d = mHost.Current();
        return d != nullptr ? d->curPage : 0;
    }
    long GetPageFromBox(long box) override
    {
        Box* b = mHost.FindBox(box);
        return b != nullptr ? b->page : 0;
    }
    long GetPageFromTextboxOffset(long, long) override { return 0; }
    long GetRelativePageNumberFromPage(long page) override { return page; }
    short GetDisplayPageFromPage(long, IOS_String*) override { return -1; }
    short ShowConnections(short) override { return 0; }
    short GetConnectionsVisibleState() override { return 0; }
    short RedrawScreen() override
    {
        mHost.mLog.push_back("RedrawScreen");
        return 0;
    }
    long CountDocs() override { return static_cast<long>(mHost.mDocuments.size()); }
    long SetupNextSelection() override
    {
        mNext = 0;
        return 0;
    }
    long NextSelection() override
    {
        // Answers 0 after the last selected box, which can't be mistaken for a box because FindBox
        // treats 0 as no box.
        return mNext < mHost.mSelection.size() ? mHost.mSelection[mNext++] : 0;
    }
    short IsMultiSelection() override { return mHost.mSelection.size() > 1 ? 1 : 0; }
    short DeleteBox(long box) override
    {
        // The box stays in the model, so it is still found and walked afterwards; only the log
        // shows the request.
        mHost.mLog.push_back("DeleteBox " + Num(box));
        return 0;
    }
    short SetMasterPageMode(short on) override
    {
        // The mode is shared through HostSim: it also decides which boxes SimSpecial walks and
        // what GetPageCount counts. It stays on until it is switched off, so a caller that needs
        // ordinary pages again must reset it.
        mHost.mMasterPageMode = on != 0;
        mHost.mLog.push_back("SetMasterPageMode " + Num(on));
        return 0;
    }
    short GotoBox(long box) override
    {
        mHost.mLog.push_back("GotoBox " + Num(box));
        if (mHost.FindBox(box) == nullptr)
            return -1;
        // The preset result is tested only after the box was found, so an unknown box gives -1 in
        // any case. On a failure the selected box stays; on success only mSelectedBox changes, not
        // the list in mSelection.
        if (mHost.mGotoResult != 0)
            return mHost.mGotoResult;
        mHost.mSelectedBox = box;
        return 0;
    }
    short ValidBoxid(long box) override { return mHost.FindBox(box) != nullptr ? 1 : 0; }
    short ImportText(long box, char* path, long flags) override
    {
        mHost.mLog.push_back("ImportText " + Num(box) + " " + std::string(path != nullptr ? path : "") + " " +
                             Num(flags));
        return 0;
    }
    short AdjustParagraphInBox(long box) override
    {
        mHost.mLog.push_back("AdjustParagraphInBox " + Num(box));
        return 0;
    }
    short MoveItemsOnPage(IOS_Library*, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    long GetMasterPageCount() override
    {
        Document* d = mHost.Current();
        return d != nullptr ? static_cast<long>(d->masterPages.size()) : 0;
    }
    // Moves the boxes together so that their topmost edge is at top and their leftmost at left.
    short MoveItemsOnPageArray(IOS_IntArray* boxes, IOS_FixedValue* top, IOS_FixedValue* left) override
    {
        if (boxes == nullptr || top == nullptr || left == nullptr || boxes->Count() == 0)
            return -1;
        std::vector<Box*> moved;
        // Ids that no longer belong to a box are passed over, and the call fails only if none is
        // left. The pointers stay good through the loop, as FindBox may rebuild its index but does
        // not move the boxes.
        for (long i = 0; i < boxes->Count(); ++i)
            if (Box* box = mHost.FindBox(boxes->Get(i)))
                moved.push_back(box);
        if (moved.empty())
            return -1;
        double groupTop = moved[0]->top, groupLeft = moved[0]->left;
        for (Box* box : moved) {
            groupTop = std::min(groupTop, box->top);
            groupLeft = std::min(groupLeft, box->left);
        }
        // One shift for all boxes keeps their sizes and distances. With tops 10 and 30, lefts 5
        // and 20 and a target of top 50, left 15, dy is 40 and dx 10; the tops become 50 and 70,
        // the lefts 15 and 30.
        double dy = top->GetAsDouble() - groupTop, dx = left->GetAsDouble() - groupLeft;
        std::string entry = "MoveItemsOnPageArray";
        for (Box* box : moved) {
            box->top += dy;
            box->bottom += dy;
            box->left += dx;
            box->right += dx;
            entry += " " + Num(box->id);
        }
        char at[64];
        // The target is added after the ids of the boxes really moved, as in "MoveItemsOnPageArray
        // 3 4 to 50 15".
        snprintf(at, sizeof at, " to %g %g", top->GetAsDouble(), left->GetAsDouble());
        mHost.mLog.push_back(entry + at);
        return 0;
    }
    long GetLibraryCount() override { return mHost.mLibraryItems.empty() ? 0 : 1; }
    short SelectItemsFromArray(IOS_IntArray* boxes) override
    {
        // The new list replaces the old one, and a null or empty array clears the selection. The
        // ids are taken without a check against the model.
        mHost.mSelection.clear();
        for (long i = 0; boxes != nullptr && i < boxes->Count(); ++i)
            mHost.mSelection.push_back(boxes->Get(i));
        // A current box exists only when exactly one is selected; with two or more, or none,
        // GetCurBox answers 0.
        mHost.mSelectedBox = mHost.mSelection.size() == 1 ? mHost.mSelection[0] : 0;
        mHost.mLog.push_back("SelectItemsFromArray " + Num(static_cast<long>(mHost.mSelection.size())));
        return 0;
    }
    short GetCurboxSize(IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short RedrawBox(long box) override
    {
        mHost.mLog.push_back("RedrawBox " + Num(box));
        return 0;
    }
    short OverrideLinkedMasterPageItems(long) override { return -1; }
    short IsMasterPageShown() override { return mHost.mMasterPageMode ? 1 : 0; }
    short IsBoxTable(long) override { return 0; }
    long GetCellType(long&) override { return 0; }
    short ExpandAnchord(IOS_IntArray*, long) override { return -1; }
    short SetRelativePageNumberToPage(long, long, long, char*, char*) override { return -1; }
    long GetTextBoxFromTableBox(long) override { return 0; }
    short Copy() override { return -1; }
    short Paste() override { return -1; }
    short ChangeBoxTypeTo(long, long) override { return -1; }
    long GetColNoRelativeToPage(long, long) override { return 0; }
    short CopyBoxToCliboard(long) override { return -1; }
    short PasteBoxFromClipboard(long, IOS_FixedValue*, IOS_FixedValue*) override { return -1; }
    short StopScreenDrawing(short) override { return 0; }
    short SetSuppressDialogs(short) override { return 0; }
    long CreateBox(long, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, long) override
    {
        return 0;
    }
    // The answer for a box from its facts; a request for a file is answered only for a file
    // some box shows.
    short GetImageBlockInfo(IOS_CB_LLArray* record) override
    {
        if (record == nullptr)
            return 29002;
        // Counts each request that brings a record, including those that the preset result or a
        // missing sub-array ends.
        ++mHost.mImageInfoRequests;
        if (mHost.mImageInfoResult != 0) {
            // The mark is written into the answer although the call fails, so a caller can tell
            // refused facts from another failure only by looking into the record.
            if (mHost.mFactsRefused)
                record->SetValueInt32(record->GetArray(nullptr, kImageInfoAnswer), kImageInfoFactsRefused, 1);
            return mHost.mImageInfoResult;
        }
        void* request = record->GetAsArray(nullptr, kImageInfoRequest);
        if (request == nullptr)
            return 29007;
        // Notes the request as text before it is answered, so that what was asked can be checked
        // even when the answer is an error.
        mHost.mImageInfoRequestItems.push_back(ItemsOf(static_cast<CB_LLArray*>(request)));
        // The answer's sub-array, noted when it already holds items as it is first asked for.
        bool answerSeen = false;
        auto answerArray = [&]() {
            void* answer = record->GetArray(nullptr, kImageInfoAnswer);
            // Only the first look counts. Further down this method may write the placeable item
            // and ask for the array again; without answerSeen its own item would pass for one left
            // over from an earlier call.
            if (!answerSeen && answer != nullptr && static_cast<CB_LLArray*>(answer)->GetFirst() != nullptr)
                ++mHost.mImageInfoAnswersWrittenOver;
            answerSeen = true;
            return answer;
        };
        const Box* box = nullptr;
        // A box id takes precedence; a file path in the same request is then not looked at. A
        // request with neither is refused.
        if (record->Exist(request, kImageInfoBox)) {
            box = mHost.FindBox(record->GetValueInt32(request, kImageInfoBox, 0));
        } else if (record->Exist(request, kImageInfoFilePath)) {
            CWString path;
            record->GetAsCWString(request, kImageInfoFilePath, path.GetIOS_WString());
            std::string wanted(path.GetUTF8());
            // An unreadable file ends here with nothing written, not even the placeable item.
            if (mHost.mUnreadableFiles.count(wanted) != 0)
                return -1;
            // Every other file places as a picture.
            if (record->GetValueInt32(request, kImageInfoWantPlaceable, 0) == 1) {
                void* answer = answerArray();
                if (answer == nullptr)
                    return 29007;
                record->SetValueInt32(answer, kImageInfoPlaceable, 1);
            }
            // This check must follow the placeable item: for a file without facts the call fails,
            // yet the answer already says that the file can be placed.
            if (mHost.mFactlessFiles.count(wanted) != 0)
                return -1;
            // Facts set for the file itself come first. Only without them is the current document
            // searched, and the loop ends at the first box with that path because box is then no
            // longer null.
            auto file = mHost.mFiles.find(wanted);
            if (file != mHost.mFiles.end())
                box = &file->second;
            Document* d = mHost.Current();
            for (size_t i = 0; d != nullptr && i < d->boxes.size() && box == nullptr; ++i) {
                if (d->boxes[i].path == wanted)
                    box = &d->boxes[i];
            }
        } else {
            return 29007;
        }
        void* answer = answerArray();
        // An unknown box or file, or one without a picture, is not an error: the result is 0 and
        // no facts are written, so a caller has to test for each item.
        if (box == nullptr || box->state == kPictureStateNone || answer == nullptr)
            return 0;
        // A fact is written only when its request item is 1 and the model has a value. A zero or
        // empty fact is left out rather than written as 0, so missing and known stay distinct.
        auto want = [&](long id) { return record->GetValueInt32(request, id, 0) == 1; };
        if (want(kImageInfoWantResolution) && box->dpi != 0)
            record->SetValueInt32(answer, kImageInfoResolution, box->dpi);
        if (want(kImageInfoWantModel) && box->model != 0)
            record->SetValueInt32(answer, kImageInfoModel, box->model);
        if (want(kImageInfoWantFormat) && box->format != 0)
            record->SetValueInt32(answer, kImageInfoFormat, box->format);
        if (want(kImageInfoWantHeight) && !box->height.empty())
            record->SetWithCWString(answer, kImageInfoHeight, Utf16(box->height).data());
        if (want(kImageInfoWantWidth) && !box->width.empty())
            record->SetWithCWString(answer, kImageInfoWidth, Utf16(box->width).data());
        // The date is spread over three items. The whole time goes into the low one, and the other
        // two are written as 0 so that the three are there together.
        if (want(kImageInfoWantFileDate) && box->modified != 0) {
            record->SetValueInt32(answer, kImageInfoFileDateHigh, 0);
            record->SetValueInt32(answer, kImageInfoFileDateLow, static_cast<long>(box->modified));
            record->SetValueInt32(answer, kImageInfoFileDateFraction, 0);
        }
        // The mark for a too large preview wins: when it is set no bytes are handed over, even if
        // the model has some.
        if (want(kImageInfoWantPreview) && box->previewTooLarge) {
            record->SetValueInt32(answer, kImageInfoPreviewTooLarge, 1);
        } else if (want(kImageInfoWantPreview) && !box->preview.empty()) {
            IUNI_Handle bytes;
            bytes.SetBytes(const_cast<char*>(box->preview.data()), static_cast<long>(box->preview.size()), 0);
            record->SetIOS_Handle(answer, kImageInfoPreview, &bytes);
            record->SetValueInt32(answer, kImageInfoPreviewLength, static_cast<long>(box->preview.size()));
            bytes.Free();  // a handle object on the stack frees its block only when told
        }
        return 0;
    }
    short GetZOrder(long, long*, long*) override { return -1; }
    short SetZOrder(long, long, long) override { return -1; }
    short GetDropDestination(DropDestinationInfoRec*) override { return -1; }
    short ExtendedSave() override { return -1; }

private:
    size_t mNext = 0;
};

// --- Picture tools ------------------------------------------------------------------------

// Writes the picture bytes as they are: no picture file format is made here.
class SimPictureTools final : public SimObject<IOS_PictureTools> {
public:
    using SimObject::SimObject;
    short ConvertToFile(IOS_Handle* data, long, IOS_String* path, long kind) override
    {
        // kind is only logged and has no effect on the bytes written. The entry comes before the
        // checks, so attempts that mConvertFails turns down are logged too.
        mHost.mLog.push_back("ConvertToFile " + Num(kind));
        if (data == nullptr || path == nullptr || mHost.mConvertFails)
            return 29003;
        CWString target(path->Get());
        COS_Handle bytes;
        bytes.SetBytes(data->Get_OS_Ptr(), data->GetSize(), 0);
        // The result is kept until the block is freed, so the handle is released after a failed
        // write as well. A write error is reported with the same 29003 as a missing argument.
        short err = ZIM_FileWriteDataW(target, bytes);
        bytes.Free();
        return err == 0 ? 0 : 29003;
    }
    // The other overloads and the information calls answer 0 without writing to their arguments,
    // so an output has to be set up by the caller beforehand.
    short ConvertToFile(IOS_String*, IOS_String*, long) override { return 0; }
    short ConvertToHandle(IOS_Handle*, long, IOS_Handle*, long) override { return 0; }
    short ConvertToHandle(IOS_String*, IOS_Handle*, long) override { return 0; }
    short ExtractPictureInformation(IOS_String*) override { return 0; }
    short GetPictureInformation(IOS_String*) override { return 0; }
};

// --- Menus ----------------------------------------------------------------------------

MenuRef AsRef(Menu* menu)
{
    return reinterpret_cast<MenuRef>(menu);
}

// A MenuRef is a plain Menu pointer in another type, with no check on the way back. It must come
// from AsRef; null passes through and is tested by the callers.
Menu* FromRef(MenuRef ref)
{
    return reinterpret_cast<Menu*>(ref);
}

// An item's reference already holds its menu's id, so the methods that take a reference ignore the
// MenuRef beside it and go through ItemByRef.
class SimMenu final : public SimObject<IOS_ApplicationMenu> {
public:
    using SimObject::SimObject;
    MenuRef GetMenuHandleByID(long id) override { return AsRef(mHost.MenuById(id)); }
    long AppendMenuItemTxt(MenuRef menu, char* text) override
    {
        Menu* m = FromRef(menu);
        if (m == nullptr)
            return 0;
        MenuItem item;
        item.text = text != nullptr ? text : "";
        if (item.text == "-")
            item.enabled = false;  // a separator cannot be chosen
        m->items.push_back(item);
        // Positions count from 1, so the size after the push is the new item's position. The first
        // item of menu 0 gets 65536. The 0 for a missing menu can't be an item, since ItemByRef
        // refuses positions below 1.
        return HostSim::ItemRef(m, static_cast<long>(m->items.size()));
    }
    short SetMenuItemText(MenuRef, long ref, char* text) override
    {
        MenuItem* item = mHost.ItemByRef(ref);
        if (item != nullptr)
            item->text = text != nullptr ? text : "";
        return 1;
    }
    short GetMenuItemText(MenuRef, long ref, char* text, long&) override
    {
        MenuItem* item = mHost.ItemByRef(ref);
        // The buffer must hold at least 256 bytes and may not be null, as no size is passed in.
        // Longer texts are cut to 255 bytes, and an unknown item gives an empty text.
        snprintf(text, 256, "%s", item != nullptr ? item->text.c_str() : "");
        return 1;
    }
    short EnableMenuItem(MenuRef, long ref, short enable) override
    {
        MenuItem* item = mHost.ItemByRef(ref);
        if (item == nullptr)
            return 0;
        item->enabled = enable != 0;
        // Answers the state that was asked for, so 0 comes back both for an item just disabled and
        // for an unknown one. CheckMenuItem does the same.
        return enable;
    }
    short CheckMenuItem(MenuRef, long ref, short check) override
    {
        MenuItem* item = mHost.ItemByRef(ref);
        if (item == nullptr)
            return 0;
        item->checked = check != 0;
        return check;
    }
    MenuRef AppendMenu(char*) override { return nullptr; }
    MenuRef CreateHierMenu(MenuRef, long ref) override
    {
        MenuItem* item = mHost.ItemByRef(ref);
        // Tested before anything is made, so a failure leaves neither an empty menu in mMenus nor
        // a changed item.
        if (item == nullptr || mHost.mMenuFails)
            return nullptr;
        mHost.mMenus.emplace_back(new Menu);
        Menu* sub = mHost.mMenus.back().get();
        // The id is the position in mMenus, which MenuById relies on. The host's own menu is 0, so
        // the first submenu brings the size to 2 and gets id 1. Menus must therefore not be
        // removed or reordered.
        sub->id = static_cast<long>(mHost.mMenus.size()) - 1;
        item->submenu = sub;
        return AsRef(sub);
    }
    long CountMenuItems(MenuRef menu) override
    {
        Menu* m = FromRef(menu);
        return m != nullptr ? static_cast<long>(m->items.size()) : 0;
    }
    // Reports success but keeps the item. References hold positions, so those given out earlier go
    // on meaning the same items.
    short DeleteMenuItem(MenuRef, short) override { return 1; }
    short DisposeMenu(MenuRef) override { return 1; }
    short IsMenuItemChecked(MenuRef, long ref) override
    {
        MenuItem* item = mHost.ItemByRef(ref);
        return item != nullptr && item->checked ? 1 : 0;
    }
    short IsMenuItemEnabled(MenuRef, long ref) override
    {
        MenuItem* item = mHost.ItemByRef(ref);
        return item != nullptr && item->enabled ? 1 : 0;
    }
    short SetMenuItemShortCut(MenuRef, long, long, long) override { return 0; }
};

}  // namespace

// Makes a measure that no HostSim counts; the caller ends it with Release. It works with other
// measures made here but not with those from AppCreateObject, whose operands must be
// CountedMeasure objects.
IOS_FixedValue* NewMeasure()
{
    return new SimMeasure;
}

HostSim::HostSim(long type) : mType(type)
{
    // The ids that AppCreateObject answers. An id that isn't in the set gives null there, which is
    // how a host without that object looks to a caller.
    mAnswers = {kZIMObjHostMenu,    kZIMObjSpecial,        kZIMObjLayoutHelpers, kZIMObjPictureBox,
                kZIMObjDocument,    kZIMObjFixedValue,     kZIMObjLibrary,       kZIMObjSpreadAndPages,
                kZIMObjBox,         kZIMObjLayer,          kZIMObjPictureTools,  kZIMObjSlug};
    mMenus.emplace_back(new Menu);  // the host's own menu, id 0
}

HostSim::~HostSim() = default;

// Adds a document and makes it current if there was none. The reference stays valid when more
// documents follow, because a deque does not move its elements on push_back.
Document& HostSim::AddDocument(const std::string& path)
{
    Document doc;
    doc.id = mNextDocument++;
    doc.path = path;
    mDocuments.push_back(doc);
    if (mCurrentDoc == -1)
        mCurrentDoc = doc.id;
    return mDocuments.back();
}

Document* HostSim::FindDocument(long id)
{
    for (Document& d : mDocuments) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

Document* HostSim::Current()
{
    return FindDocument(mCurrentDoc);
}

// Looks only in the current document, so a box of another one counts as unknown; 0 never names a
// box. The returned pointer leads into the document's own list and should not be kept across
// changes to that list.
Box* HostSim::FindBox(long id)
{
    Document* d = Current();
    if (d == nullptr || id == 0)
        return nullptr;
    auto at = d->boxIndex.find(id);
    // The index is trusted only if its size matches and its entry really leads to a box with this
    // id, which catches boxes added, removed or reordered directly in the list. An id that doesn't
    // exist also causes a rebuild, so asking for unknown boxes costs a full pass each time.
    if (d->boxIndex.size() != d->boxes.size() || at == d->boxIndex.end() || at->second >= d->boxes.size() ||
        d->boxes[at->second].id != id) {
        // Boxes were added or changed since the index was made.
        d->boxIndex.clear();
        for (size_t i = 0; i < d->boxes.size(); ++i)
            d->boxIndex.emplace(d->boxes[i].id, i);
        at = d->boxIndex.find(id);
        if (at == d->boxIndex.end())
            return nullptr;
    }
    return &d->boxes[at->second];
}

// Counts how many objects of this id were made, released ones included; mLive instead counts those
// of all kinds still in use.
long HostSim::Made(long id) const
{
    long count = 0;
    for (long made : mMade)
        count += made == id ? 1 : 0;
    return count;
}

Menu* HostSim::MenuById(long id)
{
    // The sign is tested before the cast, as a negative id would turn into a huge index.
    return id >= 0 && static_cast<size_t>(id) < mMenus.size() ? mMenus[static_cast<size_t>(id)].get() : nullptr;
}

long HostSim::ItemRef(const Menu* menu, long item)
{
    // The position sits above the low 16 bits and the menu id in them: item 3 of menu 2 gives 3 *
    // 65536 + 2 = 196610. ItemByRef takes it apart again, so both must change together, and menu
    // ids have to stay below 65536.
    return (item << 16) | (menu->id & 0xFFFF);
}

MenuItem* HostSim::ItemByRef(long ref)
{
    Menu* menu = MenuById(ref & 0xFFFF);
    long item = ref >> 16;
    // The position counts from 1 and the list from 0, so 0 and anything beyond the size is refused
    // before 1 is subtracted. The pointer returned may turn invalid once items are appended to
    // that menu.
    if (menu == nullptr || item < 1 || static_cast<size_t>(item) > menu->items.size())
        return nullptr;
    return &menu->items[static_cast<size_t>(item - 1)];
}

short HostSim::Choose(IOS_ApplicationHandler* core, long ref)
{
    MenuItem* item = ItemByRef(ref);
    // As for a user, a disabled item such as a separator can't be chosen: the handler isn't called
    // and the answer is -1. Otherwise the handler's own result is passed on.
    if (item == nullptr || !item->enabled || core == nullptr)
        return -1;
    return core->AppDomenuitem(ref, nullptr);
}

void* HostSim::AppCreateObject(long id, void*)
{
    // mAsked counts each request, also those answered with null, while mMade lists only the
    // objects really made.
    ++mAsked[id];
    if (mAnswers.count(id) == 0)
        return nullptr;
    mMade.push_back(id);
    switch (id) {
    case kZIMObjHostMenu:
        // The cast to the interface comes before the pointer turns into void*, because the caller
        // casts it back to that interface and not to the Sim class. Each new case needs the same
        // cast and an entry in mAnswers.
        return static_cast<IOS_ApplicationMenu*>(new SimMenu(*this));
    case kZIMObjSpecial:
        return static_cast<IOS_Special*>(new SimSpecial(*this));
    case kZIMObjLayoutHelpers:
        return static_cast<IOS_LayoutHelpers*>(new SimHelpers(*this));
    case kZIMObjPictureBox:
        return static_cast<IOS_PictureBox*>(new SimPictureBox(*this));
    case kZIMObjDocument:
        return static_cast<IOS_Document*>(new SimDocument(*this));
    case kZIMObjFixedValue:
        return static_cast<IOS_FixedValue*>(new CountedMeasure(*this));
    case kZIMObjLibrary:
        return static_cast<IOS_Library*>(new SimLibrary(*this));
    case kZIMObjSpreadAndPages:
        return static_cast<IOS_SpreadAndPages*>(new SimPages(*this));
    case kZIMObjBox:
        return static_cast<IOS_Box*>(new SimBox(*this));
    case kZIMObjLayer:
        return static_cast<IOS_Layer*>(new SimLayer(*this));
    case kZIMObjSlug:
        return static_cast<IOS_Slug*>(new SimSlug(*this));
    case kZIMObjPictureTools:
        return static_cast<IOS_PictureTools*>(new SimPictureTools(*this));
    default:
        // Reached when an id is in mAnswers but has no case above; the entry added before the
        // switch is taken back so that Made doesn't count an object that was never created.
        mMade.pop_back();
        return nullptr;
    }
}

}  // namespace host_sim
