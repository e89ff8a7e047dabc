// Picture records: the texts they show, the block-wise record container, the information a
// record and a candidate get from the host's image facts with the preview file, the
// candidate list, the four choice rules and the aspect veto.
#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/UZIMUniNamedArray.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FileToolsW.h"
#include "foundation/ZIM_globale.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "tracker/UDlogControl.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UPreviewFiles.h"
#include "tracker/UUniNamedContainer.h"
#include "tracker/UZIMUniNamedArrayNoRelease.h"
#include "tracker_test_support.h"

using namespace tracker_test;
using host_sim::Box;
using host_sim::HostSim;

namespace {

std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

unsigned short* W(std::u16string& text)
{
    return reinterpret_cast<unsigned short*>(text.data());
}

std::string Utf8(CWString& text)
{
    return text.GetUTF8() != nullptr ? text.GetUTF8() : "";
}

std::string Item(CB_LLArray* c, long id)
{
    CWString wide;
    if (c->GetAsCWString(id, wide))
        return Utf8(wide);
    return c->GetAsChar(id);
}

// --- Texts ------------------------------------------------------------------------------

TEST(PictureTexts, FileSizesAreWholeKilobytesGroupedByThrees)
{
    const struct {
        unsigned long long bytes;
        const char* text;
    } cases[] = {
        {0, "0 KB"},           {1, "1 KB"},           {1000, "1 KB"},           {1024, "1 KB"},
        {1025, "1 KB"},        {2047, "1 KB"},        {2048, "2 KB"},           {2000000, "1 953 KB"},
        {1024000, "1 000 KB"}, {1234567890, "1 205 632 KB"},
    };
    for (const auto& c : cases) {
        CString text;
        QM_FileSizeText(c.bytes, text);
        EXPECT_STREQ(text.Get(), c.text) << c.bytes;
    }
}

TEST(PictureTexts, ModelAndFormatNamesAndTheirNumbers)
{
    const char* const models[] = {"0", "RGB", "CMYK", "Gray", "Other", "5"};
    for (long code = 0; code <= 5; ++code) {
        CString name;
        QM_ModelName(code, name);
        EXPECT_STREQ(name.Get(), models[code]);
    }
    const char* const formats[] = {"0",   "DIB", "EPS", "GIF",  "JPG",   "PCX", "PDF",
                                   "PNG", "SC",  "PSD", "TIFF", "Other", "12"};
    for (long code = 0; code <= 12; ++code) {
        CString name;
        QM_FormatName(code, name);
        EXPECT_STREQ(name.Get(), formats[code]);
    }
    CString name;
    QM_ModelName(-3, name);
    EXPECT_STREQ(name.Get(), "-3");
}

TEST(PictureTexts, MeasureTextsBecomeDecimalNumbers)
{
    const struct {
        const char* in;
        const char* out;
        double value;
    } cases[] = {
        {"12,5 mm", "12.5", 12.5}, {"12,5 MM", "12.5", 12.5}, {"12.5 Mm", "12.5", 12.5},
        {"30", "30", 30.0},        {"1 mm x 2 mm", "1 mm x 2", 1.0}, {"7,25mm", "7.25mm", 7.25},
        {"", "", 0.0},             {"mm 4", "mm 4", 0.0},          {"-2,5 mm", "-2.5", -2.5},
        // Every digit counts, the 9 as much as the 0, before and after the point.
        {"19,95 mm", "19.95", 19.95}, {"90,09 mm", "90.09", 90.09}, {"8,76 mm", "8.76", 8.76},
        // Only plain decimals: no exponent, hexadecimal or infinity from a host's text.
        {"1e5", "1e5", 1.0},       {"0x10 mm", "0x10", 0.0},       {"inf", "inf", 0.0},
    };
    for (const auto& c : cases) {
        CWString text;
        text.SetUTF8(const_cast<char*>(c.in));
        QM_MeasureText(text);
        EXPECT_EQ(Utf8(text), c.out) << c.in;
        EXPECT_EQ(text.Len(), static_cast<long>(strlen(c.out))) << c.in;
        EXPECT_DOUBLE_EQ(QM_MeasureValue(text), c.value) << c.in;
        text.Add(const_cast<char*>("|"));
        EXPECT_EQ(Utf8(text), std::string(c.out) + "|") << "what follows goes after the cut text";
    }
}

// --- Record container -------------------------------------------------------------------

class CountedItem : public CZIMUniNamedArrayItem {
public:
    explicit CountedItem(int& live) : mLive(live) { ++mLive; }
    ~CountedItem() override { --mLive; }

private:
    int& mLive;
};

TEST(UniNamedContainer, BlocksMoveAfterThreeHundredAdditionsAndEveryNameStaysFindable)
{
    int live = 0;
    {
        CZIMUniNamedArray target(1);
        CUniNamedContainer blocks(&target);
        char name[32];
        for (int i = 0; i < 302; ++i) {
            snprintf(name, sizeof name, "key%04d", i);
            ASSERT_EQ(blocks.AddZIMUniNamedArrayItem(name, new CountedItem(live)), 1);
            if (i == 300) {
                EXPECT_EQ(target.SetupNextName(), 0) << "nothing moved after 301 additions";
            }
        }
        EXPECT_EQ(target.SetupNextName(), 301) << "the first block moved with 301 entries";
        for (int i = 0; i < 302; ++i) {
            snprintf(name, sizeof name, "key%04d", i);
            EXPECT_EQ(blocks.Exist(name), 1) << name;
        }
        EXPECT_EQ(blocks.Exist(const_cast<char*>("key0302")), 0);
        // Later blocks move with 302 entries each.
        for (int i = 302; i < 302 + 302; ++i) {
            snprintf(name, sizeof name, "key%04d", i);
            blocks.AddZIMUniNamedArrayItem(name, new CountedItem(live));
        }
        EXPECT_EQ(target.SetupNextName(), 301 + 302);
        blocks.FinishBlock();
        EXPECT_EQ(target.SetupNextName(), 604);
        EXPECT_EQ(live, 604);
    }
    EXPECT_EQ(live, 0) << "the target freed every record; the blocks freed none twice";
}

// A scan's worth of names: their copies fill many chunks and the table grows many times, and
// each name is still found, under the target's case rule, while a name one byte off is not.
TEST(UniNamedContainer, AScansWorthOfNamesStaysFindableAcrossGrowthAndChunks)
{
    int live = 0;
    for (short caseSensitive : {0, 1}) {
        CZIMUniNamedArray target(caseSensitive);
        CUniNamedContainer blocks(&target);
        auto nameOf = [](int i) {
            char text[64];
            snprintf(text, sizeof text, "Root:Pictures:Folder%03d:Picture%05d.tif", i % 97, i);
            std::string name(text);
            if (i % 500 == 7)
                name.append(static_cast<size_t>(kZIMNamedArrayMaxName) - name.size(), 'x');  // the longest kept
            return name;
        };
        constexpr int kNames = 4000;  // about 170 KB of copies
        for (int i = 0; i < kNames; ++i) {
            std::string name = nameOf(i);
            ASSERT_EQ(blocks.Exist(name.data()), 0) << name;
            ASSERT_EQ(blocks.AddZIMUniNamedArrayItem(name.data(), new CountedItem(live)), 1) << name;
        }
        for (int i = 0; i < kNames; ++i) {
            std::string name = nameOf(i);
            EXPECT_EQ(blocks.Exist(name.data()), 1) << name;
            std::string upper = name;
            for (char& c : upper)
                c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(blocks.Exist(upper.data()), caseSensitive ? 0 : 1) << upper;
            name.back() = name.back() == 'f' ? 'g' : 'f';
            EXPECT_EQ(blocks.Exist(name.data()), 0) << name;
        }
        blocks.FinishBlock();
        EXPECT_EQ(target.SetupNextName(), kNames);
    }
    EXPECT_EQ(live, 0);
}

TEST(UniNamedContainer, TheTargetsCaseRuleHoldsInTheBlockToo)
{
    int live = 0;
    for (short caseSensitive : {0, 1}) {
        CZIMUniNamedArray target(caseSensitive);
        CUniNamedContainer blocks(&target);
        blocks.AddZIMUniNamedArrayItem(const_cast<char*>("Photo"), new CountedItem(live));
        EXPECT_EQ(blocks.Exist(const_cast<char*>("PHOTO")), caseSensitive ? 0 : 1);
        blocks.FinishBlock();
        EXPECT_EQ(blocks.Exist(const_cast<char*>("photo")), caseSensitive ? 0 : 1);
        EXPECT_EQ(blocks.Exist(const_cast<char*>("Photo")), 1);
    }
    EXPECT_EQ(live, 0);
}

// A name over 256 characters is kept as its first 256, in the block as in the target.
TEST(UniNamedContainer, ARefusedAdditionLeavesTheItemWithTheCallerAndALongNameIsCut)
{
    int live = 0;
    {
        CZIMUniNamedArray target(1);
        CUniNamedContainer blocks(&target);
        std::string longest(static_cast<size_t>(kZIMNamedArrayMaxName), 'n');
        std::string tooLong(static_cast<size_t>(kZIMNamedArrayMaxName) + 1, 'n');
        CountedItem kept(live);  // on the stack: freeing it as an entry would crash
        EXPECT_EQ(blocks.AddZIMUniNamedArrayItem(nullptr, &kept), 0);
        EXPECT_EQ(blocks.AddZIMUniNamedArrayItem(longest.data(), nullptr), 0);
        EXPECT_EQ(blocks.Exist(longest.data()), 0);
        EXPECT_EQ(blocks.AddZIMUniNamedArrayItem(tooLong.data(), new CountedItem(live)), 1);
        EXPECT_EQ(blocks.Exist(longest.data()), 1);
        EXPECT_EQ(blocks.Exist(tooLong.data()), 1);
        blocks.FinishBlock();
        EXPECT_EQ(target.SetupNextName(), 1) << "only the accepted entry moved";
        EXPECT_EQ(std::string(target.GetDataName(0)), longest);
        EXPECT_NE(target.GetAsZIMUniNamedArrayItem(longest.data()), nullptr);
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
}

TEST(UniNamedContainer, NamesAreOneExactlyWhenTheTargetCallsThemOne)
{
    // Each pair: a stored name, another name, and whether the target (case counting or not)
    // finds the other once the stored one is in it. The container must answer the same before
    // and after its block moves.
    struct Case {
        const char* stored;
        const char* asked;
    };
    const Case cases[] = {
        {"Root:Pics:Photo.TIF", "root:pics:photo.tif"},
        {"Root:Pics:Photo.TIF", "Root:Pics:Photo.TIF"},
        {"Root:Pics:Photo.TIF", "Root:Pics:Photo.TI"},
        {"Root:Pics:Photo.TIF", "Root:Pics:Photo.TIFF"},
        {"Root:Pics:Photo.TIF", "Root:Pics:Photo_TIF"},
        {"caf\xc3\xa9.psd", "CAF\xc3\xa9.PSD"},
        {"caf\xc3\xa9.psd", "caf\xc3\x89.psd"},
        {"a@[`{", "A@[`{"},
        {"a@[`{", "a`{@["},
    };
    int live = 0;
    for (short caseSensitive : {0, 1}) {
        for (const Case& c : cases) {
            CZIMUniNamedArray reference(caseSensitive);
            reference.AddZIMUniNamedArrayItem(const_cast<char*>(c.stored), new CountedItem(live));
            const ZIMBool expected = reference.Exist(const_cast<char*>(c.asked));
            CZIMUniNamedArray target(caseSensitive);
            CUniNamedContainer blocks(&target);
            blocks.AddZIMUniNamedArrayItem(const_cast<char*>(c.stored), new CountedItem(live));
            EXPECT_EQ(blocks.Exist(const_cast<char*>(c.asked)), expected)
                << c.stored << " / " << c.asked << " case " << caseSensitive << ", in the block";
            blocks.FinishBlock();
            EXPECT_EQ(blocks.Exist(const_cast<char*>(c.asked)), expected)
                << c.stored << " / " << c.asked << " case " << caseSensitive << ", moved";
        }
    }
    EXPECT_EQ(live, 0);
}

TEST(UniNamedContainer, MovedBlocksLeaveTheTargetInTheOrderOfEntryByEntryAdditions)
{
    // Names equal without case, inside one block and across blocks, among others: the target
    // must come out as if each block's entries had been added one by one in the block's name
    // order, equal names and all.
    const std::vector<std::vector<const char*>> blocks = {
        {"photo", "Beta", "PHOTO", "alpha", "Photo"},
        {"beta", "Photo", "gamma", "ALPHA"},
        {"PHOTO", "delta", "photo"},
    };
    int live = 0;
    {
        CZIMUniNamedArray target(0);
        CZIMUniNamedArray reference(0);
        std::vector<std::unique_ptr<UZIMUniNamedArrayNoRelease>> referenceBlocks;
        {
            CUniNamedContainer container(&target);
            for (const auto& names : blocks) {
                referenceBlocks.emplace_back(new UZIMUniNamedArrayNoRelease(0));
                UZIMUniNamedArrayNoRelease& referenceBlock = *referenceBlocks.back();
                for (const char* name : names) {
                    auto* item = new CountedItem(live);
                    ASSERT_EQ(container.AddZIMUniNamedArrayItem(const_cast<char*>(name), item), 1);
                    referenceBlock.AddZIMUniNamedArrayItem(const_cast<char*>(name), item);
                }
                container.FinishBlock();
                for (long i = 0; referenceBlock.GetData(i) != nullptr; ++i)
                    reference.AddData(referenceBlock.GetData(i)->name, referenceBlock.GetData(i));
            }
        }
        const long count = reference.SetupNextName();
        ASSERT_EQ(count, 12);
        ASSERT_EQ(target.SetupNextName(), count);
        for (long i = 0; i < count; ++i) {
            EXPECT_STREQ(target.GetData(i)->name, reference.GetData(i)->name) << i;
            EXPECT_EQ(target.GetData(i)->data, reference.GetData(i)->data) << "entry " << i << " "
                                                                          << reference.GetData(i)->name;
        }
        // The reference only points at the items: the target frees them.
        for (long i = 0; i < count; ++i)
            reference.GetData(i)->type = kZIMNamedData_Freed;
    }
    EXPECT_EQ(live, 0);
}

TEST(UniNamedContainer, ABlockTheTargetCannotTakeStaysForTheNextMove)
{
    int live = 0;
    {
        CZIMUniNamedArray target(1);
        target.AddAsCString(const_cast<char*>("before"), const_cast<char*>("x"), 0);
        CUniNamedContainer blocks(&target);
        blocks.AddZIMUniNamedArrayItem(const_cast<char*>("one"), new CountedItem(live));
        blocks.AddZIMUniNamedArrayItem(const_cast<char*>("two"), new CountedItem(live));
        ZIM_ClearError();
        qm_testing::FailNextAllocations(1);
        blocks.FinishBlock();
        qm_testing::FailNextAllocations(0);
        EXPECT_EQ(ZIM_GetError(), kZIMErr_OutOfMemory) << "the move that could not be made is recorded";
        EXPECT_EQ(target.SetupNextName(), 1) << "nothing moved";
        EXPECT_EQ(blocks.Exist(const_cast<char*>("two")), 1);
        blocks.AddZIMUniNamedArrayItem(const_cast<char*>("three"), new CountedItem(live));
        blocks.FinishBlock();
        EXPECT_EQ(target.SetupNextName(), 4) << "the kept entries moved with the next ones";
        for (const char* name : {"one", "two", "three"})
            EXPECT_NE(target.GetAsZIMUniNamedArrayItem(const_cast<char*>(name)), nullptr) << name;
        EXPECT_EQ(live, 3);
    }
    EXPECT_EQ(live, 0);
}

// --- Records over the host --------------------------------------------------------------

class PictureRecords : public TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        qm_test::MakeFolders(mRoot + "/pics");
        auto& doc = mHost.AddDocument("Root:docs:Catalogue.indd");
        doc.pages = 4;
        doc.layers = {{"Layer 1", true, false}, {"Pictures", true, false}};
        Box box;
        box.id = 11;
        box.page = 3;
        box.layer = "Pictures";
        box.path = "Root:pics:photo.tif";
        box.state = kPictureStateMissing;
        box.dpi = 300;
        box.model = kImageModelCMYK;
        box.format = kImageFormatTIFF;
        box.height = "12,5 mm";
        box.width = "25 MM";
        box.preview = std::string("\x89PNG\r\n\x1a\n", 8) + "preview-bytes";
        doc.boxes.push_back(box);
        mApp = Start(&mHost);
        ASSERT_NE(mApp, nullptr);
        mSettings = &mApp->GetPrefSettings();
        mSettings->mShowPicturePreview = 1;
        mSettings->mShowPictureInformation = 1;
        CString temp;
        mApp->GetTempFolder(temp);
        CWString folder(temp);
        ZIM_CreateFolderW(folder);
    }
    void TearDown() override
    {
        EXPECT_EQ(mHost.mLive, 0) << "every host object released";
        TrackerTest::TearDown();
    }

