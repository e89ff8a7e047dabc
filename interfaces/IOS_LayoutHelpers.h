// IOS_LayoutHelpers.h — questions and commands about the host's current document, its
// selection and its pages (object identifier 4), and the image-information record. Core and
// hosts include this one header, so the 53 operations and the destructor after them keep one
// order. Never reorder.
#pragma once
#include <cstdint>

class IOS_CB_LLArray;
class IOS_FixedValue;
class IOS_IntArray;
class IOS_Library;
class IOS_String;

// Where a captured drop landed (GetDropDestination): the caller sets the kind (2) and the
// measures it wants filled; the host writes the rest.
struct DropDestinationInfoRec {
    int32_t kind;
    int32_t reserved1;
    int32_t box;         // the frame under the drop, 0 when none
    int32_t tableFrame;  // the table frame under the drop, 0 when none
    int32_t dropValue;   // the text index of the drop in a text frame
    int32_t reserved2;
    IOS_FixedValue* vertical;    // offset from the page's top-left corner, when not null
    IOS_FixedValue* horizontal;
    int32_t page;                // from 1; 0 when none
};

// The box kind GetBoxType answers for a picture box; the core tests no other kind.
enum : long { kLayoutBoxTypePicture = 2 };

// The image-information record of GetImageBlockInfo: the core writes the request into
// sub-array 10 of the container, the host its answer into sub-array 20.
enum : long {
    kImageInfoRequest = 10,
    kImageInfoAnswer = 20,
    // Request items (int32, 1 = wanted), then what to describe: a file (UTF-16) or a box.
    kImageInfoWantResolution = 100,
    kImageInfoWantModel = 101,
    kImageInfoWantFormat = 102,
    kImageInfoWantHeight = 103,
    kImageInfoWantWidth = 104,
    kImageInfoWantPreview = 200,
    kImageInfoFilePath = 201,
    kImageInfoBox = 202,
    // With a file: the descriptor of an open folder that holds the file under the last part
    // of its path. The host opens the file relative to it, without looking up the path's
    // folders again; the caller keeps the folder open while the request is answered.
    kImageInfoFolder = 203,
    // With a file: its modification date wanted, taken from the host's own read of the file.
    kImageInfoWantFileDate = 300,
    // With a box: its picture state wanted, worked out from the same look at the picture's
    // file that reads its facts.
    kImageInfoWantPictureState = 301,
    // With a file: whether it reads as a picture the host can place, answered as a request
    // for the colour model alone would be (which a file of a known raster format without one
    // fails), so that one request both tests a file and reads what else it asks. The host
    // answers kImageInfoPlaceable for a file it can place, and nothing else for one it cannot.
    kImageInfoWantPlaceable = 302,
    // Answer items: the same numbers hold the facts.
    kImageInfoResolution = 100,  // dots per inch
    kImageInfoModel = 101,       // colour-model code below
    kImageInfoFormat = 102,      // format code below
    kImageInfoHeight = 103,      // UTF-16 measure text ending in " mm"
    kImageInfoWidth = 104,
    kImageInfoPreview = 200,     // the preview's bytes
    kImageInfoPreviewLength = 201,
    // The file's modification date as the catalog gives it (UTCDateTime): the high 16 bits
    // and the low 32 bits of the seconds since 1904 in UTC, and the 1/65536 fractions. Left
    // out when the host did not read the file itself.
    kImageInfoFileDateHigh = 300,
    kImageInfoFileDateLow = 301,
    kImageInfoFileDateFraction = 302,
    // The box's picture state (kPictureState...), when the host worked it out with the facts.
    kImageInfoPictureState = 310,
    // 1 when the host can place the file (asked with kImageInfoWantPlaceable).
    kImageInfoPlaceable = 311,
    // 1 when the facts could not be answered because the document keeps a size of the
    // picture that the host does not take (rather than none at all).
    kImageInfoFactsRefused = 312,
    // 1 when the facts are answered but no preview is, as the picture has more pixels than
    // the host draws whole: the answer is complete without it.
    kImageInfoPreviewTooLarge = 313,
};

// Colour-model codes of the answer.
enum : long { kImageModelRGB = 1, kImageModelCMYK = 2, kImageModelGray = 3, kImageModelOther = 4 };

// Format codes of the answer.
enum : long {
    kImageFormatDIB = 1,
    kImageFormatEPS = 2,
    kImageFormatGIF = 3,
    kImageFormatJPG = 4,
    kImageFormatPCX = 5,
    kImageFormatPDF = 6,
    kImageFormatPNG = 7,
    kImageFormatSC = 8,
    kImageFormatPSD = 9,
    kImageFormatTIFF = 10,
    kImageFormatOther = 11,
};

