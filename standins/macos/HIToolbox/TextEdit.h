// TextEdit.h — the one TextEdit call the code makes: text drawn wrapped in a box. The toolkit
// records it in the window's draw log (kind "tebx", the box, the text as UTF-8 from Mac Roman).
#pragma once
#include "MacTypes.h"

enum : short { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };

void TETextBox(const void* text, SInt32 length, const Rect* box, short just);
