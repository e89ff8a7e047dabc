// UHtmlSearchPage.cpp — CHtmlSearchPage: the disk-search page from parts made once, written
// only when its bytes changed, into a file kept open between the writes.
#include "tracker/UHtmlSearchPage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "QMExtensions.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileToolsW.h"
#include "foundation/ZIM_globale.h"
#include "tracker/UHtmlGen.h"

namespace {

using Units = std::vector<unsigned short>;

void Append(Units& to, const unsigned short* from, long count)
{
    if (from != nullptr && count > 0)
        to.insert(to.end(), from, from + count);
}

void Append(Units& to, CWString& text)
{
    Append(to, text.Get(), text.Len());
}

// The units in UTF-8, converted as the whole page is; false when they cannot be.
bool ToUTF8(const Units& units, std::string& out)
{
    out.clear();
    if (units.empty())
        return true;
    // A part with a NUL or with half a surrogate pair at an end is left to the whole page.
    if (std::find(units.begin(), units.end(), 0) != units.end() ||
        (units.front() >= 0xDC00 && units.front() <= 0xDFFF) || (units.back() >= 0xD800 && units.back() <= 0xDBFF))
        return false;
    Units copy(units);
    CWString text;
    if (text.Set(copy.data(), static_cast<long>(copy.size())) != 0)
        return false;
    const char* bytes = text.GetUTF8();
    if (bytes == nullptr || bytes[0] == 0)
        return false;   // it did not convert
    out = bytes;
    return true;
}

}  // namespace

CHtmlSearchPage::~CHtmlSearchPage()
{
    Close();
}

void CHtmlSearchPage::Close()
{
    if (mFile >= 0)
        close(mFile);
    mFile = -1;
    mPath.clear();
    mWritten.clear();
}

void CHtmlSearchPage::Prepare()
{
    mPrepared = true;
    CHtmlGen head(nullptr);
    head.WriteHeader(1);
    mHead.clear();
    Append(mHead, head.GetPage());
    CHtmlGen end(nullptr);
    end.WriteFooter();
    mEnd.clear();
    Append(mEnd, end.GetPage());
    CWString fragment;
    fragment.GetEngine().SetResTxt(kHtmlFragmentList, kHtmlFragRow);
    mByParts = true;
    PrepareRow(mFolderRow, fragment, kHtmlTextSearchFolder);
    PrepareRow(mFileRow, fragment, kHtmlTextLastMatch);
    mUTF8Parts = mByParts && ToUTF8(mHead, mHead8) && ToUTF8(mEnd, mEnd8);
    for (Row* row : {&mFolderRow, &mFileRow})
        mUTF8Parts = mUTF8Parts && ToUTF8(row->before, row->before8) && ToUTF8(row->after, row->after8);
}

void CHtmlSearchPage::PrepareRow(Row& row, CWString& fragment, long labelIndex)
{
    CWString label(kHtmlTextsList, labelIndex);
    row = Row();
    row.shown = label.Len() != 0;
    if (!row.shown)
        return;
    CWString safeLabel;
    QM_HtmlEscape(label, safeLabel);
    CWString labelTag(const_cast<char*>(kHtmlRowLabelTag));
    CWString valueTag(const_cast<char*>(kHtmlRowValueTag));
    struct Cut {
        long at;
        long len;
        bool label;
    } cuts[2] = {{fragment.Find(0, labelTag.Get(), labelTag.Len(), 0), labelTag.Len(), true},
                 {fragment.Find(0, valueTag.Get(), valueTag.Len(), 0), valueTag.Len(), false}};
    // Each placeholder is the first of its kind in the fragment alone; two that share units
    // cannot be cut apart, so such a row is left to the page generator.
    if (cuts[0].at >= 0 && cuts[1].at >= 0 && cuts[0].at < cuts[1].at + cuts[1].len &&
        cuts[1].at < cuts[0].at + cuts[0].len) {
        mByParts = false;
        return;
    }
    if (cuts[1].at >= 0 && cuts[1].at < cuts[0].at) {
        Cut first = cuts[1];
        cuts[1] = cuts[0];
        cuts[0] = first;
    }
    row.takesValue = false;
    Units* into = &row.before;
    const unsigned short* text = fragment.Get();
    long from = 0;
    for (const Cut& cut : cuts) {
        if (cut.at < 0)
            continue;
        Append(*into, text + from, cut.at - from);
        if (cut.label) {
            Append(*into, safeLabel);
        } else {
            row.takesValue = true;
            into = &row.after;
        }
        from = cut.at + cut.len;
    }
    Append(*into, text + from, fragment.Len() - from);
}

