// testing_appearance.h — test face of the theme services: the cursor shown, the sounds
// played, the focus regions drawn, the screens, and the scripted mouse track.
#pragma once
#include <vector>

#include "MacTypes.h"

namespace qm_testing {

unsigned long CurrentThemeCursor();
std::vector<unsigned long> ThemeCursorHistory();
std::vector<unsigned long> PlayedThemeSounds();
long FocusRegionsDrawn();     // focus highlights drawn (erasing ones not counted)
long FocusRegionsErased();
// The screens' available positioning bounds; the first is the main screen. Reset gives one.
void SetScreens(const std::vector<Rect>& screens);
// Points the next mouse tracking answers, the last with mouse-up.
void QueueMouseTrack(const std::vector<Point>& points);
// The scripted user leaves the mouse at the point.
void MoveMouse(Point where);
// Forgets cursors, sounds, focus drawing, screens and the mouse track.
void ResetAppearance();

}  // namespace qm_testing
