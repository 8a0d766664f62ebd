#include "Help.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

namespace {

struct HelpEntry {
  const char* group;
  const char* sub;  // empty: the group is the command
  const char* usage;
  const char* text;
};

const std::vector<HelpEntry>& Entries() {
  static const std::vector<HelpEntry> entries = {
      {"devices", "", "devices [--json]",
       "The keyboards of config.xml, whether each is connected and in which mode\n"
       "(cable, wireless-1, wireless-2). A keyboard this user may not open is\n"
       "reported as \"present but not accessible\" with the fix (the udev rule)."},
      {"profiles", "list", "profiles list [--json]",
       "Every profile with its id and the name the program shows; * marks the\n"
       "current one. A fresh store gets the three default profiles."},
      {"profiles", "show", "profiles show ID [--json]",
       "The key assignments of profile ID (as 'keys show ID')."},
      {"profiles", "add", "profiles add [NAME]",
       "Adds a profile (at most 200). Without NAME it gets the next free\n"
       "generated name. Blocked, taken and too long names (over 32 characters)\n"
       "are refused (exit 4)."},
      {"profiles", "rename", "profiles rename ID NAME",
       "Renames a profile. Empty, blocked, taken and too long names (over 32\n"
       "characters) are refused (exit 4)."},
      {"profiles", "delete", "profiles delete ID",
       "Deletes a profile with its key assignments; the last one is kept\n"
       "(exit 4). Deleting the current profile makes the first other one current."},
      {"profiles", "select", "profiles select ID",
       "Makes a profile current and sends its key assignments to the keyboard."},
      {"keys", "show", "keys show [PROFILE] [--json]",
       "Every assigned key of a profile (default: the current one) with the\n"
       "assignment's type and description."},
      {"keys", "set", "keys set KEY FUNCTION",
       "Gives KEY a function of the key function list: a key label (\"A\", \"F5\",\n"
       "\"Space\", \"Esc\"), a media or application name (mute, volume-up,\n"
       "volume-down, play-pause, stop, previous, next, media-player, my-computer,\n"
       "calculator, email, web-home, web-refresh, web-stop, web-back, web-forward,\n"
       "favorites, web-search), a keypad key (kp0-kp9, kp., kp/, kp*, kp-, kp+,\n"
       "kpenter) or its code (0x04). At most 12 such assignments per profile\n"
       "(exit 4). KEY is a key label (\"1\" is the 1 key) or key code (0x1E); the\n"
       "Fn key cannot be assigned. 'keys names' lists every word."},
      {"keys", "names", "keys names [--json]",
       "Every KEY word of this keyboard and every FUNCTION word, with its code."},
      {"keys", "disable", "keys disable KEY", "Makes KEY do nothing."},
      {"keys", "macro", "keys macro KEY MACRO",
       "Makes KEY play macro MACRO (its id). At most 12 macro or shortcut\n"
       "assignments per profile; an empty macro is refused (exit 4)."},
      {"keys", "shortcut", "keys shortcut KEY N", "Makes KEY play built-in shortcut N (1-15)."},
      {"keys", "action", "keys action KEY run|url|type|profile VALUE",
       "Makes KEY ask the running Kestrel to start program VALUE, open address\n"
       "VALUE (\"www.\" is put in front when it has none), type text VALUE, or\n"
       "show profile VALUE (its id). Prints the new action's id."},
      {"keys", "restore", "keys restore KEY", "Removes KEY's assignment: the key does its default again."},
      {"macros", "list", "macros list [--json]", "Every macro with its id, name, play count, delay and events."},
      {"macros", "show", "macros show ID [--json]", "One macro with each of its events."},
      {"macros", "add", "macros add [NAME]", "Adds an empty macro; without NAME it gets a generated name."},
      {"macros", "rename", "macros rename ID NAME", "Renames a macro (and the tips of the keys that play it). Names are\n"
       "held to the rules of 'profiles rename' (exit 4)."},
      {"macros", "copy", "macros copy ID", "Copies a macro with all its events."},
      {"macros", "delete", "macros delete ID", "Deletes a macro and every key assignment that plays it."},
      {"macros", "import", "macros import FILE",
       "Adds the macro of an exchange file, named after the file; FILE - is\n"
       "standard input."},
      {"macros", "export", "macros export ID FILE", "Writes a macro to an exchange file; FILE - is standard output."},
      {"macros", "set-playback", "macros set-playback ID [--times N] [--delay recorded|none|fixed[:MS]]",
       "How a macro plays: N times (clamped to 1-99) with the recorded delays,\n"
       "none, or a fixed delay of MS milliseconds (default 10)."},
      {"light", "modes", "light modes [--json]",
       "The keyboard's light modes with their numbers and parameters; * marks\n"
       "the current one."},
      {"light", "show", "light show [--json]",
       "The current light mode with its brightness, speed, direction, colour,\n"
       "preset, multicolour switch and per-key colours (those the mode offers)."},
      {"light", "set", "light set MODE [--brightness N] [--speed N] [--direction left|right|up|down]\n"
       "          [--color RRGGBB] [--preset N] [--colorful on|off]",
       "Makes MODE (number or name) current and sets the parameters given. Only\n"
       "the parameters the mode offers are accepted (see 'light modes'); a mode\n"
       "runs left or right, or up or down."},
      {"light", "keys", "light keys KEY=RRGGBB ...",
       "Per-key colours, in a mode with per-key colours (e.g. Custom)."},
      {"light", "scheme", "light scheme N", "Selects colour scheme N (0-2) on the keyboard; needs the keyboard."},
      {"profile", "export", "profile export ID FILE",
       "Writes a profile's keys and their macros to an exchange file; FILE - is\n"
       "standard output."},
      {"profile", "import", "profile import FILE",
       "Adds the profile of an exchange file with its macros (each as a new macro)\n"
       "and makes it current, named after the file (up to its first dot); FILE - is\n"
       "standard input. A file that breaks a rule of 'keys' or 'macros' is refused\n"
       "whole, naming the item (exit 4)."},
      {"profile", "rules", "profile rules list [ID] [--json]",
       "The programs whose window in front makes a profile current (all, or those\n"
       "of profile ID); 'off' marks a rule switched off, '*' the default profile\n"
       "for all other programs."},
      {"profile", "rules", "profile rules add ID PROGRAM",
       "Profile ID becomes current while PROGRAM's window is in front. PROGRAM is\n"
       "the window's class (X11 WM_CLASS, Wayland app_id), as 'xprop WM_CLASS'\n"
       "shows it; case matters. A program activates one profile at most (exit 4)."},
      {"profile", "rules", "profile rules remove ID PROGRAM", "Removes the rule."},
      {"profile", "rules", "profile rules on ID PROGRAM", "Switches a rule on again."},
      {"profile", "rules", "profile rules off ID PROGRAM", "Keeps a rule but no longer follows it."},
      {"profile", "rules", "profile rules default ID|none",
       "The profile for every program without a rule; none: a program without a\n"
       "rule brings back the profile that was current before a rule took over."},
      {"apply", "", "apply",
       "Sends the current profile's key assignments (with macros) and the current\n"
       "lighting to the keyboard. Exit 3 when it is absent or not accessible."},
      {"reset", "", "reset", "Sends the keyboard back to its defaults. Exit 3 when it is absent."},
      {"action", "", "action KEY",
       "Asks the running Kestrel to perform the software action that KEY (a key\n"
       "label or key code) carries in the current profile (see keys action).\n"
       "Exit 2 when Kestrel is not running or the key carries no action."},
      {"show", "", "show",
       "Brings the running Kestrel's window back (also a hidden one). Exit 2 when\n"
       "it is not running."},
      {"quit", "", "quit", "Asks the running Kestrel to end. Exit 2 when it is not running."},
      {"sdk", "on", "sdk on [--port N] [--save-mode allow|refuse]",
       "Lets lighting programs that speak the OpenRGB SDK protocol drive the\n"
       "keyboard through the running Kestrel, on 127.0.0.1 and ::1 only (port\n"
       "6742 unless --port N, 1024-65535, says another), for this user's\n"
       "programs only. A program's save mode changes the stored light only after\n"
       "--save-mode allow. A running window starts serving at once."},
      {"sdk", "off", "sdk off", "Stops serving lighting programs; the stored light comes back."},
      {"sdk", "status", "sdk status [--json]", "Whether lighting programs are served, and the port."},
      {"session", "show", "session show [--json]",
       "What the keyboard shows while the computer sleeps, shuts down, is locked\n"
       "or idle: keep, dim, off or mode:N for each, and the idle minutes."},
      {"session", "set", "session set suspend|shutdown|lock keep|dim|off|mode:N",
       "Chooses the light for a sleep, a shutdown or the lock screen: keep the\n"
       "stored light, dim it (brightness 1), turn it off, or show light mode N.\n"
       "The stored light comes back exactly on wake-up and unlock. A running\n"
       "window follows at once."},
      {"session", "set", "session set idle MINUTES",
       "Turns the light off after MINUTES (1-60) without input; 0 or off never.\n"
       "The first key press or mouse move brings it back."},
      {"watch", "", "watch [--json]",
       "Prints every change of the running Kestrel's state as it happens, one\n"
       "line each: the keyboard coming and going, its connection, the current\n"
       "profile, the light mode, the direct mode. Ends when Kestrel ends. Exit 2\n"
       "when it is not running on the session bus."},
      {"store", "check", "store check",
       "Reads the whole settings database for damage: exit 0 when it is sound,\n"
       "1 with what is wrong when it is damaged. Kestrel and kestrelctl check it\n"
       "whole on their own only after a run that ended without closing it."},
  };
  return entries;
}

}  // namespace

