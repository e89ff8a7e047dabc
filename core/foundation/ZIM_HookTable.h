// ZIM_HookTable.h — installing a table of hook points: a struct of function pointers that a
// layer reaches the higher parts through, with the defaults that stand in until they come.
#pragma once

// Installs `given` into `installed`, slot by slot: a slot given as null takes its default
// back, and a null table returns every slot to its default. A default may itself be null
// (a point with no stand-in), so such a slot holds exactly what was given. Every slot of
// the table is named, so that the compiler checks each one's type:
//   ZIM_InstallHooks(gHooks, kDefaults, hooks, &Hooks::message, &Hooks::selectFile);
template <class Table, class... Slots>
void ZIM_InstallHooks(Table& installed, const Table& defaults, const Table* given, Slots Table::*... slots)
{
    if (given == nullptr) {
        installed = defaults;
        return;
    }
    ((installed.*slots = given->*slots != nullptr ? given->*slots : defaults.*slots), ...);
}
