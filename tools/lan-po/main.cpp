// kestrel-lan-po: between language files and gettext catalogues.
//
//   kestrel-lan-po pot ENGLISH.lan                 the template, on stdout
//   kestrel-lan-po po ENGLISH.lan LANGUAGE.lan     the catalogue of a language
//   kestrel-lan-po lan CATALOGUE.po                the language file again
//
// The language id of LANGUAGE.lan is its file name ("1031.lan").  Errors go
// to stderr with exit status 1; a wrong command line gives status 2.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/lan-po/LanCatalogue.h"
#include "tools/lan-po/PoCatalogue.h"

namespace {

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "kestrel-lan-po: cannot read " << path << "\n";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  bytes = buffer.str();
  return true;
}

// "…/1031.lan" gives 1031; 0 when the name is not a number.
int LanguageIdOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = name.find('.');
  const std::string stem = name.substr(0, dot);
  if (stem.empty() || stem.size() > 6 || stem.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(stem);
}

int Usage() {
  std::cerr << "usage: kestrel-lan-po pot ENGLISH.lan\n"
               "       kestrel-lan-po po ENGLISH.lan LANGUAGE.lan\n"
               "       kestrel-lan-po lan CATALOGUE.po\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  std::string bytes;
  if (command == "pot" && argc == 3) {
    if (!ReadFile(argv[2], bytes)) return 1;
    std::cout << lanpo::WritePoCatalogue(lanpo::MakePoCatalogue(lanpo::ReadLanCatalogue(bytes), nullptr, 0));
    return 0;
  }
  if (command == "po" && argc == 4) {
    const int languageId = LanguageIdOf(argv[3]);
    if (languageId == 0) {
      std::cerr << "kestrel-lan-po: " << argv[3] << " is not named after its language id\n";
      return 1;
    }
    std::string languageBytes;
    if (!ReadFile(argv[2], bytes) || !ReadFile(argv[3], languageBytes)) return 1;
    const lanpo::LanCatalogue english = lanpo::ReadLanCatalogue(bytes);
    const lanpo::LanCatalogue language = lanpo::ReadLanCatalogue(languageBytes);
    std::cout << lanpo::WritePoCatalogue(lanpo::MakePoCatalogue(english, &language, languageId));
    return 0;
  }
  if (command == "lan" && argc == 3) {
    if (!ReadFile(argv[2], bytes)) return 1;
    std::string error;
    const auto catalogue = lanpo::ReadPoCatalogue(bytes, &error);
    if (!catalogue) {
      std::cerr << "kestrel-lan-po: " << argv[2] << ": " << error << "\n";
      return 1;
    }
    std::cout << lanpo::WriteLanCatalogue(lanpo::LanFromPo(*catalogue));
    return 0;
  }
  return Usage();
}