void CHtmlSearchPage::AppendRow(Row& row, CWString& value, Units& page)
{
    if (!row.shown || value.Len() == 0)
        return;
    page.insert(page.end(), row.before.begin(), row.before.end());
    if (row.takesValue) {
        QM_HtmlEscape(value, mValue);
        Append(page, mValue);
    }
    page.insert(page.end(), row.after.begin(), row.after.end());
}

void CHtmlSearchPage::Build(CWString& folder, CWString& file, CWString& page)
{
    if (!mPrepared)
        Prepare();
    if (!mByParts) {
        CHtmlGen whole(nullptr);
        whole.BuildHDSearchInfo(folder, file);
        page.Set(whole.GetPage());
        return;
    }
    mUnits.assign(mHead.begin(), mHead.end());
    AppendRow(mFolderRow, folder, mUnits);
    AppendRow(mFileRow, file, mUnits);
    mUnits.insert(mUnits.end(), mEnd.begin(), mEnd.end());
    mUnits.push_back(0);
    page.Set(mUnits.data(), static_cast<long>(mUnits.size()) - 1);
}

bool CHtmlSearchPage::AppendRowUTF8(Row& row, CWString& value, std::string& bytes)
{
    if (!row.shown || value.Len() == 0)
        return true;
    bytes += row.before8;
    if (row.takesValue) {
        if (!AppendEscapedUTF8(value.Get(), value.Len(), bytes) && !AppendConvertedUTF8(value, bytes))
            return false;
    }
    bytes += row.after8;
    return true;
}

bool CHtmlSearchPage::AppendFolderRowUTF8(CWString& folder, std::string& bytes)
{
    const unsigned short* units = folder.Get();
    const size_t count = units != nullptr ? static_cast<size_t>(folder.Len()) : 0;
    if (mFolderRowKept && count == mFolderUnits.size() && std::equal(units, units + count, mFolderUnits.begin())) {
        bytes += mFolderRow8;
        return true;
    }
    mFolderRowKept = false;
    const size_t start = bytes.size();
    if (!AppendRowUTF8(mFolderRow, folder, bytes))
        return false;
    mFolderUnits.assign(units, units + count);
    mFolderRow8.assign(bytes, start, std::string::npos);
    mFolderRowKept = true;
    return true;
}

