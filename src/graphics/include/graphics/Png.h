// PNG pictures of 8-bit bitmaps, through their palette. Failures come back as
// a FileResult; nothing throws.
#pragma once

#include "files/FileIO.h"
#include "graphics/Graphics.h"

#include <string>

namespace graphics {

// Writes bmp as an RGB PNG, replacing path whole.
files::FileResult SavePng(const TBitmap& bmp, const std::string& path);

} // namespace graphics
