// UTolvanePrintSetupProvider.cpp — TolvanePrintSetupProvider: the PostScript export's file
// name for the print job.
#include "TolvanePrintSetupProvider.h"

#include "CSFile.h"
#include "InDocument.h"

void TolvanePrintSetupProvider::AfterPrintUI(short& result, lh::PrintData* printData)
{
    result = 1;
    if (gTolvaneSavingPostScriptFile == 0 || printData == nullptr)
        return;
    // The export names its file as the core does (a colon path); the job writes to the file.
    CSFile file;
    if (AbsolutePathToSysFile(gTolvaneSavingPosScripFileName, file))
        printData->SetPostScriptFile(file.path);
}
