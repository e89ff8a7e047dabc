// UInWorkspace.cpp — the active workspace.
#include "InWorkspace.h"

#include "InLayoutQueries.h"

lh::Database* inQueryActiveWorkspace()
{
    return inGetFrontDataBase();
}
