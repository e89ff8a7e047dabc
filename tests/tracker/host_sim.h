// host_sim.h — HostSim, the tracker tests' layout host: a small in-memory model of documents,
// pages, master pages, layers and boxes (picture path, state, embedded flag, image facts),
// a menu tree, and the layout interfaces over it, handed out through the host-registration
// path (IOS_Application::AppCreateObject) so the core's factory answers the layout ids with
// its objects. It keeps a log of the calls that change something (loads, go to box, the
// current document) and counts the objects it made and that were released.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <tuple>
#include <vector>

#include "IOS_ApplicationHandler.h"
#include "IOS_ApplicationMenu.h"
#include "stub_application.h"

class IOS_FixedValue;

namespace host_sim {

struct Box {
    long id = 0;
    long page = 1;          // 1-based within the normal pages, or the master pages
    bool master = false;    // a master-page item
    long type = 2;          // 2 picture box; anything else is another kind
    bool textBox = false;
    std::string layer = "Layer 1";
    std::string path;       // the picture's file path (colon form)
    long state = 2;         // picture state: 0 present, 1 missing, 2 none, 3 embedded
    // Image facts answered by the image-information record.
    long dpi = 0;
    long model = 0;
    long format = 0;
    std::string height;     // "… mm"
    std::string width;
    std::string preview;    // the preview's bytes; answered when a preview is asked for
    // The picture has more pixels than the host draws a preview of: a preview asked for is
    // answered with kImageInfoPreviewTooLarge in its place.
    bool previewTooLarge = false;
    // The file's modification date in whole seconds from 1904 (UTC), answered when the date
    // is asked for and this is not 0.
    unsigned long modified = 0;
    // Bounds on the page in millimetres.
    double top = 10;
    double left = 10;
    double bottom = 60;
    double right = 110;
};

struct Layer {
    std::string name;
    bool visible = true;
    bool locked = false;
};

struct Document {
    long id = 0;
    std::string path;       // full colon path
    long pages = 1;
    std::vector<std::string> masterPages;
    std::vector<Layer> layers{{"Layer 1", true, false}};
    std::vector<Box> boxes;
    std::unordered_map<long, size_t> boxIndex;  // box id -> position, rebuilt when boxes change
    long curPage = 1;
    double pageWidth = 210.0;   // millimetres
    double pageHeight = 297.0;
};

// One menu of the host's menu tree; an item is a text, a separator ("-") or carries a submenu.
struct MenuItem;
struct Menu {
    long id = 0;
    std::vector<MenuItem> items;
};
struct MenuItem {
    std::string text;
    bool enabled = true;
    bool checked = false;
    Menu* submenu = nullptr;
};

class HostSim : public qm_test::StubApplication {
public:
    explicit HostSim(long type = kZIMHostInDesign);
    virtual ~HostSim();

    // --- The model.
    Document& AddDocument(const std::string& path);  // the first one becomes current
    Document* FindDocument(long id);
    Document* Current();
    Box* FindBox(long id);                           // in the current document
    std::deque<Document> mDocuments;  // references stay valid as documents are added
    long mCurrentDoc = -1;
    long mSelectedBox = 0;
    bool mTextMode = false;           // the user is editing text
    long mTextStart = 0;
    long mTextEnd = 0;
    bool mMasterPageMode = false;
    std::vector<long> mSelection;
    std::string mLibraryItems;                       // GetAllItemNames' text
    // The host answers only these identifiers (default: every layout id and the menu).
    std::set<long> mAnswers;
    // Image facts of files on disk by path (colon form), for requests about a file; a file
    // not listed here is described by the first box that shows it.
    std::map<std::string, Box> mFiles;
    // Files on disk (colon form) the host cannot read as pictures: a request about one fails
    // with -1, as the real host's does for bytes that are no picture.
    std::set<std::string> mUnreadableFiles;
    // Files on disk (colon form) the host places as pictures but cannot describe: a request
    // about one answers that the file places and then fails with -1.
    std::set<std::string> mFactlessFiles;
    // GetImageBlockInfo answers this instead of reading the picture when it is not 0, with
    // kImageInfoFactsRefused in the answer when mFactsRefused is set.
    short mImageInfoResult = 0;
    bool mFactsRefused = false;
    long mImageInfoRequests = 0;
    // The requests whose answer already held items when the host first asked for it: the
    // answer of a question before, which the host writes over.
    long mImageInfoAnswersWrittenOver = 0;
    // Each request's items in their order, "id=value" (a text item's value is its UTF-8
    // text), one text per request.
    std::vector<std::string> mImageInfoRequestItems;
    // The picture tools refuse to write a file (the conversion fails).
    bool mConvertFails = false;
    // The result LoadPicture answers (0 success), unless the box has its own below.
    short mLoadResult = 0;
    std::map<long, short> mBoxLoadResults;
    // The result GotoBox answers for a box it has (0 success).
    short mGotoResult = 0;
    // When set, SetCurrentDoc answers this document's failure and changes nothing.
    long mRefuseDocument = -2;

    // Slugs: bytes by document, kind, reference and tag.
    struct SlugKey {
        long document;
        short kind;
        long reference;
        unsigned long tag;
        bool operator<(const SlugKey& o) const
        {
            return std::tie(document, kind, reference, tag) < std::tie(o.document, o.kind, o.reference, o.tag);
        }
    };
    std::map<SlugKey, std::string> mSlugs;
    // References whose slugs take no bytes: as the layout host does for a target it cannot
    // bind, a write there stores nothing and still answers 0.
    std::set<long> mUnwritableSlugRefs;

    // --- What the core did.
    std::vector<std::string> mLog;  // "LoadPicture 12 <path> 17", "GotoBox 12", "SetCurrentDoc 2", ...
    long mLoadsRefusedNotThere = 0;  // wide loads refused (-1) because no file was at their path
    long mStateQuestions = 0;       // GetPictureState calls (each makes a real host look at a file)
    std::vector<long> mMade;        // every identifier an object was made for
    std::map<long, long> mAsked;    // how often an object was asked for, by identifier, answered or not
    long mLive = 0;                 // objects made and not released
    long Made(long id) const;

    // --- The menu tree. Menu 0 is the host's own menu, into which the product hangs its items.
    Menu* MenuById(long id);
    Menu* HostMenu() { return MenuById(0); }
    // The item reference of item (1-based) of the menu: the menu id low, the item number high.
    static long ItemRef(const Menu* menu, long item);
    MenuItem* ItemByRef(long ref);
    // What a user choosing the item does: the host hands its reference to the core.
    short Choose(IOS_ApplicationHandler* core, long ref);
    bool mMenuFails = false;  // CreateHierMenu answers null
    std::vector<std::unique_ptr<Menu>> mMenus;

    // --- IOS_Application: the layout objects, the type; the rest answers nothing.
    void* AppCreateObject(long id, void* param) override;
    long AppGetType() override { return mType; }

    long mType;

protected:
    long HostCode() override { return mType == kZIMHostInDesign ? kZIMHostCodeInDesignCS4 : kZIMHostCodeNone; }

private:
    long mNextDocument = 1;
};

// The measure of the host: a double in millimetres. Texts are read with a decimal point or a
// comma and a unit ("mm", "cm", "pt", none for millimetres) and written with a comma,
// "12,5 mm", "12,5%", "12,5 deg", "12,5".
IOS_FixedValue* NewMeasure();

}  // namespace host_sim
