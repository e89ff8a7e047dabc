// UOS_HandleContainer.cpp — the handle form of a container: a block that holds a container's
// complete stream form (header, items, end marker), written and read through a memory stream.
#include "foundation/UOS_Handle.h"

#include <new>

#include "foundation/UB_LLArray.h"
#include "foundation/UStreamHandle.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_Handle";
char gNoPath[1] = {0};
}  // namespace

short COS_Handle::SetBytesFrom_CB_LLArray(CB_LLArray* array)
{
    if (array == nullptr) {
        ZIM_SetError(kZIMErr_ParamErr);
        return 0;
    }
    CStreamHandle stream(0);
    if (!stream.OpenWrite(gNoPath))
        return 0;
    short result = array->WriteStream(stream);
    if (result != 0) {
        long size = stream.GetSize();
        char* p = stream.Lock();
        if (p == nullptr || !SetBytes(p, size, 0))
            result = 0;
    }
    stream.StreamClose();
    return result;
}

CB_LLArray* COS_Handle::GetBytesAs_CB_LLArray()
{
    CStreamHandle stream(0);
    if (!stream.Set(*this))
        return nullptr;
    stream.doOpenRead(gNoPath);  // a refused header is recorded; the items are read on
    CB_LLArray* array = new (std::nothrow) CB_LLArray();
    if (array == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    if (!array->ReadStream(stream)) {
        delete array;
        return nullptr;
    }
    stream.StreamClose();
    return array;
}
