// testing_classic.h — test face and driver of the classic event model: the scripted user's
// classic events (WaitNextEvent answers them in order), menu-bar choices, the nib folder and the
// registered control definitions.
#pragma once
#include <string>

#include "MacTypes.h"

struct EventRecord;

namespace qm_testing {

// Puts the event at the end of the classic queue.
void PostClassicEvent(const EventRecord& event);
long QueuedClassicEventCount();
// The user clicks the menu bar and chooses the item of the menu (MenuSelect answers it): a
// mouse-down in the menu bar is posted.
void ChooseMenuBarItem(short menuID, short item);
// The user presses a key: a key-down with the character and the modifiers.
void PressKey(char character, UInt32 modifiers = 0);
// Where CreateNibReference looks for nibs (empty: the main bundle's Resources folder).
void SetNibFolder(const std::string& posixFolder);
// Forgets the classic queue, the menu-bar choices and highlight, the nib folder and the
// registered control definitions.
void ResetClassicEvents();

}  // namespace qm_testing
