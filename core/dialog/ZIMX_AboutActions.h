// ZIMX_AboutActions.h — what both logo pages of the about box do for their buttons: look for
// a new version on the maker's update page, and write to or visit the maker.
#pragma once

// The maker's update page, its web site and its information mail address.
extern const char* const kZIMX_MakerUpdateHost;
extern const char* const kZIMX_MakerWebSite;
extern const char* const kZIMX_MakerInfoMail;

// Opens the maker's update page for this product and version in the web browser. 29002
// without a host, 29001 when no download service can be made, else the browser's result;
// a failure is also shown in the message box.
short ZIMX_AboutCheckForUpdate();
// Button 2: a mail to the maker's information address; button 3: the maker's web site.
// The result of handing the address over; 0 for other items.
short ZIMX_AboutContactMaker(long item);
