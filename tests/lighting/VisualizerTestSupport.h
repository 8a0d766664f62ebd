#pragma once
// Packets for the visualizer's frames from known samples: every group of
// four values (two stereo frames) gives one sample, so a packet of
// 4 x n frames whose groups repeat one value each carries exactly n samples.
#include <cmath>
#include <numbers>
#include <vector>

#include "lighting/VisualizerFrame.h"

inline std::vector<float> PacketOfSamples(const std::vector<float>& samples) {
  std::vector<float> values(samples.size() * 8, 0.0f);  // 4 x n stereo frames
  for (std::size_t j = 0; j < samples.size(); ++j) {
    for (std::size_t i = 0; i < 4; ++i) values[4 * j + i] = samples[j];
  }
  return values;
}

inline void PushSamples(VisualizerFrame& frame, const std::vector<float>& samples) {
  const auto packet = PacketOfSamples(samples);
  frame.PushPacket(packet.data(), packet.size() / 2);
}

// `count` samples of a sine that completes `cycles` periods every 256
// samples, so that it falls on spectrum bin `cycles`.
inline std::vector<float> Sine(double cycles, float amplitude, std::size_t count, std::size_t start = 0) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * cycles * static_cast<double>(start + i) / 256.0));
  }
  return samples;
}
