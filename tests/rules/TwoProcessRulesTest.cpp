// Two programs changing one store at once keep every rule: generated names
// stay unique and no limit is passed, because each check and the change it
// allows run in one write transaction.
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "StoreFixture.h"
#include "macros/MacroRules.h"
#include "model/AssignmentType.h"
#include "store/KeyAssignmentRules.h"
#include "store/ProfileRules.h"

namespace {

class TwoProcessRulesTest : public StoreTest {};

constexpr int kRounds = 50;
constexpr int kProfilesBefore = 190;

// One program's rounds; `base` keeps its keys apart from the other's.
void Rounds(const std::wstring& folder, int base, int macroId, int startFd) {
  char go = 0;
  if (::read(startFd, &go, 1) != 1) ::_exit(3);
  SettingsStore store;
  if (!store.Open(folder, L"Rules Test")) ::_exit(2);
  ProfileRules profiles(store, {1033, L"Profile"}, {});
  MacroRules macros(store, {1033, L"Macro"}, {});
  KeyAssignmentRules keys(store);
  for (int round = 0; round < kRounds; ++round) {
    profiles.AddProfile();
    macros.AddMacro();
    keys.AssignFunction(1, base + round, 0x3E, 0, 0, L"F5");
    keys.AssignMacro(1, base + 500 + round, macroId, L"macro");
  }
  store.Close();
  ::_exit(0);
}

TEST_F(TwoProcessRulesTest, FiftyRoundsEachKeepEveryRule) {
  ProfileRules profiles(m_store, {1033, L"Profile"}, {});
  profiles.LoadProfiles();
  while (profiles.LoadProfiles().size() < static_cast<size_t>(kProfilesBefore)) {
    ASSERT_TRUE(profiles.AddProfile().Ok());
  }
  const int macroId = m_store.DbAddMacro(L"played");
  std::vector<MacroEvent> events(2);
  events[0].macro_id = events[1].macro_id = macroId;
  events[0].type = 2, events[1].type = 3;
  events[1].record_index = 1;
  ASSERT_TRUE(m_store.DbAddMacroEvents(events));
  m_store.Close();

  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (const int base : {1000, 2000}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) Rounds(m_folder.wstring() + L"/", base, macroId, start[0]);
    children.push_back(child);
  }
  // Both start at once.
  ASSERT_EQ(::write(start[1], "gg", 2), 2);
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  ASSERT_TRUE(m_store.Open(m_folder.wstring() + L"/", L"Rules Test"));
  std::vector<Profile> stored;
  m_store.DbListProfiles(stored);
  std::set<std::wstring> profileNames;
  for (const auto& p : stored) profileNames.insert(p.name);
  std::vector<Macro> macros;
  m_store.DbListMacros(macros);
  std::set<std::wstring> macroNames;
  for (const auto& m : macros) macroNames.insert(m.name);
  std::vector<KeyAssignment> assignments;
  m_store.DbListKeyAssignments(1, 0, assignments);
  int functions = 0, played = 0;
  for (const auto& a : assignments) {
    functions += a.macro_type == AssignmentType::Function;
    played += a.macro_type == AssignmentType::Macro || a.macro_type == AssignmentType::Shortcut;
  }

  struct Check {
    const char* what;
    size_t actual;
    size_t expected;
  };
  const Check checks[] = {
      {"profiles: the limit, reached exactly", stored.size(), static_cast<size_t>(kMaxProfiles)},
      {"distinct profile names", profileNames.size(), stored.size()},
      {"macros: every one added", macros.size(), 1 + 2 * static_cast<size_t>(kRounds)},
      {"distinct macro names", macroNames.size(), macros.size()},
      {"function assignments", static_cast<size_t>(functions), static_cast<size_t>(kMaxFunctionAssignments)},
      {"macro assignments", static_cast<size_t>(played), static_cast<size_t>(kMaxMacroAssignments)},
  };
  for (const Check& c : checks) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
