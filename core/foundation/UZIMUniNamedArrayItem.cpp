// UZIMUniNamedArrayItem.cpp — CZIMUniNamedArrayItem: the empty base behaviour of objects owned
// by a named array.
#include "foundation/UZIMUniNamedArrayItem.h"

CZIMUniNamedArrayItem::~CZIMUniNamedArrayItem() = default;

void CZIMUniNamedArrayItem::doDisposeArrayItemData()
{
}
