// HostAdapterFactory.h — the host adapter factory: a new adapter by object identifier.
#pragma once

// A new adapter for an identifier the plug-in answers other than the menu (1), owned by the
// caller and ended with its Release; null for any other identifier.
void* CreateHostAdapter(long id);
