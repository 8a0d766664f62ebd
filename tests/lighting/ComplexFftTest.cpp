// The FFT against a direct DFT of the same input, for every size the
// routine may be asked for and inputs that exercise every bin.
#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "lighting/ComplexFft.h"

namespace {

std::vector<std::complex<double>> DirectDft(const std::vector<std::complex<double>>& input) {
  const std::size_t n = input.size();
  std::vector<std::complex<double>> output(n);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t t = 0; t < n; ++t) {
      output[k] += input[t] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k * t % n) / static_cast<double>(n));
    }
  }
  return output;
}

TEST(ComplexFftTest, MatchesDirectDftForEverySize) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (std::size_t size : {2u, 4u, 8u, 16u, 64u, 256u}) {
    std::vector<std::complex<double>> input(size);
    for (auto& x : input) x = {value(random), value(random)};
    const auto expected = DirectDft(input);
    ComplexFft fft(size);
    auto actual = input;
    fft.Transform(actual.data());
    for (std::size_t k = 0; k < size; ++k) {
      EXPECT_NEAR(actual[k].real(), expected[k].real(), 1e-9) << "size " << size << " bin " << k;
      EXPECT_NEAR(actual[k].imag(), expected[k].imag(), 1e-9) << "size " << size << " bin " << k;
    }
  }
}

TEST(ComplexFftTest, PureToneLandsInItsBin) {
  constexpr std::size_t kSize = 256;
  std::vector<std::complex<double>> input(kSize);
  for (std::size_t t = 0; t < kSize; ++t) input[t] = std::polar(1.0, 2.0 * std::numbers::pi * 10.0 * t / kSize);
  ComplexFft(kSize).Transform(input.data());
  for (std::size_t k = 0; k < kSize; ++k) EXPECT_NEAR(std::abs(input[k]), k == 10 ? 256.0 : 0.0, 1e-9) << k;
}

}  // namespace
