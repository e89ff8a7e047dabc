// IMAC_FileSystemItems.cpp — the file-system service's operations on the item itself:
// information bits, size, modification date, touching, deleting, renaming, creating a
// folder, copying with both forks, the current directory and permissions.
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFURL.h>
#include <CoreServices/MoreFilesX.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/IMAC_FileSystem.h"
#include "IOS_DateTime.h"
#include "foundation/IUNI_WString.h"
#include "foundation/ZIM_ErrorCodes.h"

// --- Information ---

namespace {

// Bundle and application bits of a folder, from the information dictionary under its URL.
long BundleInformation(CFURLRef url)
{
    CFDictionaryRef bundle = url != nullptr ? CFBundleCopyInfoDictionaryInDirectory(url) : nullptr;
    if (bundle == nullptr)
        return 0;
    long info = 0;
    if (CFDictionaryGetCount(bundle) > 0) {
        info |= kOSInfoBundle;
        const void* type = CFDictionaryGetValue(bundle, CFSTR("CFBundlePackageType"));
        if (type != nullptr && CFGetTypeID(type) == CFStringGetTypeID() &&
            CFStringCompare(static_cast<CFStringRef>(type), CFSTR("APPL"), kCFCompareCaseInsensitive) ==
                kCFCompareEqualTo)
            info |= kOSInfoApplication;
    }
    CFRelease(bundle);
    return info;
}

}  // namespace

namespace {

// The bits of the node flags that say more than the kind: locked, a fork open, a hard link.
long StatusInformation(UInt16 nodeFlags)
{
    long info = 0;
    if (nodeFlags & kFSNodeLockedMask)
        info |= kOSInfoLocked;
    if (nodeFlags & (kFSNodeForkOpenMask | kFSNodeDataOpenMask | kFSNodeResOpenMask))
        info |= kOSInfoForkOpen;
    if (nodeFlags & kFSNodeHardLinkMask)
        info |= kOSInfoHardLink;
    return info;
}

}  // namespace

long IMAC_FileSystem::GetInformation(UInt16 nodeFlags, const FSRef& item)
{
    long info = StatusInformation(nodeFlags);
    if ((nodeFlags & kFSNodeIsDirectoryMask) == 0)
        return info | kOSInfoFile;
    info |= kOSInfoFolder;
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &item);
    info |= BundleInformation(url);
    if (url != nullptr)
        CFRelease(url);
    return info;
}

long IMAC_FileSystem::EntryInformation(UInt16 nodeFlags, const std::string& posixPath, bool mayBeBundle)
{
    long info = StatusInformation(nodeFlags);
    if ((nodeFlags & kFSNodeIsDirectoryMask) == 0)
        return info | kOSInfoFile;
    if (!mayBeBundle)
        return info | kOSInfoFolder;
    // The folder's URL as its reference would give it: a folder's URL of the POSIX path.
    CFURLRef url = nullptr;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, posixPath.c_str(), kCFStringEncodingUTF8);
    if (text != nullptr) {
        url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
        CFRelease(text);
    }
    info |= kOSInfoFolder | BundleInformation(url);
    if (url != nullptr)
        CFRelease(url);
    return info;
}

short IMAC_FileSystem::Information(long& info)
{
    info = 0;
    FSRef ref;
    short err = GetFSRef(&ref);
    if (err != 0)
        return err;
    FSCatalogInfo catalog;
    err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &catalog, nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    info = GetInformation(catalog.nodeFlags, ref);
    return 0;
}

short IMAC_FileSystem::GetSize(unsigned long long& size)
{
    size = 0;
    FSRef ref;
    short err = GetFSRef(&ref);
    if (err != 0)
        return err;
    FSCatalogInfo catalog;
    err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, &catalog, nullptr,
                           nullptr, nullptr);
    if (err != noErr)
        return err;
    if ((catalog.nodeFlags & kFSNodeIsDirectoryMask) == 0)
        size = catalog.dataLogicalSize + catalog.rsrcLogicalSize;
    return 0;
}