    CPictureArray* NewRecord()
    {
        mRecord.reset(new CPictureArray(11, 1, 0, &mSettings->mShowPicturePreview,
                                        &mSettings->mShowPictureInformation));
        return mRecord.get();
    }

    // A file under pics with facts the host answers for it and a modification time.
    std::u16string File(const std::string& name, long dpi, long model, const std::string& height,
                        const std::string& width, time_t mtime)
    {
        const std::string posix = mRoot + "/pics/" + name;
        qm_test::WriteFileBytes(posix, std::string(3000, 'x'));
        struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, posix.c_str(), times, 0);
        Box facts;
        facts.state = kPictureStatePresent;
        facts.dpi = dpi;
        facts.model = model;
        facts.format = kImageFormatJPG;
        facts.height = height;
        facts.width = width;
        facts.preview = "candidate-preview";
        const std::string colon = Colon(posix);
        mHost.mFiles[colon] = facts;
        return Wide(colon);
    }

    // Adds the file as a candidate and loads its information.
    CB_LLArray* Candidate(const std::string& name, long dpi, long model, const std::string& height = "10 mm",
                          const std::string& width = "20 mm", time_t mtime = 1700000000)
    {
        std::u16string path = File(name, dpi, model, height, width, mtime);
        std::u16string modified = u"then";
        CB_LLArray* c = mRecord->AddFileToArray(W(path), W(modified));
        EXPECT_NE(c, nullptr);
        EXPECT_EQ(mRecord->LoadHDPictureInformation(c), 0);
        return c;
    }

    HostSim mHost;
    CQuillmoorMain* mApp = nullptr;
    CPrefSettings* mSettings = nullptr;
    std::unique_ptr<CPictureArray> mRecord;
};

