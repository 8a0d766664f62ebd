#include "app/StartupChoices.h"

#include <cstdio>

#include "app/AppContext.h"
#include "app/Language.h"
#include "app/Registry.h"
#include "platform/Paths.h"
#include "platform/TextConvert.h"
#include "platform/UiLanguage.h"
#include "support/XmlDocument.h"

std::wstring ReadDeviceName(const std::wstring& configPath) {
  XmlDocument document;
  if (!document.LoadFile(configPath) || !document.WellFormed()) return {};
  if (!document.FindElement(L"config") || !document.EnterElement()) return {};
  if (!document.FindElement(L"software")) return {};
  return document.GetAttribute(L"name");
}

LanguageChoice ChooseLanguage(int stored, int uiLanguage, bool uiLanguageHasFile) {
  if (stored != 0) return {stored, 0};
  const int language = uiLanguageHasFile ? uiLanguage : kFallbackLanguage;
  return {language, language};
}

LanguageChoice ChooseLanguage(const std::wstring& languageFolder) {
  int ui = platform::UserDefaultUILanguage();
  if (!HasLanguageFile(languageFolder, ui)) ui = platform::UserDefaultUIMainLanguage();
  return ChooseLanguage(ReadStoredLanguage(), ui, HasLanguageFile(languageFolder, ui));
}

int StartLanguage(const std::wstring& languageFolder) {
  const LanguageChoice choice = ChooseLanguage(languageFolder);
  if (choice.toStore != 0) WriteStoredLanguage(choice.toStore);
  LanguageId = choice.inUse;
  return choice.inUse;
}

int StartLanguage() { return StartLanguage(LanguageFolder()); }

bool PrepareDatabaseFolder(const std::wstring& databaseFolder) {
  if (platform::CreateFolderPath(databaseFolder) && platform::IsWritableFolder(databaseFolder)) {
    return true;
  }
  std::fprintf(stderr,
               "%s: the data folder \"%s\" cannot be created or written; "
               "settings will not be saved in this run.\n",
               platform::ToUtf8(DeviceName()).c_str(),
               platform::ToUtf8(databaseFolder).c_str());
  return false;
}
