// test_plugin_hooks.cpp — loading the plug-in hooks its text pre-processor, selection suite,
// draw-event handler and print services into the host; unloading takes them out again.
#include <gtest/gtest.h>

#include "InDropCapture.h"
#include "PlugIn.h"
#include "TolvaneSetDataCmd.h"
#include "layouthost/LHDrawEvents.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPrinting.h"
#include "layouthost/LHSelectionSuites.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHTextModel.h"
#include "plugin_test_support.h"

namespace {

class PlugInHooks : public plugin_test::FreshHost {
protected:
    void TearDown() override
    {
        CInDropCapture::sAbortDropTask = 0;
        CInDropCapture::sDropReceived = 0;
        FreshHost::TearDown();
    }
};

TEST_F(PlugInHooks, LoadingHooksTheServicesInAndUnloadingTakesThemOut)
{
    lh::Application::Get().QueueAlertAnswer(1);  // no core bundle beside the test: a warning
    lh::PlugIn* plugIn = QM_GetPlugIn();
    lh::Database* db = lh::Application::Get().NewDocument("hooks");
    lh::UID frame = lh::CreateTextFrame(*db, lh::Application::Get().ViewOf(db)->ActiveSpreadLayer(), {0, 0, 100, 100});
    lh::UID story = db->Get(frame)->story;
    db->Get(story)->paragraphs = {{"Body", u"text"}};
    TolvaneSetDataCmd setData;
    setData.SetItemList(lh::UIDList(db, {frame}));
    ASSERT_EQ(lh::SelectItems(db, {frame}), lh::kSuccess);
    lh::AddPage(*db, db->Root().spreads.front(), 100, 100);
    qm_test::TempFolder dir("hooks");
    const std::string ps = dir.Path() + "/job.ps";

    // What each hook shows: a captured drop, the attribute notice, the draw handler, and the
    // DOCINFO block in a print job.
    auto hooked = [&]() {
        CInDropCapture::sAbortDropTask = 1;
        bool drop = lh::ProcessInsertText(*db, story, 0, u"x") == lh::kCancel;
        CInDropCapture::sAbortDropTask = 0;
        bool attributes = !lh::BroadcastToSelection(setData, kTolvaneSetDataProtocol).IsEmpty();
        bool draw = lh::DrwEvtDispatcher::Get().HandlerCount(lh::kEndShapeMessage) == 1;
        std::string error;
        EXPECT_EQ(lh::PrintToPostScriptFile(*db, "[Default]", 1, 1, ps, &error), lh::kSuccess) << error;
        bool docInfo = qm_test::ReadFileBytes(ps).find("/DOCINFO pdfmark") != std::string::npos;
        return std::vector<bool>{drop, attributes, draw, docInfo};
    };
    ASSERT_EQ(hooked(), (std::vector<bool>{false, false, false, false}));
    plugIn->Load(nullptr);
    EXPECT_EQ(hooked(), (std::vector<bool>{true, true, true, true}));
    plugIn->Unload();
    EXPECT_EQ(hooked(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(PlugInHooks, TheDocumentResponderHearsEveryDocumentSignalInAscendingOrder)
{
    lh::Application& app = lh::Application::Get();
    app.QueueAlertAnswer(1);  // no core bundle beside the test: a warning
    lh::PlugIn* plugIn = QM_GetPlugIn();
    ASSERT_TRUE(app.Responders().empty());
    plugIn->Load(nullptr);
    ASSERT_EQ(app.Responders().size(), 1u);
    EXPECT_EQ(app.Responders().front().second,
              (std::vector<lh::ServiceID>{3594, 3595, 3596, 3597, 3598, 3599, 3600, 3601, 3602, 3603, 3604, 3605, 3606,
                                          3607, 3608, 3609, 3610}));
    plugIn->Unload();
}

}  // namespace
