// ULibraryFile.cpp — the library file: reading with its bounds and checks, and writing.
#include <CoreFoundation/CFURLPercentEscapes.h>

#include <set>

#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLibraries.h"

namespace lh {

namespace {

// The first line without its newline, since Read compares whole lines after cutting them there.
// kLibraryMagic in the library service code is the same text with the newline and must change
// along with it.
constexpr char kHeadLine[] = "LHLibrary 1";
constexpr char kDocumentLine[] = "document";
// A CFString's characters as UTF-8; empty for null.
std::string UTF8Of(CFStringRef s)
{
    if (s == nullptr)
        return std::string();
    WideString units(static_cast<size_t>(CFStringGetLength(s)), u'\0');
    if (!units.empty())
        CFStringGetCharacters(s, CFRangeMake(0, static_cast<CFIndex>(units.size())), reinterpret_cast<UniChar*>(units.data()));
    return WideToUTF8(units);
}

// The name with every character a URL may not hold as is (space, '%', controls, anything
// beyond ASCII) written as percent escapes of its UTF-8 bytes, so that it is one word.
std::string EncodeName(const std::string& name)
{
    WideString units = UTF8ToWide(name);
    CFStringRef text = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                                    static_cast<CFIndex>(units.size()));
    CFStringRef escaped = CFURLCreateStringByAddingPercentEscapes(nullptr, text, nullptr, nullptr, kCFStringEncodingUTF8);
    std::string out = UTF8Of(escaped);
    // Both strings come from Create functions and belong to this function. The test for null is
    // needed because CFRelease does not accept it.
    for (CFStringRef s : {text, escaped})
        if (s != nullptr)
            CFRelease(s);
    return out;
}

// The escapes undone; false for a word or a name that is not UTF-8, or a cut or wrong escape.
bool DecodeName(const std::string& word, std::string* name)
{
    // Bytes that are not valid UTF-8 give null here, which skips the unescaping and makes the
    // result false with an empty name.
    CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(word.data()),
                                               static_cast<CFIndex>(word.size()), kCFStringEncodingUTF8, false);
    CFStringRef plain = text == nullptr ? nullptr
                                        : CFURLCreateStringByReplacingPercentEscapesUsingEncoding(nullptr, text, CFSTR(""),
                                                                                                  kCFStringEncodingUTF8);
    bool ok = plain != nullptr;
    *name = UTF8Of(plain);
    for (CFStringRef s : {text, plain})
        if (s != nullptr)
            CFRelease(s);
    return ok;
}

// A whole number from 1 to INT32_MAX in plain digits.
bool PositiveNumber(const std::string& text, int32_t* value)
{
    // Ten characters are enough for INT32_MAX, 2147483647, and keep the sum below well within a
    // long long. The limit alone is not sufficient: 2147483648 also has ten digits and is stopped
    // by the range test. Leading zeros pass, so "007" is 7.
    if (text.empty() || text.size() > 10)
        return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// Splits at every single space and keeps empty words. An asset with an empty name is written as
// "asset 3  17" and comes back as four words, the third of them empty, so the item's UID stays in
// its place.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= line.size()) {
        size_t space = line.find(' ', at);
        if (space == std::string::npos)
            space = line.size();
        words.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return words;
}

bool Fail(std::string* error, long line, const std::string& what)
{
    if (error != nullptr)
        *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// One asset line's words into an asset.
bool ReadAsset(const std::vector<std::string>& words, LibraryAsset* asset, std::string* why)
{
    // Four words at least, so an asset without items is refused.
    if (words.size() < 4 || words[0] != "asset") {
        *why = "an asset line is \"asset <id> <name> <uid> ...\"";
        return false;
    }
    if (!PositiveNumber(words[1], &asset->id)) {
        *why = "asset id \"" + words[1] + "\" is not a number from 1";
        return false;
    }
    if (!DecodeName(words[2], &asset->name)) {
        *why = "asset " + words[1] + ": its name is not escaped UTF-8";
        return false;
    }
    // Only the form of the UIDs is checked here. Whether the items exist can be told only after
    // the document, which follows the asset lines, has been read.
    for (size_t w = 3; w < words.size(); ++w) {
        int32_t uid = 0;
        if (!PositiveNumber(words[w], &uid)) {
            *why = "asset " + words[1] + ": item \"" + words[w] + "\" is not a UID";
            return false;
        }
        asset->items.push_back(uid);
    }
    return true;
}

}  // namespace

