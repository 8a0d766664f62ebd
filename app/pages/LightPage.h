#pragma once
// The light page: the light-mode list, the keyboard picture that previews
// the light (per-key painting in modes with user colours, the live colours
// in music and screen modes) and the music style lists.  Every change goes
// through the lighting model, which stores it and queues the writes.  The
// page is the model's host: it offers the task queue, the wait dialog and
// the picture's colours.  UI thread.
#include <memory>
#include <vector>

#include "app/pages/Page.h"
#include "lighting/LightModeView.h"
#include "lighting/LightingHost.h"

class DListBox;
class KeyboardCtrl;
class LightingModel;
class LivePreview;
class MusicLightSettings;

class LightPage final : public Page, private LightingHost {
 public:
  static constexpr unsigned kModeList = 71;
  static constexpr unsigned kKeyboard = 72;
  static constexpr unsigned kForegroundStyles = 118;
  static constexpr unsigned kBackgroundStyles = 122;

  explicit LightPage(KeyboardDlg& owner);
  ~LightPage() override;

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  void ApplyLanguage() override;
  void LoadFromStore() override;

  // The mode shown, with what its capability bits offer.
  int ShownMode() const { return m_shownMode; }
  const LightModeView& View() const { return m_view; }
  DListBox* ModeList() const;
  KeyboardCtrl* Keyboard() const;
  MControl* ForegroundStyles() const { return m_foreground; }
  // The worker left new live colours: the picture shows them.
  void ShowLiveColours();
  int LiveFramesShown() const { return m_liveFramesShown; }

 private:
  void ShowLightMode();
  void FillKeyboard();
  void FillStyleLists();

  // LightingHost
  void QueueTask(int task) override;
  bool IsTaskQueueEmpty() const override;
  void ShowWaitDialog() override;
  std::vector<KeyColour> PictureColours() const override;
  void SetPictureColours(const std::vector<KeyColour>& colours) override;

  std::unique_ptr<LightingModel> m_model;
  std::unique_ptr<LivePreview> m_preview;
  std::unique_ptr<MusicLightSettings> m_music;
  int m_liveFramesShown = 0;
  MControl* m_modeList = nullptr;
  MControl* m_keyboard = nullptr;
  MControl* m_foreground = nullptr;
  MControl* m_background = nullptr;
  int m_shownMode = 0;
  LightModeView m_view;
  bool m_keyboardFilled = false;
};
