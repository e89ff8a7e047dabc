// UPictureArray.cpp — CPictureArray: the record's texts, its information from the host's
// image facts, the preview file and the candidate list. The choice rules and the log are in
// UPictureArrayChoice.cpp.
#include "tracker/UPictureArray.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "IOS_DateTime.h"
#include "IOS_FileSystem.h"
#include "IOS_Handle.h"
#include "IOS_Layer.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureTools.h"
#include "QMExtensions.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FileToolsW.h"
#include "platform/IUNI_CB_LLArray.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/InXP_Functions.h"
#include "tracker/InXP_Owned.h"
#include "tracker/UPlaceableFileProbe.h"
#include "tracker/UPreviewFiles.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UPictureArray";

const char* const kModelNames[] = {"RGB", "CMYK", "Gray", "Other"};
const char* const kFormatNames[] = {"DIB", "EPS", "GIF", "JPG", "PCX", "PDF", "PNG", "SC", "PSD", "TIFF", "Other"};

// The name of a code: the table's entry for 1 to count, else the code in decimal, written
// into number.
const char* NameText(long code, const char* const* names, long count, char (&number)[32])
{
    if (code >= 1 && code <= count)
        return names[code - 1];
    snprintf(number, sizeof number, "%ld", code);
    return number;
}

void NameOf(long code, const char* const* names, long count, CString& name)
{
    char number[32];
    name.Set(const_cast<char*>(NameText(code, names, count, number)));  // Set only reads
}

void LogError(const char* what, long code)
{
    CLogging::WriteValue(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, what, code);
}

// The answer of the host: sub-array 20 of the request's tree, or null.
CB_LLArray* AnswerOf(CB_LLArray& tree)
{
    return tree.GetAsArray(kImageInfoAnswer);
}

// The file's modification date text from the answer of a host that read the file itself,
// written through the probe's date object when one is given; false when the answer holds no
// date.
bool DateOfAnswer(CB_LLArray* answer, CWString& text, CPlaceableFileProbe* probe)
{
    text.SetNil();
    if (answer == nullptr || answer->GetItem(kImageInfoFileDateHigh) == nullptr ||
        answer->GetItem(kImageInfoFileDateLow) == nullptr)
        return false;
    UTCDateTime date;
    date.highSeconds = static_cast<UInt16>(answer->GetValue<long>(kImageInfoFileDateHigh, 0L));
    date.lowSeconds = static_cast<UInt32>(answer->GetValue<long>(kImageInfoFileDateLow, 0L));
    date.fraction = static_cast<UInt16>(answer->GetValue<long>(kImageInfoFileDateFraction, 0L));
    if (probe != nullptr) {
        probe->DateText(date, text);
        return text.Len() != 0;
    }
    InXP_Owned<IOS_DateTime> value = InXP_Make<IOS_DateTime>(kZIMObjDateTime);
    if (value == nullptr || value->SetUTC(date) != 0)
        return false;
    value->ToString(text.GetIOS_WString(), 4);
    return text.Len() != 0;
}

// A measure text made a decimal number text in place: "," becomes "." and the text is cut
// at the last " mm" (any case). Answers the new length.
template <typename Unit>
size_t MeasureUnits(Unit* s, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (s[i] == u',')
            s[i] = u'.';
    }
    for (size_t i = length >= 3 ? length - 3 + 1 : 0; i-- > 0;) {
        char16_t m1 = s[i + 1], m2 = s[i + 2];
        if (s[i] == u' ' && (m1 == u'm' || m1 == u'M') && (m2 == u'm' || m2 == u'M'))
            return i;
    }
    return length;
}

// A measure item of the answer as a number text.
void MeasureItem(CB_LLArray* answer, long id, CWString& out)
{
    out.SetNil();
    answer->GetAsCWString(id, out);
    QM_MeasureText(out);
}

// Texts this long or longer are set through strings of their own; shorter ones are made on
// the stack, as a found file's texts are.
constexpr long kShortText = 128;

// The candidate's item `target` set to the measure item `id` of the answer as a number text.
void SetMeasureItem(CB_LLArray* answer, long id, CB_LLArray* candidate, long target)
{
    CWString* text = answer->GetAsCWString(id);
    const long length = text != nullptr && text->Get() != nullptr ? text->Len() : 0;
    if (length >= kShortText) {
        CWString measure;
        MeasureItem(answer, id, measure);
        candidate->SetWithCWString(target, measure);
        return;
    }
    char16_t units[kShortText];
    if (length > 0)
        memcpy(units, text->Get(), static_cast<size_t>(length) * sizeof units[0]);
    units[MeasureUnits(units, static_cast<size_t>(length))] = 0;
    candidate->SetWithCWString(target, reinterpret_cast<unsigned short*>(units));
}

