// LHGraphicsPort.h — the host's graphics port, headless: it records every operation drawn on it
// with its arguments, points carried through the current transformation (the drawn item's inner
// coordinates to the pasteboard; none until one is set).
#pragma once
#include <string>
#include <vector>

#include "layouthost/LHDatabase.h"

namespace lh {

// One recorded operation: "gsave", "grestore", "newpath", "moveto" x y, "lineto" x y,
// "closepath", "setrgbcolor" r g b, "setlinewidth" w, "setmiterlimit" m, "stroke", "fill".
struct PortOp {
    std::string op;
    std::vector<PMReal> args;
};

class GraphicsPort {
public:
    void gsave();
    void grestore();  // nothing without a saved state
    void newpath();
    void moveto(PMReal x, PMReal y);
    void lineto(PMReal x, PMReal y);
    void closepath();
    void setrgbcolor(PMReal r, PMReal g, PMReal b);
    void setlinewidth(PMReal width);
    void setmiterlimit(PMReal limit);
    void stroke();  // strokes the path and starts a new one
    void fill();    // fills the path and starts a new one
    // Strokes the path built so far, when there is one.
    void StrokePendingPath();
    bool HasPendingPath() const { return mPathPoints > 0; }

    void SetTransform(const PMMatrix& matrix) { mMatrix = matrix; }

    const std::vector<PortOp>& Ops() const { return mOps; }
    // The operations as text, one an operation: its name, then its arguments ("%g").
    std::vector<std::string> Operations() const;

private:
    void Note(const char* op, std::vector<PMReal> args = {}) { mOps.push_back({op, std::move(args)}); }

    PMMatrix mMatrix;
    std::vector<PMMatrix> mSaved;
    long mPathPoints = 0;
    std::vector<PortOp> mOps;
};

}  // namespace lh
