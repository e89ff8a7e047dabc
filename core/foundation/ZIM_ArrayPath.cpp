// ZIM_ArrayPath.cpp — nested containers reached by a path of item ids closed by 0: finding
// the container at the end of the path, and reading and writing the last item of a path.
// Each level on the way is created when it is missing, for reads as well.
#include <cstdarg>

#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_GlobalHelpers.h"

namespace {

// Where a path leads: the container holding its last item and that item's id.
struct PathEnd {
    enum Kind { kEmpty, kItem, kFailed } kind;  // empty path (or no container), item, level not made
    CB_LLArray* container;
    long last;
};

// Reads the whole path from ids, or stops at the first level that cannot be made.
PathEnd FollowAllButLast(CB_LLArray* array, va_list ids)
{
    if (array == nullptr)
        return {PathEnd::kEmpty, nullptr, 0};
    long id = va_arg(ids, long);
    if (id == 0)
        return {PathEnd::kEmpty, array, 0};
    for (;;) {
        long next = va_arg(ids, long);
        if (next == 0)
            return {PathEnd::kItem, array, id};
        array = array->GetArray(id);
        if (array == nullptr)
            return {PathEnd::kFailed, nullptr, 0};
        id = next;
    }
}

}  // namespace

CB_LLArray* ZIM_vFindArrayf(CB_LLArray* array, va_list ids)
{
    PathEnd end = FollowAllButLast(array, ids);
    if (end.kind != PathEnd::kItem)
        return end.container;
    return end.container->GetArray(end.last);
}

CB_LLArray* ZIM_FindArrayf(CB_LLArray* array, ...)
{
    va_list ids;
    va_start(ids, array);
    CB_LLArray* result = ZIM_vFindArrayf(array, ids);
    va_end(ids);
    return result;
}

long ZIM_vReadValueFromArrayf(long deflt, CB_LLArray* array, va_list ids)
{
    PathEnd end = FollowAllButLast(array, ids);
    if (end.kind == PathEnd::kEmpty)
        return 0;
    if (end.kind == PathEnd::kFailed)
        return deflt;
    return end.container->GetValue<long>(end.last, deflt);
}

long ZIM_ReadValueFromArrayf(long deflt, CB_LLArray* array, ...)
{
    va_list ids;
    va_start(ids, array);
    long result = ZIM_vReadValueFromArrayf(deflt, array, ids);
    va_end(ids);
    return result;
}

const char* ZIM_vStringValueFromArrayf(const char* deflt, CB_LLArray* array, va_list ids)
{
    PathEnd end = FollowAllButLast(array, ids);
    if (end.kind == PathEnd::kEmpty)
        return nullptr;
    if (end.kind == PathEnd::kFailed)
        return deflt;
    CString* text = end.container->GetAsCString(end.last);
    return text != nullptr ? text->Get() : deflt;
}

const char* ZIM_ReadStringFromArrayf(const char* deflt, CB_LLArray* array, ...)
{
    va_list ids;
    va_start(ids, array);
    const char* result = ZIM_vStringValueFromArrayf(deflt, array, ids);
    va_end(ids);
    return result;
}

long ZIM_vWriteValueFromArrayf(long value, CB_LLArray* array, va_list ids)
{
    PathEnd end = FollowAllButLast(array, ids);
    if (end.kind != PathEnd::kItem)
        return 0;
    long previous = end.container->GetValue<long>(end.last, value);
    end.container->SetWithInt32(end.last, value);
    return previous;
}

long ZIM_WriteValueFromArrayf(long value, CB_LLArray* array, ...)
{
    va_list ids;
    va_start(ids, array);
    long result = ZIM_vWriteValueFromArrayf(value, array, ids);
    va_end(ids);
    return result;
}

short ZIM_vWriteStringFromArrayf(const char* text, CB_LLArray* array, va_list ids)
{
    PathEnd end = FollowAllButLast(array, ids);
    if (end.kind != PathEnd::kItem)
        return 0;
    // SetWithCString copies the text before it changes the container; it never writes to it.
    return end.container->SetWithCString(end.last, const_cast<char*>(text));
}

short ZIM_WriteStringFromArrayf(const char* text, CB_LLArray* array, ...)
{
    va_list ids;
    va_start(ids, array);
    short result = ZIM_vWriteStringFromArrayf(text, array, ids);
    va_end(ids);
    return result;
}