// The candidate's 8-bit item `id` set to the text's ASCII form; an all-ASCII short text is
// narrowed on the stack, unit by unit, as the conversion would.
void SetAsciiItem(CB_LLArray* candidate, long id, CWString& text)
{
    const unsigned short* units = text.Get();
    const long length = units != nullptr ? text.Len() : 0;
    char narrow[kShortText];
    bool ascii = length < kShortText;
    for (long i = 0; ascii && i < length; ++i) {
        ascii = units[i] != 0 && units[i] < 0x80;
        narrow[i] = static_cast<char>(units[i]);
    }
    if (!ascii) {
        candidate->SetWithCString(id, text.GetASCII());
        return;
    }
    narrow[length] = 0;
    candidate->SetWithCString(id, narrow);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Texts

void QM_ModelName(long code, CString& name)
{
    NameOf(code, kModelNames, 4, name);
}

void QM_FormatName(long code, CString& name)
{
    NameOf(code, kFormatNames, 11, name);
}

void QM_FileSizeText(unsigned long long bytes, CString& text)
{
    // Whole kilobytes: the label always says KB, so a small file is not shown as its byte count.
    unsigned long long kb = bytes / 1024;
    if (kb == 0 && bytes > 0)
        kb = 1;
    std::string digits = std::to_string(kb);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += digits[i];
    }
    grouped += " KB";
    text.Set(const_cast<char*>(grouped.c_str()));
}

void QM_MeasureText(CWString& text)
{
    // Changed where the text lies: the text ends at its first zero unit, so one written over
    // the " mm" cuts it there (every picture's height and width come this way).
    unsigned short* units = text.Get();
    if (units == nullptr)
        return;
    const size_t length = static_cast<size_t>(text.Len());
    const size_t cut = MeasureUnits(units, length);
    if (cut < length)
        units[cut] = 0;
}

double QM_MeasureValue(CWString& text)
{
    // A plain decimal number only: sign, digits, a point and digits; no exponent, no
    // hexadecimal, no infinity, so whatever a host writes reads as a finite number.
    // The units are read where the string keeps them, up to its length.
    const unsigned short* p = text.Get();
    const long len = p != nullptr ? text.Len() : 0;
    long i = 0;
    while (i < len && p[i] == ' ')
        ++i;
    double sign = 1.0;
    if (i < len && (p[i] == '-' || p[i] == '+'))
        sign = p[i++] == '-' ? -1.0 : 1.0;
    double value = 0.0;
    for (; i < len && p[i] >= '0' && p[i] <= '9'; ++i)
        value = value * 10.0 + (p[i] - '0');
    if (i < len && p[i] == '.') {
        double scale = 0.1;
        for (++i; i < len && p[i] >= '0' && p[i] <= '9'; ++i, scale /= 10.0)
            value += (p[i] - '0') * scale;
    }
    return std::isfinite(value) ? sign * value : 0.0;
}

void QM_CandidateModified(CB_LLArray* candidate, CWString& text)
{
    text.SetNil();
    if (candidate == nullptr)
        return;
    if (candidate->GetAsCWString(kModified, text))
        return;
    CString narrow;
    if (candidate->GetAsCString(kModified, narrow)) {
        text.Set(narrow);
        return;
    }
    if (candidate->GetItem(kModifiedTime) != nullptr) {
        UTCDateTime date{};
        date.lowSeconds = static_cast<UInt32>(candidate->GetValue<long>(kModifiedTime, 0L));
        QM_ModifiedDateText(date, text);
    }
}

void QM_CandidateFileSize(CB_LLArray* candidate, CString& text)
{
    text.SetNil();
    if (candidate == nullptr)
        return;
    if (candidate->GetValue<long>(kFileSizeDue, 0L) == 1)
        CPictureArray::HDPicGetFileSize(candidate);
    candidate->GetAsCString(kFileSize, text);
}

// ---------------------------------------------------------------------------------------
// The record