TEST_F(PictureRecords, BoxInformationAndPreviewComeFromTheHostsImageFacts)
{
    CPictureArray* record = NewRecord();
    EXPECT_EQ(record->mStatus, kPictureStateMissing);
    ASSERT_EQ(record->LoadPictureInformation(), 0);
    EXPECT_EQ(record->mDPI, 300);
    EXPECT_STREQ(record->mModel.Get(), "CMYK");
    EXPECT_STREQ(record->mFormat.Get(), "TIFF");
    EXPECT_EQ(Utf8(record->mHeight), "12.5");
    EXPECT_EQ(Utf8(record->mWidth), "25");
    EXPECT_EQ(record->mPageNum, 3);
    EXPECT_STREQ(record->mLayerName.Get(), "Pictures");
    // The preview lies in the temporary file folder and holds the host's bytes.
    std::string preview = record->mPreviewPath.Get();
    EXPECT_NE(preview.find(":TmpFiles:PicPreview"), std::string::npos) << preview;
    CWString previewPath(record->mPreviewPath);
    CString bytes;
    ASSERT_EQ(ZIM_FileReadW(previewPath, bytes), 0);
    EXPECT_EQ(std::string(bytes.Get(), static_cast<size_t>(bytes.Len())), mHost.Current()->boxes[0].preview);
    EXPECT_EQ(mHost.mLog.back(), "ConvertToFile 4");
}

