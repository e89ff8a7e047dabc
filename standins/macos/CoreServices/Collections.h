// Collections.h — the Collection Manager: tagged, numbered items of bytes.
#pragma once
#include "MacTypes.h"

typedef struct OpaqueCollection* Collection;
enum : OSErr { collectionItemNotFoundErr = -5101 };

Collection NewCollection();
void DisposeCollection(Collection c);
// Adds the item (replacing one with the same tag and id); the bytes are copied.
OSErr AddCollectionItem(Collection c, FourCharCode tag, SInt32 id, SInt32 itemSize, const void* itemData);
// itemSize in: room (null data: only the size is given); out: the item's size.
OSErr GetCollectionItem(Collection c, FourCharCode tag, SInt32 id, SInt32* itemSize, void* itemData);
SInt32 CountCollectionItems(Collection c);