bool PrintsResultObject(const std::string& group, const std::string& sub, const std::string& action) {
  static const std::set<std::string> changing = {
      "apply",          "reset",           "profiles add",       "profiles rename", "profiles delete",
      "profiles select", "profile import", "keys set",           "keys disable",    "keys macro",
      "keys shortcut",  "keys restore",    "macros add",         "macros rename",   "macros copy",
      "macros delete",  "macros import",   "macros set-playback", "light set",      "light keys",
      "light scheme",   "keys action",     "profile rules add",  "profile rules remove",
      "profile rules on", "profile rules off", "profile rules default", "session set",
  };
  return changing.count(group) != 0 || changing.count(group + " " + sub) != 0 ||
         changing.count(group + " " + sub + " " + action) != 0;
}

std::string ResultCommandName(const std::string& group, const std::string& sub, const std::string& action) {
  if (sub.empty() || PrintsResultObject(group, "")) return group;
  // "profile rules add": the third word names the change where the first
  // two name only a family of commands.
  if (!action.empty() && !PrintsResultObject(group, sub) && PrintsResultObject(group, sub, action)) {
    return group + " " + sub + " " + action;
  }
  return group + " " + sub;
}

namespace {

void PrintEntry(const HelpEntry& entry) {
  std::printf("usage: kestrelctl %s\n%s\n", entry.usage, entry.text);
  // The usage's third word: the action of a command of three words.
  std::string words[3];
  std::istringstream usage(entry.usage);
  for (auto& word : words) usage >> word;
  if (PrintsResultObject(entry.group, entry.sub, words[2])) {
    std::printf("With --json: one result object on stdout (see 'kestrelctl --help').\n");
  }
}

}  // namespace

