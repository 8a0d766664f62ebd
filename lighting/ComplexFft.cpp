#include "lighting/ComplexFft.h"

#include <numbers>
#include <utility>

ComplexFft::ComplexFft(std::size_t size) : m_size(size), m_reversed(size), m_twiddles(size / 2) {
  std::size_t bits = 0;
  while ((std::size_t{1} << bits) < size) ++bits;
  for (std::size_t i = 0; i < size; ++i) {
    std::size_t r = 0;
    for (std::size_t b = 0; b < bits; ++b) {
      if (i & (std::size_t{1} << b)) r |= std::size_t{1} << (bits - 1 - b);
    }
    m_reversed[i] = r;
  }
  for (std::size_t k = 0; k < size / 2; ++k) {
    m_twiddles[k] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size));
  }
}

void ComplexFft::Transform(std::complex<double>* data) const {
  for (std::size_t i = 0; i < m_size; ++i) {
    if (i < m_reversed[i]) std::swap(data[i], data[m_reversed[i]]);
  }
  for (std::size_t length = 2; length <= m_size; length <<= 1) {
    const std::size_t half = length / 2;
    const std::size_t stride = m_size / length;
    for (std::size_t start = 0; start < m_size; start += length) {
      for (std::size_t j = 0; j < half; ++j) {
        const std::complex<double> odd = data[start + j + half] * m_twiddles[j * stride];
        data[start + j + half] = data[start + j] - odd;
        data[start + j] += odd;
      }
    }
  }
}
