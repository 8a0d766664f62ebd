#pragma once
// One music-light frame after another: the sample ring, the spectrum, the
// 256 levels with their decay and smoothing, and the composition of the
// colour picture.  A frame is Decay, then PushPacket for every captured
// packet, then Finish.  It knows nothing of threads or of where the samples
// come from (Visualizer drives it).
//
// Thread rules: one thread at a time (Visualizer holds its frame lock).
#include <array>
#include <complex>
#include <cstddef>

#include "lighting/ColourStyles.h"
#include "lighting/ComplexFft.h"
#include "lighting/LightPicture.h"

struct VisualizerSettings {
  int gain = 270;                // multiplies every sample
  int smoothingMode = 1;         // 0 block average, 1 moving average
  int smoothingWidth = 8;        // block size / half window
  int window = 1;                // 1 Hann, 2 Hamming, 3 Blackman, others none
  int decay = 80;                // percent of the level kept each frame
  int foregroundStyle = 15;      // colour style of the bars
  int backgroundStyle = 0;       // colour style behind the bars
  int backgroundBrightness = 100;
  double hueStep = 500.0;        // hue advance x 100 per frame
  double displaySmoothing = 1.0; // 1.0 shows the levels as they are
};

class VisualizerFrame {
 public:
  static constexpr int kRingSize = 256;
  static constexpr int kLevelCount = 256;
  static constexpr int kBandCount = 64;

  VisualizerFrame();

  VisualizerSettings& Settings() { return m_settings; }
  const VisualizerSettings& Settings() const { return m_settings; }

  // Step 1: every level keeps `decay` percent of itself.
  void Decay();
  // Step 2, per packet: `frames` stereo frames of interleaved 32-bit floats
  // (2 x frames values).  Every group of four values gives one sample.
  void PushPacket(const float* values, std::size_t frames);
  // Steps 3-9: spectrum, bands, smoothing, display levels, colour pictures,
  // composition into `out` and the hue's advance.
  void Finish(LightPicture& out);

  using Levels256 = std::array<float, kLevelCount>;
  // Step 5: smoothing of `width` in mode 0 (blocks) or 1 (moving average).
  static void Smooth(Levels256& levels, int mode, int width);
  // Step 8: column x of row y (1-63) is lit when display[x] > (64 - y) / 64;
  // row 0 is the centre meter of display[5].  Only the cells in `rows` and
  // `columns` are written.
  static void Compose(const Levels256& display, const LightPicture& foreground, const LightPicture& background,
                      LightPicture& out, std::uint64_t rows = kAllPictureRows,
                      const PictureColumns& columns = kAllPictureColumns);
  // The rows and columns whose cells Finish paints (bit y for row y); the
  // other cells keep what they held.  All of them unless a reader that
  // samples a few says so.
  void SetRows(std::uint64_t rows) { m_rows = rows; }
  void SetColumns(const PictureColumns& columns) { m_columns = columns; }

  const std::array<float, kLevelCount>& Levels() const { return m_levels; }
  const std::array<float, kLevelCount>& DisplayLevels() const { return m_display; }
  double Hue() const { return m_hue; }
  // The spectrum of the last frame after weighting: bin k's real and
  // imaginary parts (k < 128).
  const std::array<std::complex<double>, kRingSize>& Spectrum() const { return m_spectrum; }

 private:
  void ComputeSpectrum();
  void RaiseBands();

  VisualizerSettings m_settings;
  ComplexFft m_fft;
  std::array<float, kRingSize> m_ring{};  // newest last
  std::array<std::array<double, kRingSize>, 3> m_windows{};
  std::array<double, kRingSize> m_weights{};
  std::array<std::complex<double>, kRingSize> m_spectrum{};
  std::array<float, kLevelCount> m_levels{};
  std::array<float, kLevelCount> m_display{};
  double m_hue = 0.0;
  std::uint64_t m_rows = kAllPictureRows;
  PictureColumns m_columns = kAllPictureColumns;
  LightPicture m_foreground;
  LightPicture m_background;
};
