// OS_Drawing.h — the rectangle drawing functions of the platform layer and the drawing of a
// held picture into a rectangle. The long argument of each is not read; it stays for the
// callers' sake. Each answers 0; a drawing error goes to the debug log.
#pragma once
#include <Carbon/Carbon.h>

class COS_Picture;

short OS_FrameRect(long unused, Rect rect);        // frames with the current pen
short OS_FillRect(long unused, Rect rect);         // fills with the current pen
short OS_InvertFrameRect(long unused, Rect rect);  // frames in inverting mode
short OS_EraseRect(long unused, Rect rect);        // erases to the background
// Erases rect; with fit non-zero the picture's frame is fitted into rect keeping its aspect
// ratio and centred, and rect becomes that frame; then draws the picture into rect.
short OS_DrawPicture(COS_Picture* picture, long unused, Rect& rect, short fit);
