// LHPictureFitService.h — a picture-fit service (object identifier 26) of the host's own, as a
// framework plug-in module would answer it, with a log of its calls for tests.
//
// Its meanings: a parameterised fit takes (proportional 0/1, inside 0/1, place) — place 2
// centres the picture in the frame, anything else puts it at the frame's top-left; inside 1
// fits the whole picture into the frame, 0 fills the frame. A fit by mode: 0 proportional
// inside and centred, 1 stretched to the frame, 2 proportional filling and centred, any
// other the picture's own size at the frame's top-left. An alignment: first code 0 left,
// 1 centre, 2 right; second code 0 top, 1 centre, 2 bottom; 3 keeps that direction. The
// reference rectangle is the frame's rectangle of the last call.
#pragma once
#include <string>
#include <vector>

#include "IOS_PictureFit.h"
#include "layouthost/LHTypes.h"

namespace lh {

struct PictureFitCall {
    int position = 0;              // 1-based place in the operation table
    std::vector<double> measures;  // the measures passed in, read in order
    std::vector<long> values;      // the integer arguments
};

struct PictureFitLog {
    std::vector<PictureFitCall> calls;
    short alignmentAnswer = 0;  // what PrepareAlignment answers; non-zero leaves the target as it was
    int released = 0;
};

class PictureFitService final : public IOS_PictureFit {
public:
    // The log (may be null) outlives the service.
    explicit PictureFitService(PictureFitLog* log = nullptr) : mLog(log) {}

    void Release() override;
    short PrepareFit(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right,
                     IOS_FixedValue* width, IOS_FixedValue* height, long first, long second, long third,
                     IOS_FixedValue* zero) override;
    short PrepareFitByMode(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom, IOS_FixedValue* right,
                           IOS_FixedValue* width, IOS_FixedValue* height, long mode, IOS_FixedValue* zero) override;
    short Reserved3() override { return 0; }
    short GetReferenceRect(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                           IOS_FixedValue* right) override;
    short GetTargetRect(IOS_FixedValue* top, IOS_FixedValue* left, IOS_FixedValue* bottom,
                        IOS_FixedValue* right) override;
    short Reserved6() override { return 0; }
    short PrepareAlignment(IOS_FixedValue* frameTop, IOS_FixedValue* frameLeft, IOS_FixedValue* frameBottom,
                           IOS_FixedValue* frameRight, IOS_FixedValue* pictureTop, IOS_FixedValue* pictureLeft,
                           IOS_FixedValue* pictureBottom, IOS_FixedValue* pictureRight, long first,
                           long second) override;

private:
    ~PictureFitService() = default;
    void Note(int position, std::initializer_list<IOS_FixedValue*> measures, std::initializer_list<long> values);
    // Places a picture of w x h in the reference rectangle, scaled by sx, sy.
    void PlaceScaled(PMReal w, PMReal h, PMReal sx, PMReal sy, bool centred);

    PictureFitLog* mLog;
    PMRect mReference;
    PMRect mTarget;
};

}  // namespace lh
