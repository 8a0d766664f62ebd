#pragma once
// What the pages of the main window may ask of the window that holds them.
// A page knows no other page: what one page's change means for another
// goes through here, and the host passes it on.  UI thread, except where
// marked.
#include <memory>
#include <string>
#include <vector>

#include "device/DeviceStatus.h"
#include "device/DeviceTask.h"
#include "lighting/SessionLight.h"
#include "model/Configuration.h"
#include "model/DeviceInfo.h"
#include "model/KeyboardLayout.h"
#include "macros/MacroRules.h"
#include "store/ActivationRules.h"
#include "store/KeyAssignmentRules.h"
#include "store/ProfileRules.h"

class FirmwareUpdate;
class KeyboardService;
class FocusProfiles;
class LightingModel;
class LiveColourMailbox;
class MDialog;
class MusicLightSettings;
class ScreenLight;
class Visualizer;
struct PresenceState;

class SdkLight;

class PageHost {
 public:
  // The macro list as the other pages see it (the custom key page's import
  // adds macros and has the list show them).
  class MacroList {
   public:
    virtual ~MacroList() = default;
    virtual MacroRules Rules() const = 0;
    virtual void LoadMacroList() = 0;
  };

  virtual ~PageHost() = default;

  // The window the pages' questions, menus and timers belong to.
  virtual MDialog& Window() = 0;

  // The store, only through its rules: each call gives rules over the
  // store open now, named in the language shown now.  A page never holds
  // the store itself, so every decision about what is stored is made in
  // the rules the command-line tool and the bus use too.
  virtual ProfileRules Profiles() = 0;
  virtual MacroRules MacroRuleSet() = 0;
  virtual KeyAssignmentRules KeyRules() = 0;
  virtual ActivationRules ActivationRuleSet() = 0;
  virtual MacroList& Macros() = 0;
  // The keyboard core, which every door's changes go through (the light
  // rows among them); and the music light's settings (null without a
  // visualizer).
  virtual KeyboardService& Service() = 0;
  virtual std::unique_ptr<MusicLightSettings> MakeMusicSettings() = 0;
  // Deletes the keyboard's settings and opens an empty store in their
  // place (the pages fill it with the defaults as they show it).
  virtual void RecreateStore(const std::wstring& keyboardName) = 0;

  // The keyboard.
  virtual int GetDeviceType() const = 0;
  virtual const DeviceFeatures& Features() const = 0;
  virtual const KeyboardLayout& Layout() const = 0;
  virtual const Configuration& Config() const = 0;
  virtual PresenceState GetPresence() const = 0;

  // Work for the keyboard, and the wait for it.  Any thread.
  virtual void QueueTask(const DeviceRequest& request) = 0;
  virtual bool IsTaskWaiting(DeviceTask task) const = 0;
  virtual void ShowWaitDialog() = 0;
  // Closes the wait dialog shown now, if any.
  virtual void CloseWaitDialog() = 0;
  // The firmware tool's download, which the worker runs.
  virtual FirmwareUpdate& FirmwareDownload() = 0;

  // Profiles and keys.
  virtual int GetCurrentProfile() const = 0;
  // Which programs activate which profile: the follower of the program in
  // front (null before the window is made) and its word that they changed.
  virtual FocusProfiles* FocusFollow() = 0;
  virtual void OnActivationRulesChanged() = 0;
  virtual void LoadProfileList() = 0;
  virtual void ShowAssignments(int profile) = 0;
  // Shows `profile`'s keys as the current profile without storing it as
  // the current one or writing anything to the keyboard.
  virtual void ShowProfileOnly(int profile) = 0;
  virtual void OnProfileClicked(int profileId) = 0;
  virtual void OnProfileRenamed(size_t index, int profileId, const std::wstring& text) = 0;
  // One key's assignment was stored: the next key-assignment write may send
  // that key alone.
  virtual void MarkKeyChanged(int keyCode) = 0;

  // The light.
  virtual void SetCurrentLightMode(int mode) = 0;
  virtual void ShowLiveLight(int capabilities) = 0;
  virtual bool LivePreviewShown() const = 0;
  virtual bool LightPageShown() const = 0;
  virtual LiveColourMailbox* LiveColours() = 0;
  virtual Visualizer* MusicVisualizer() = 0;
  virtual ScreenLight* ScreenColours() = 0;
  // The light page showed a change of the light: lighting programs see it.
  virtual void LightShown() = 0;
  // The lighting programs' server, for its settings; null before the
  // window is made.
  virtual SdkLight* Sdk() = 0;
  // The light that follows the session: the choices followed now, and new
  // ones stored and followed at once (false when the store refused them).
  virtual SessionLightChoices SessionLight() const = 0;
  virtual bool StoreSessionLight(const SessionLightChoices& choices) = 0;
  // The light page's likeness of a built-in effect runs on this timer.
  virtual void StartEffectPreviewTimer() = 0;
  virtual void StopEffectPreviewTimer() = 0;

  // The whole window.
  virtual void ApplyLanguage() = 0;
  // The store was changed behind the pages' back: show what it holds now.
  virtual void ReloadFromStore() = 0;
  // The defaults came back: the colour scheme list shows the first scheme.
  virtual void ShowFirstColourScheme() = 0;
  // While a page holds the window to itself (a recording, a download) the
  // other pages cannot be chosen.
  virtual void LockTabs(bool locked) = 0;
  // The firmware download failed; its box opens from the window's own
  // message, not inside the worker's posted work.
  virtual void ReportDownloadFailure() = 0;
};