TEST_F(PictureRecords, OptionsDecideWhatIsAskedAndFilled)
{
    // Both off: nothing is asked, nothing filled, and the request counts as answered.
    mSettings->mShowPicturePreview = 0;
    mSettings->mShowPictureInformation = 0;
    CPictureArray* record = NewRecord();
    EXPECT_EQ(record->LoadPictureInformation(), 0);
    EXPECT_EQ(mHost.mImageInfoRequests, 0);
    EXPECT_EQ(record->mDPI, 0);
    EXPECT_EQ(record->mModel.Len(), 0);
    CB_LLArray tree;
    EXPECT_EQ(record->PicGetBlockInfo(tree, nullptr), 1);
    EXPECT_EQ(tree.GetAsArray(kImageInfoRequest), nullptr);

    // Information only: no preview file.
    mSettings->mShowPictureInformation = 1;
    EXPECT_EQ(record->LoadPictureInformation(), 0);
    EXPECT_EQ(record->mDPI, 300);
    EXPECT_EQ(record->mPreviewPath.Len(), 0);

    // Preview only: the request asks for no facts.
    mSettings->mShowPictureInformation = 0;
    mSettings->mShowPicturePreview = 1;
    CPictureArray* other = NewRecord();
    EXPECT_EQ(other->LoadPictureInformation(), 0);
    EXPECT_EQ(other->mDPI, 0);
    EXPECT_GT(other->mPreviewPath.Len(), 0);
}

TEST_F(PictureRecords, HostFailuresAndAFailedConversion)
{
    CPictureArray* record = NewRecord();
    mHost.mImageInfoResult = -39;
    EXPECT_EQ(record->LoadPictureInformation(), kZIMErr_ConversionFailed);
    EXPECT_EQ(record->mDPI, 0);
    mHost.mImageInfoResult = 0;

    // A conversion that fails leaves no preview and no reserved file, and the facts stand.
    mHost.mConvertFails = true;
    EXPECT_EQ(record->LoadPictureInformation(), 0);
    EXPECT_EQ(record->mPreviewPath.Len(), 0);
    EXPECT_EQ(record->mDPI, 300);
    CString temp;
    mApp->GetTempFolder(temp);
    CString probe;
    ASSERT_EQ(ZIM_GenerateTmpFileName(temp.Get(), probe, const_cast<char*>("PicPreview")), 0);
    EXPECT_NE(std::string(probe.Get()).find("PicPreview"), std::string::npos);

    CString path;
    EXPECT_EQ(record->CreatePicPreviewFile(path, nullptr), kZIMErr_Missing);
    mHost.mAnswers.erase(kZIMObjLayer);
    EXPECT_EQ(record->LoadPictureInformation(), kZIMErr_Missing);
}

