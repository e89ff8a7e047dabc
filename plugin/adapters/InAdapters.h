// InAdapters.h — the adapters of this library made by object identifier, and the core they
// ask for the core's own objects (its string object). The main object names the core when it
// binds it and forgets it when it lets it go.
#pragma once

class IOS_ApplicationHandler;
class IOS_TextBox;

// A new adapter for an identifier built here (owned by the caller, ended with its Release);
// null for any other identifier.
void* inCreateAdapter(long id);

void inSetCoreHandler(IOS_ApplicationHandler* core);
IOS_ApplicationHandler* inGetCoreHandler();  // null while no core is bound

// The core being taken down: no longer bound, but its code is loaded until its takedown
// returns, so objects an adapter kept from it are handed back then (the takedown ends the
// core's own objects, which may hold adapters that kept some).
void inSetRetiringCore(IOS_ApplicationHandler* core);
IOS_ApplicationHandler* inGetRetiringCore();  // null outside a takedown

// The maker of the shell's text-box adapter, which the layout helpers' text import binds; a
// new adapter owned by the caller, null while no maker is set.
typedef IOS_TextBox* (*InTextBoxMaker)();
void inSetTextBoxMaker(InTextBoxMaker maker);
IOS_TextBox* inNewTextBox();
