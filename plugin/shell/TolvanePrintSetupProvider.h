// TolvanePrintSetupProvider.h — the print set-up provider: after the print dialog of a
// PostScript export that the document adapter runs, the job writes to the export's file.
#pragma once
#include "layouthost/LHPrinting.h"

class TolvanePrintSetupProvider final : public lh::PrintSetupProvider {
public:
    // Sets `result` to 1; while the document adapter exports PostScript, the print data's
    // PostScript file becomes the export's file.
    void AfterPrintUI(short& result, lh::PrintData* printData) override;
};