CPictureArray::CPictureArray(long box, long docu, short masterFlag, short* createPreview, short* createInformation)
    : mBoxId(box),
      mDocuId(docu),
      mMasterFlag(masterFlag),
      mpCreatePreview(createPreview),
      mpCreateInformation(createInformation)
{
    ReadState();
}

CPictureArray::CPictureArray(long box, long docu, short masterFlag, long state, short* createPreview,
                             short* createInformation)
    : mBoxId(box),
      mDocuId(docu),
      mMasterFlag(masterFlag),
      mpCreatePreview(createPreview),
      mpCreateInformation(createInformation)
{
    mStatus = state;
}

CPictureArray::~CPictureArray() = default;

void CPictureArray::ReadState()
{
    long state = 0;
    InXP_GetPictureState(mBoxId, &state);
    mStatus = state;
}

namespace {

// Hands the request in tree to the host (through the view of it given, else one made for
// the question); its answer lands in the same tree. The host's code.
short AskForImageInfo(IOS_LayoutHelpers* helpers, CB_LLArray& tree, IUNI_CB_LLArray* view = nullptr)
{
    if (view != nullptr)
        return helpers->GetImageBlockInfo(view);
    IUNI_CB_LLArray* wrapper = new (std::nothrow) IUNI_CB_LLArray();
    if (wrapper == nullptr)
        return ZIM_Fail(kZIMErr_NewFailed);
    wrapper->SetCB_LLArrayPtr(&tree);
    short err = helpers->GetImageBlockInfo(wrapper);
    wrapper->Release();
    return err;
}

}  // namespace

ZIMBool CPictureArray::PicIsPlaceableFile(unsigned short* path)
{
    CPlaceableFileProbe probe;
    return probe.Test(path);
}

ZIMBool CPictureArray::PicGetBlockInfo(CB_LLArray& tree, unsigned short* path)
{
    return PicGetBlockInfo(tree, path, false);
}

ZIMBool CPictureArray::PicGetBlockInfo(CB_LLArray& tree, unsigned short* path, bool withDate)
{
    return PicGetBlockInfo(tree, path, withDate, nullptr);
}

ZIMBool CPictureArray::PicGetBlockInfo(CB_LLArray& tree, unsigned short* path, bool withDate,
                                       IOS_LayoutHelpers* given)
{
    InXP_Owned<IOS_LayoutHelpers> own;
    if (given == nullptr)
        own = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
    IOS_LayoutHelpers* helpers = given != nullptr ? given : own.get();
    if (helpers == nullptr)
        return 0;
    if (!WantInformation() && !WantPreview())
        return 1;  // nothing wanted, nothing asked
    CB_LLArray* request = tree.InsArray(kImageInfoRequest, 0);
    if (request == nullptr)
        return 0;
    const long info = WantInformation() ? 1 : 0;
    for (long id = kImageInfoWantResolution; id <= kImageInfoWantWidth; ++id)
        request->AddInt32(id, info);
    request->AddInt32(kImageInfoWantPreview, WantPreview() ? 1 : 0);
    if (path != nullptr && withDate)
        request->AddInt32(kImageInfoWantFileDate, 1);
    if (path != nullptr) {
        request->InsCWString(kImageInfoFilePath, path);
    } else {
        request->AddInt32(kImageInfoBox, mBoxId);
        request->AddInt32(kImageInfoWantPictureState, 1);
    }
    short err = AskForImageInfo(helpers, tree);
    if (err != 0) {
        // The host's own code goes to the log: it says why the picture could not be read.
        LogError("GetImageBlockInfo", err);
        return 0;
    }
    return 1;
}

namespace {
short AskOverLastAnswer(IOS_LayoutHelpers* helpers, CB_LLArray& tree, QMBoxQuestionView* view);
}  // namespace