// Every box and found file of a job used to write its own preview file; pictures with the same
// preview bytes now share one, written once, and an emptied folder starts afresh.
TEST_F(PictureRecords, EqualPreviewsShareOneFileUntilTheFolderIsEmptied)
{
    auto conversions = [&] {
        long n = 0;
        for (const std::string& line : mHost.mLog)
            n += line.rfind("ConvertToFile", 0) == 0 ? 1 : 0;
        return n;
    };
    auto content = [](CString& path) {
        CWString wide(path);
        CString bytes;
        EXPECT_EQ(ZIM_FileReadW(wide, bytes), 0) << path.Get();
        return std::string(bytes.Get() != nullptr ? bytes.Get() : "", static_cast<size_t>(bytes.Len()));
    };
    const std::string boxBytes = mHost.Current()->boxes[0].preview;

    ASSERT_EQ(NewRecord()->LoadPictureInformation(), 0);
    CString first(mRecord->mPreviewPath);
    CPictureArray second(11, 1, 0, &mSettings->mShowPicturePreview, &mSettings->mShowPictureInformation);
    ASSERT_EQ(second.LoadPictureInformation(), 0);
    EXPECT_STREQ(second.mPreviewPath.Get(), first.Get());
    EXPECT_EQ(conversions(), 1);
    EXPECT_EQ(content(first), boxBytes);

    // Found files with other bytes get a file of their own, shared among them.
    CB_LLArray* a = Candidate("a.jpg", 150, kImageModelRGB);
    CB_LLArray* b = Candidate("b.jpg", 150, kImageModelRGB);
    CString fileA, fileB;
    a->GetAsCString(kPreviewPath, fileA);
    b->GetAsCString(kPreviewPath, fileB);
    EXPECT_STRNE(fileA.Get(), first.Get());
    EXPECT_STREQ(fileB.Get(), fileA.Get());
    EXPECT_EQ(content(fileA), "candidate-preview");
    EXPECT_EQ(conversions(), 2);

    // The folder emptied (the window closed, a new window made it anew): the file is written again.
    CString temp(mApp->GetTemporaryFolder());
    ASSERT_EQ(QM_EmptyFolderInside(temp, "TmpFiles"), 0);
    ASSERT_EQ(second.LoadPictureInformation(), 0);
    EXPECT_STRNE(second.mPreviewPath.Get(), first.Get());
    EXPECT_EQ(content(second.mPreviewPath), boxBytes);
    EXPECT_EQ(conversions(), 3);
    ASSERT_EQ(QM_ResetFolderInside(temp, "TmpFiles"), 0);
    ASSERT_EQ(mRecord->LoadHDPictureInformation(a), 0);
    a->GetAsCString(kPreviewPath, fileA);
    EXPECT_EQ(content(fileA), "candidate-preview");
    EXPECT_EQ(conversions(), 4);
}

// Previews are told apart by all their bytes: one that differs from another in a single byte,
// wherever it lies (a whole word or the short tail), or by its length gets a file of its own;
// the same bytes again find theirs.
TEST_F(PictureRecords, PreviewsThatDifferInOneByteGetFilesOfTheirOwn)
{
    const std::string base = "0123456789abcdefghijklmnopqrstuvwxyz!";  // two blocks of sixteen and five
    auto changed = [&](size_t at) {
        std::string bytes = base;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        long length;
        bool written;
    } previews[] = {
        {"the first", base, 0, true},
        {"the same again", base, 0, false},
        {"its first byte", changed(0), 0, true},
        {"a byte inside", changed(19), 0, true},
        {"its last byte", changed(base.size() - 1), 0, true},
        {"one byte longer", base + "x", 0, true},
        {"nine bytes longer", base + "ABCDEFGHI", 0, true},
        {"nine longer, the last of them changed", base + "ABCDEFGHi", 0, true},
        {"its length item", base, 7, true},
        {"the first once more", base, 0, false},
    };
    CPreviewFiles files;
    CString folder;
    mApp->GetTempFolder(folder);
    std::vector<std::string> paths;
    for (const auto& p : previews) {
        SCOPED_TRACE(p.what);
        CB_LLArray answer;
        CTmpHandle bytes(const_cast<char*>(p.bytes.data()), static_cast<long>(p.bytes.size()));
        ASSERT_EQ(answer.SetCOS_Handle(kImageInfoPreview, bytes), 1);
        if (p.length != 0)
            answer.AddInt32(kImageInfoPreviewLength, p.length);
        const long before = files.Written();
        CString path;
        ASSERT_EQ(files.FileFor(&answer, folder, path), 0);
        EXPECT_EQ(files.Written() - before, p.written ? 1 : 0);
        paths.push_back(path.Get() != nullptr ? path.Get() : "");
    }
    EXPECT_EQ(paths[1], paths[0]);
    EXPECT_EQ(paths.back(), paths[0]);

    // A known preview is found where the answer holds it, without a copy of its bytes; the
    // blob is left locked or not as it was found.
    CB_LLArray answer;
    CTmpHandle bytes(const_cast<char*>(base.data()), static_cast<long>(base.size()));
    ASSERT_EQ(answer.SetCOS_Handle(kImageInfoPreview, bytes), 1);
    CStreamHandle* blob = answer.GetAsCStreamHandle(kImageInfoPreview)->Get();
    const short locked = blob->IsLocked();
    const long before = files.Written();
    CString path;
    ASSERT_EQ(files.FileFor(&answer, folder, path), 0);  // the path's storage is made here
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(files.FileFor(&answer, folder, path), 0);
    EXPECT_EQ(qm_testing::PendingAllocationFailures(), 1) << "nothing allocated";
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(files.Written(), before);
    EXPECT_STREQ(path.Get(), paths[0].c_str());
    EXPECT_EQ(blob->IsLocked(), locked);
}

// The preview folder is the product's, made anew when the temporary folder changes.
TEST_F(PictureRecords, ThePreviewFolderFollowsTheTemporaryFolder)
{
    CPreviewFiles files;
    CString own;
    mApp->GetTempFolder(own);
    EXPECT_STREQ(files.FolderIn(mApp->GetTemporaryFolder().Get()).Get(), own.Get());
    const struct {
        const char* temporary;
        const char* folder;
    } cases[] = {{"Root:tmp", "Root:tmp:TmpFiles"},
                 {"Root:tmp", "Root:tmp:TmpFiles"},
                 {"Root:other", "Root:other:TmpFiles"},
                 {"Root:tmp", "Root:tmp:TmpFiles"}};
    for (const auto& c : cases)
        EXPECT_STREQ(files.FolderIn(c.temporary).Get(), c.folder) << c.temporary;
}

