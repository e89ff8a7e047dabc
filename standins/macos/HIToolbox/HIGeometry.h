// HIGeometry.h — the toolkit's floating-point geometry: points, sizes and rectangles.
#pragma once

struct HIPoint {
    double x;
    double y;
};
struct HISize {
    double width;
    double height;
};
struct HIRect {
    HIPoint origin;
    HISize size;
};
