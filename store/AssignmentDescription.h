#pragma once
// What a key's assignment is called where the user reads it (the key's
// tip, `kestrelctl keys show`, the bus's Keys1.List): the name of its
// function in the language in force, derived from what the assignment
// does, never the description stored with it at the moment it was made
// (a key given "Mute" in Turkish would stay "Sessiz" in English).  The
// stored description is kept for what has no name of its own: a program,
// an address or a text the user gave, and a function this program does
// not know.  Thread rules: as SettingsStore.
#include <string>

#include "model/KeyNames.h"
#include "model/Records.h"

class SettingsStore;

struct AssignmentNaming {
  TextLookup text;          // a language text of the language in force
  int languageId = 1033;    // the language in force
  std::wstring macroWord;   // the language's macro word (text 331)
};

// The name of what `assignment` does: a function's description, a
// macro's name as the macro page shows it, a mouse function's or a
// numbered function's name, "Disabled"; the stored description otherwise.
std::wstring AssignmentDescription(SettingsStore& store, const KeyAssignment& assignment,
                                   const AssignmentNaming& naming);
