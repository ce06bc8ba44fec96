// Image lists filled through the graphics binding: cairo image surfaces and SVG documents turned
// into the rasters of a list, and a picture put into an image list scaled to its size.
#pragma once

#include <string_view>

#include "platform/Pictures.h"

namespace iw {

class TImageList;
class TImageSurface;

// The pixels of an ARGB32 or RGB24 image surface as a premultiplied raster (RGB24 opaque).
TRasterImage RasterFromSurface(const TImageSurface& Surface);
// An SVG document drawn stretched onto a transparent Width x Height raster. Raises ERsvgException
// for a document librsvg cannot read.
// An SVG document drawn stretched onto a transparent image of Width x Height pixels; a size of 0
// or less takes the document's own. Raises ERsvgException as RenderSvgToRaster.
TImageSurface RenderSvgToSurface(std::string_view Svg, int Width, int Height);
TRasterImage RenderSvgToRaster(std::string_view Svg, int Width, int Height);

// Adds the picture to the list, scaled uniformly by the list's width over the picture's width
// (taken as at least 1) with cairo's best filter, onto a transparent background (real alpha, no colour key).
void AddSurfaceToImageList(const TImageSurface& Surface, TImageList& ImageList);

}  // namespace iw
