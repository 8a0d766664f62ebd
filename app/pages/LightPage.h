#pragma once
// The light page: the light-mode list, the keyboard picture that previews
// the light (per-key painting in modes with user colours, the live colours
// in music and screen modes), the mode's parameters, the colour schemes and
// the music settings (LightPageMusic.cpp).  A chosen mode and scheme go
// through the keyboard core (app/service), as every other door's do; the
// settings of the current mode go through the core's lighting model, which
// stores them and queues the writes.  The page is the core's light view:
// it offers the wait dialog and the picture's colours.  UI thread.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/pages/Page.h"
#include "app/service/DeviceQueue.h"
#include "lighting/LightModeView.h"
#include "lighting/LightingModel.h"

class DListBox;
class EffectPreview;
class KeyboardCtrl;
class LightingModel;
class LivePreview;
class MusicLightSettings;
enum class ScreenLightState;

class LightPage final : public Page, private LightView {
 public:
  static constexpr unsigned kModeList = 71;
  static constexpr unsigned kKeyboard = 72;
  static constexpr unsigned kBrightnessLabel = 74;
  static constexpr unsigned kBrightness = 75;
  static constexpr unsigned kSpeedLabel = 76;
  static constexpr unsigned kSpeed = 77;
  static constexpr unsigned kDirectionLabel = 78;
  static constexpr unsigned kLeft = 79;
  static constexpr unsigned kRight = 80;
  static constexpr unsigned kUp = 81;
  static constexpr unsigned kDown = 82;
  static constexpr unsigned kColourLabel = 83;
  static constexpr unsigned kFirstPreset = 84;  // 84 multicolour, 85-91 the preset colours
  static constexpr unsigned kLastPreset = 91;
  static constexpr unsigned kSchemeList = 92;
  static constexpr unsigned kApply = 93;
  static constexpr unsigned kModeColour = 94;
  static constexpr unsigned kMulticolour = 95;
  static constexpr unsigned kEditorLabel = 96;
  static constexpr unsigned kWheel = 98;
  static constexpr unsigned kFirstPartLabel = 99;   // 99-101
  static constexpr unsigned kFirstPartSlider = 102;  // 102-104 red, green, blue
  static constexpr unsigned kFirstPartText = 105;    // 105-107 red, green, blue
  static constexpr unsigned kFirstSwatch = 108;      // 108-116
  static constexpr unsigned kLastSwatch = 116;
  // The music settings of most keyboards...
  static constexpr unsigned kForegroundLabel = 117;
  static constexpr unsigned kForegroundStyles = 118;
  static constexpr unsigned kGainLabel = 119;
  static constexpr unsigned kGain = 120;  // the gain divided by 5
  static constexpr unsigned kBackgroundLabel = 121;
  static constexpr unsigned kBackgroundStyles = 122;
  static constexpr unsigned kBackgroundBrightnessLabel = 123;
  static constexpr unsigned kBackgroundBrightness = 124;
  // ...and those of device types 201-299 (the feature protocol's family),
  // whose values only the controls keep.
  static constexpr unsigned kMusicEffectLabel = 125;
  static constexpr unsigned kMusicEffect = 126;
  static constexpr unsigned kSensitivityLabel = 127;
  static constexpr unsigned kSensitivity = 128;
  static constexpr unsigned kSmoothingLabel = 129;
  static constexpr unsigned kSmoothing = 130;
  static constexpr unsigned kMusicColourLabel = 131;
  static constexpr unsigned kFirstMusicColour = 132;  // 132-138 red ... white
  static constexpr unsigned kLastMusicColour = 138;

  explicit LightPage(PageHost& owner);
  ~LightPage() override;

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  bool AcceptsCode(unsigned id, unsigned code) const override;
  void ApplyLanguage() override;
  void LoadFromStore() override;
  // The defaults came back: the scheme list shows the first scheme.
  void SelectFirstScheme();