// The request about a found file with its date, and as the question says whether the file
// places as a picture (asked even when nothing else is wanted) and where it lies.
ZIMBool CPictureArray::AskAboutFile(CB_LLArray& own, unsigned short* path, QMFoundFileQuestion& question,
                                   CB_LLArray*& answer)
{
    question.placeable = false;
    answer = nullptr;
    if (!question.askPlaceable && (question.folder < 0 || (!WantInformation() && !WantPreview()))) {
        const ZIMBool read = PicGetBlockInfo(own, path, true);
        answer = AnswerOf(own);
        return read;
    }
    InXP_Owned<IOS_LayoutHelpers> made;
    IOS_LayoutHelpers* helpers = question.helpers;
    if (helpers == nullptr) {
        made = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
        helpers = made.get();
    }
    // The probe's kept tree takes the request in place, file after file, with the items in
    // the order a fresh request has them; the host writes the answer over the last file's.
    CPlaceableFileProbe::QuestionTree* kept = question.probe != nullptr ? question.probe->KeptQuestionTree() : nullptr;
    CB_LLArray& tree = kept != nullptr ? kept->question.tree : own;
    CB_LLArray* request = helpers != nullptr ? tree.GetArray(kImageInfoRequest) : nullptr;
    if (request == nullptr)
        return 0;
    const long info = WantInformation() ? 1 : 0;
    const struct {
        long id;
        long value;
        bool given;
    } items[] = {
        {kImageInfoWantResolution, info, true}, {kImageInfoWantModel, info, true},
        {kImageInfoWantFormat, info, true},     {kImageInfoWantHeight, info, true},
        {kImageInfoWantWidth, info, true},      {kImageInfoWantPreview, WantPreview() ? 1 : 0, true},
        {kImageInfoWantFileDate, 1, true},      {kImageInfoWantPlaceable, 1, question.askPlaceable},
        {kImageInfoFolder, question.folder, question.folder >= 0},
    };
    constexpr size_t kItems = sizeof items / sizeof items[0];
    static_assert(kItems == CPlaceableFileProbe::QuestionTree::kItems);
    // The items as the last file set them stay where they stand: from the first that differs
    // on, each is set again and moves behind them in its order.
    size_t first = 0;
    if (kept != nullptr && kept->itemsValid) {
        while (first < kItems &&
               kept->items[first] == (items[first].given ? items[first].value : CPlaceableFileProbe::QuestionTree::kNotSet))
            ++first;
        kept->itemsValid = false;
    }
    for (size_t i = first; i < kItems; ++i) {
        if (!items[i].given)
            request->DeleteAllItems(items[i].id);
        else if (request->SetWithInt32(items[i].id, items[i].value) == 0)
            return 0;
    }
    if (kept != nullptr) {
        for (size_t i = 0; i < kItems; ++i)
            kept->items[i] = items[i].given ? items[i].value : CPlaceableFileProbe::QuestionTree::kNotSet;
        kept->itemsValid = true;
    }
    if (request->SetWithCWString(kImageInfoFilePath, path) == 0)
        return 0;
    const short err = kept != nullptr ? AskOverLastAnswer(helpers, tree, kept->question.View()) : AskForImageInfo(helpers, tree);
    answer = AnswerOf(tree);
    question.placeable = question.askPlaceable && answer != nullptr && answer->GetValue<long>(kImageInfoPlaceable, 0L) == 1;
    // The host's own code goes to the log: it says why the picture could not be read. A file
    // that proves no picture is no failure.
    if (err != 0 && (!question.askPlaceable || question.placeable))
        LogError("GetImageBlockInfo", err);
    return err == 0 ? 1 : 0;
}

void CPictureArray::PicGetModel(CString& name, CB_LLArray* answer)
{
    if (answer != nullptr)
        QM_ModelName(answer->GetValue<long>(kImageInfoModel, 0L), name);
}

void CPictureArray::PicGetFormat(CString& name, CB_LLArray* answer)
{
    if (answer != nullptr)
        QM_FormatName(answer->GetValue<long>(kImageInfoFormat, 0L), name);
}

ZIMErr CPictureArray::LoadPictureInformation()
{
    return LoadPictureInformation(nullptr, nullptr);
}

ZIMErr CPictureArray::LoadPictureInformation(const char* scannedLayer, IOS_LayoutHelpers* helpers)
{
    return LoadPictureInformation(scannedLayer, helpers, nullptr);
}

// The view of a kept question's container that the host is handed. While the answer of the
// box before is offered (taken out of the container, so that the host finds no answer, as in a
// fresh container), the host's first GetArray of the answer links it back in where a new one
// would stand, instead of making one. It notes when the host deletes the answer it took.
class QMBoxQuestionView final : public IUNI_CB_LLArray {
public:
    ~QMBoxQuestionView() override { delete mOffered; }
    void* GetArray(void* array, long id) override
    {
        CB_LLArray* own = GetCB_LLArrayPtr();
        if (array == nullptr && id == kImageInfoAnswer && mOffered != nullptr && own != nullptr &&
            own->GetItem(id) == nullptr) {
            own->AddToTarget(mOffered);
            mOffered = nullptr;
        }
        return IUNI_CB_LLArray::GetArray(array, id);
    }
    short DeleteItem(void* array, long id) override
    {
        NoteDeleted(array, id);
        return IUNI_CB_LLArray::DeleteItem(array, id);
    }
    short DeleteAllItems(void* array, long id) override
    {
        NoteDeleted(array, id);
        return IUNI_CB_LLArray::DeleteAllItems(array, id);
    }

