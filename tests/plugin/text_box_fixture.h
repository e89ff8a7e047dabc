// text_box_fixture.h — what the text-box adapter's tests share: a front document with a
// text frame, a recording core that hands out the core's string object, and a scripted link
// service whose answers each test sets.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeCore.h"
#include "IApp_Tolvane.h"
#include "IOS_String.h"
#include "InTextBox.h"
#include "IndesignMain.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UString.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextFlow.h"
#include "layouthost/LHTextModel.h"
#include "null_link_service.h"
#include "plugin_test_support.h"

namespace text_box_test {

// What the scripted link service answers; it outlives every service object handed out.
struct LinkScript {
    // The flags of a UID; absent: the flags cannot be read.
    std::function<bool(long uid, long* flags)> flags;
    std::map<long, std::string> answers;  // p1 -> the text QueryLink gives (known links)
    short queryResult = 0;
    short queryState = 1;
    short loadAnswer = 1;
    std::vector<std::string> calls;
};

// Answers from the shared LinkScript and keeps no state of its own, so it makes no difference
// which service object the adapter asks or when a new one is made.
class ScriptedLinks final : public NullLinkService {
public:
    explicit ScriptedLinks(LinkScript* script) : mScript(script) {}
    short QueryLink(long kind, long p1, long p2, long p3, IOS_String* text, short* state) override
    {
        // Logged before the lookup, so queries for unknown links show up too, as in "QueryLink 1 7
        // 0 0" for kind 1 and p1 7.
        mScript->calls.push_back("QueryLink " + std::to_string(kind) + " " + std::to_string(p1) + " " + std::to_string(p2) +
                                 " " + std::to_string(p3));
        auto found = mScript->answers.find(p1);
        // For an unknown p1 the text stays untouched; state and result are given all the same.
        if (found != mScript->answers.end() && text != nullptr)
            text->Set(const_cast<char*>(found->second.c_str()));
        if (state != nullptr)
            *state = mScript->queryState;
        return mScript->queryResult;
    }
    short ReadLinkFlags(long uid, long* flags) override
    {
        // Calling an empty std::function would throw, so an unset callback counts as unreadable
        // flags.
        return mScript->flags && mScript->flags(uid, flags) ? 1 : 0;
    }
    short LoadPictureIntoBox(long frame, char* file, long flags) override
    {
        mScript->calls.push_back("LoadPictureIntoBox " + std::to_string(frame) + " " + std::string(file != nullptr ? file : "") +
                                 " " + std::to_string(flags));
        return mScript->loadAnswer;
    }
    short RebuildTableWanted() override { return 1; }
    short CompleteFileName(IOS_String*) override { return 1; }
    // Known means having an entry in answers, even one with an empty text.
    short IsLinkKnown(long p1) override { return mScript->answers.count(p1) != 0 ? 1 : 0; }
    void NoteUnknownLink(long p1) override { mScript->calls.push_back("NoteUnknownLink " + std::to_string(p1)); }

private:
    LinkScript* mScript;
};

class TextBoxTest : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        main = std::make_unique<CIndesignMain>();
        main->BindCore(&MakeInProcessFakeCore, nullptr);
        // Read after BindCore, so that it is the core made for this main object.
        core = gLastFakeCore;
        // Each object is cast to its interface before it becomes a void pointer, because the
        // receiver can only cast back to that same type. The fixture keeps no pointer to what it
        // hands out.
        core->makeObject = [this](long id) -> void* {
            if (id == kZIMObjString)
                return static_cast<IOS_String*>(new CString());
            if (id == kZIMObjTolvApp)
                return withLinks ? static_cast<IApp_Tolvane*>(new ScriptedLinks(&links)) : nullptr;
            return nullptr;
        };
        core->answerLinkService = false;
        // Put back here because a test may call SetUp again after changing them.
        links = LinkScript();
        withLinks = true;
        links.flags = [](long, long* flags) {
            *flags = 0;
            return true;
        };
        doc = lh::Application::Get().NewDocument("Texts");
        ASSERT_NE(doc, nullptr);
        layer = lh::SpreadLayerOf(*doc, doc->Root().spreads.front(), doc->Root().layers.front());
        frame = lh::CreateTextFrame(*doc, layer, {100, 100, 400, 400});
        ASSERT_NE(frame, lh::kInvalidUID);
    }
    void TearDown() override
    {
        // The main object goes first, before the host is torn down.
        main.reset();
        FreshHost::TearDown();
    }

    lh::UID StoryOf(lh::UID f) const { return doc->Get(f)->story; }
    // Inserts at position 0, so a second call puts its text before the first one's. A failed
    // assertion leaves only this helper; the calling test goes on.
    void Put(lh::UID f, const std::u16string& text)
    {
        ASSERT_EQ(lh::ProcessInsertText(*doc, StoryOf(f), 0, text), lh::kSuccess);
    }
    std::u16string TextOf(lh::UID f) const
    {
        lh::UID story = StoryOf(f);
        // Reads by story, so the frames of one thread give the same text.
        return lh::ReadText(*doc, story, 0, lh::StoryTextLength(*doc, story));
    }
    // A text box bound to the frame.
    std::unique_ptr<CInTextBox> Bind(lh::UID f)
    {
        auto box = std::make_unique<CInTextBox>();
        // A failed Initalize is reported, but the box is still returned.
        EXPECT_EQ(box->Initalize(f), 0);
        return box;
    }

    std::unique_ptr<CIndesignMain> main;
    FakeCore* core = nullptr;
    LinkScript links;
    // Looked up on each request for the service, so a change counts from the next request on.
    bool withLinks = true;
    lh::Database* doc = nullptr;
    lh::UID layer = lh::kInvalidUID;
    lh::UID frame = lh::kInvalidUID;
};

}  // namespace text_box_test
