// ULibraryFile.cpp — the library file: reading with its bounds and checks, and writing.
#include <set>

#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLibraries.h"

namespace lh {

namespace {

constexpr char kHeadLine[] = "LHLibrary 1";
constexpr char kDocumentLine[] = "document";
constexpr char kHex[] = "0123456789ABCDEF";

bool KeepsAsIs(unsigned char c)
{
    return c > 0x20 && c < 0x7F && c != '%';
}

std::string EncodeName(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        if (KeepsAsIs(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// %XX escapes undone; false for a cut or wrong escape or a name that is not UTF-8.
bool DecodeName(const std::string& text, std::string* name)
{
    name->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *name += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        *name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    uint32_t codePoint = 0;
    for (size_t i = 0; i < name->size();)
        if (!DecodeUTF8At(*name, i, &codePoint))
            return false;
    return true;
}

// A whole number from 1 to INT32_MAX in plain digits.
bool PositiveNumber(const std::string& text, int32_t* value)
{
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
    bool ok = [&] {
        if (text.size() > kMaxDocumentBytes)
            return Fail(error, 0, "the file is larger than a library may be");
        std::set<LibraryAssetID> ids;
        size_t at = 0;
        long line = 0;
        for (;;) {
            size_t end = text.find('\n', at);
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
            if (static_cast<long>(mAssets.size()) >= kMaxLibraryAssets)
                return Fail(error, line, "more assets than a library may hold");
            LibraryAsset asset;
            std::string why;
            if (!ReadAsset(Words(current), &asset, &why))
                return Fail(error, line, why);
            if (!ids.insert(asset.id).second)
                return Fail(error, line, "asset id " + std::to_string(asset.id) + " is taken");
            mAssets.push_back(std::move(asset));
        }
        std::string documentError;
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
                if (!held.insert(item).second)
                    return Fail(error, line, "item " + std::to_string(item) + " is held by two assets");
            }
        return true;
    }();
    if (!ok) {
        Clear();
        return kFailure;
    }
    return kSuccess;
}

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
