#include "lighting/VisualizerFrame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lighting/ColourStyles.h"

VisualizerFrame::VisualizerFrame() : m_fft(kRingSize) {
  for (int i = 0; i < kRingSize; ++i) {
    const double x = 2.0 * std::numbers::pi * i / kRingSize;
    const auto index = static_cast<std::size_t>(i);
    m_windows[0][index] = 0.5 * (1.0 - std::cos(x));
    m_windows[1][index] = 0.54 - 0.46 * std::cos(x);
    m_windows[2][index] = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
    m_weights[index] = 0.04 + 0.5 * i / kRingSize;
  }
}

void VisualizerFrame::Decay() {
  const float keep = static_cast<float>(m_settings.decay) / 100.0f;
  for (float& level : m_levels) level *= keep;
}

void VisualizerFrame::PushPacket(const float* values, std::size_t frames) {
  // Four values per sample, as many groups as a quarter of the frames
  // (rounded up); a last group that runs past the packet counts the missing
  // values as silence.
  const std::size_t available = frames * 2;
  const std::size_t groups = (frames + 3) / 4;
  // Only the newest samples stay in the ring, so the groups before them
  // are not summed, and the ring moves once a packet rather than once a
  // sample (a packet of 20 ms holds about 240 of them).
  const std::size_t kept = std::min(groups, static_cast<std::size_t>(kRingSize));
  const std::size_t first = groups - kept;
  std::copy(m_ring.begin() + static_cast<std::ptrdiff_t>(kept), m_ring.end(), m_ring.begin());
  float* into = m_ring.data() + (kRingSize - kept);
  const auto gain = static_cast<float>(m_settings.gain);
  for (std::size_t g = first; g < groups; ++g) {
    float sum = 0.0f;
    for (std::size_t j = 4 * g; j < 4 * g + 4 && j < available; ++j) sum += values[j];
    *into++ = sum * 0.25f * 2.0f * gain;
  }
}

void VisualizerFrame::ComputeSpectrum() {
  // The ring is read as interleaved real and imaginary parts (both the
  // sample); the window covers the first 256 of those 512 values, which are
  // the 128 oldest samples.
  const std::array<double, kRingSize>* table = nullptr;
  if (m_settings.window >= 1 && m_settings.window <= 3) table = &m_windows[static_cast<std::size_t>(m_settings.window - 1)];
  for (std::size_t i = 0; i < kRingSize; ++i) {
    const double sample = m_ring[i];
    if (table && 2 * i + 1 < table->size()) {
      m_spectrum[i] = {sample * (*table)[2 * i], sample * (*table)[2 * i + 1]};
    } else {
      m_spectrum[i] = {sample, sample};
    }
  }
  m_fft.Transform(m_spectrum.data());
  // The transform is scaled by 1/N so that a level depends on the loudness,
  // not on the transform's length.
  for (auto& bin : m_spectrum) bin /= static_cast<double>(kRingSize);
  m_spectrum[0].real(m_spectrum[1].real());
  for (std::size_t k = 0; k < kRingSize / 2; ++k) {
    m_spectrum[k] = {m_spectrum[k].real() * m_weights[2 * k], m_spectrum[k].imag() * m_weights[2 * k + 1]};
  }
}

void VisualizerFrame::RaiseBands() {
  for (std::size_t k = 0; k < kBandCount; ++k) {
    const double m = std::abs(m_spectrum[k]);
    const double v = std::min(0.5 * std::log10(1.1 * m) + 0.9 * m, 1.0);
    float& level = m_levels[4 * k];
    if (v > level) level = static_cast<float>(v);
    if (level < 0.0f) level = 0.0f;
    std::fill_n(&m_levels[4 * k + 1], 3, level);
  }
}

void VisualizerFrame::Smooth(Levels256& levels, int mode, int width) {
  const int n = std::clamp(width, 1, kLevelCount / 2 - 1);
  auto average = [&](int first, int last) {
    double sum = 0.0;
    for (int i = first; i <= last; ++i) sum += levels[static_cast<std::size_t>(i)];
    return static_cast<float>(sum / (last - first + 1));
  };
  auto setBlock = [&](int first, int count) {
    const float value = average(first, first + count - 1);
    std::fill_n(&levels[static_cast<std::size_t>(first)], count, value);
  };
  if (mode == 0) {
    setBlock(0, n);
    setBlock(kLevelCount - n, n);
    for (int start = 0; start < kLevelCount - n; start += n) setBlock(start, n);
    return;
  }
  for (int i = 0; i < n; ++i) {
    levels[static_cast<std::size_t>(i)] = average(0, i + n);
    levels[static_cast<std::size_t>(kLevelCount - 1 - i)] = average(kLevelCount - 1 - i - n, kLevelCount - 1);
  }
  for (int i = n; i <= kLevelCount - 1 - n; ++i) levels[static_cast<std::size_t>(i)] = average(i - n, i + n);
}

void VisualizerFrame::Compose(const Levels256& display, const LightPicture& foreground,
                              const LightPicture& background, LightPicture& out, std::uint64_t rows,
                              const PictureColumns& columns) {
  const bool allColumns = columns == kAllPictureColumns;
  const auto forColumns = [&](auto paint) {
    if (allColumns) {
      for (int x = 0; x < kPictureColumns; ++x) paint(x);
    } else {
      ForEachColumn(columns, paint);
    }
  };
  for (int y = 1; y < kPictureRows; ++y) {
    if (!HasRow(rows, y)) continue;
    const float threshold = static_cast<float>(kPictureRows - y) / kPictureRows;
    forColumns([&](int x) {
      const bool lit = display[static_cast<std::size_t>(x)] > threshold;
      out.At(x, y) = lit ? foreground.At(x, y) : background.At(x, y);
    });
  }
  // Row 0 is a level meter that grows from the middle to both ends.
  if (!HasRow(rows, 0)) return;
  const float b = display[5] - 0.05f;
  forColumns([&](int x) {
    const float threshold = x <= 127 ? (127 - x) / 128.0f : (x - 128) / 128.0f;
    out.At(x, 0) = b > threshold ? foreground.At(x, 0) : background.At(x, 0);
  });
}

void VisualizerFrame::Finish(LightPicture& out) {
  ComputeSpectrum();
  RaiseBands();
  Smooth(m_levels, m_settings.smoothingMode, m_settings.smoothingWidth);
  const auto smoothing = static_cast<float>(m_settings.displaySmoothing);
  for (std::size_t x = 0; x < kLevelCount; ++x) m_display[x] += (m_levels[x] - m_display[x]) * smoothing;
  PaintColourStyle(m_foreground, m_settings.foregroundStyle, 100, m_hue, m_rows, m_columns);
  PaintColourStyle(m_background, m_settings.backgroundStyle, m_settings.backgroundBrightness, m_hue, m_rows,
                   m_columns);
  Compose(m_display, m_foreground, m_background, out, m_rows, m_columns);
  m_hue = std::fmod(m_hue + m_settings.hueStep / 100.0, 360.0);
  if (m_hue < 0) m_hue += 360.0;
}
