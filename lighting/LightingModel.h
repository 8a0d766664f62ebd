#pragma once
// The lighting model: which light mode is current, its parameters and the
// user's per-key colours, and which light command each change needs.  Every
// change is stored first and then queued for the worker (WriteLighting,
// WriteKeyLights, SelectColourScheme); the model sends nothing itself, and
// what the protocol must remember (a new mode, a stream start, the scheme)
// goes with the queued task.
//
// Light rows are shared by all profiles and kept with profile 1.
// Thread rules: UI thread (the light page and the command-line tool).
#include <vector>

#include "model/DeviceInfo.h"
#include "model/Records.h"

class SettingsStore;
class LightingHost;

enum class LightParameter { Brightness, Speed, Direction, ColourIndex, Colourful, ColourValue };

class LightingModel {
 public:
  LightingModel(SettingsStore& store, LightingHost& host);

  // Adds, in one transaction, a row for every catalogue entry the store has
  // none for (all of them in a fresh store; those missing from a store whose
  // first use was cut short) and makes the default mode current when no
  // mode is; then takes the current mode from the store.  True when rows
  // were added.
  bool EnsureLightRows(const DeviceFeatures& features, int deviceType);

  int CurrentMode() const { return m_currentMode; }
  // The stored row of the current mode (brightness, speed, colour ...);
  // false when it has none.
  bool CurrentSetting(LightSetting& light) const;
  // The stored row of `mode`; false when it has none.
  bool Setting(int mode, LightSetting& light) const;
  // Every stored light row, in store order.
  std::vector<LightSetting> Settings() const;
  int CurrentCapabilities() const { return m_capabilities; }
  bool MusicLightActive() const { return m_musicLight; }
  bool ScreenLightActive() const { return m_screenLight; }

  // Makes `mode` current and queues what the keyboard needs to hear; a
  // music or screen mode sends nothing until the first streamed frame.
  // False when the store did not take the change (nothing is queued).
  bool SelectLightMode(int mode);
  // What selecting the current mode queues, again (`kestrelctl apply`, a
  // keyboard that came back): the mode selection then its parameters, or,
  // for a music or screen mode, only the stream start before the next
  // frame.
  void ResendCurrentMode();

  // Changes one field of the current mode's row and queues WriteLighting.
  // Slider-like parameters queue only when the queue is empty (a waiting
  // task reads the stored row anyway); the multicolour switch and a colour
  // value always do.
  // `direct` tells a multicolour switch operated by the user, which turns
  // the single colour back to red when it goes off.  `waitDialog` false
  // while the user is still typing or dragging: the write is queued only
  // when nothing waits and no dialog takes the focus.  False when the
  // current mode has no row.
  bool UpdateLightParameter(LightParameter field, int value, bool direct = true, bool waitDialog = true);

  // Stores the keyboard picture's colours as the colours of the scheme it
  // shows (ShownScheme) and queues WriteKeyLights.  Only in a mode with
  // per-key colours.
  bool SaveKeyColours();
  // The colour scheme last selected (0-2); the picture shows its colours.
  int ShownScheme() const;

  // Queues the selection of colour scheme `scheme` (0-2) and shows its
  // colours on the picture: every key black, then the stored colours of the
  // scheme's set (the first scheme's while the scheme has none of its own).
  void ShowColourScheme(int scheme);
  // The choice of a colour scheme by a user: only a mode with per-key
  // colours has schemes, so in any other mode nothing is queued or shown
  // and the answer is false.
  bool ChooseColourScheme(int scheme);
  // Only the picture's part of ShowColourScheme.
  void ShowSchemeColours(int scheme);

  // Modes whose only capability is music light need the cable: they are
  // not offered while the keyboard is connected wirelessly.
  static std::vector<LightModeEntry> OfferedModes(const std::vector<LightModeEntry>& catalogue,
                                                  int connectionMode);
  // Whether the worker paints the picture from music or screen data on its
  // idle step (it streams the colours only over the cable).
  bool PaintsHostDriven(int deviceType, bool lightPageShown, bool windowVisible) const;

 private:
  bool MakeCurrent(int mode);
  // Every catalogue mode has a row and one row is current.
  bool RowsComplete(const DeviceFeatures& features);
  // Reads the current mode's capabilities and the host-driven flags.
  void TakeCapabilities();
  void QueueLightingWrite(bool onlyWhenIdle, bool waitDialog = true, bool newMode = false);

  SettingsStore& m_store;
  LightingHost& m_host;
  int m_deviceType = 101;
  int m_currentMode = 0;
  int m_capabilities = 0;
  bool m_musicLight = false;
  bool m_screenLight = false;
  int m_shownScheme = 0;
};
