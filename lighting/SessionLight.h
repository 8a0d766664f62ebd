#pragma once
// What the keyboard shows while the computer sleeps, shuts down, is locked
// or sits idle, decided from the session's state and the user's choices.
// Plain values and one rule, so that every door (the settings page, the
// bus, kestrelctl) and the tests share them without a bus or a display.
//
// The light shown while the session is away is never stored: it is laid
// over the stored light when the worker writes it (app/AwayLightSource.h),
// and the stored light comes back as it was when the session returns.
//
// Threads: plain values, any thread.
#include <optional>
#include <string>

// One choice for one session event.
enum class SessionLightChoice {
  Keep,  // the stored light stays
  Dim,   // the stored light at brightness 1
  Off,   // the stored light at brightness 0
  Mode,  // the stored row of another light mode (`mode`)
};

struct SessionLightSetting {
  SessionLightChoice choice = SessionLightChoice::Keep;
  int mode = 0;  // only for Mode

  bool operator==(const SessionLightSetting& other) const {
    return choice == other.choice && (choice != SessionLightChoice::Mode || mode == other.mode);
  }
  bool operator!=(const SessionLightSetting& other) const { return !(*this == other); }
};

// "keep", "dim", "off" or "mode:<n>" (n 1-255), as the store, the bus and
// kestrelctl spell a choice.
std::string SessionLightWord(const SessionLightSetting& setting);
// Nothing for any other text.
std::optional<SessionLightSetting> ParseSessionLightWord(const std::string& word);

struct SessionLightChoices {
  static constexpr int kMaxIdleMinutes = 60;

  SessionLightSetting suspend{SessionLightChoice::Off, 0};
  SessionLightSetting shutdown{SessionLightChoice::Off, 0};
  // Keep by default: a dark keyboard at the lock screen hides the keys of
  // the password.
  SessionLightSetting lock{SessionLightChoice::Keep, 0};
  // The light goes off after this many minutes without input; 0 never.
  int idleMinutes = 0;

  bool operator==(const SessionLightChoices& other) const {
    return suspend == other.suspend && shutdown == other.shutdown && lock == other.lock &&
           idleMinutes == other.idleMinutes;
  }
  bool operator!=(const SessionLightChoices& other) const { return !(*this == other); }
};

// What the session is doing now, as the watchers last told.
struct SessionState {
  bool preparingForSleep = false;
  bool preparingForShutdown = false;
  // The session manager's locked hint and the screen saver's state: either
  // one counts as locked.
  bool lockedHint = false;
  bool screenSaverActive = false;
  bool idle = false;

  bool Locked() const { return lockedHint || screenSaverActive; }
};

// The light laid over the stored one; none shows the stored light.
struct AwayLight {
  SessionLightChoice choice = SessionLightChoice::Off;  // never Keep
  int mode = 0;                                         // only for Mode

  bool operator==(const AwayLight& other) const { return choice == other.choice && mode == other.mode; }
  bool operator!=(const AwayLight& other) const { return !(*this == other); }
};

// The one rule.  Shutting down comes before sleeping, sleeping before the
// lock, and the lock before idleness: at the lock screen only the lock's
// choice counts, so the keys stay readable there unless the user chose Off.
std::optional<AwayLight> AwayLightFor(const SessionState& state, const SessionLightChoices& choices);