short IMAC_FileSystem::GetModifyDate(IOS_DateTime* date)
{
    if (date == nullptr)
        return 0;
    short err = 0;
    if (mFlags & kRefValid) {
        // A held reference is not looked at first: the catalog call fails as GetFSRef would
        // when nothing is there.
        if (!MakeHeldRef())
            return fnfErr;
    } else if ((err = GetFSRef(nullptr)) != 0) {
        return err;
    }
    FSCatalogInfo catalog;
    err = FSGetCatalogInfo(&mRef, kFSCatInfoContentMod, &catalog, nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    return date->SetUTC(catalog.contentModDate);
}

short IMAC_FileSystem::Touch()
{
    FSRef ref;
    short err = GetFSRef(&ref);
    return err != 0 ? err : FSBumpDate(&ref);
}

// --- Deleting, renaming, creating ---

void IMAC_FileSystem::ForgetRef()
{
    // The reference may name nothing now. The path text is kept first, so an object that
    // held its item by reference alone (after a rename or a walk) still names the location,
    // and a folder whose contents were deleted can still be used.
    GetStrRef();
    mFlags &= ~static_cast<uint32_t>(kRefValid);
    mWalkInfoValid = false;
}

short IMAC_FileSystem::DeleteFile()
{
    FSRef ref;
    short err = GetFSRef(&ref);
    if (err != 0)
        return err;
    err = FSDeleteObject(&ref);
    ForgetRef();
    return err;
}

short IMAC_FileSystem::DeleteFolder(short contentsOnly)
{
    FSRef ref;
    short err = GetFSRef(&ref);
    if (err != 0)
        return err;
    err = contentsOnly != 0 ? FSDeleteContainerContents(&ref) : FSDeleteObject(&ref);
    ForgetRef();
    return err;
}

short IMAC_FileSystem::RenameItem(IOS_WString* newName)
{
    FSRef ref;
    short err = GetFSRef(&ref);
    if (err != 0)
        return err;
    if (newName == nullptr)
        return paramErr;
    FSRef renamed;
    err = FSRenameUnicode(&ref, static_cast<UniCharCount>(newName->Len()), newName->Get(), kTextEncodingUnknown,
                          &renamed);
    // After a rename, successful or not, the object holds the item by its reference alone.
    KeepOnlyRef(err == noErr ? renamed : ref);
    return err;
}

short IMAC_FileSystem::RenameFile(IOS_WString* newName)
{
    return RenameItem(newName);
}

short IMAC_FileSystem::RenameFolder(IOS_WString* newName)
{
    return RenameItem(newName);
}

short IMAC_FileSystem::CreateFolder()
{
    std::string posix;
    short err = LocationPath(posix);
    if (err != 0)
        return err;
    IUNI_WString name;
    FSRef parent, created;
    err = GetFileName(&name);
    if (err == 0)
        err = GetParentFSRef(&parent);
    if (err != 0)
        return err;
    err = FSCreateDirectoryUnicode(&parent, static_cast<UniCharCount>(name.Len()), name.Get(), kFSCatInfoNone, nullptr,
                                   &created, nullptr, nullptr);
    if (err == noErr)
        KeepOnlyRef(created);
    return err;
}

// --- Copying ---

short IMAC_FileSystem::CopyItem(IOS_FileSystem* destination, IOS_WString* newName)
{
    FSRef source, folder;
    short err = GetFSRef(&source);
    if (err != 0)
        return err;
    if (destination == nullptr)
        return paramErr;
    err = destination->GetFSRef(&folder);
    if (err != 0)
        return err;
    bool named = newName != nullptr && newName->Len() > 0;
    return FSCopyObject(&source, &folder, named ? static_cast<UniCharCount>(newName->Len()) : 0,
                        named ? newName->Get() : nullptr, nullptr);
}

short IMAC_FileSystem::CopyFile(IOS_FileSystem* destination, IOS_WString* newName)
{
    return CopyItem(destination, newName);
}

short IMAC_FileSystem::CopyFolder(IOS_FileSystem* destination, IOS_WString* newName)
{
    return CopyItem(destination, newName);
}

// --- Current directory and permissions ---

short IMAC_FileSystem::SetCurDir()
{
    std::string folder;
    if (FolderPath(folder) != 0)
        return -1;
    return static_cast<short>(chdir(folder.c_str()));
}

short IMAC_FileSystem::Chmod(long mode)
{
    // Mended: the bits go to the item itself. Applying them to the folder that holds a file
    // changed the wrong item and could lock the user out of that folder.
    std::string posix;
    if (LocationPath(posix) != 0)
        return -1;
    return static_cast<short>(chmod(posix.c_str(), static_cast<mode_t>(mode) & 07777));
}
