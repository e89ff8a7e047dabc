// CFBundleInfo.h — what a folder says about itself as a bundle without opening it as one:
// its information dictionary (Contents/Info.plist) and its package type and creator
// (Contents/PkgInfo, else the dictionary's CFBundlePackageType and CFBundleSignature).
#pragma once
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"

// The folder's Contents/Info.plist as a new dictionary (the caller releases it); null when
// the URL names no folder, or the file is missing, no dictionary, damaged or too large.
CFDictionaryRef CFBundleCopyInfoDictionaryInDirectory(CFURLRef bundleURL);
// True with the package's type and creator (four-character codes, first character most
// significant) when Contents/PkgInfo holds them, or else when the information dictionary
// names a package type (a missing creator reads "????"); false for a plain folder.
Boolean CFBundleGetPackageInfoInDirectory(CFURLRef url, UInt32* packageType, UInt32* packageCreator);