bool CHtmlSearchPage::AppendEscapedUTF8(const unsigned short* units, long count, std::string& bytes)
{
    if (count <= 0)
        return true;
    // Room for the longest form of every unit (an escape of six bytes) in storage kept from
    // value to value.
    const size_t room = 6 * static_cast<size_t>(count);
    if (mEncoded.size() < room)
        mEncoded.resize(room);
    char* const start = mEncoded.data();
    char* out = start;
    for (long i = 0; i < count; ++i) {
        const unsigned short u = units[i];
        const char* escape = nullptr;
        switch (u) {
            case '&': escape = "&amp;"; break;
            case '<': escape = "&lt;"; break;
            case '>': escape = "&gt;"; break;
            case '"': escape = "&quot;"; break;
            case '\'': escape = "&#39;"; break;
            default: break;
        }
        if (escape != nullptr) {
            while (*escape != 0)
                *out++ = *escape++;
        } else if (u != 0 && u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (u == 0 || (u >= 0xD800 && u <= 0xDFFF)) {
            // A NUL and the units of surrogate pairs are left to the text's own conversion.
            return false;
        } else {
            out += QMUTF8Put(u, reinterpret_cast<unsigned char*>(out));
        }
    }
    bytes.append(start, static_cast<size_t>(out - start));
    return true;
}

bool CHtmlSearchPage::AppendConvertedUTF8(CWString& value, std::string& bytes)
{
    QM_HtmlEscape(value, mValue);
    const unsigned short* units = mValue.Get();
    const long count = mValue.Len();
    // A NUL would end the whole page's bytes, and half a surrogate pair at a value's end
    // might join what follows: such values go the whole page's way.
    if (count > 0 && (std::find(units, units + count, 0) != units + count ||
                      (units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF)))
        return false;
    // A text that does not convert comes out empty; in the whole page it empties the page.
    const char* converted = count > 0 ? mValue.GetUTF8() : "";
    if (converted == nullptr || (count > 0 && converted[0] == 0))
        return false;
    bytes += converted;
    return true;
}

bool CHtmlSearchPage::BuildUTF8(CWString& folder, CWString& file, std::string& bytes)
{
    if (!mPrepared)
        Prepare();
    if (!mUTF8Parts)
        return false;
    bytes = mHead8;
    if (!AppendFolderRowUTF8(folder, bytes) || !AppendRowUTF8(mFileRow, file, bytes))
        return false;
    bytes += mEnd8;
    return true;
}

bool CHtmlSearchPage::Rewrite(const char* bytes, size_t count)
{
    // A file that is no longer in its folder (deleted or replaced) is made anew by the caller.
    // Its times are not asked for: a file whose change time was read gets a finer one on its
    // next write, which costs the write an update of the file's record every time.
    struct statx facts {};
    constexpr unsigned kAsked = STATX_TYPE | STATX_NLINK | STATX_SIZE;
    if (statx(mFile, "", AT_EMPTY_PATH, kAsked, &facts) != 0 || (facts.stx_mask & kAsked) != kAsked ||
        facts.stx_nlink == 0 || !S_ISREG(facts.stx_mode))
        return false;
    if (mWritten.size() == count && memcmp(mWritten.data(), bytes, count) == 0)
        return true;
    if (pwrite(mFile, bytes, count, 0) != static_cast<ssize_t>(count))
        return false;
    if (facts.stx_size > count && ftruncate(mFile, static_cast<off_t>(count)) != 0)
        return false;
    mWritten.assign(bytes, count);
    return true;
}

short CHtmlSearchPage::Write(CString& path, CWString& folder, CWString& file)
{
    if (path.Len() == 0)
        return ZIM_Fail(kZIMErr_ParamErr);
    const char* utf8 = nullptr;
    size_t count = 0;
    if (BuildUTF8(folder, file, mBytes)) {
        utf8 = mBytes.c_str();
        count = mBytes.size();
    } else {
        Build(folder, file, mPage);
        utf8 = mPage.GetUTF8();
        count = utf8 != nullptr ? strlen(utf8) : 0;
    }
    if (utf8 == nullptr)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    if (mFile >= 0 && mPath == path.Get() && Rewrite(utf8, count))
        return 0;
    Close();
    // The first write, or one after the kept file went: the file tools make the file.
    CWString widePath;
    widePath.Set(path);
    CString bytes(const_cast<char*>(utf8));
    if (bytes.IsConstructFailed())
        return ZIM_Fail(kZIMErr_OutOfMemory);
    short err = ZIM_FileWriteW(widePath, bytes);
    if (err != 0)
        return ZIM_Fail(err);
    char posix[4096];
    char* colon = widePath.GetUTF8();
    if (colon == nullptr || QMColonPathToPosix(colon, posix, sizeof posix) != noErr)
        return 0;
    struct stat facts;
    mFile = QMOpenRegularFileAt(AT_FDCWD, posix, O_WRONLY | O_NOFOLLOW, &facts);
    if (mFile < 0)
        return 0;
    // The file opened must be the one just written; anything else is let go, and every
    // write then goes through the file tools.
    if (facts.st_size != static_cast<off_t>(count)) {
        Close();
        return 0;
    }
    mPath = path.Get();
    mWritten.assign(utf8, count);
    return 0;
}
