// CFBundle.h — the platform's bundle object over a bundle folder (Name/Contents/Info.plist,
// Contents/MacOS/<executable>, Contents/Resources): its executable loaded as a shared object
// through dlopen, exported C functions looked up by name, and the bundle's resource map.
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

struct QMCFBundle;
typedef QMCFBundle* CFBundleRef;

CFTypeID CFBundleGetTypeID();
// A new bundle object for the folder a file URL names; null when the URL names no folder.
// The executable's name is the Info.plist's CFBundleExecutable when that is a plain file
// name, else the folder's name without its extension ("Quillmoor.xdll" gives "Quillmoor").
// Releasing the object never unloads its executable (functions looked up stay valid).
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// Loads Contents/MacOS/<executable> (dlopen, symbols kept local); true when it is loaded.
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
// The URLs of the bundle folder and of its executable file; null for a dead bundle.
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
void CFBundleUnloadExecutable(CFBundleRef bundle);
// The exported C function of that name, loading the executable first when needed; null
// when there is none.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
// Opens Contents/Resources/<executable>.rsrc read-only and makes it the current resource
// file. Its reference number, or -1 when the file is missing or damaged, or when bundle is
// not a live bundle object (ResError then tells why).
short CFBundleOpenBundleResourceMap(CFBundleRef bundle);
void CFBundleCloseBundleResourceMap(CFBundleRef bundle, short refNum);

// The platform declares these here too; the stand-in keeps them in a piece of their own.
#include "CoreFoundation/CFBundleInfo.h"
