// QuickTimeComponents.h — movie controllers: the controller of a movie view, and the actions
// the stand-in knows (play at a rate, looping on and off).
#pragma once
#include "MacTypes.h"

typedef struct OpaqueMovieController* MovieController;
typedef SInt32 ComponentResult;

enum : short {
    mcActionPlay = 8,           // params: the rate as a Fixed
    mcActionSetLooping = 21,    // params: non-null turns looping on
    mcActionGetLooping = 22,    // params: a Boolean* to fill
};
enum : ComponentResult { badComponentSelector = -2147483646 };

ComponentResult MCDoAction(MovieController mc, short action, void* params);
