// ZIM_InstallerStart.h — the installer program's start: the toolbox set-up with its command
// handler and idle timer, the request for administrator rights that starts the program a
// second time as the privileged instance, and the main event loop that instance runs.
#pragma once
#include <Carbon/Carbon.h>

// The arguments that make the privileged instance.
#define kInstallerRootArg1 "-root1"
#define kInstallerRootArg2 "-root2"
// The executable, relative to the folder that holds the installer's bundle.
#define kInstallerExecutable ":Installer.app:Contents:MacOS:Installer"

// The program's work; 0 in every case.
int InstallerMainEntry(int argc, char** argv);
// The quit flag cleared, the command handler and the idle timer installed; the timer's status.
OSStatus InitToolbox();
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