    CX_LLTypeBase* mOffered = nullptr;  // owned while offered
    bool mAnswerDeleted = false;

private:
    // An answer deleted once the offered one was taken.
    void NoteDeleted(void* array, long id)
    {
        if ((array == nullptr || array == GetCB_LLArrayPtr()) && id == kImageInfoAnswer && mOffered == nullptr)
            mAnswerDeleted = true;
    }
};

QMBoxQuestion::QMBoxQuestion() = default;
QMBoxQuestion::~QMBoxQuestion() = default;

QMBoxQuestionView* QMBoxQuestion::View()
{
    if (view == nullptr) {
        view.reset(new (std::nothrow) QMBoxQuestionView());
        if (view == nullptr)
            return nullptr;
        view->SetCB_LLArrayPtr(&tree);
    }
    return view.get();
}

namespace {

// The item a kept answer is marked with before the host writes into it: what the host sets
// again moves behind it, what it does not stays in front. No host answers this identifier.
constexpr long kAnswerMark = -kImageInfoAnswer;

// The items of the answer that stand in front of the mark, and the mark, go: what is left is
// what the host wrote. Nothing goes when the mark is no longer in the answer.
void DropUnwritten(CB_LLArray& answer, const CB_LLItem* mark)
{
    const CB_LLItem* at = answer.GetFirst();
    while (at != nullptr && at != mark)
        at = at->GetNext();
    if (at == nullptr)
        return;
    // Each time the first item goes, found as the first of its identifier.
    for (CB_LLItem* first = answer.GetFirst(); first != mark; first = answer.GetFirst())
        answer.DeleteItem(static_cast<CX_LLTypeBase*>(first)->GetID());
    answer.DeleteItem(kAnswerMark);
}

// Asks the host through the view of a kept container whose request is set. The last answer
// leaves the container, marked after its items, and is offered to the host, which writes the
// new one over it; what the host did not write again goes, and an answer the host deleted is
// not looked at. Answers the host's code.
short AskOverLastAnswer(IOS_LayoutHelpers* helpers, CB_LLArray& tree, QMBoxQuestionView* view)
{
    const long answerId = kImageInfoAnswer;
    CX_LLTypeBase* last = nullptr;
    tree.TakeAllItemsOf(&answerId, 1, &last);
    CB_LLArray* offered = nullptr;
    const CB_LLItem* mark = nullptr;
    if (last != nullptr && last->GetType() == CX_SArray::kTag) {
        offered = static_cast<CX_LLType<CX_SArray>*>(last)->GetPayload()->Get();
        if (offered->AddInt32(kAnswerMark, 0) != 0) {
            mark = offered->GetLast();
            view->mOffered = last;
            last = nullptr;
        }
    }
    delete last;  // no answer to offer
    view->mAnswerDeleted = false;
    const short err = helpers->GetImageBlockInfo(view);
    if (view->mOffered != nullptr) {
        // The host asked for no answer: the last one goes, as it would with the container.
        delete view->mOffered;
        view->mOffered = nullptr;
        offered = nullptr;
    }
    CB_LLArray* answer = AnswerOf(tree);
    if (answer != nullptr && answer == offered && !view->mAnswerDeleted)
        DropUnwritten(*answer, mark);
    return err;
}

}  // namespace