bool PrintHelp(const std::string& group, const std::string& sub) {
  if (group.empty()) {
    std::printf(
        "kestrelctl: the Kestrel keyboard from the command line\n\n"
        "usage: kestrelctl [--json] [--lang ID] COMMAND ...\n"
        "       kestrelctl --version\n\ncommands:\n");
    for (const auto& entry : Entries()) std::printf("  %s\n", entry.usage);
    std::printf(
        "\n--json prints listings as JSON, and after a command that changes or sends\n"
        "settings one result object, whatever the outcome:\n"
        "  {\"ok\": true, \"exit_code\": 0, \"command\": \"profiles add\", \"reason\": null,\n"
        "   \"stored\": true, \"sent\": false, \"delivery\": \"not_connected\",\n"
        "   \"messages\": [...], \"id\": 4, \"name\": \"Games\"}\n"
        "  reason: usage or store (exit 1), not_found (2), no_keyboard or not_taken (3),\n"
        "  rule (4); stored: the change is in the settings (apply, reset and light\n"
        "  scheme store nothing); sent: every write reached the keyboard; delivery:\n"
        "  sent, none, not_connected, not_accessible or not_taken; then the command's\n"
        "  own fields (id, name, profile, key, key_code, mode, ...).\n"
        "--lang ID picks the language file (1033, 1055).\n"
        "Every change is stored in the program's settings and sent to the keyboard\n"
        "at once when it is connected; otherwise 'kestrelctl apply' sends it later.\n"
        "Exit codes: 0 done, 1 bad usage or the store refused the change, 2 not found,\n"
        "3 keyboard absent or not accessible, or it did not take every report (the\n"
        "change stays stored), 4 refused by a rule. 'kestrelctl COMMAND --help' for details.\n");
    return true;
  }
  bool found = false;
  for (const auto& entry : Entries()) {
    if (group != entry.group) continue;
    if (!sub.empty() && sub != entry.sub) continue;
    if (found) std::printf("\n");
    PrintEntry(entry);
    found = true;
  }
  return found;
}

namespace {

std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string DidYouMean(const std::string& group, const std::string& word) {
  std::set<std::string> known;
  for (const auto& entry : Entries()) {
    if (group.empty()) {
      known.insert(entry.group);
    } else if (group == entry.group && *entry.sub != '\0') {
      known.insert(entry.sub);
    }
  }
  if (group.empty()) known.insert("help");
  std::string best;
  std::size_t bestDistance = 0;
  for (const auto& candidate : known) {
    const std::size_t distance = EditDistance(word, candidate);
    // A prefix ("prof" for "profiles") counts as close.
    const bool prefix = word.size() >= 3 && candidate.rfind(word, 0) == 0;
    const std::size_t score = prefix ? 1 : distance;
    if (score <= 2 && score < word.size() && (best.empty() || score < bestDistance)) {
      best = candidate;
      bestDistance = score;
    }
  }
  if (best.empty()) return {};
  return " (did you mean 'kestrelctl " + (group.empty() ? best : group + " " + best) + "'?)";
}