// A search lists thousands of candidates: a new one holds its path and date and nothing else,
// and what its information would fill reads as empty and 0 to the choice and its checks.
TEST_F(PictureRecords, ANewCandidateHoldsOnlyItsPathAndDate)
{
    NewRecord();
    mRecord->mDPI = 300;
    mRecord->mModel.Set(const_cast<char*>("RGB"));
    mRecord->mHeight.SetUTF8(const_cast<char*>("10"));
    mRecord->mWidth.SetUTF8(const_cast<char*>("20"));
    std::u16string path = File("new.jpg", 150, kImageModelRGB, "8 mm", "16 mm", 1700000000);
    std::u16string modified = u"then";
    CB_LLArray* c = mRecord->AddFileToArray(W(path), W(modified));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CountItems(), 2);
    EXPECT_EQ(Wide(Item(c, kFilePath)), path);
    CWString date;
    QM_CandidateModified(c, date);
    EXPECT_EQ(Utf8(date), "then");
    for (long id : {kHeight, kWidth, kModel, kFormat, kFileSize, kPreviewPath})
        EXPECT_EQ(Item(c, id), "") << id;
    EXPECT_EQ(c->GetValue<long>(kDPI, 0L), 0);
    EXPECT_EQ(mRecord->CheckPicModel(c), kZIMErr_Missing);
    EXPECT_EQ(mRecord->CheckPicDPI(c), kZIMErr_NotFound);
    EXPECT_EQ(mRecord->CheckPicAspectRatio(c), kZIMErr_ConversionFailed);
    mSettings->mModelRowData = 0;
    mRecord->AutoAssignModel(mSettings);
    EXPECT_EQ(mRecord->mCurUsedPic, nullptr) << "no model yet, no match";

    // Loading fills the items.
    ASSERT_EQ(mRecord->LoadHDPictureInformation(c), 0);
    EXPECT_EQ(Item(c, kModel), "RGB");
    EXPECT_EQ(c->GetValue<long>(kDPI, 0L), 150);
    mRecord->AutoAssignModel(mSettings);
    EXPECT_EQ(mRecord->mCurUsedPic, c);
}

TEST_F(PictureRecords, CandidatesAreFilledFromTheirFilesAndRefusedTwice)
{
    NewRecord();
    CB_LLArray* c = Candidate("one.jpg", 150, kImageModelRGB, "8,0 mm", "16 mm");
    EXPECT_EQ(Item(c, kHeight), "8.0");
    EXPECT_EQ(Item(c, kWidth), "16");
    EXPECT_EQ(c->GetValue<long>(kDPI, 0L), 150);
    EXPECT_EQ(Item(c, kModel), "RGB");
    EXPECT_EQ(Item(c, kFormat), "JPG");
    EXPECT_NE(Item(c, kPreviewPath).find("PicPreview"), std::string::npos);
    // The date is 8-bit text now; it reads the same either way.
    EXPECT_EQ(c->GetAsCWString(kModified), nullptr);
    CWString modified;
    QM_CandidateModified(c, modified);
    EXPECT_GT(modified.Len(), 0);
    EXPECT_NE(Utf8(modified), "then");

    std::u16string same = Wide(Item(c, kFilePath));
    EXPECT_EQ(mRecord->ExistPathInArray(W(same)), 1);
    EXPECT_EQ(mRecord->AddFileToArray(W(same), nullptr), nullptr);
    std::u16string upper = same;
    upper.back() = u'G';  // another spelling is another path
    EXPECT_EQ(mRecord->ExistPathInArray(W(upper)), 0);
    EXPECT_EQ(mRecord->CountFiles(), 1);
    EXPECT_EQ(mRecord->LoadHDPictureInformation(nullptr), kZIMErr_Missing);
    mRecord->DelFileFromArray(c);
    EXPECT_EQ(mRecord->CountFiles(), 0);
}

// Only the found file's page shows the file size: a load leaves it due, and the file's size is
// read when the text is first asked for; a later load asks the file again. A candidate never
// loaded shows what it holds.
TEST_F(PictureRecords, FileSizeIsReadWhenFirstAskedForAndAgainAfterALoad)
{
    NewRecord();
    CB_LLArray* c = Candidate("s.jpg", 150, kImageModelRGB);
    EXPECT_EQ(Item(c, kFileSize), "") << "not read by the load";
    const std::string posix = mRoot + "/pics/s.jpg";
    qm_test::WriteFileBytes(posix, std::string(5000, 'x'));
    CString size;
    QM_CandidateFileSize(c, size);
    EXPECT_STREQ(size.Get(), "4 KB") << "the file as it is when shown";
    qm_test::WriteFileBytes(posix, std::string(9000, 'x'));
    QM_CandidateFileSize(c, size);
    EXPECT_STREQ(size.Get(), "4 KB") << "read once";
    ASSERT_EQ(mRecord->LoadHDPictureInformation(c), 0);
    QM_CandidateFileSize(c, size);
    EXPECT_STREQ(size.Get(), "8 KB");

    std::u16string path = File("t.jpg", 150, kImageModelRGB, "1 mm", "1 mm", 1700000000);
    CB_LLArray* unread = mRecord->AddFileToArray(W(path), nullptr);
    ASSERT_NE(unread, nullptr);
    QM_CandidateFileSize(unread, size);
    EXPECT_EQ(size.Len(), 0);
    QM_CandidateFileSize(nullptr, size);
    EXPECT_EQ(size.Len(), 0);
}

