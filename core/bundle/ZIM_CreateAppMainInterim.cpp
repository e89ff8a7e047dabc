// ZIM_CreateAppMainInterim.cpp — the product object the core bundle makes until the picture
// tracker's own main class (CQuillmoorMain) and its ZIM_CreateAppMain join the bundle; this
// file goes then. It carries the product's name and developer identifier and the defaults.
#include <new>

#include "platform/UAppMain.h"
#include "foundation/ZIM_globale.h"

namespace {

class CInterimQuillmoorMain : public CAppMain {
public:
    CInterimQuillmoorMain()
    {
        mAppName.Set(ZIM_Lit("Quillmoor"));
        mDevID = 33;
    }
};

}  // namespace

short ZIM_CreateAppMain()
{
    return new (std::nothrow) CInterimQuillmoorMain() != nullptr ? 1 : 0;
}
