// testing_navigation.h — test face of Navigation Services: script the user's answer to the
// next choosers and read back the choosers that were shown.
#pragma once
#include <string>
#include <vector>

#include "MacTypes.h"

namespace qm_testing {

enum class ChooserKind { GetFile, ChooseFolder, PutFile };

struct ShownChooser {
    ChooserKind kind = ChooserKind::GetFile;
    std::string title;          // the window title, UTF-8
    std::string proposedName;   // the save chooser's proposed name
    UInt32 optionFlags = 0;
    UInt32 modality = 0;
    bool hasFilter = false;
};

// Answers for the next choosers, in order; a chooser with no answer left is cancelled.
// Choose: the items (absolute POSIX paths) the user picks.
void QueueChooserChoice(const std::vector<std::string>& posixPaths);
// Save: the folder the user goes to and the name typed.
void QueueChooserSave(const std::string& posixFolder, const std::string& name);
void QueueChooserCancel();
// Forgets queued answers and shown choosers.
void ResetChoosers();
long ChooserCount();
const ShownChooser* ChooserAt(long index);   // 0 = the first shown; null beyond the end
// Choosers made and not yet disposed.
long LiveChooserCount();

}  // namespace qm_testing
