// window_sim.h — what the tests of the product's windows share: a platform double of the
// dialog framework (in-memory windows on the shared event loop of window_double.h, whose items
// are the headless item kinds of item_doubles.h, with toolkit controls for their enabled and
// shown states), the framework's message box answered and recorded
// by the double, and a fixture that starts the product with a HostSim and the product's own
// dialog descriptions and texts from core/resources.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_Dlog_Uni.h"
#include "foundation/UWString.h"
#include "item_doubles.h"
#include "tree_list_double.h"
#include "window_double.h"
#include "tracker_test_support.h"

namespace window_sim {

// One message the framework's message box would have shown.
struct Message {
    long flags;
    std::string text;
};

// The windows' platform double (window_double.h) with the headless item kinds; it answers the
// message box and the rename dialog itself, without a window.
class SimPlatform : public window_double::DialogPlatform {
public:
    SimPlatform(long resID, COS_Dlog* owner) : DialogPlatform(resID, owner) {}

    short OS_OpenDlogOW(long resID, long flags, COS_DlogItem_Uni* tab) override;
    short OS_ShowDlogOW() override { return 0; }
    short OS_RedrawDlogOW() override;
    short OS_SetTitleWOW(CWString&) override { return 0; }
    short OS_GetTitleWOW(CWString&) override { return 0; }
    COS_DlogItem_Uni* OS_CreateControlOW(COS_Dlog* dialog, long type, long item, long top, long left, long bottom,
                                         long right, char* title, long anchoring, long style) override;

    long mRedraws = 0;
};

// The tree list of the product's windows (tree_list_double.h): columns only from the
// description, as on the toolkit.
using tree_test::SimTreeList;

// The calendar clock the windows read: a fixed start plus the virtual clock's whole seconds
// plus the seconds added, which move the calendar without firing any timer.
long Curtime();
void AddSeconds(long seconds);

// The virtual clock and the scripted user (window_double.h).
namespace loop = window_double::loop;

// Messages shown since the fixture started, and the answer the next ones get (4 OK).
std::vector<Message>& Messages();
void AnswerMessagesWith(long answer);
// Runs once while the next message is shown, as the message's modal loop runs the window's
// timers then.
void WhileNextMessageShown(std::function<void()> action);
// The rename dialog (30001): the text it offered each time, and the answer the next ones give
// (confirmed with the text, or cancelled).
std::vector<std::string>& RenameOffers();
void AnswerRenameWith(const std::string& text, bool confirm = true);

// The press of an item as the platform delivers it: the action, then the item states.
void Press(COS_Dlog* dialog, long item, short action = 1);
// A check box clicked: its state flips, then the press.
void Click(COS_Dlog* dialog, long item);
// Text typed into an edit (UTF-8), then its action.
void Type(COS_Dlog* dialog, long item, const std::string& text);

// An item of the dialog as the kind of the double.
template <class Kind>
Kind* Item(COS_Dlog* dialog, long item)
{
    return dynamic_cast<Kind*>(dialog->GetDlogItem(item));
}
// A wide text as UTF-8 ("" for none).
inline std::string Utf8(CWString& text)
{
    return text.GetUTF8() != nullptr ? text.GetUTF8() : "";
}

// Whether the item's control is enabled and shown.
bool Enabled(COS_Dlog* dialog, long item);
bool Shown(COS_Dlog* dialog, long item);

class WindowTest : public tracker_test::TrackerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a product window through the dialog manager, modelessly (flag 0x2 only) so that a
    // test drives it step by step; the window or null.
    COS_Dlog* Open(long id, long param = 0);

    host_sim::HostSim mHost;
    CQuillmoorMain* mApp = nullptr;
    OpaqueWindowPtr* mWindow = nullptr;
};

}  // namespace window_sim
