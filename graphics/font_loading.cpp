// The three ways a font is built: a strip of cells, a grid of cells, and a
// description file naming page images.
#include "graphics/font.h"
#include "graphics/font_description.h"
#include "graphics/image.h"
#include "storage/text_file.h"

namespace {

// The advance equals the width, so a padded glyph moves the pen by its inner width: 9 for a cell
// of 11. Page and offsets keep their 0, which suits fonts with a single image.
c_Glyph* NewGlyph(int id, int x, int y, int width, int height) {
  c_Glyph* glyph = new c_Glyph();
  glyph->id = id;
  glyph->x = x;
  glyph->y = y;
  glyph->width = width;
  glyph->height = height;
  glyph->advance = width;
  return glyph;
}

}  // namespace

c_Font* LoadFont(const String& path, bool padded) { return LoadFont(path, 32, 96, padded); }

c_Font* LoadFont(const String& path, int firstChar, int count, bool padded) {
  c_Image* image = LoadImage(path, defaultImageFlags);
  if (!image) return nullptr;
  // Fewer pixels than cells would make the cell width 0.
  if (count < 1 || image->Width() < count) return nullptr;
  const int cellWidth = image->Width() / count;
  const int cellHeight = image->Height();
  // Rounding the cell width down makes this at least count, so the cells of a strip stay in row 0.
  // With 100 pixels and 96 cells, cells are 1 wide and the last 4 columns go unused.
  const int columns = image->Width() / cellWidth;
  const int border = padded ? 1 : 0;
  const int glyphWidth = padded ? cellWidth - 2 : cellWidth;
  const int glyphHeight = padded ? cellHeight - 2 : cellHeight;

  c_Font* font = new c_Font();
  for (int i = 0; i < count; ++i) {
    // The ids are consecutive and so distinct; no glyph is refused and the result can be ignored.
    font->AddGlyph(NewGlyph(firstChar + i, border + (i % columns) * cellWidth,
                            border + (i / columns) * cellHeight, glyphWidth, glyphHeight));
  }
  font->pages = {image};
  font->pageCount = 1;
  font->firstChar = firstChar;
  font->lineHeight = static_cast<float>(glyphHeight);
  return font;
}

c_Font* LoadFont(const String& path, int cellWidth, int cellHeight, int glyphX, int glyphY,
                 int glyphWidth, int glyphHeight, int firstChar, int count) {
  c_Image* image = LoadImage(path, defaultImageFlags);
  if (!image) return nullptr;
  // Guarantees at least one column, which the division and remainder in the loop rely on.
  if (cellWidth < 1 || image->Width() < cellWidth) return nullptr;
  const int columns = image->Width() / cellWidth;

  c_Font* font = new c_Font();
  for (int i = 0; i < count; ++i) {
    // Cells run left to right, then down. With 34 pixels and cells of 10 there are 3 columns, so
    // cell 3 starts the second row.
    font->AddGlyph(NewGlyph(firstChar + i, glyphX + cellWidth * (i % columns),
                            glyphY + cellHeight * (i / columns), glyphWidth, glyphHeight));
  }
  font->pages = {image};
  font->pageCount = 1;
  font->firstChar = firstChar;
  font->lineHeight = static_cast<float>(glyphHeight);
  return font;
}

c_Font* LoadFont(const String& path) {
  const String folder = FontDescriptionFolder(path);
  const FontDescription description = ParseFontDescription(LoadText(FontDescriptionTextPath(path)));

  c_Font* font = new c_Font();
  for (const String& name : description.pageFiles) {
    // An empty name still pushes a null entry; skipping it would shift later images away from the
    // page numbers in the glyphs.
    font->pages.push_back(name.empty() ? nullptr : LoadImage(folder + name, defaultImageFlags));
  }
  // Text order matters here, because AddGlyph keeps the first glyph for an id and deletes later
  // ones.
  for (const FontGlyphRecord& record : description.glyphs) {
    c_Glyph* glyph = new c_Glyph();
    glyph->page = record.page;
    glyph->id = record.id;
    glyph->x = record.x;
    glyph->y = record.y;
    glyph->width = record.width;
    glyph->height = record.height;
    glyph->advance = record.advance;
    glyph->xOffset = record.xOffset;
    glyph->yOffset = record.yOffset;
    font->AddGlyph(glyph);
  }
  // This is the declared count, which can be negative or larger than pages.size(); use the size of
  // pages for bounds.
  font->pageCount = description.pageCount;
  font->firstChar = -1;
  font->lineHeight = description.lineHeight;
  return font;
}
