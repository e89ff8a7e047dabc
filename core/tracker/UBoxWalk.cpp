// UBoxWalk.cpp — CBoxWalk: the host objects of a box walk and its turn to the next document.
#include "tracker/UBoxWalk.h"

#include "ZIM_ObjectIds.h"

CBoxWalk::CBoxWalk()
    : mDocuments(InXP_Make<IOS_Document>(kZIMObjDocument)),
      mLayout(InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers))
{
}

CBoxWalk::~CBoxWalk() = default;

bool CBoxWalk::TurnToNextDoc()
{
    long next = mDocuments->NextDoc();
    if (next == kNoDocument)
        return false;
    mCurrentDoc = next;
    mLayout->SetMasterPageMode(0);
    mDocuments->SetCurrentDoc(next);
    return true;
}
