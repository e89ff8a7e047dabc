// UTaggedTextFilter.cpp — the host's tagged-text import and export filters.
#include "layouthost/LHTaggedText.h"

#include <algorithm>
#include <cstring>

#include "layouthost/LHHostString.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextModel.h"

namespace lh {

namespace {

constexpr char16_t kStyleTag[] = u"ParaStyle:";

// Settings shared by both filters. With present off, the provider queries return null. The count
// in dropped is cut from the end of every import. An exportEncoding of 4 writes two-byte text, and
// any other value writes single-byte text.
struct FilterState {
    bool present = true;
    long dropped = 0;
    int32_t exportEncoding = 1;
};

FilterState& State()
{
    static FilterState state;
    return state;
}

// A text shorter than head compares as unequal, so no length test is needed.
bool StartsWith(const WideString& text, const char16_t* head)
{
    return text.compare(0, std::char_traits<char16_t>::length(head), head) == 0;
}

// The stream as text, and where its header ends; false without a header.
bool Decode(const std::vector<uint8_t>& stream, WideString* text, size_t* body)
{
    // The stream is first tried as two-byte characters in the host's byte order; an odd last byte
    // is left out. Only when neither Unicode header matches is it converted from system text and
    // tested for the ASCII headers.
    WideString wide(stream.size() / 2, u'\0');
    if (!wide.empty())
        memcpy(wide.data(), stream.data(), wide.size() * 2);
    const char16_t* header = nullptr;
    for (const char16_t* h : {u"<UNICODE-MAC>", u"<UNICODE-WIN>"})
        if (StartsWith(wide, h))
            header = h;
    if (header != nullptr) {
        *text = std::move(wide);
    } else {
        *text = HostString::FromSystem(reinterpret_cast<const char*>(stream.data()), static_cast<long>(stream.size())).Text();
        for (const char16_t* h : {u"<ASCII-MAC>", u"<ASCII-WIN>"})
            if (StartsWith(*text, h))
                header = h;
    }
    if (header == nullptr)
        return false;
    // One line end after the header belongs to it, be it CR LF, CR or LF. For "<ASCII-MAC>" and a
    // CR the body starts at 11 + 1 = 12. A second line end would already start a new paragraph.
    size_t at = std::char_traits<char16_t>::length(header);
    if (text->compare(at, 2, u"\r\n") == 0)
        at += 2;
    else if (at < text->size() && ((*text)[at] == u'\r' || (*text)[at] == u'\n'))
        at += 1;
    *body = at;
    return true;
}

class ImportTextCmd : public Command {
public:
    ImportTextCmd() : Command(kImportTextCmdClass, "Import Text") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        std::vector<Paragraph> paragraphs;
        // Parsing comes before the story is created, so a bad stream leaves no empty story behind.
        if (db == nullptr || !ParseTaggedText(Data().bytes, &paragraphs))
            return kFailure;
        // Cuts characters from the end, a paragraph's end counting as one. With "AB" and "C",
        // dropping 2 removes the C and then the empty paragraph, leaving "AB". The first paragraph
        // stays even when it is empty.
        for (long n = State().dropped; n > 0 && !paragraphs.empty(); --n) {
            WideString& last = paragraphs.back().text;
            if (last.empty() && paragraphs.size() > 1)
                paragraphs.pop_back();
            else if (!last.empty())
                last.pop_back();
        }
        UID story = db->NewUID(kStoryClass);
        if (story == kInvalidUID)
            return kFailure;
        db->Get(story)->paragraphs = std::move(paragraphs);
        db->Root().stories.push_back(story);
        // ImportToNewStory takes the new story's UID from this list.
        ResultList() = UIDList(db, {story});
        return kSuccess;
    }
};

class TaggedTextImport final : public TextImportProvider {
public:
    ErrorCode ImportToNewStory(const std::vector<uint8_t>& stream, const std::string& format, Database& db, int32_t,
                               UID* story) override
    {
        *story = kInvalidUID;
        if (format != kTaggedTextFormat)
            return kFailure;
        // The command is made by its class, under which RegisterTaggedTextCommands enters
        // ImportTextCmd, and gets the raw stream as its data.
        std::unique_ptr<Command> cmd = CreateCommand(kImportTextCmdClass);
        if (cmd == nullptr)
            return kFailure;
        // The root stands in as the item, because the command needs the list only to find its
        // database.
        cmd->SetItemList(UIDList(&db, {Database::kRootUID}));
        cmd->Data().bytes = stream;
        ErrorCode err = ProcessCommand(cmd.get());
        if (err == kSuccess)
            *story = cmd->GetResultList().At(0);
        return err;
    }
};

class TaggedTextExport final : public TextExportProvider {
public:
    bool CanExportThisFormat(const Database& db, UID story, const std::string& format) override
    {
        return format == kTaggedTextFormat && db.GetClass(story) == kStoryClass;
    }
    ErrorCode ExportToStream(const Database& db, UID story, int32_t start, int32_t end, const std::string& format,
                             std::vector<uint8_t>& stream) override
    {
        const Object* s = db.Get(story);
        // The story's final return belongs to its main thread and may be exported with it.
        if (!CanExportThisFormat(db, story, format) || start < 0 || end < start || end > StoryTextLength(db, story) + 1)
            return kFailure;
        bool unicode = State().exportEncoding == 4;
        WideString out = unicode ? u"<UNICODE-MAC>\r" : u"<ASCII-MAC>\r";
        // Each paragraph the range reaches starts with its style; its return is written
        // when the range holds it.
        int32_t at = 0;
        // Positions count one for each paragraph's return. With "AB" and "CD", the range 1 to 4
        // gives the first tag, B, a return, the second tag and C. A range that ends right after a
        // return still writes the next paragraph's tag, so that paragraph keeps its style when
        // read back.
        for (size_t p = 0; p < s->paragraphs.size() && at <= end; ++p) {
            const WideString& text = s->paragraphs[p].text;
            const int32_t paraEnd = at + static_cast<int32_t>(text.size());
            if (paraEnd >= start)
                out += u"<" + WideString(kStyleTag) + HostString::FromUTF8(s->paragraphs[p].style).Text() + u">";
            for (int32_t i = std::max(start, at); i < std::min(end, paraEnd); ++i) {
                char16_t c = text[static_cast<size_t>(i - at)];
                // Line ends inside a paragraph are escaped too, or they would read back as
                // paragraph ends.
                if (c == u'<' || c == u'>' || c == u'\\' || c == u'\r' || c == u'\n')
                    out += u'\\';
                out += c;
            }
            if (paraEnd >= start && paraEnd < end)
                out += u'\r';
            at = paraEnd + 1;
        }
        if (unicode) {
            stream.resize(out.size() * 2);
            memcpy(stream.data(), out.data(), stream.size());
        } else {
            std::string bytes = HostString(out).GrabCString();
            stream.assign(bytes.begin(), bytes.end());
        }
        return kSuccess;
    }
};

TaggedTextImport gImport;
TaggedTextExport gExport;

template <class T>
std::unique_ptr<Command> Make()
{
    return std::make_unique<T>();
}

}  // namespace

