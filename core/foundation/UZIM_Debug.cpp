// UZIM_Debug.cpp — the root base class's out-of-line virtual members.
#include "foundation/UZIM_Debug.h"

CZIM_Debug::~CZIM_Debug() = default;

void CZIM_Debug::Release() {}
