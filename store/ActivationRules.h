#pragma once
// Which programs make a profile current when their window comes to the
// front, and which profile serves every other program.  Shared by the main
// window (its "Activates for…" dialog and the switching that follows the
// focus), the command-line tool and the profile exchange files.
//
// The rules live in tables of their own, made on first use beside the
// older tables, which stay exactly as they are (an older program reading
// the file never sees them):
//   t_profile_app(rule_id, profile, app_id UNIQUE, enabled)
//   t_profile_app_default(slot = 1, profile)
// A program (its application id) activates at most one profile, so the
// choice on a focus change is never ambiguous.  A deleted profile's rules
// go with it: a trigger of this connection removes them in the statement
// that deletes the profile; rules of profiles that another program deleted
// meanwhile are never listed or applied, and their program is free again
// (the left row goes when another profile takes it).
//
// Each check and the change it allows run in one write transaction.
// Thread rules: as SettingsStore (any thread, through the store's lock).
#include <string>
#include <vector>

#include "store/RuleResult.h"

class SettingsStore;

// The longest application id kept, in characters.  Application ids of
// sandboxed programs ("org.freedesktop.Platform.…") run past the 32 of
// profile names, so the limit is the one of a desktop file's name.
inline constexpr int kMaxApplicationIdLength = 128;

// The texts of the rules' refusals (language file ids).
inline constexpr int kActivationTitleText = 1300;
inline constexpr int kApplicationEmptyText = 1309;
inline constexpr int kApplicationTooLongText = 1310;
inline constexpr int kApplicationCharactersText = 1311;
inline constexpr int kApplicationTakenText = 1312;

struct ActivationRule {
  int rule = 0;
  int profile = 0;
  std::wstring application;
  bool enabled = true;
};

// What a program in front asks for.
struct ActivationChoice {
  int profile = 0;  // 0: no rule and no default profile
  bool byRule = false;
  std::wstring application;  // the rule's program when byRule
};

enum class ApplicationProblem { None, Empty, ControlCharacter, TooLong };

class ActivationRules {
 public:
  // Attaches (see Attach) at once, so that deleting a profile through this
  // connection takes its rules along from now on.
  explicit ActivationRules(SettingsStore& store);

  // Makes the tables when the file has none and the trigger of this
  // connection; nothing is written when both exist, so it is cheap enough
  // to run whenever the rules are consulted.  False when the store is not
  // open or refused a statement.
  bool Attach();
  // The same for a connection just opened, where the file already keeps
  // rules (another connection made the tables); a file without them is
  // left as it is.  False when there was nothing to attach to or it failed.
  static bool AttachWhereKept(SettingsStore& store);

  // An application id as typed or read: surrounding blanks removed.
  static std::wstring Tidy(const std::wstring& application);
  // The check of a tidied id: not empty, no control or direction
  // characters, at most kMaxApplicationIdLength characters.
  static ApplicationProblem Check(const std::wstring& application);

  // Every rule of an existing profile, by profile and then program.
  std::vector<ActivationRule> List();
  std::vector<ActivationRule> ListOf(int profile);

  // Refused with a message when the id fails Check or another profile's
  // rule names the program already; NotFound for a missing profile.  A
  // rule the profile has already is Done again (it is switched on).
  RuleResult Add(int profile, const std::wstring& application, bool enabled = true);
  RuleResult Remove(int profile, const std::wstring& application);
  RuleResult SetEnabled(int profile, const std::wstring& application, bool enabled);

  // The profile for every program without a rule; 0 for none.
  int DefaultProfile();
  // 0 clears it; NotFound for a missing profile.
  RuleResult SetDefaultProfile(int profile);

  // The profile that `application` in front asks for: its enabled rule's,
  // else the default profile, else none.  An empty id (no window in front)
  // asks for the default profile.
  ActivationChoice ChoiceFor(const std::wstring& application);

  // Whether any rule or a default profile is set (nothing to follow else).
  bool AnySet();

 private:
  bool ProfileExists(int profile);
  RuleResult Refusal(ApplicationProblem problem);

  SettingsStore& m_store;
};