// Turns the text after the header into paragraphs. False means a missing header or an unclosed
// tag; in the second case the paragraphs read so far remain in the output.
bool ParseTaggedText(const std::vector<uint8_t>& stream, std::vector<Paragraph>* paragraphs)
{
    WideString text;
    size_t i = 0;
    if (!Decode(stream, &text, &i))
        return false;
    paragraphs->assign(1, Paragraph());
    while (i < text.size()) {
        char16_t c = text[i++];
        // The character after a backslash is taken literally, which undoes the escapes of
        // ExportToStream. A backslash at the very end is dropped.
        if (c == u'\\') {
            // An escaped inline anchor is left out like a plain one: it has no frame either.
            if (i < text.size() && text[i] != kAnchorCharacter)
                paragraphs->back().text += text[i];
            if (i < text.size())
                ++i;
        } else if (c == u'<') {
            size_t close = text.find(u'>', i);
            if (close == WideString::npos)
                return false;
            WideString tag = text.substr(i, close - i);
            // Tags other than the style tag are skipped without effect.
            if (StartsWith(tag, kStyleTag))
                paragraphs->back().style = HostString(tag.substr(std::char_traits<char16_t>::length(kStyleTag))).GetUTF8();
            i = close + 1;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as a single paragraph end.
            if (c == u'\r' && i < text.size() && text[i] == u'\n')
                ++i;
            Paragraph next;
            // A style holds until the next tag: "<ParaStyle:Body>A", a CR and "B" give two
            // paragraphs in Body.
            next.style = paragraphs->back().style;
            paragraphs->push_back(next);
        } else if (c != kAnchorCharacter) {  // inline anchors need their frames: not read
            paragraphs->back().text += c;
        }
    }
    return true;
}

// The provider is a static object that the caller must not delete. Null when the filters are
// switched off or either identifier does not match.
TextImportProvider* QueryImportProvider(ServiceID service, ClassID cls)
{
    return State().present && service == kImportProviderService && cls == kTaggedTextImportProviderClass ? &gImport : nullptr;
}

TextExportProvider* QueryExportProvider(ServiceID service, ClassID cls)
{
    return State().present && service == kExportProviderService && cls == kTaggedTextExportProviderClass ? &gExport : nullptr;
}

// Gives access to the setting itself, so an assignment through the reference affects later
// exports.
int32_t& TaggedTextExportEncoding()
{
    return State().exportEncoding;
}

void RegisterTaggedTextCommands(CommandTable& registry)
{
    registry.Add(kImportTextCmdClass, &Make<ImportTextCmd>);
}

void ResetTaggedTextFilters()
{
    // Assigned in place, so references from TaggedTextExportEncoding stay valid and see the
    // default of 1 again.
    State() = FilterState();
}

}  // namespace lh

namespace lh_testing {

void SetTaggedTextFilters(bool present)
{
    lh::State().present = present;
}

// The count stays in force for every later import until it is set again or ResetTaggedTextFilters
// runs.
void DropTaggedTextCharacters(long count)
{
    lh::State().dropped = count;
}

}  // namespace lh_testing
