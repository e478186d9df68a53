// The desktop icon of the tracker, drawn from its own screen font: "KV" over
// "TR" in white, each glyph's ink box doubled, on the panel's purple with the
// header bar's dark grey as a rounded frame. Used by the asset generator,
// which writes it beside the data folder for installation (it is not a data
// file the program loads).
#pragma once

#include "tools/glyph_sheet.h"
#include "tools/pixel_picture.h"

constexpr int kAppIconSize = 48;

// Null-sized image when the sheet lacks one of the letters.
RgbaImage DrawAppIcon(const GlyphSheet& font);
