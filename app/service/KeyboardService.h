#pragma once
// The keyboard core: the one place where a change to the keyboard's
// settings is checked, stored and queued, whichever door it came through
// (a page of the window, the D-Bus API, the lighting-program server,
// kestrelctl).  It holds the store, the keyboard's description and layout,
// the lighting model and, once attached, the keyboard's writer; it knows
// no window.  Each command takes plain values, checks them once against
// the description and the family table, stores in one transaction, queues
// the writes and answers with a ServiceResult whose text is in the
// language in force.  A listener (the window) hears of each light change
// so that it shows what another door did.
//
// Thread rules: the thread that owns it (the UI thread in the window, the
// only thread in kestrelctl).
#include <functional>
#include <memory>
#include <vector>

#include "app/service/DeviceQueue.h"
#include "app/service/KeyRequest.h"
#include "app/service/LightRequest.h"
#include "app/service/ServiceResult.h"
#include "app/service/ServiceTexts.h"
#include "lighting/LightingHost.h"
#include "lighting/LightingModel.h"
#include "macros/MacroRules.h"
#include "model/DeviceInfo.h"
#include "model/KeyboardLayout.h"
#include "store/ProfileFile.h"
#include "store/ProfileRules.h"
#include "store/RuleResult.h"
#include "support/XmlDocument.h"

class SettingsStore;

// A light change the core made, for those who show the light.
struct LightChange {
  Door door = Door::Window;
  int mode = 0;
  int capabilities = 0;
  // A colour scheme was chosen (nothing stored; `scheme` is it).
  bool schemeChosen = false;
  int scheme = 0;
};

// A change of the profiles or their keys the core made, for those who show
// them (the window's profile list and key picture).
struct SettingsChange {
  enum class What { Profiles, Keys };
  Door door = Door::Window;
  What what = What::Profiles;
  // The profile changed (Keys) or made current (Profiles).
  int profile = 0;
};

// What a profile import did: the core's answer and, when it was taken,
// what was added.
struct ProfileImportAnswer {
  ServiceResult result;
  ProfileImport imported;
};

class KeyboardService final : private LightingHost {
 public:
  KeyboardService(SettingsStore& store, const DeviceFeatures& features, const KeyboardLayout& layout,
                  ServiceTexts texts);
  ~KeyboardService() override;
  KeyboardService(const KeyboardService&) = delete;
  KeyboardService& operator=(const KeyboardService&) = delete;

  // The keyboard's writer; null until it runs (changes are then stored only).
  void AttachWriter(DeviceQueue* writer) { m_writer = writer; }
  // The window's light page while it exists; null otherwise.
  void AttachLightView(LightView* view) { m_view = view; }
  void SetLightListener(std::function<void(const LightChange&)> listener) { m_listener = std::move(listener); }
  void SetSettingsListener(std::function<void(const SettingsChange&)> listener) {
    m_settingsListener = std::move(listener);
  }

  SettingsStore& Store() { return m_store; }
  const DeviceFeatures& Features() const { return m_features; }
  const KeyboardLayout& Layout() const { return m_layout; }
  const ServiceTexts& Texts() const { return m_texts; }
  int DeviceType() const;
  PresenceState Presence();

  // The lighting model every door shares, its rows made on first use.
  LightingModel& Lighting();
  // The colours of the keyboard picture (the page's while it shows one,
  // else the stored user colours); per-key light stores these.
  std::vector<KeyColour> PictureColours() const override;
  void SetPictureColours(const std::vector<KeyColour>& colours) override;

  // Makes the mode `request` names current with the settings it gives.
  // The current mode again sends it again.
  ServiceResult SetLight(const LightRequest& request, Door door);
  // Shows colour scheme `scheme` (0-2) on the keyboard: only in a mode with
  // per-key colours, and only with the keyboard there.  Nothing is stored.
  ServiceResult SelectScheme(int scheme, Door door);
  // Whether a program may stream its own colours now: the keyboard is
  // there, on its cable, and its family streams live colours.
  ServiceResult ClaimDirect();
  // A program gave the keyboard back: the stored mode goes to it again,
  // with its per-key colours.
  void RestoreStoredLight(Door door);
  // A macro's repeat count (1-99), delay type (1 recorded, 2 none, 3
  // fixed) and fixed delay (0-31000 ms); out of range is refused.
  ServiceResult SetMacroPlayback(int macroId, int times, int delayType, int fixedDelay);

  // Profiles and their keys (KeyboardServiceProfiles.cpp,
  // KeyboardServiceKeys.cpp).  A store that cannot take a change says so
  // (not opened, read-only, a full disk) before any other refusal.
  //
  // Makes `profile` current and sends its keys, the current one again too.
  ServiceResult SelectProfile(int profile, Door door);
  // Gives a key of a profile what `request` names; the profile the
  // keyboard holds is sent, only that key where the keyboard takes one key
  // at a time.  The result's id is the action's for an Action.
  ServiceResult AssignKey(const KeyRequest& request, Door door);
  // Adds the profile file at `path` as a new current profile with its
  // macros, and sends it; a refusal's text names the file and why.
  ProfileImportAnswer ImportProfile(const std::wstring& path, Door door);
  // Writes `profile` to `path` under the name the profile list shows;
  // `existing` says what becomes of a file that stands there.  On a failed
  // write `saveError` (when given) receives the system's errno.
  ServiceResult ExportProfile(int profile, const std::wstring& path, XmlDocument::Existing existing,
                              int* saveError = nullptr);
  // Done when the store can be read; otherwise why it cannot (not opened).
  ServiceResult StoreReadable() const;
  // The rules of the profile list and the macro list in the language in
  // force.
  ProfileRules Profiles() const;
  MacroRules Macros() const;

 private:
  // LightingHost, for the shared model.
  void QueueTask(const DeviceRequest& request) override;
  bool IsLightWriteWaiting() const override;
  void ShowWaitDialog() override;
  void Tell(const LightChange& change);
  void Tell(const SettingsChange& change);
  // A rule's refusal as the core answers it (`what` names the thing).
  ServiceResult FromRule(const RuleResult& result, ServiceMissing missing, const std::wstring& what) const;
  // The profile `asked` names, 0 the current one; 0 when there is none.
  int ExistingProfile(int asked) const;
  // The door of the command running: only the window's own changes show
  // its wait dialog (the page's settings reach the model directly, so
  // the door is the window between commands).
  class DoorScope;
  Door m_door = Door::Window;
  // The wait dialog runs its own message loop until the worker is done,
  // and the worker needs the store: asked for inside a transaction, it is
  // shown once the transaction has ended.
  bool m_inTransaction = false;
  bool m_waitWanted = false;

  SettingsStore& m_store;
  const DeviceFeatures& m_features;
  const KeyboardLayout& m_layout;
  ServiceTexts m_texts;
  DeviceQueue* m_writer = nullptr;
  LightView* m_view = nullptr;
  std::function<void(const LightChange&)> m_listener;
  std::function<void(const SettingsChange&)> m_settingsListener;
  std::unique_ptr<LightingModel> m_lighting;
  std::vector<KeyColour> m_picture;
};