ZIMBool CPictureArray::AskAboutBox(CB_LLArray& own, IOS_LayoutHelpers* helpers, QMBoxQuestion* question,
                                   CB_LLArray*& answer)
{
    answer = nullptr;
    QMBoxQuestionView* view = question != nullptr && helpers != nullptr ? question->View() : nullptr;
    if (view == nullptr) {
        const ZIMBool read = PicGetBlockInfo(own, nullptr, false, helpers);
        answer = AnswerOf(own);
        return read;
    }
    if (!WantInformation() && !WantPreview())
        return 1;  // nothing wanted, nothing asked
    // The request takes this box's items in place, in the order a fresh request has them
    // (each item set moves to the end). The host writes this box's answer over the last one.
    CB_LLArray& tree = question->tree;
    CB_LLArray* request = tree.GetArray(kImageInfoRequest);
    if (request == nullptr)
        return 0;
    const long info = WantInformation() ? 1 : 0;
    const long preview = WantPreview() ? 1 : 0;
    const long items[][2] = {
        {kImageInfoWantResolution, info}, {kImageInfoWantModel, info},
        {kImageInfoWantFormat, info},     {kImageInfoWantHeight, info},
        {kImageInfoWantWidth, info},      {kImageInfoWantPreview, preview},
        {kImageInfoBox, mBoxId},          {kImageInfoWantPictureState, 1},
    };
    // The wanted items as the box before set them stay where they are: the box's own two
    // items, set again, move behind them in their order.
    const bool sameWants = info == question->wantInformation && preview == question->wantPreview;
    question->wantInformation = question->wantPreview = -1;
    for (size_t i = sameWants ? 6 : 0; i < sizeof items / sizeof items[0]; ++i)
        if (request->SetWithInt32(items[i][0], items[i][1]) == 0)
            return 0;
    question->wantInformation = info;
    question->wantPreview = preview;
    const short err = AskOverLastAnswer(helpers, tree, view);
    answer = AnswerOf(tree);
    if (err != 0) {
        // The host's own code goes to the log: it says why the picture could not be read.
        LogError("GetImageBlockInfo", err);
        return 0;
    }
    return 1;
}

ZIMErr CPictureArray::LoadPictureInformation(const char* scannedLayer, IOS_LayoutHelpers* helpers,
                                             QMBoxQuestion* question)
{
    // The layer object only when the layer is to be asked: the scan read the layer of each
    // box it kept, so a pass after it needs no object of its own.
    InXP_Owned<IOS_Layer> layers;
    if (scannedLayer == nullptr) {
        layers = InXP_Make<IOS_Layer>(kZIMObjLayer);
        if (layers == nullptr)
            return ZIM_Fail(kZIMErr_Missing);
    }
    ZIMErr result = 0;
    CB_LLArray own;
    CB_LLArray* answer = nullptr;
    const ZIMBool read = AskAboutBox(own, helpers, question, answer);
    if (read == 0) {
        // No facts: the document keeps none of a picture whose file is gone, or keeps a size
        // the host does not take.
        result = answer != nullptr && answer->GetValue<long>(kImageInfoFactsRefused, 0L) == 1 ? kZIMErr_FactsRefused
                                                                                              : kZIMErr_ConversionFailed;
    } else if (answer != nullptr) {
        if (WantInformation()) {
            mDPI = answer->GetValue<long>(kImageInfoResolution, 0L);
            PicGetModel(mModel, answer);
            PicGetFormat(mFormat, answer);
            MeasureItem(answer, kImageInfoHeight, mHeight);
            MeasureItem(answer, kImageInfoWidth, mWidth);
            mPageNum = helpers != nullptr ? helpers->GetPageFromBox(mBoxId) : InXP_GetPagenumberFromBoxid(mBoxId);
            if (scannedLayer != nullptr)
                mLayerName.Set(const_cast<char*>(scannedLayer));  // Set only reads
            else
                result = layers->GetBoxLayer(mBoxId, &mLayerName);
        }
        if (WantPreview())
            result = PreviewFileOfAnswer(mPreviewPath, answer);
    }
    // The host answers the state from the look at the file that read the facts (also when
    // they could not be read); a host that did not is asked for it.
    if (answer != nullptr && answer->GetItem(kImageInfoPictureState) != nullptr)
        mStatus = answer->GetValue<long>(kImageInfoPictureState, 0L);
    else
        ReadState();
    return ZIM_Fail(result);
}

ZIMErr CPictureArray::LoadHDPictureInformation(CB_LLArray* candidate)
{
    QMFoundFileQuestion question;
    return LoadHDPictureInformation(candidate, question);
}

