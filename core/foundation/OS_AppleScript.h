// OS_AppleScript.h — running AppleScript source text with the system's script interpreter,
// the command-line tool "osascript", started with an argument vector (never through a
// shell). The file functions use it to drive the archiver.
#pragma once

#include <Carbon/Carbon.h>

// 1 when the interpreter can be found on the program search path, else 0.
short IsAppleScriptAvailable();

// Compiles and runs the source text. 0 when the script ran; kZIMErr_NotFound when no interpreter can
// be started; -1 when the script failed.
short ExecuteAppleScriptSourceText(char* text);

// Runs the script's run handler ("on run argv") with the texts as its parameters, in this
// order. The texts are handed over as data: whatever they hold never becomes part of the
// script. Results as ExecuteAppleScriptSourceText.
short ExecuteAppleScriptWithParameters(char* text, char** parameters, long count);
// The styled-text descriptor of the C text: a record of the text ('ktxt', 'TEXT', its length)
// and an empty style entry ('ksty', 'styl'), coerced to styled text ('STXT'). 0, or the
// platform's error (the descriptor then null). The caller disposes of the descriptor.
short BuildStyledTextDesc(char* text, AEDesc* descriptor);

// Hands nothing to the application's idle time: scripts run to their end when called.
void PutThisIntoApplicationIdle();
