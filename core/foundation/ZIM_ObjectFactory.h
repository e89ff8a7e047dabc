// ZIM_ObjectFactory.h — the foundation's entry into the object factory: ZIM_CreateObject,
// ZIM_GetApplicationObject and ZIM_ExpandInterfaceFactory, with the registration point that
// the platform's application object fills in (the foundation cannot see that object itself).
#pragma once

// Registration, done by the application object: it installs the hooks and the host pointer
// when it comes to life and clears them (null) when it ends. Everything runs on the host's
// one thread; nothing here locks.

// The application object's factory, AppCreateObject(id, param): the new object or null.
typedef void* (*ZIM_CreateObjectHook)(long id, void* param);
void ZIM_SetCreateObjectHook(ZIM_CreateObjectHook hook);

// The pointer ZIM_GetApplicationObject answers: the application's first registered host
// interface (an IOS_Application*, AppGetIOS_Application(0, 0)). The application object
// stores it again whenever its first host changes, and null when it ends.
void ZIM_SetApplicationObject(void* firstHost);

// Asks firstHost for the further host interface registered with it under id
// (AppGetIOS_ApplicationFromXTension(id, 0)) and appends the answer to the application's
// host list (AddToAppList); returns the appended interface, or null when the host gave none
// (then nothing is appended).
typedef void* (*ZIM_ExpandInterfaceFactoryHook)(void* firstHost, long id);
void ZIM_SetExpandInterfaceFactoryHook(ZIM_ExpandInterfaceFactoryHook hook);

// Callers.

// The object the application object's factory makes for id; the caller owns it and ends it
// with its Release(). Null when there is no application object: nobody is asked then.
void* ZIM_CreateObject(long id, void* param);

// The application's first registered host interface (IOS_Application*), or null.
void* ZIM_GetApplicationObject();

// 0 when the first host named a further host interface for id and it joined the host list,
// so that the factory asks it too; kZIMErr_Missing when there is no first host or it named none.
short ZIM_ExpandInterfaceFactory(long id);
