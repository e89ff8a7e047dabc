// ProbePlugIn.cpp — a small plug-in for the host program's tests: it registers each kind of
// service, prints a line whenever the host calls it, opens a dialog from its menu action,
// and changes the front document in command sequences, one of which fails; one action asks
// through the system's standard alert, as the product's windows do; another shows a modal
// window of the toolkit's controls numbered as a plug-in's window numbers its items, for the
// scripted user's verbs that act on such windows; two more show and hide a panel of the
// host that says when its window is activated.
#include <Carbon/Carbon.h>

#include <cstdio>
#include <memory>
#include <string>

#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHPanels.h"
#include "layouthost/LHPlugIn.h"
#include "layouthost/LHSession.h"

namespace {

constexpr lh::ActionID kShowAction = 684301;
constexpr lh::ActionID kTidyAction = 684302;
constexpr lh::ActionID kBrokenAction = 684303;
constexpr lh::ActionID kAskAction = 684305;
constexpr lh::ActionID kToolkitAction = 684306;
constexpr lh::ActionID kPanelAction = 684307;
constexpr lh::ActionID kHidePanelAction = 684308;
constexpr lh::ClassID kAppReadyCmd = 684314;
constexpr lh::ClassID kRefuseCmd = 684295;

class AppReadyCmd : public lh::Command {
public:
    AppReadyCmd() : Command(kAppReadyCmd, "AppReady") {}
    lh::ErrorCode Do() override
    {
        printf("probe: app ready\n");
        return lh::kSuccess;
    }
};

// Fails always: the step that spoils a sequence.
class RefuseCmd : public lh::Command {
public:
    RefuseCmd() : Command(kRefuseCmd, "Refuse") {}
    lh::ErrorCode Do() override { return lh::kFailure; }
};

std::unique_ptr<lh::Command> MakeAppReady() { return std::make_unique<AppReadyCmd>(); }
std::unique_ptr<lh::Command> MakeRefuse() { return std::make_unique<RefuseCmd>(); }

// --- The toolkit window ---------------------------------------------------------------
// Item 1: a list of three rows ("apple", "banana", "cherry", items 11 to 13) with a name and a
// check-box column; "cherry" is a closed container whose two rows (items 21 and 22) show its
// name too, as the files found for a picture do: they are added when it opens, and the list
// takes them out when it closes. Item 2: a pane that takes dropped files; item 3: the button
// that closes the window; item 4: a check box that makes item 5 writable; item 5: a text
// field, read-only until then. Each click a row takes (the container's rows as "cherry-1" and
// "cherry-2"), each file dropped and the field's text when the window closes are printed.

constexpr UInt32 kItemSignature = 0x7A696D33u;   // 'zim3', as the plug-ins' windows sign their items
constexpr DataBrowserPropertyID kNameColumn = 1100;   // a client's own properties start at 1024
constexpr DataBrowserPropertyID kCheckColumn = 1101;
const char* const kRowNames[] = {"apple", "banana", "cherry"};
constexpr DataBrowserItemID kFirstRow = 11;
constexpr DataBrowserItemID kContainerRow = 13;
const DataBrowserItemID kInnerRows[] = {21, 22};

// The text the row shows.
const char* RowText(DataBrowserItemID item)
{
    if (item == kInnerRows[0] || item == kInnerRows[1])
        return kRowNames[kContainerRow - kFirstRow];
    return item >= kFirstRow && item < kFirstRow + 3 ? kRowNames[item - kFirstRow] : "?";
}

// The row as the probe prints it.
const char* RowName(DataBrowserItemID item)
{
    return item == kInnerRows[0] ? "cherry-1" : item == kInnerRows[1] ? "cherry-2" : RowText(item);
}

OSStatus RowData(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data,
                 Boolean set)
{
    if (set) {
        if (property == kCheckColumn)
            printf("probe: row %s ticked\n", RowName(item));
        return noErr;
    }
    if (property == kDataBrowserItemIsContainerProperty)
        return SetDataBrowserItemDataBooleanValue(data, item == kContainerRow);
    if (property == kNameColumn) {
        CFStringRef text = CFStringCreateWithCString(nullptr, RowText(item), kCFStringEncodingUTF8);
        OSStatus err = SetDataBrowserItemDataText(data, text);
        CFRelease(text);
        return err;
    }
    if (property == kCheckColumn)
        return SetDataBrowserItemDataButtonValue(data, kThemeButtonOff);
    return errDataBrowserPropertyNotSupported;
}

void RowNotification(ControlRef list, DataBrowserItemID item, DataBrowserItemNotification message)
{
    if (message == kDataBrowserItemSelected)
        printf("probe: row %s clicked\n", RowName(item));
    if (message == kDataBrowserContainerOpened && item == kContainerRow)
        AddDataBrowserItems(list, item, 2, kInnerRows, kDataBrowserItemNoProperty);
}

OSErr ReceiveFiles(WindowRef, void*, DragRef drag)
{
    UInt16 count = 0;
    CountDragItems(drag, &count);
    for (UInt16 k = 1; k <= count; ++k) {
        DragItemRef item = 0;
        HFSFlavor flavor{};
        Size size = sizeof flavor;
        FSRef ref{};
        UInt8 path[1024] = {};
        if (GetDragItemReferenceNumber(drag, k, &item) != noErr ||
            GetFlavorData(drag, item, kDragFlavorTypeHFS, &flavor, &size, 0) != noErr ||
            FSpMakeFSRef(&flavor.fileSpec, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr)
            return dragNotAcceptedErr;
        printf("probe: dropped %s\n", reinterpret_cast<const char*>(path));
    }
    if (count == 0)
        return dragNotAcceptedErr;
    return noErr;
}

void SetReadOnly(TXNObject text, bool readOnly)
{
    TXNControlTag tag = kTXNIOPrivilegesTag;
    TXNControlData value{};
    value.uValue = readOnly ? kTXNReadOnly : kTXNReadWrite;
    TXNSetTXNObjectControls(text, false, 1, &tag, &value);
}

// The field's pane: a click anywhere in it focuses it; keys go to its text (command-A
// selects all of it).
OSStatus FieldEvent(EventHandlerCallRef, EventRef event, void* data)
{
    auto text = static_cast<TXNObject>(data);
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHitTest) {
        ControlPartCode part = kControlEditTextPart;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    if (GetEventClass(event) != kEventClassKeyboard || GetEventKind(event) != kEventRawKeyDown)
        return eventNotHandledErr;
    UInt32 modifiers = 0, code = 0;
    char character = 0;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
    if ((modifiers & cmdKey) != 0) {
        if (character == 'a' || character == 'A')
            TXNSelectAll(text);
        return noErr;
    }
    EventRecord record{};
    record.what = keyDown;
    record.message = static_cast<UInt32>(static_cast<unsigned char>(character)) | (code << 8);
    TXNKeyDown(text, &record);
    return noErr;
}

struct ToolkitWindow {
    WindowRef window = nullptr;
    TXNObject text = nullptr;
};

OSStatus ItemHit(EventHandlerCallRef, EventRef event, void* data)
{
    auto* w = static_cast<ToolkitWindow*>(data);
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    ControlID id = {0, 0};
    GetControlID(control, &id);
    if (id.id == 3)
        QuitAppModalLoopForWindow(w->window);
    else if (id.id == 4)
        SetReadOnly(w->text, GetControl32BitValue(control) == 0);
    return noErr;
}

void Sign(ControlRef control, SInt32 item)
{
    ControlID id = {kItemSignature, item};
    SetControlID(control, &id);
}

void ShowToolkitWindow()
{
    ToolkitWindow w;
    Rect bounds{100, 100, 400, 500};
    if (CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute | kWindowCompositingAttribute, &bounds,
                        &w.window) != noErr)
        return;
    SetWindowTitleWithCFString(w.window, CFSTR("Toolkit Probe"));
    const EventTypeSpec hit = {kEventClassControl, kEventControlHit};

    Rect frame{10, 10, 110, 390};
    ControlRef list = nullptr;
    CreateDataBrowserControl(w.window, &frame, kDataBrowserListView, &list);
    Sign(list, 1);
    DataBrowserCallbacks callbacks{};
    callbacks.version = kDataBrowserLatestCallbacks;
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemDataCallback = RowData;
    callbacks.u.v1.itemNotificationCallback = RowNotification;
    SetDataBrowserCallbacks(list, &callbacks);
    const DataBrowserPropertyID columns[] = {kNameColumn, kCheckColumn};
    const DataBrowserPropertyType types[] = {kDataBrowserTextType, kDataBrowserCheckboxType};
    const DataBrowserPropertyFlags flags[] = {kDataBrowserListViewSelectionColumn, kDataBrowserPropertyIsMutable};
    for (int k = 0; k < 2; ++k) {
        DataBrowserListViewColumnDesc desc{};
        desc.propertyDesc = {columns[k], types[k], flags[k]};
        desc.headerBtnDesc.maximumWidth = 300;
        AddDataBrowserListViewColumn(list, &desc, kDataBrowserListViewAppendColumn);
    }
    SetDataBrowserListViewDisclosureColumn(list, kNameColumn, true);
    const DataBrowserItemID rows[] = {kFirstRow, kFirstRow + 1, kFirstRow + 2};
    AddDataBrowserItems(list, kDataBrowserNoItem, 3, rows, kDataBrowserItemNoProperty);

    Rect pane{120, 10, 170, 390};
    ControlRef drop = nullptr;
    CreateUserPaneControl(w.window, &pane, 0, &drop);
    Sign(drop, 2);
    InstallReceiveHandler(NewDragReceiveHandlerUPP(&ReceiveFiles), w.window, nullptr);

    Rect done{260, 290, 280, 390};
    ControlRef button = nullptr;
    CreatePushButtonControl(w.window, &done, CFSTR("Done"), &button);
    Sign(button, 3);
    InstallControlEventHandler(button, &ItemHit, 1, &hit, &w, nullptr);

    Rect writable{180, 10, 198, 200};
    ControlRef box = nullptr;
    CreateCheckBoxControl(w.window, &writable, CFSTR("Writable"), 0, true, &box);
    Sign(box, 4);
    InstallControlEventHandler(box, &ItemHit, 1, &hit, &w, nullptr);

    Rect field{210, 10, 232, 390}, textFrame{211, 11, 231, 389};
    ControlRef fieldPane = nullptr;
    CreateUserPaneControl(w.window, &field, kControlSupportsFocus | kControlGetsFocusOnClick, &fieldPane);
    Sign(fieldPane, 5);
    TXNNewObject(nullptr, w.window, &textFrame, kTXNSingleLineOnlyMask, kTXNTextEditStyleFrameType, kTXNTextensionFile,
                 kTXNUnicodeEncoding, &w.text, nullptr, nullptr);
    SetReadOnly(w.text, true);
    const EventTypeSpec fieldEvents[] = {{kEventClassControl, kEventControlHitTest}, {kEventClassKeyboard, kEventRawKeyDown}};
    InstallControlEventHandler(fieldPane, &FieldEvent, 2, fieldEvents, w.text, nullptr);

    ShowWindow(w.window);
    SelectWindow(w.window);
    RunAppModalLoopForWindow(w.window);
    Handle shown = nullptr;
    std::string text;
    if (TXNGetDataEncoded(w.text, kTXNStartOffset, kTXNEndOffset, &shown, kTXNTextData) == noErr && shown != nullptr) {
        text.assign(*shown, static_cast<size_t>(GetHandleSize(shown)));
        DisposeHandle(shown);
    }
    printf("probe: field \"%s\"\n", text.c_str());
    TXNDeleteObject(w.text);
    DisposeWindow(w.window);
}

// --- The panel ----------------------------------------------------------------------------
// A panel of the host titled "Probe Panel": its own widget 7100, its children's 7101 and 7102.
// Its view prints when it is attached and whenever its window is activated.

constexpr int32_t kPanelPlugIn = 0x7E57;
constexpr int32_t kPanelResource = 1;
constexpr int32_t kPanelWidget = 7100;
constexpr lh::ActionID kPanelWindowAction = 684309;   // the panel's own action, shows it

class ProbePanelView : public lh::PanelView {
public:
    void DoAutoAttach() override { printf("probe: panel attached\n"); }
    void WindowActivated() override { printf("probe: panel activated\n"); }
};

std::unique_ptr<lh::PanelView> MakePanelView()
{
    return std::make_unique<ProbePanelView>();
}

// Makes the panel the first time, then shows it.
void ShowPanel()
{
    lh::PanelManager& panels = lh::PanelManager::Get();
    if (panels.FindByWidget(kPanelWidget) == nullptr) {
        lh::Panel* panel = panels.Find(panels.CreatePanelFromResource(kPanelPlugIn, lh::kViewResourceType, kPanelResource));
        if (panel == nullptr)
            return;
        panel->widgetID = kPanelWidget;
        panel->children[0].widgetID = kPanelWidget + 1;
        panel->children[1].widgetID = kPanelWidget + 2;
        panel->title = lh::HostString::FromUTF8("Probe Panel");
        panels.RegisterPanel(panel->uid, kPanelWindowAction, "Main:&Window:Probe Panel");
    }
    panels.ShowPanel(kPanelWindowAction);
}

class Probe : public lh::PlugIn,
              public lh::StartupShutdownService,
              public lh::PaletteManagerService,
              public lh::Responder,
              public lh::IdleTask,
              public lh::ActionComponent {
public:
    int16_t Load(lh::Application* app) override
    {
        mApp = app;
        printf("probe: load\n");
        app->AddStartupShutdown(this);
        app->AddPaletteManagerService(this);
        app->AddResponder(this, {lh::kAfterNewDocSignal, lh::kAfterOpenDocSignal, lh::kAfterSaveDocSignal,
                                 lh::kBeforeSaveAsDocSignal, lh::kAfterSaveAsDocSignal, lh::kBeforeCloseDocSignal});
        lh::RegisterCommand(kAppReadyCmd, &MakeAppReady);
        lh::RegisterCommand(kRefuseCmd, &MakeRefuse);
        lh::PanelManager::Get().RegisterViewResource(kPanelPlugIn, lh::kViewResourceType, kPanelResource, &MakePanelView);
        return 1;
    }
    int16_t Unload() override
    {
        printf("probe: unload\n");
        lh::UnregisterCommand(kAppReadyCmd);
        lh::UnregisterCommand(kRefuseCmd);
        return 1;
    }
    void Startup() override
    {
        printf("probe: startup\n");
        int32_t minor = (mApp->SystemVersion() >> 4) & 0xF;
        if (minor < 4 || minor > 5)
            mApp->ShowAlert(lh::kWarningAlert, lh::HostString::FromUTF8("Probe needs system 10.4 or 10.5"));
        mApp->AddAction(kShowAction, "Show Probe", this);
        mApp->AddMenuItem("Main:Plugin_Menu:Show Probe", kShowAction);
        mApp->AddAction(kTidyAction, "Tidy", this);
        mApp->AddMenuItem("Main:Plugin_Menu:Tidy", kTidyAction);
        mApp->AddAction(kBrokenAction, "Broken", this);
        mApp->AddAction(kAskAction, "Ask", this);
        mApp->AddAction(kToolkitAction, "Toolkit", this);
        mApp->AddAction(kPanelAction, "Panel", this);
        mApp->AddAction(kHidePanelAction, "Hide Panel", this);
    }
    void Shutdown() override { printf("probe: shutdown\n"); }
    void PaletteMgrStarted() override
    {
        auto cmd = lh::CreateCommand(kAppReadyCmd);
        lh::ScheduleCommand(std::move(cmd), 1);
        mApp->InstallIdleTask(this);
    }
    void PaletteMgrAboutToShutdown() override
    {
        printf("probe: palettes going\n");
        mApp->RemoveIdleTask(this);
    }
    void Respond(const lh::Signal& signal) override
    {
        printf("probe: signal %d \"%s\"\n", signal.id, signal.document == nullptr ? "" : signal.document->GetName().c_str());
    }
    int32_t RunTask(uint32_t) override
    {
        printf("probe: idle at tick %lld\n", static_cast<long long>(mApp->NowTicks()));
        return 50;  // three ticks
    }
    const char* TaskName() const override { return "Probe_Idle"; }
    void DoAction(lh::ActionID action) override
    {
        if (action == kShowAction)
            ShowDialog();
        else if (action == kTidyAction)
            Tidy(false);
        else if (action == kBrokenAction)
            Tidy(true);
        else if (action == kAskAction)
            Ask();
        else if (action == kToolkitAction)
            ShowToolkitWindow();
        else if (action == kPanelAction)
            ShowPanel();
        else if (action == kHidePanelAction)
            lh::PanelManager::Get().HidePanel(kPanelWidget);
    }

private:
    void Ask()
    {
        static const unsigned char kError[] = "\x14Replace the picture?";
        static const unsigned char kExplanation[] = "\x11The file changed.";
        DialogItemIndex hit = 0;
        StandardAlert(kAlertCautionAlert, kError, kExplanation, nullptr, &hit);
        printf("probe: system alert answered %d\n", hit);
    }
    void ShowDialog()
    {
        mApp->OpenDialog("Probe", [this](long item) {
            printf("probe: dialog item %ld\n", item);
            if (item != 2)
                return true;
            short answer = mApp->ShowAlert(lh::kQuestionAlert, lh::HostString::FromUTF8("Keep the dialog open?"));
            return answer != 1;
        });
    }
    // Groups the first two items of the front spread and moves the group; with `fail` a
    // refused step spoils the sequence and the document comes back as it was.
    void Tidy(bool fail)
    {
        lh::LayoutView* view = mApp->FrontView();
        if (view == nullptr)
            return;
        lh::Database* db = view->document;
        std::vector<lh::UID> items = lh::TopLevelItems(*db, view->spread);
        if (items.size() < 2)
            return;
        lh::BeginCommandSequence("Tidy");
        lh::UIDList group;
        lh::ProcessSimpleCommand(lh::kGroupCmdClass, lh::UIDList(db, {items[0], items[1]}), &group);
        auto move = lh::CreateCommand(lh::kTransformCmdClass);
        move->SetItemList(group);
        move->Data().point = {5, 5};
        lh::ProcessCommand(move.get());
        if (fail)
            lh::ProcessSimpleCommand(kRefuseCmd, group);
        lh::ErrorCode err = lh::EndCommandSequence();
        printf("probe: tidy %s, %zu items on the spread\n", err == lh::kSuccess ? "done" : "rolled back",
               lh::TopLevelItems(*db, view->spread).size());
    }

    lh::Application* mApp = nullptr;
};

Probe gProbe;

}  // namespace

extern "C" __attribute__((visibility("default"))) lh::PlugIn* GetPlugIn()
{
    printf("probe: GetPlugIn\n");
    return &gProbe;
}
