// OS_Resources.cpp — resource lookups over the current resource chain with the language
// offset of the string lists.
#include "platform/OS_Resources.h"

#include <cstring>
#include <string>

#include "foundation/UOS_StringResource.h"

namespace {

// Looks resources up by type and id through the Resource Manager. The data, existence and text
// functions share one helper that can shift the id by the current language number; the picture
// function uses its id as it stands and can hand out a duplicate.
const ResType kPictType = 0x50494354;  // 'PICT'
const ResType kTextType = 0x7A696D54;  // 'zimT'
const long kCopyFlag = 2;

Handle Find(short id, ResType type, short addLanguage)
{
    // Added as long so that an overflow can be seen: id 32760 with language 10 gives 32770, which
    // is refused instead of wrapping to the negative id of another resource.
    long wanted = id + (addLanguage != 0 ? ZIM_GetCurrentLanguage() : 0);
    if (wanted < -32768 || wanted > 32767)
        return nullptr;
    return GetResource(type, static_cast<ResID>(wanted));
}

}  // namespace

Handle OS_GetResource(short id, ResType type, long flags, short)
{
    if (type != kPictType)
        return nullptr;
    Handle resource = GetResource(type, id);
    if (resource == nullptr || (flags & kCopyFlag) == 0)
        return resource;
    // HandToHand replaces the handle it is given with the duplicate. If that fails the answer is
    // null, not the original, which the caller must not dispose of.
    Handle copy = resource;
    return HandToHand(&copy) == noErr ? copy : nullptr;
}

short OS_Res_GetData(COS_Handle& out, short id, ResType type, short addLanguage)
{
    Handle resource = Find(id, type, addLanguage);
    if (resource == nullptr)
        return 0;
    long size = GetHandleSize(resource);
    if (out.SetBytes(*resource, size, 0) == 0)
        return 0;
    out.Unlock();
    return 1;
}

short OS_Res_Exist(short id, ResType type, short addLanguage)
{
    return Find(id, type, addLanguage) != nullptr ? 1 : 0;
}

short OS_Res_GetString(CString* out, short id, long, short addLanguage)
{
    if (out == nullptr)
        return 0;
    Handle resource = Find(id, kTextType, addLanguage);
    // The text ends at the first 0 byte or at the resource's end, so a resource without a
    // terminator works too.
    std::string text = resource != nullptr ? std::string(*resource, static_cast<size_t>(GetHandleSize(resource))) : "";
    out->Set(text.data(), 0, static_cast<long>(strnlen(text.data(), text.size())));
    return 0;
}