ZIMErr CPictureArray::LoadHDPictureInformation(CB_LLArray* candidate, QMFoundFileQuestion& question)
{
    if (candidate == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    // The size is read when the found file's page shows it; one read before goes stale.
    candidate->DeleteAllItems(kFileSize);
    candidate->SetWithInt32(kFileSizeDue, 1);
    // The path where the candidate holds it: nothing changes the candidate before the
    // question is answered.
    CWString none;
    CWString* stored = candidate->GetAsCWString(kFilePath);
    CWString& path = stored != nullptr ? *stored : none;
    CB_LLArray own;
    CB_LLArray* answer = nullptr;
    // The date comes with the host's read of the file when the host reads it; else, and when
    // nothing could be read, it is looked up on its own.
    const ZIMBool read = AskAboutFile(own, path.Get(), question, answer);
    if (question.askPlaceable && !question.placeable)
        return ZIM_Fail(kZIMErr_NotFound);
    CPlaceableFileProbe::QuestionTree* kept = question.probe != nullptr ? question.probe->KeptQuestionTree() : nullptr;
    CWString ownDate;
    CWString& modified = kept != nullptr ? kept->date : ownDate;
    if (read == 0 || !DateOfAnswer(answer, modified, question.probe))
        ZIM_GetModifyDateW(path, modified);
    SetAsciiItem(candidate, kModified, modified);
    if (read == 0)
        return ZIM_Fail(kZIMErr_NotFound);
    if (answer == nullptr)
        return 0;
    if (WantInformation()) {
        // The texts go into the candidate's items straight from the answer and the name
        // tables.
        SetMeasureItem(answer, kImageInfoHeight, candidate, kHeight);
        SetMeasureItem(answer, kImageInfoWidth, candidate, kWidth);
        candidate->SetWithInt32(kDPI, answer->GetValue<long>(kImageInfoResolution, 0L));
        char number[32];
        candidate->SetWithCString(kModel, const_cast<char*>(NameText(answer->GetValue<long>(kImageInfoModel, 0L),
                                                                    kModelNames, 4, number)));
        candidate->SetWithCString(kFormat, const_cast<char*>(NameText(answer->GetValue<long>(kImageInfoFormat, 0L),
                                                                     kFormatNames, 11, number)));
    }
    if (!WantPreview())
        return 0;
    CString preview;
    ZIMErr err = PreviewFileOfAnswer(preview, answer);
    // A file too large for a preview is a candidate with its facts and without a preview.
    if (err != 0 && err != kZIMErr_PreviewTooLarge)
        return ZIM_Fail(err);
    candidate->SetWithCString(kPreviewPath, preview);
    return 0;
}

ZIMErr CPictureArray::CreatePicPreviewFile(CString& path, CB_LLArray* answer)
{
    return QM_PreviewFileFor(answer, path);
}

ZIMErr CPictureArray::PreviewFileOfAnswer(CString& path, CB_LLArray* answer)
{
    // The host answered the facts of a picture it draws no preview of: none is written.
    if (answer != nullptr && answer->GetValue<long>(kImageInfoPreviewTooLarge, 0L) == 1) {
        path.SetNil();
        return kZIMErr_PreviewTooLarge;
    }
    return CreatePicPreviewFile(path, answer);
}

ZIMErr CPictureArray::HDPicGetFileSize(CB_LLArray* candidate)
{
    InXP_Owned<IOS_FileSystem> file = InXP_Make<IOS_FileSystem>(kZIMObjFileSystem);
    if (candidate == nullptr || file == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    CWString path;
    candidate->GetAsCWString(kFilePath, path);
    unsigned long long size = 0;
    if (file->Initialize(path.GetIOS_WString(), nullptr, nullptr) != 0 || file->GetSize(size) != 0)
        size = 0;
    CString text;
    QM_FileSizeText(size, text);
    candidate->SetWithCString(kFileSize, text);
    candidate->DeleteAllItems(kFileSizeDue);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Candidates

long CPictureArray::CountFiles()
{
    long count = 0;
    mFiles.SetupNextItem();
    while (mFiles.NextCB_LLArray(kCandidateArray, nullptr) != nullptr)
        ++count;
    return count;
}

CB_LLArray* CPictureArray::GetFile(long n)
{
    mFiles.SetupNextItem();
    for (CB_LLArray* c = mFiles.NextCB_LLArray(kCandidateArray, nullptr); c != nullptr;
         c = mFiles.NextCB_LLArray(kCandidateArray, nullptr)) {
        if (n-- == 0)
            return c;
    }
    return nullptr;
}

ZIMBool CPictureArray::ExistPathInArray(unsigned short* path)
{
    if (path == nullptr)
        return 0;
    mFiles.SetupNextItem();
    for (CB_LLArray* c = mFiles.NextCB_LLArray(kCandidateArray, nullptr); c != nullptr;
         c = mFiles.NextCB_LLArray(kCandidateArray, nullptr)) {
        if (ZIM_StrCmpW(c->GetAsWChar(kFilePath), path, 0) == 0)
            return 1;
    }
    return 0;
}

CB_LLArray* CPictureArray::AddFileToArray(unsigned short* path, unsigned short* modified)
{
    if (ExistPathInArray(path)) {
        CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "",
                               "File Allready in Array");
        return nullptr;
    }
    return AppendFile(path, modified);
}

CB_LLArray* CPictureArray::AppendFile(unsigned short* path, unsigned short* modified)
{
    // The candidate's items and texts are cut one after the other: they lie together, and
    // making them reads no free list left cold by the candidates of a search before; the
    // choice that reads them later finds them in a few lines.
    const QMSmallSequentialSpan span;
    CB_LLArray* c = mFiles.InsArray(kCandidateArray, 0);
    if (c == nullptr)
        return nullptr;
    // Only what is known of the file is stored: the items its information fills read as
    // empty texts and 0 until it is loaded. A search lists many thousand candidates, and
    // empty items would cost each of them far more than its path.
    static unsigned short empty[1] = {0};
    c->InsCWString(kFilePath, path != nullptr ? path : empty);
    c->InsCWString(kModified, modified != nullptr ? modified : empty);
    return c;
}

CB_LLArray* CPictureArray::AppendFileAt(unsigned short* path, unsigned long modifiedSeconds)
{
    const QMSmallSequentialSpan span;  // as in AppendFile
    CB_LLArray* c = mFiles.InsArray(kCandidateArray, 0);
    if (c == nullptr)
        return nullptr;
    static unsigned short empty[1] = {0};
    if (c->InsCWString(kFilePath, path != nullptr ? path : empty) == nullptr ||
        c->AddUint32(kModifiedTime, modifiedSeconds) == 0) {
        mFiles.DeleteCB_LLArray(c);
        return nullptr;
    }
    return c;
}

void CPictureArray::DelFileFromArray(CB_LLArray* candidate)
{
    if (candidate == nullptr)
        return;
    CWString path;
    candidate->GetAsCWString(kFilePath, path);
    CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s%s",
                            "Removed File from Array: ", path.GetUTF8());
    if (mCurUsedPic == candidate)
        mCurUsedPic = nullptr;
    TakeUnread(candidate);
    mFiles.DeleteCB_LLArray(candidate);
}

void CPictureArray::MarkUnread(const CB_LLArray* candidate)
{
    if (mUnreadFirst == nullptr)
        mUnreadFirst = candidate;
    else
        mUnread.push_back(candidate);
}

void CPictureArray::ForgetUnread()
{
    mUnreadFirst = nullptr;
    mUnread.clear();
}

bool CPictureArray::TakeUnread(const CB_LLArray* candidate)
{
    if (candidate == nullptr)
        return false;
    if (mUnreadFirst == candidate) {
        mUnreadFirst = nullptr;
        return true;
    }
    for (auto at = mUnread.begin(); at != mUnread.end(); ++at) {
        if (*at == candidate) {
            mUnread.erase(at);
            return true;
        }
    }
    return false;
}

CB_LLArray* CPictureArray::AddDroppedPicture(unsigned short* path)
{
    if (path == nullptr || path[0] == 0)
        return nullptr;
    CWString file(path);
    short err = 0;
    if (ZIM_IsFolderTimeoutW(file, 1000, &err) || !ZIM_FileExistTimeoutW(file, 1000, &err))
        return nullptr;
    CWString modified;
    ZIM_GetModifyDateW(file, modified);
    CB_LLArray* candidate = AddFileToArray(path, modified.Get());
    if (candidate == nullptr)
        return nullptr;
    CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "", "%s%s",
                            "AddDroppedPicture: ", file.GetUTF8());
    // A dropped file is judged as a found file of the search is: by whether the host places
    // it as a picture, which it tells from the file's header. A file it does not place (a
    // FIFO, bytes of no known format, a picture cut short) is no candidate, and the choice
    // made before stays. A picture it places but cannot describe is taken all the same,
    // without those facts, and one too large to draw a preview of without a preview, as the
    // search takes them.
    QMFoundFileQuestion question;
    question.askPlaceable = true;
    LoadHDPictureInformation(candidate, question);
    if (!question.placeable) {
        DelFileFromArray(candidate);
        return nullptr;
    }
    mCurUsedPic = candidate;
    return candidate;
}
