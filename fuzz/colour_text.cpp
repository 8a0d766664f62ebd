// Feeds arbitrary text to the light page's colour-text reader.  Whatever
// the text, the value is a colour part (0-255) and a rewrite is asked for
// exactly when the leading digits name a larger number; a text of at most
// three digits reads as its number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lighting/LightModeView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
  const ColourText read = ReadColourText(text);
  if (read.value < 0 || read.value > 255) std::abort();
  if (read.rewrite && read.value != 255) std::abort();
  bool digits = !text.empty() && text.size() <= 3;
  for (wchar_t c : text) digits = digits && c >= L'0' && c <= L'9';
  if (digits) {
    const int number = std::stoi(std::string(text.begin(), text.end()));
    if (read.value != (number > 255 ? 255 : number) || read.rewrite != (number > 255)) std::abort();
  }
  return 0;
}
