// carbon_test_support.h — what the window layer's tests share: the toolkit fixture with a
// host of a chosen type registered as the application's first host, and a TWindow whose
// hooks count their calls.
#pragma once
#include <string>
#include <vector>

#include "IOS_Application.h"
#include "carbon/UTWindow.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "toolkit_test_support.h"

namespace carbon_test {

// A host that answers its type, status and window group and records palette removals.
class RecordingHost : public IOS_Application {
public:
    void* AppCreateObject(long, void*) override { return nullptr; }
    long AppCreatePalette(long, IOS_Dlog*, void*) override { return 0; }
    void AppRemovePalette(long palette, void* param) override
    {
        removed.push_back(palette);
        removeParams.push_back(param);
    }
    void AppClosePalette(long, void*) override {}
    short AppQuit(void*) override { return 1; }
    long AppGetType() override { return type; }
    long AppGetTypeMask() override { return 0; }
    void AppSizePalette(long, long, long) override {}
    void* AppGetMainWindow() override { return nullptr; }
    void AppPaletteSetTitle(long, char*) override {}
    void* AppGetWindowGroupRef(long, void*) override { return group; }
    void AppActivateModalState(short) override {}
    long AppDeveloperHelpMethode(long, long, long, long, long) override { return 0; }
    long AppGetStatus() override { return status; }
    void* AppGetControlWindow(long, void*) override { return nullptr; }
    IOS_Application* AppGetIOS_ApplicationFromXTension(long, void*) override { return nullptr; }
    long AppGetVersion() override { return 0; }
    void AppGetLoaderVersion(long*, long*, long*) override {}
    void AppPaletteSetTitleW(long, IOS_WString*) override {}

    long type = kZIMHostStandAlone;
    long status = 0;
    void* group = nullptr;
    std::vector<long> removed;
    std::vector<void*> removeParams;
};

// A TWindow whose hooks are counted and whose answers tests choose.
class CountingWindow : public TWindow {
public:
    using TWindow::TWindow;
    ~CountingWindow() override { ++sDeleted; }

    Boolean CloseQuery() override
    {
        ++closeQueries;
        return allowClose;
    }
    void Moved() override { ++moved; }
    void Resizeing(long dw, long dh, Rect*) override { resizes.push_back({dw, dh}); }
    void Resized() override { ++resized; }
    void Activated() override { ++activated; }
    void Deactivated() override { ++deactivated; }
    void Draw() override { ++drawn; }
    Point GetIdealSize() override { return ideal; }

    void SetPaletteID(long id) { mPaletteResID = id; }
    void SetOwnWindow(Boolean own) { mOwnWindow = own; }
    EventHandlerRef Handler() const { return mHandler; }
    Rect LastBounds() const { return mLastBounds; }

    Boolean allowClose = true;
    long closeQueries = 0;
    long moved = 0;
    long resized = 0;
    long activated = 0;
    long deactivated = 0;
    long drawn = 0;
    Point ideal{0, 0};
    std::vector<std::pair<long, long>> resizes;

    static long sDeleted;
};

class CarbonTest : public qm_test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CountingWindow::sDeleted = 0;
        ShutDownEventHandlerRef();   // each test starts with no listed handlers
        ZIM_SetApplicationObject(&mHost);
    }
    void TearDown() override
    {
        ZIM_SetApplicationObject(nullptr);
        ToolkitTest::TearDown();
    }

    // A window of the class, wrapped after it was made (the host type applies).
    CountingWindow* Wrap(WindowClass windowClass = kDocumentWindowClass, WindowAttributes attributes = 0)
    {
        Rect bounds{100, 100, 300, 400};
        return new CountingWindow(windowClass, attributes, bounds);
    }

    RecordingHost mHost;
};

}  // namespace carbon_test
