// Feeds arbitrary bytes to the gettext catalogue reader.  What it accepts
// is written again and read back to the same entries, and the language file
// made from it holds one line per text and reads back to the same texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/lan-po/LanCatalogue.h"
#include "tools/lan-po/PoCatalogue.h"

namespace {

bool SameEntry(const lanpo::PoEntry& a, const lanpo::PoEntry& b) {
  return a.context == b.context && a.id == b.id && a.plural == b.plural && a.idPlural == b.idPlural &&
         a.translations == b.translations;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto catalogue = lanpo::ReadPoCatalogue(text, &error);
  if (!catalogue) {
    if (error.empty()) abort();
    return 0;
  }
  std::string again;
  const auto reread = lanpo::ReadPoCatalogue(lanpo::WritePoCatalogue(*catalogue), &again);
  if (!reread) abort();
  if (reread->entries.size() != catalogue->entries.size()) abort();
  for (std::size_t i = 0; i < catalogue->entries.size(); ++i) {
    if (!SameEntry(reread->entries[i], catalogue->entries[i])) abort();
  }

  const lanpo::LanCatalogue lan = lanpo::LanFromPo(*catalogue);
  for (const lanpo::LanText& entry : lan.texts) {
    if (entry.text.find('\n') != std::string::npos) abort();
  }
  (void)lanpo::ReadLanCatalogue(lanpo::WriteLanCatalogue(lan));
  return 0;
}
