// UGraphicsPort.cpp — the recording graphics port.
#include "layouthost/LHGraphicsPort.h"

#include <cstdio>

namespace lh {

// Records drawing calls as named operations with numeric arguments instead of painting them.
// Points of a path pass through the current matrix before they are noted, so the record holds
// transformed coordinates, while colours, line widths and miter limits are noted as given. Between
// them, gsave and grestore keep a stack of matrices and nothing else, and the count of path points
// starts again at newpath, stroke and fill.
void GraphicsPort::gsave()
{
    mSaved.push_back(mMatrix);
    Note("gsave");
}

void GraphicsPort::grestore()
{
    // A grestore without a matching gsave changes nothing and leaves no entry.
    if (mSaved.empty())
        return;
    mMatrix = mSaved.back();
    mSaved.pop_back();
    Note("grestore");
}

void GraphicsPort::newpath()
{
    mPathPoints = 0;
    Note("newpath");
}

void GraphicsPort::moveto(PMReal x, PMReal y)
{
    ++mPathPoints;
    PMPoint p = mMatrix.Apply({x, y});
    Note("moveto", {p.x, p.y});
}

void GraphicsPort::lineto(PMReal x, PMReal y)
{
    ++mPathPoints;
    PMPoint p = mMatrix.Apply({x, y});
    Note("lineto", {p.x, p.y});
}

void GraphicsPort::closepath()
{
    Note("closepath");
}

void GraphicsPort::setrgbcolor(PMReal r, PMReal g, PMReal b)
{
    Note("setrgbcolor", {r, g, b});
}

void GraphicsPort::setlinewidth(PMReal width)
{
    Note("setlinewidth", {width});
}

void GraphicsPort::setmiterlimit(PMReal limit)
{
    Note("setmiterlimit", {limit});
}

void GraphicsPort::stroke()
{
    mPathPoints = 0;
    Note("stroke");
}

void GraphicsPort::fill()
{
    mPathPoints = 0;
    Note("fill");
}

void GraphicsPort::StrokePendingPath()
{
    if (HasPendingPath())
        stroke();
}

std::vector<std::string> GraphicsPort::Operations() const
{
    std::vector<std::string> lines;
    lines.reserve(mOps.size());
    for (const PortOp& op : mOps) {
        std::string line = op.op;
        for (PMReal v : op.args) {
            char text[32];
            // %g keeps six significant digits: 1234567 reads as 1.23457e+06.
            snprintf(text, sizeof text, " %g", v);
            line += text;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace lh
