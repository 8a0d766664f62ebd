#pragma once
// The worker's live-light step: while a music or screen mode is shown, the
// key colours come from the Visualizer's picture or the ScreenLight's cells
// (one colour per key of the light grid) and, over the cable, go to the
// keyboard as one streamed frame.  The caller shows the returned colours on
// the keyboard picture (posted to the UI thread).
//
// Thread rules: the worker thread.
#include <cstdint>
#include <vector>

#include "model/KeyColour.h"
#include "model/ProtocolInputs.h"
#include "lighting/ColourStyles.h"
#include "lighting/LightPicture.h"

class KeyboardLayout;
class ReportProtocol;
class ScreenLight;
class Visualizer;

class LiveLightStep {
 public:
  LiveLightStep(Visualizer& visualizer, ScreenLight& screenLight);

  // Turns the music light's rendering and the screen light's captures on
  // while a mode of theirs is `shown` (the light page is current in a
  // visible window) and off otherwise, so that neither works for nobody.
  // Any thread.
  void ShowSources(int capabilities, bool shown);

  // One step for a mode with `capabilities`: `colours` becomes the colours
  // painted (its storage is reused, so a frame costs no allocation), empty
  // when the mode is not host-driven or there is nothing to show yet (no
  // finished music picture, a screen that cannot be read).  Streams them
  // when `inputs` says the keyboard is wired.
  void Run(int capabilities, const KeyboardLayout& layout, ReportProtocol& protocol, const ProtocolInputs& inputs,
           std::vector<KeyColour>& colours);
  // The same with fresh storage for the colours.
  std::vector<KeyColour> Run(int capabilities, const KeyboardLayout& layout, ReportProtocol& protocol,
                             const ProtocolInputs& inputs);

  // Key colours of the light grid from a music picture: grid column c and
  // row r read picture column c * (255 / N) and row r * (62 / M) + 2 +
  // (62 / M) / 2 for a grid of M rows and N columns.
  static std::vector<KeyColour> MusicColours(const LightPicture& picture, const KeyboardLayout& layout);
  static void MusicColours(const LightPicture& picture, const KeyboardLayout& layout, std::vector<KeyColour>& into);
  // The picture rows MusicColours reads, as bits (bit y for row y).
  static std::uint64_t MusicRows(const KeyboardLayout& layout);
  // The picture columns MusicColours reads.
  static PictureColumns MusicColumns(const KeyboardLayout& layout);
  // Key colours of the light grid from the screen light's cells.
  void ScreenColours(const KeyboardLayout& layout, std::vector<KeyColour>& into) const;

 private:
  Visualizer& m_visualizer;
  ScreenLight& m_screenLight;
  // The grid size whose cells were last asked of the visualizer (none yet:
  // the whole picture is painted until the first music step).
  int m_sampledGridRows = -1;
  int m_sampledGridColumns = -1;
};
