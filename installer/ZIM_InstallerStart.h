// ZIM_InstallerStart.h — the installer program's start: the toolbox set-up (control
// definition 500, the menu bar from the nib, the Apple-event handlers, the theme-cursor menu,
// the command handler and the idle timer), the request for administrator rights that starts
// the program a second time as the privileged instance, and the main event loop that instance
// runs with its classic event dispatch.
#pragma once
#include <AE/AppleEvents.h>
#include <Carbon/Carbon.h>
#include <HIToolbox/ControlDefinitions.h>
#include <HIToolbox/Events.h>

#include <cstdint>

class BaseWindow;

// The arguments that make the privileged instance.
#define kInstallerRootArg1 "-root1"
#define kInstallerRootArg2 "-root2"
// The executable, relative to the folder that holds the installer's bundle.
#define kInstallerExecutable ":Installer.app:Contents:MacOS:Installer"
// The nib of the menu bar and the bar's name in it.
#define kInstallerNib "MacOSXMainMenu"
#define kInstallerMenuBar "MainMenu"

// The theme cursor chosen in the cursor menu (149) and its animation.
extern short gWhichCursor;
extern unsigned char gAnimateCursor;
extern short gAnimationStep;

// The program's work; 0 in every case that returns (DeathAlert ends the process with 1).
int InstallerMainEntry(int argc, char** argv);
// The quit flag cleared, the command handler and the idle timer installed; the timer's status.
OSStatus InitToolbox();
// Removes the idle timer and the command handler again (the end of the event loop).
void EndToolbox();
// Asks for administrator rights and starts the privileged instance with them. The
// authorisation's status (0 success); a failure is printed as "Status: %ld".
short GetAuthorizationRights();
// Runs until the quit flag is set, then ends the application object.
void MainEventLoop();
// The command handler of the application target and the idle timer's callback.
OSStatus AppCommandHandler(EventHandlerCallRef call, EventRef event, void* data);
void AppTimerHandler(EventLoopTimerRef timer, void* data);
// The quit Apple event: sets the quit flag without asking the application object.
OSErr QuitEventHandler(const AppleEvent* event, AppleEvent* reply, long refcon);
// The open-documents Apple event: the first file goes to the application object's
// AppOpenDocument; the first failing status, else its answer.
OSErr AEOpenDocHandler(const AppleEvent* event, AppleEvent* reply, long refcon);
// errAEParamMissed when the event has a missed-keyword attribute (a required parameter was
// not read), 0 when it has none, other errors as they come.
OSErr CheckForRequiredAEParams(const AppleEvent* event);
// Item n of string list 128 in the stop alert and on standard error, then the process ends
// with exit status 1.
[[noreturn]] void DeathAlert(short which);

// Control definition 500: draws its title wrapped in its bounds; its region is its bounds.
SInt32 MyControlDefProc(SInt16 variation, ControlRef control, ControlDefProcMessage message, intptr_t parameter);
// A 'CNTL' template as a collection: bounds, value, visibility, maximum, minimum, reference
// constant and title, in that order; the first failing status.
OSStatus MyControlCNTLToCollectionProc(const Rect* bounds, SInt16 value, Boolean visible, SInt16 max, SInt16 min,
                                       SInt16 procID, SInt32 refCon, ConstStr255Param title, Collection collection);

// The classic event dispatch of the main event loop.
void HandleEvent(EventRecord* event);
void HandleMouseDown(EventRecord* event);
void HandleKeyPress(EventRecord* event);
// A menu-bar result: menu 149 items choose the theme cursor; the title is unhighlighted.
void HandleMenuCommand(long menuResult);
// Item n of the cursor menu: theme cursor n - 1 (below 18; 7 and 11 to 14 animate), else
// animation off.
void DoCursorMenu(short item);
// The framework window object of a window (kind 2000, the object in its reference constant).
bool GetObjectFromWindow(WindowRef window, BaseWindow** object);