ErrorCode Library::Read(const std::string& text, std::string* error)
{
    Clear();
    // The checks run inside a lambda so that each early return comes out at one place below, where
    // a half-read library is emptied.
    bool ok = [&] {
        if (text.size() > kMaxDocumentBytes)
            return Fail(error, 0, "the file is larger than a library may be");
        std::set<LibraryAssetID> ids;
        size_t at = 0;
        long line = 0;
        for (;;) {
            size_t end = text.find('\n', at);
            // Each line before the document must end in a newline. Text that runs out earlier is
            // reported on the line after the last complete one.
            if (end == std::string::npos)
                return Fail(error, line + 1, "the file ends before its document");
            std::string current = text.substr(at, end - at);
            at = end + 1;
            ++line;
            if (line == 1) {
                if (current != kHeadLine)
                    return Fail(error, line, "not a library file of version 1");
                continue;
            }
            if (current == kDocumentLine)
                break;
            // Tested before the line is parsed, so exactly kMaxLibraryAssets assets are accepted
            // and the next line is refused.
            if (static_cast<long>(mAssets.size()) >= kMaxLibraryAssets)
                return Fail(error, line, "more assets than a library may hold");
            LibraryAsset asset;
            std::string why;
            if (!ReadAsset(Words(current), &asset, &why))
                return Fail(error, line, why);
            // The id is what AssetByID and RemoveAsset search by, and they stop at the first
            // match, so a second asset with the same id could not be reached.
            if (!ids.insert(asset.id).second)
                return Fail(error, line, "asset id " + std::to_string(asset.id) + " is taken");
            mAssets.push_back(std::move(asset));
        }
        std::string documentError;
        // Everything after the "document" line goes to the document reader as it is. From here on
        // line stays at that line's number, so later errors name it.
        if (ReadDocument(text.substr(at), *mItems, &documentError) != kSuccess)
            return Fail(error, line, "document: " + documentError);
        // Every item an asset names is a top-level page item that no other asset holds.
        std::set<UID> held;
        for (const LibraryAsset& asset : mAssets)
            for (UID item : asset.items) {
                const Object* o = mItems->Get(item);
                if (o == nullptr || !IsPageItem(*mItems, item) || mItems->GetClass(o->parent) != kSpreadLayerClass)
                    return Fail(error, line, "asset " + std::to_string(asset.id) + ": item " + std::to_string(item) +
                                                 " is no top-level page item");
                // Shared items would break the other asset when RemoveAsset deletes them. An item
                // listed twice within one asset is refused here as well.
                if (!held.insert(item).second)
                    return Fail(error, line, "item " + std::to_string(item) + " is held by two assets");
            }
        return true;
    }();
    if (!ok) {
        // Assets read before the fault was found go too, so a failed read leaves an empty library.
        Clear();
        return kFailure;
    }
    return kSuccess;
}

// Writes the form that Read takes: the head line, one line per asset such as "asset 2 Red%20box 14
// 17", the word "document", then the document. The document comes last because its text may run
// over many lines and has no end mark of its own here.
std::string Library::Write() const
{
    std::string out = std::string(kHeadLine) + "\n";
    for (const LibraryAsset& asset : mAssets) {
        out += "asset " + std::to_string(asset.id) + " " + EncodeName(asset.name);
        for (UID item : asset.items)
            out += " " + std::to_string(item);
        out += "\n";
    }
    out += std::string(kDocumentLine) + "\n";
    return out + WriteDocument(*mItems);
}

}  // namespace lh
