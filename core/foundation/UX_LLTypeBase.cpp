// UX_LLTypeBase.cpp — CX_LLTypeBase, the common part of container items.
#include "foundation/UX_LLTypeBase.h"

CX_LLTypeBase::CX_LLTypeBase() = default;

CX_LLTypeBase::CX_LLTypeBase(CB_LLMgr* owner) : CB_LLItem(owner, 1) {}

CX_LLTypeBase::~CX_LLTypeBase() = default;