TEST_F(PictureRecords, DroppedFilesBecomeTheChoice)
{
    NewRecord();
    CB_LLArray* first = Candidate("first.jpg", 300, kImageModelCMYK);
    mRecord->mCurUsedPic = first;
    std::u16string folder = Wide(Colon(mRoot + "/pics"));
    std::u16string missing = Wide(Colon(mRoot + "/pics/none.jpg"));
    std::u16string empty;
    EXPECT_EQ(mRecord->AddDroppedPicture(W(folder)), nullptr);
    EXPECT_EQ(mRecord->AddDroppedPicture(W(missing)), nullptr);
    EXPECT_EQ(mRecord->AddDroppedPicture(W(empty)), nullptr);
    EXPECT_EQ(mRecord->mCurUsedPic, first);

    std::u16string dropped = File("dropped.jpg", 72, kImageModelGray, "1 mm", "1 mm", 1700000000);
    CB_LLArray* c = mRecord->AddDroppedPicture(W(dropped));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(mRecord->mCurUsedPic, c);
    EXPECT_EQ(Item(c, kModel), "Gray");
    EXPECT_EQ(mRecord->AddDroppedPicture(W(dropped)), nullptr) << "the same file twice";
    EXPECT_EQ(mRecord->mCurUsedPic, c);
    EXPECT_EQ(mRecord->CountFiles(), 2);

    // A dropped file the host does not place as a picture is taken out again, and the choice
    // made before stays.
    mHost.mImageInfoResult = -39;
    std::u16string bad = File("bad.jpg", 72, kImageModelGray, "1 mm", "1 mm", 1700000000);
    EXPECT_EQ(mRecord->AddDroppedPicture(W(bad)), nullptr);
    EXPECT_EQ(mRecord->mCurUsedPic, c);
    EXPECT_EQ(mRecord->CountFiles(), 2);
    mHost.mImageInfoResult = 0;
    std::u16string noise = Wide(Colon(mRoot + "/pics/noise.jpg"));
    qm_test::WriteFileBytes(mRoot + "/pics/noise.jpg", "noise");
    mHost.mUnreadableFiles.insert(Colon(mRoot + "/pics/noise.jpg"));
    EXPECT_EQ(mRecord->AddDroppedPicture(W(noise)), nullptr);
    EXPECT_EQ(mRecord->mCurUsedPic, c);
    EXPECT_EQ(mRecord->CountFiles(), 2);
}

// A dropped file is judged by the rule the search's found files are: whether the host places
// it as a picture. One the host places but cannot describe or preview (a picture too large
// to draw whole) is taken and chosen, without facts, as the search takes it.
TEST_F(PictureRecords, ADroppedPictureTheHostPlacesIsTakenWithoutItsFacts)
{
    NewRecord();
    CB_LLArray* first = Candidate("first.jpg", 300, kImageModelCMYK);
    mRecord->mCurUsedPic = first;
    std::u16string huge = File("huge.png", 72, kImageModelGray, "1 mm", "1 mm", 1700000000);
    mHost.mFactlessFiles.insert(Colon(mRoot + "/pics/huge.png"));
    CB_LLArray* c = mRecord->AddDroppedPicture(W(huge));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(mRecord->mCurUsedPic, c);
    EXPECT_EQ(mRecord->CountFiles(), 2);
    EXPECT_EQ(Item(c, kModel), "") << "no facts were answered";
}

TEST_F(PictureRecords, AspectCheckAndTheOtherChecks)
{
    CPictureArray* record = NewRecord();
    record->mHeight.SetUTF8(const_cast<char*>("15"));
    record->mWidth.SetUTF8(const_cast<char*>("10"));
    record->mModel.Set(const_cast<char*>("RGB"));
    record->mDPI = 300;
    const struct {
        const char* height;
        const char* width;
        ZIMErr expected;
    } cases[] = {
        {"15.09", "10", 0}, {"15.2", "10", kZIMErr_AspectOrNoSource}, {"30", "20", 0}, {"0", "10", kZIMErr_ConversionFailed},
        {"abc", "10", kZIMErr_ConversionFailed}, {"", "", kZIMErr_ConversionFailed},
    };
    CB_LLArray list;
    for (const auto& c : cases) {
        CB_LLArray* candidate = list.InsArray(kCandidateArray, 0);
        CWString h;
        h.SetUTF8(const_cast<char*>(c.height));
        CWString w;
        w.SetUTF8(const_cast<char*>(c.width));
        candidate->SetWithCWString(kHeight, h);
        candidate->SetWithCWString(kWidth, w);
        EXPECT_EQ(record->CheckPicAspectRatio(candidate), c.expected) << c.height << "/" << c.width;
        EXPECT_EQ(record->CheckPicToAssign(candidate), c.expected);
    }
    EXPECT_EQ(record->CheckPicAspectRatio(nullptr), kZIMErr_NotSupported);
    EXPECT_EQ(record->CheckPicToAssign(nullptr), 0);

    CB_LLArray* candidate = list.InsArray(kCandidateArray, 0);
    candidate->SetWithCString(kModel, const_cast<char*>("RGB"));
    candidate->SetWithInt32(kDPI, 300);
    EXPECT_EQ(record->CheckPicModel(candidate), 0);
    EXPECT_EQ(record->CheckPicDPI(candidate), 0);
    candidate->SetWithCString(kModel, const_cast<char*>("CMYK"));
    candidate->SetWithInt32(kDPI, 72);
    EXPECT_EQ(record->CheckPicModel(candidate), kZIMErr_NotFound);
    EXPECT_EQ(record->CheckPicDPI(candidate), kZIMErr_NotFound);
    candidate->SetWithCString(kModel, const_cast<char*>(""));
    EXPECT_EQ(record->CheckPicModel(candidate), kZIMErr_Missing);
    EXPECT_EQ(record->CheckPicModel(nullptr), kZIMErr_NotSupported);
    EXPECT_EQ(record->CheckPicDPI(nullptr), kZIMErr_NotSupported);
}

