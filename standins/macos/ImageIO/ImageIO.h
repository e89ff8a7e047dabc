// ImageIO.h — image sources (type, properties, images and thumbnails of PNG, JPEG, TIFF
// and PDF bytes) and image destinations (JPEG, BMP and PICT files).
#pragma once
#include "ImageIO/CGImageDestination.h"
#include "ImageIO/CGImageSource.h"
