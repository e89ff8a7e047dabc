// CoreGraphics.h — the Quartz part of the stand-in: geometry, bitmap images and contexts, PDF
// documents and the PostScript converter.
#pragma once
#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGPDFDocument.h"
#include "CoreGraphics/CGPSConverter.h"
