// IBCarbonRuntime.h — interface-builder files of the main bundle: the menu bar a nib holds.
// A nib here is our own text form, <name>.nib in the main bundle's Resources folder (the
// folder beside the executable's MacOS folder, or the one testing_classic.h sets):
//
//   menubar MainMenu                      starts the menu bar of that name
//   menu 128 "Installer"                  a menu of the bar: id and title
//   item "About Installer" abou           an item: text, command (four characters or 0)
//   item "Quit Installer" quit Q          and an optional command key
//   item -                                a separator
//
// Blank lines and lines starting with '#' are skipped.
#pragma once
#include "CoreFoundation/CFString.h"
#include "MacTypes.h"

typedef struct OpaqueIBNibRef* IBNibRef;

// The nib of that name; -43 (file not found) without one, -192 when it does not read.
OSStatus CreateNibReference(CFStringRef inNibName, IBNibRef* outNibRef);
// The named menu bar of the nib becomes the menu bar (the menus before it leave the bar);
// -5621 (menu not found) when the nib has no such bar.
OSStatus SetMenuBarFromNib(IBNibRef inNibRef, CFStringRef inName);
void DisposeNibReference(IBNibRef inNibRef);