  // The mode shown, with what its capability bits offer.
  int ShownMode() const { return m_shownMode; }
  const LightModeView& View() const { return m_view; }
  DListBox* ModeList() const;
  KeyboardCtrl* Keyboard() const;
  MControl* ForegroundStyles() const { return m_foreground; }
  // One of the page's own controls by id (null when it has none).
  MControl* Control(unsigned id) const;
  MControl* ScreenNotice() const { return m_screenNotice; }
  // The worker left new live colours: the picture shows them.
  // Chooses `mode` as a click on its row does (the screen light's end goes
  // back to the mode before it).  The current mode again sends it again.
  void ChooseMode(int mode);
  void ShowLiveColours();
  // The screen light's cast was refused or ended: the mode shown before the
  // screen mode comes back and a message says why; with no cast to be had
  // the page's notice says so (LightPageScreenCast.cpp).
  void OnScreenLightEnded(ScreenLightState state);
  int LiveFramesShown() const { return m_liveFramesShown; }
  // The picture's likeness of a built-in effect runs while the page is
  // current in a shown window, at most 30 frames a second, and only for
  // an effect that moves; the owner calls this whenever one of those
  // changes.
  void UpdateEffectPreview();
  bool EffectPreviewRunning() const { return m_effectRunning; }
  int EffectFramesShown() const { return m_effectFramesShown; }
  // The owner's timer for the next frame of the likeness.
  void OnEffectPreviewTimer();
  // A key pressed in the window (its virtual key): the reactive effects
  // start from it.
  void OnKeyPressed(int virtualKey);

 private:
  void ShowLightMode();
  long HandleMessage(unsigned id, unsigned code, unsigned wParam, long lParam);
  void FillKeyboard();
  void FillStyleLists();
  void BuildParameters(MControl* container);
  void BuildColourEditor(MControl* container);
  void BuildMusicControls(MControl* container);
  void LayoutMusicControls(int left, int top, int rowHeight);
  void MusicControlTexts();
  void ShowMusicControls(const LightModeView& view);
  // The stored music layer on the page's controls.
  void ShowMusicLayer(const MusicLayer& layer);
  // True when `id` is one of the music controls (handled or not).
  bool OnMusicMessage(unsigned id, unsigned wParam);
  void ApplyView(const LightModeView& view);
  void PlaceParameterRows();
  void PlaceDirections();
  void PlaceModeColour();
  // Makes `control` a child of `column`, keeping it as it is.
  static void MoveInto(MControl* control, MControl* column);
  // The editor's sliders, texts and the mode's colour button show `colour`.
  void ShowEditorColour(std::uint32_t colour);
  // A colour picked in the editor: stored as the mode's colour and sent, or
  // in per-key mode made the painting colour.  `quiet` while the user is
  // still typing or dragging: no wait dialog takes the focus away.
  void ApplyColour(std::uint32_t colour, bool quiet);
  void OnPartText(unsigned id);
  void OnPartSlider(unsigned id);
  void OnMulticolour();
  void OnDirection(unsigned id);
  void OnPreset(unsigned id);
  // The current mode's stored colour on the switch, the editor, the preset
  // buttons and the picture, after a change that may have moved it.
  void ShowStoredColours();
  // The preset button that stands for the stored colour is the checked one.
  void ShowPresetChecks();
  // A scheme picked in the scheme list: the keyboard selects it and the
  // picture shows its colours.
  void OnSchemeChosen(int index);
  std::uint32_t ColourOfTexts() const;
  // Says so on the page while a screen mode cannot read the screen.
  void ShowScreenNotice();

  // LightView
  void ShowWaitDialog() override;
  std::vector<KeyColour> PictureColours() const override;
  void SetPictureColours(const std::vector<KeyColour>& colours) override;

  // The keyboard core's model, from the first LoadFromStore on.
  LightingModel* m_model = nullptr;
  std::unique_ptr<LivePreview> m_preview;
  // The built-in effect's likeness: its frames are timed from m_effectStart.
  void ShowEffectFrame();
  double EffectSeconds() const;
  std::unique_ptr<EffectPreview> m_effect;
  std::chrono::steady_clock::time_point m_effectStart;
  std::vector<KeyColour> m_effectColours;
  bool m_effectRunning = false;
  int m_effectFramesShown = 0;
  std::unique_ptr<MusicLightSettings> m_music;
  int m_liveFramesShown = 0;
  MControl* m_modeList = nullptr;
  MControl* m_keyboard = nullptr;
  MControl* m_parameterColumn = nullptr;  // the mode's parameters
  MControl* m_editorColumn = nullptr;     // the colour editor or the music settings
  MControl* m_partsBox = nullptr;         // in the editor: the red, green and blue rows
  MControl* m_foreground = nullptr;
  MControl* m_background = nullptr;
  std::map<unsigned, MControl*> m_controls;
  MControl* m_screenNotice = nullptr;
  CRect m_directionSlots[2];
  // The mode's colour button beside the multicolour switch, or, in per-key
  // mode (no switch there), before the colour editor's heading, which then
  // moves aside for it: [0] button, [1] heading, for each arrangement.
  CRect m_modeColourBeside[2];
  CRect m_modeColourHeading[2];
  int m_shownMode = 0;
  int m_lastOrdinaryMode = -1;  // the last mode shown that is not a screen mode
  LightModeView m_view;
  bool m_keyboardFilled = false;
};
