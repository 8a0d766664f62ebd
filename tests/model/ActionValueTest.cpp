// The one check of a key action's value: what each kind of action refuses,
// and which addresses name a scheme.
#include <gtest/gtest.h>

#include <string>

#include "model/ActionValue.h"

TEST(ActionValue, RefusesWhatBreaksFilesAndAddressesThatAreNoWebOrMail) {
  struct Case {
    ActionKind kind;
    std::wstring value;
    ActionValueProblem problem;
  };
  const Case cases[] = {
      {ActionKind::Program, L"/usr/bin/gnome-calculator --mode basic", ActionValueProblem::None},
      {ActionKind::Program, L"", ActionValueProblem::Empty},
      {ActionKind::Program, L"a\x01" L"b\x1b[31m\u202e" L"evil", ActionValueProblem::ControlCharacter},
      {ActionKind::Program, L"line\nbreak", ActionValueProblem::ControlCharacter},
      {ActionKind::Text, L"tab\there", ActionValueProblem::ControlCharacter},
      {ActionKind::Text, L"isolate \u2067x\u2069", ActionValueProblem::ControlCharacter},
      {ActionKind::Text, L"lone \xD800 surrogate", ActionValueProblem::ControlCharacter},
      {ActionKind::Text, L"no character \xFFFE", ActionValueProblem::ControlCharacter},
      {ActionKind::Text, L"Günaydın, dünya! \u00e9\u4e2d\U0001F600", ActionValueProblem::None},
      {ActionKind::Text, std::wstring(kMaxActionValueLength, L'x'), ActionValueProblem::None},
      {ActionKind::Text, std::wstring(kMaxActionValueLength + 1, L'x'), ActionValueProblem::TooLong},
      {ActionKind::Text, std::wstring(1000000, L'x'), ActionValueProblem::TooLong},
      {ActionKind::Address, L"https://kestrel.org/docs?a=1#b", ActionValueProblem::None},
      {ActionKind::Address, L"HTTP://KESTREL.ORG", ActionValueProblem::None},
      {ActionKind::Address, L"mailto:someone@kestrel.org", ActionValueProblem::None},
      {ActionKind::Address, L"kestrel.org", ActionValueProblem::None},
      {ActionKind::Address, L"localhost:8080/status", ActionValueProblem::None},
      {ActionKind::Address, L"javascript:alert(1)", ActionValueProblem::AddressScheme},
      {ActionKind::Address, L"JavaScript:alert(1)", ActionValueProblem::AddressScheme},
      {ActionKind::Address, L"file:///etc/passwd", ActionValueProblem::AddressScheme},
      {ActionKind::Address, L"data:text/html,<b>x</b>", ActionValueProblem::AddressScheme},
      {ActionKind::Address, L"vbscript:msgbox", ActionValueProblem::AddressScheme},
      {ActionKind::Address, L"https://a.org/\u202egpj.exe", ActionValueProblem::ControlCharacter},
      // Only an address says what it opens: a program or a text may hold a colon.
      {ActionKind::Program, L"javascript:alert(1)", ActionValueProblem::None},
      {ActionKind::Text, L"note: javascript:x", ActionValueProblem::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckActionValue(c.kind, c.value), c.problem) << "case " << (&c - cases);
  }
}

TEST(ActionValue, AnAddressNamesItsSchemeBeforeTheFirstColonUnlessAPortFollows) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"https://a.org", L"https"}, {L"MailTo:x@y.org", L"mailto"}, {L"svn+ssh://host/x", L"svn+ssh"},
      {L"a.org", L""},             {L"a.org:443/x", L""},          {L"localhost:8080", L""},
      {L":nothing", L""},          {L"1http://x", L""},            {L"", L""},
  };
  for (const auto& [address, scheme] : cases) {
    EXPECT_EQ(AddressScheme(address), scheme) << address.size() << " characters";
  }
}
