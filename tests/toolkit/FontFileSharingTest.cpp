// Text drawn through Pango and cairo reads each font file through one
// mapping: FreeType and HarfBuzz would otherwise each map the whole file,
// and the pages both read would be resident twice.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "toolkit/core/FontFileSharing.h"
#include "toolkit/core/MRender.h"

namespace {

// How many times each font file is mapped from its start: one line of
// /proc/self/maps with offset 0 per mapping of the whole file.
std::map<std::string, int> FontMappings() {
  std::map<std::string, int> mappings;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, mode, offset, device, inode, path;
    fields >> range >> mode >> offset >> device >> inode >> path;
    const bool font = path.ends_with(".ttc") || path.ends_with(".otf") || path.ends_with(".ttf");
    if (font && std::stoull(offset, nullptr, 16) == 0) ++mappings[path];
  }
  return mappings;
}

}  // namespace

TEST(FontFileSharing, EachFontFileIsMappedOnceWhenTextIsShapedAndDrawn) {
  // Latin, Turkish and CJK text in the installed CJK family: HarfBuzz
  // shapes and measures it, FreeType draws its outlines.
  const TextFont font{L"Noto Sans CJK SC", 14, 0};
  Canvas canvas(400, 40);
  canvas.Clear(0xFFFFFFFF);
  canvas.DrawText(L"Kestrel klavye ışığı Ğİ 键盘灯光", CRect(0, 0, 400, 40), font, TextFormat{}, 0xFF000000);
  EXPECT_GT(MRender::GetTextBounds(font, L"键盘灯光").cx, 0);
  const std::map<std::string, int> mappings = FontMappings();
  ASSERT_FALSE(mappings.empty()) << "no font file is mapped: the text was not drawn with a font file";
  for (const auto& [path, count] : mappings) EXPECT_EQ(count, 1) << path;
  EXPECT_GE(FontFileSharing::MappedFiles(), 1u);
}