TEST_F(PictureRecords, ChoiceRulesFollowTheSettings)
{
    // Candidates in list order: a old RGB 300, b new CMYK 150, c same time as b Gray 600,
    // d oldest RGB 72. Every shape matches the record's (2:1) unless noted.
    struct Case {
        const char* name;
        short autoAssign, info, lastModified;
        long row, modelRow, dpiOp, dpi;
        const char* expected;  // candidate file name, "" for none
    };
    const std::vector<Case> cases = {
        {"first rule", 0, 1, 0, 0, 0, 0, 0, "a.jpg"},
        {"date rule: the later of two equal times", 0, 1, 1, 0, 0, 0, 0, "c.jpg"},
        {"automatic choice without information uses the date rule", 1, 0, 1, 0, 0, 0, 0, "c.jpg"},
        {"model RGB, first", 1, 1, 0, 0, 0, 0, 0, "a.jpg"},
        {"model RGB, newest", 1, 1, 1, 0, 0, 0, 0, "a.jpg"},
        {"model CMYK", 1, 1, 0, 0, 1, 0, 0, "b.jpg"},
        {"model Gray", 1, 1, 0, 0, 2, 0, 0, "c.jpg"},
        {"model of the record itself", 1, 1, 0, 0, 3, 0, 0, "b.jpg"},
        {"resolution equal", 1, 1, 0, 1, 0, 0, 150, "b.jpg"},
        {"resolution at least, first", 1, 1, 0, 1, 0, 1, 300, "a.jpg"},
        {"resolution at least, newest", 1, 1, 1, 1, 0, 1, 300, "c.jpg"},
        {"resolution at most", 1, 1, 0, 1, 0, 2, 100, "d.jpg"},
        {"resolution of the record", 1, 1, 0, 1, 0, 3, 0, "c.jpg"},
        {"resolution nobody has", 1, 1, 0, 1, 0, 0, 1200, ""},
        {"another rule row keeps the choice", 1, 1, 0, 2, 0, 0, 0, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mSettings->mShowPictureInformation = 1;  // the candidates' facts are loaded
        NewRecord();
        mRecord->mHeight.SetUTF8(const_cast<char*>("10"));
        mRecord->mWidth.SetUTF8(const_cast<char*>("20"));
        mRecord->mModel.Set(const_cast<char*>("CMYK"));
        mRecord->mDPI = 600;
        Candidate("a.jpg", 300, kImageModelRGB, "10 mm", "20 mm", 1600000000);
        CB_LLArray* b = Candidate("b.jpg", 150, kImageModelCMYK, "10 mm", "20 mm", 1700000000);
        Candidate("c.jpg", 600, kImageModelGray, "5 mm", "10 mm", 1700000000);
        Candidate("d.jpg", 72, kImageModelRGB, "10 mm", "20 mm", 1500000000);
        mRecord->mCurUsedPic = b;
        mSettings->mAutoAssign = c.autoAssign;
        mSettings->mShowPictureInformation = c.info;
        mSettings->mUseLastModified = c.lastModified;
        mSettings->mAutoAssignRowData = c.row;
        mSettings->mModelRowData = c.modelRow;
        mSettings->mDPICompareOperatorRowData = c.dpiOp;
        mSettings->mDPI = c.dpi;
        mRecord->AutoAssign(mSettings);
        std::string chosen = mRecord->mCurUsedPic != nullptr ? Item(mRecord->mCurUsedPic, kFilePath) : "";
        if (std::string(c.expected) == "keep")
            EXPECT_EQ(mRecord->mCurUsedPic, b);
        else if (c.expected[0] == 0)
            EXPECT_EQ(chosen, "");
        else
            EXPECT_EQ(chosen.substr(chosen.rfind(':') + 1), c.expected);
    }
}

TEST_F(PictureRecords, EdgesOfTheChoice)
{
    NewRecord();
    mRecord->mHeight.SetUTF8(const_cast<char*>("10"));
    mRecord->mWidth.SetUTF8(const_cast<char*>("20"));
    // No candidates: the first rule keeps the choice, the date rule clears it.
    CB_LLArray stray;
    mRecord->mCurUsedPic = &stray;
    mRecord->AutoAssignFirst();
    EXPECT_EQ(mRecord->mCurUsedPic, &stray);
    mRecord->AutoAssignLastModified();
    EXPECT_EQ(mRecord->mCurUsedPic, nullptr);

    // The record's own model while it is still empty changes nothing.
    CB_LLArray* a = Candidate("a.jpg", 0, kImageModelRGB);
    mRecord->mCurUsedPic = a;
    mSettings->mModelRowData = 3;
    mRecord->AutoAssignModel(mSettings);
    EXPECT_EQ(mRecord->mCurUsedPic, a);
    // Every resolution 0: nothing passes.
    mSettings->mDPICompareOperatorRowData = 2;
    mSettings->mDPI = 1000;
    mRecord->AutoAssignPopupDPI(mSettings);
    EXPECT_EQ(mRecord->mCurUsedPic, nullptr);

    // The newest file deleted meanwhile: the next one takes its place.
    CB_LLArray* newer = Candidate("new.jpg", 300, kImageModelRGB, "10 mm", "20 mm", 1800000000);
    CB_LLArray* older = Candidate("old.jpg", 300, kImageModelRGB, "10 mm", "20 mm", 1700000000);
    mRecord->AutoAssignLastModified();
    EXPECT_EQ(mRecord->mCurUsedPic, newer);
    unlink((mRoot + "/pics/new.jpg").c_str());
    mRecord->AutoAssignLastModified();
    EXPECT_EQ(mRecord->mCurUsedPic, older);

    // The aspect veto clears an automatic choice of another shape.
    mSettings->mAutoAssign = 0;
    mSettings->mUseLastModified = 0;
    mSettings->mShowPictureInformation = 1;
    mRecord->mHeight.SetUTF8(const_cast<char*>("30"));
    mRecord->AutoAssign(mSettings);
    EXPECT_EQ(mRecord->mCurUsedPic, nullptr);
    mRecord->AutoAssign(nullptr);
    EXPECT_EQ(mRecord->mCurUsedPic, nullptr);
}

}  // namespace