class IOS_LayoutHelpers {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual long GetCurBox() = 0;                                                 // slot 1
    virtual short IsBoxTextbox(long box) = 0;                                     // slot 2
    virtual long GetBoxType(long box) = 0;                                        // slot 3
    virtual short IsTextContentMode() = 0;                                        // slot 4
    virtual long GetTextSelectionOffset(long* start, long* end) = 0;              // slot 5
    virtual long GetPageCount() = 0;                                              // slot 6
    virtual long GetCurPage() = 0;                                                // slot 7
    virtual long GetPageFromBox(long box) = 0;                                    // slot 8
    virtual long GetPageFromTextboxOffset(long box, long offset) = 0;             // slot 9
    virtual long GetRelativePageNumberFromPage(long page) = 0;                    // slot 10
    virtual short GetDisplayPageFromPage(long page, IOS_String* text) = 0;        // slot 11
    virtual short ShowConnections(short on) = 0;                                  // slot 12
    virtual short GetConnectionsVisibleState() = 0;                               // slot 13
    virtual short RedrawScreen() = 0;                                             // slot 14
    virtual long CountDocs() = 0;                                                 // slot 15
    virtual long SetupNextSelection() = 0;                                        // slot 16
    virtual long NextSelection() = 0;                                             // slot 17
    virtual short IsMultiSelection() = 0;                                         // slot 18
    virtual short DeleteBox(long box) = 0;                                        // slot 19
    virtual short SetMasterPageMode(short on) = 0;                                // slot 20
    virtual short GotoBox(long box) = 0;                                          // slot 21
    virtual short ValidBoxid(long box) = 0;                                       // slot 22
    virtual short ImportText(long box, char* path, long flags) = 0;               // slot 23
    virtual short AdjustParagraphInBox(long box) = 0;                             // slot 24
    virtual short MoveItemsOnPage(IOS_Library* library, IOS_FixedValue* top, IOS_FixedValue* left) = 0;  // slot 25
    virtual long GetMasterPageCount() = 0;                                        // slot 26
    virtual short MoveItemsOnPageArray(IOS_IntArray* boxes, IOS_FixedValue* top, IOS_FixedValue* left) = 0;  // slot 27
    virtual long GetLibraryCount() = 0;                                           // slot 28
    virtual short SelectItemsFromArray(IOS_IntArray* boxes) = 0;                  // slot 29
    virtual short GetCurboxSize(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* height, IOS_FixedValue* width) = 0;  // slot 30
    virtual short RedrawBox(long box) = 0;                                        // slot 31
    virtual short OverrideLinkedMasterPageItems(long flags) = 0;                  // slot 32
    virtual short IsMasterPageShown() = 0;                                        // slot 33
    virtual short IsBoxTable(long box) = 0;                                       // slot 34
    virtual long GetCellType(long& cell) = 0;                                     // slot 35
    virtual short ExpandAnchord(IOS_IntArray* boxes, long flags) = 0;             // slot 36
    virtual short SetRelativePageNumberToPage(long page, long number, long style, char* prefix, char* suffix) = 0;  // slot 37
    virtual long GetTextBoxFromTableBox(long box) = 0;                            // slot 38
    virtual short Copy() = 0;                                                     // slot 39
    virtual short Paste() = 0;                                                    // slot 40
    virtual short ChangeBoxTypeTo(long box, long type) = 0;                       // slot 41
    virtual long GetColNoRelativeToPage(long box, long flags) = 0;                // slot 42
    virtual short CopyBoxToCliboard(long box) = 0;                                // slot 43
    virtual short PasteBoxFromClipboard(long page, IOS_FixedValue* top, IOS_FixedValue* left) = 0;  // slot 44
    virtual short StopScreenDrawing(short on) = 0;                                // slot 45
    virtual short SetSuppressDialogs(short on) = 0;                               // slot 46
    virtual long CreateBox(long kind, IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* width, IOS_FixedValue* height, long page) = 0;  // slot 47
    // 0 when the answer was written; 29002 without an array; 29007 when the request is
    // missing or names neither a box nor a file; else the host's error reading the picture.
    virtual short GetImageBlockInfo(IOS_CB_LLArray* request) = 0;                 // slot 48
    virtual short GetZOrder(long box, long* order, long* count) = 0;              // slot 49
    virtual short SetZOrder(long box, long order, long flags) = 0;                // slot 50
    virtual short GetDropDestination(DropDestinationInfoRec* destination) = 0;    // slot 51
    virtual short ExtendedSave() = 0;                                             // slot 52

protected:
    virtual ~IOS_LayoutHelpers() = default;                                           // slots 53, 54
};
