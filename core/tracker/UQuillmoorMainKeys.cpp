// UQuillmoorMainKeys.cpp — CQuillmoorMain: the picture path of a box and the match key under
// which a wanted picture and a found file meet.
#include <cstring>
#include <string>
#include <typeinfo>

#include "IOS_PictureBox.h"
#include "foundation/ZIM_FileNames.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FileToolsW.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/InXP_Functions.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UQuillmoorMainKeys";

// Position of the dot that starts the suffix: the first or the last one, never position 0.
template <class Char>
long SuffixDot(const Char* text, long len, bool firstDot)
{
    long found = -1;
    for (long i = 1; i < len; ++i) {
        if (text[i] == '.') {
            found = i;
            if (firstDot)
                break;
        }
    }
    return found;
}

// The text's first len units, set through a copy: the text cannot be set from itself.
void Cut(CWString& text, long len)
{
    std::u16string head(reinterpret_cast<const char16_t*>(text.Get()), static_cast<size_t>(len));
    text.Set(reinterpret_cast<unsigned short*>(head.data()), len);
}

template <class Char>
long FirstDot(const Char* text, long len)
{
    for (long i = 0; i < len; ++i) {
        if (text[i] == '.')
            return i;
    }
    return -1;
}

}  // namespace

CQuillmoorMain* QM_Product()
{
    // The product object itself is known by its type at once; anything else (a derived
    // product, or one still being built) is asked of the cast.
    COS_ZIMMain* main = gOS_ZIMMainPtr;
    if (main != nullptr && typeid(*main) == typeid(CQuillmoorMain))
        return static_cast<CQuillmoorMain*>(main);
    return dynamic_cast<CQuillmoorMain*>(main);
}

long CQuillmoorMain::GetValidFilePathFromBoxW(long box, CWString& path, short withEmbedded)
{
    path.SetNil();
    long state = 0;
    long err = InXP_GetPictureState(box, &state);
    if (err != 0)
        return err;
    return GetValidFilePathOfStateW(box, state, path, withEmbedded);
}

long CQuillmoorMain::GetValidFilePathOfStateW(long box, long state, CWString& path, short withEmbedded)
{
    path.SetNil();
    if (withEmbedded == 0 && state == kPictureStateEmbedded)
        return ZIM_Fail(kZIMErr_NotFound);
    return InXP_GetPicturePathW(box, path);
}

long CQuillmoorMain::GetValidFilePathFromBox(long box, CString& path, short withEmbedded)
{
    path.SetNil();
    long state = 0;
    long err = InXP_GetPictureState(box, &state);
    if (err == 0) {
        if (withEmbedded == 0 && state == kPictureStateEmbedded)
            err = ZIM_Fail(kZIMErr_NotFound);
        else
            err = InXP_GetPicturePath(box, path);
    }
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "fBoxID", box);
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "fPicState", state);
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "&fFilePath", &path);
    return err;
}

long CQuillmoorMain::GetFileNameTillFirstDotW(CWString& name)
{
    long dot = FirstDot(name.Get(), name.Len());
    if (dot >= 0)
        Cut(name, dot);
    return dot;
}

long CQuillmoorMain::GetFileNameTillFirstDot(CString& name)
{
    long dot = FirstDot(name.Get(), name.Len());
    if (dot >= 0)
        name.SetSize(dot);
    return dot;
}

void CQuillmoorMain::MakeValidFileKeyFromPathW(CWString& path, CWString& key)
{
    // The name is split at the path's own form, not at the host's: every host here, InDesign
    // included, hands out colon paths, which a split at "/" would leave whole, and the folder
    // search names files as the colon form shows them (a ":" in a name as "/"), which the
    // colon split of a slash path gives too. A path without a separator is a name already.
    // Every box of a scan and a relink forms its key: where the name can be found in the
    // path itself, the key is set from it at once, without copies of the path.
    long start = 0, length = 0;
    if (&key != &path && path.Get() != nullptr && ZIM_UniFileNameSpanW(path, &start, &length)) {
        unsigned short* name = path.Get() + start;
        if (mSettings.mWildcardSearchChk == 0 && mSettings.mIgnoreSuffix == 0) {
            long dot = SuffixDot(name, length, mSettings.mFirstDotIsSuffixBegin == 1);
            if (dot > 0)
                length = dot;
        }
        key.Set(name, length);
        return;
    }
    CWString name(path);
    ZIM_ExtractUniFileNameW(path, &name, 0);
    MakeValidFileKeyFromNameW(name, key);
}

void CQuillmoorMain::MakeValidFileKeyFromNameW(CWString& name, CWString& key)
{
    key.Set(name);
    if ((mSettings.mWildcardSearchChk != 0) || mSettings.mIgnoreSuffix != 0)
        return;
    long dot = SuffixDot(key.Get(), key.Len(), mSettings.mFirstDotIsSuffixBegin == 1);
    if (dot > 0)
        Cut(key, dot);
}

void CQuillmoorMain::MakeValidFileKeyFromNameUTF8(std::string& name)
{
    name.resize(FileKeyLengthOfNameUTF8(name.data(), name.size()));
}

size_t CQuillmoorMain::FileKeyLengthOfNameUTF8(const char* name, size_t length)
{
    if ((mSettings.mWildcardSearchChk != 0) || mSettings.mIgnoreSuffix != 0)
        return length;
    long dot = SuffixDot(name, static_cast<long>(length), mSettings.mFirstDotIsSuffixBegin == 1);
    return dot > 0 ? static_cast<size_t>(dot) : length;
}

void CQuillmoorMain::MakeValidFileKeyFromPath(CString& path, CString& key)
{
    key.Set(path.Get());
    ZIM_ExtractFileName(path, &key);
    if (mSettings.mWildcardSearchChk == 0 && mSettings.mIgnoreSuffix == 0) {
        long dot = SuffixDot(key.Get(), key.Len(), mSettings.mFirstDotIsSuffixBegin == 1);
        if (dot > 0)
            key.SetSize(dot);
    }
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "&fPath", &path);
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "&fFileKey", &key);
}

short CQuillmoorMain::KeysCaseSensitive()
{
    if (mSettings.mWildcardSearchChk != 0)
        return mSettings.mWildcardEdit.Len() > 0 ? 1 : 0;
    return mSettings.mCaseSensitive != 0 ? 1 : 0;
}
