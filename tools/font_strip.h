// Turns a glyph sheet into the one-row strip image that the framework's
// strip-font loader cuts: glyph g occupies cell g from the left. Ink is opaque
// white and everything else fully transparent, so the drawing colour tints the
// text. With `padded` every cell gets a one-pixel empty border (cells of
// (w + 2) x (h + 2) with the glyph at (1, 1)), the layout of a padded strip.
#pragma once

#include "tools/glyph_sheet.h"
#include "tools/pixel_picture.h"

RgbaImage BuildFontStrip(const GlyphSheet& sheet, bool padded);
