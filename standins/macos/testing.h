// testing.h — the stand-in's test face: preset and inspect the platform's state from tests.
// Each framework folder adds its own declarations here, in its own block.
#pragma once
#include "MacTypes.h"
#include "CoreFoundation/testing_cfstring.h"

namespace qm_testing {

// --- Memory Manager ---
// The next `count` block or pointer allocations fail with memFullErr.
void FailNextAllocations(long count);
long PendingAllocationFailures();
// While on, every SetHandleSize moves the block, so a kept data address goes stale at once.
void SetAlwaysMoveOnResize(bool on);
long LiveHandleCount();
bool IsHandleLocked(Handle h);
// Free small blocks stepped over, all threads together, to find where a thread's surplus
// of a size class is cut off when it hands the surplus back.
long SmallBlocksWalkedToHandBack();
// Chunks that blocks cut in sequential spans live in, all threads together.
long LiveArenaChunks();

}  // namespace qm_testing
#include "CoreServices/testing_resources.h"
#include "HIToolbox/testing_windows.h"
#include "HIToolbox/testing_toolkit.h"
#include "CoreFoundation/testing_cocoa.h"
#include "CoreServices/testing_files.h"
#include "HIToolbox/testing_scrap.h"
#include "HIToolbox/testing_alerts.h"
#include "QD/testing_text_widths.h"
#include "HIToolbox/testing_navigation.h"
#include "AE/testing_ae.h"
#include "CoreServices/testing_launch.h"
#include "WebKit/testing_webkit.h"
#include "Security/testing_authorization.h"
#include "HIToolbox/testing_mlte.h"
#include "HIToolbox/testing_render.h"
#include "QuickTime/testing_movies.h"
