#pragma once
// An in-place radix-2 complex FFT of a fixed power-of-two size, with its
// twiddle factors and bit-reversal table computed once.  The forward
// transform is X[k] = sum x[n] e^(-2 pi i k n / N), unscaled.
//
// Thread rules: one object per thread (Transform writes no member).
#include <complex>
#include <cstddef>
#include <vector>

class ComplexFft {
 public:
  // `size` must be a power of two (at least 2).
  explicit ComplexFft(std::size_t size);

  std::size_t Size() const { return m_size; }
  // Transforms `data` (Size() values) in place.
  void Transform(std::complex<double>* data) const;

 private:
  std::size_t m_size;
  std::vector<std::size_t> m_reversed;
  std::vector<std::complex<double>> m_twiddles;  // e^(-2 pi i k / N), k < N / 2
};
