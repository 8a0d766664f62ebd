#pragma once
// The key function list's entries for the toolkit's picker, made from the
// one catalogue of key functions (model/KeyFunctionCatalog): the picker
// draws exactly the functions the rules and the command-line tool know.
// Pure data; any thread.
#include <vector>

#include "toolkit/controls/KeyFuncControl.h"

std::vector<KeyFuncItemInfo> KeyFunctionItems();
