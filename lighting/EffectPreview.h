#pragma once
// A likeness of the keyboard's own light effects for the light page's
// picture: for a built-in mode and its stored parameters (colour or
// multicolour, brightness, speed, direction), the colour of every key at a
// moment.  The keyboard computes its effects itself and tells nothing about
// them, so each effect here is drawn from how it looks on the keyboard and
// from its name; the comments in the source say where the shape or the
// timing is a guess.
//
// Thread rules: one thread at a time (the light page's UI thread).
#include <cstdint>
#include <vector>

#include "model/KeyColour.h"
#include "model/Records.h"

class KeyboardLayout;

class EffectPreview {
 public:
  // The keyboard's effect numbers (the modes of the K87's catalogue).
  enum Effect : int {
    Static = 1,
    Breathing = 2,
    Wave = 3,
    Rain = 4,
    Ripple = 5,
    Reactive = 6,
    ColourCycle = 7,
    RainbowSwirl = 8,
    Starlight = 9,
    Raindrops = 10,
    Snake = 11,
    Cross = 12,
    Aurora = 13,
    Off = 18,
  };

  // The keys and where they lie on the picture.
  void SetLayout(const KeyboardLayout& layout);
  // The mode to show, from its stored row; `brightnessMax` and `speedMax`
  // from the device description (0: the row's value is taken as full).
  void SetEffect(const LightSetting& row, int deviceType, int brightnessMax, int speedMax);
  // Whether the mode is one the preview draws (a built-in effect or Off).
  static bool Draws(int mode);
  // Whether the picture changes over time (a still one is drawn once).
  bool Animated() const;
  // A key the user pressed at `seconds` (the reactive effects start there).
  void KeyPressed(std::uint32_t code, double seconds);
  // The key colours (Windows RGB) at `seconds`; `colours` keeps its storage.
  void Frame(double seconds, std::vector<KeyColour>& colours) const;
  // Whether a key shown in `shown` must be drawn again in `now` (both
  // Windows RGB): some channel moved by more than 2 of 255.  The smaller
  // steps of a slow effect cannot be seen on the picture, and drawing them
  // would cost a frame each.
  static bool VisiblyDifferent(std::uint32_t shown, std::uint32_t now);

 private:
  struct Key {
    std::uint32_t code;
    double x;  // centre, 0..1 across the picture
    double y;  // centre, 0..1 down the picture
    int row;
    int column;
  };
  struct Press {
    double x;
    double y;
    int row;
    int column;
    double at;
  };
  std::uint32_t KeyColourAt(const Key& key, std::size_t index, double seconds) const;
  // The effect's own colour at a place (multicolour: a hue by position).
  std::uint32_t BaseColour(double position) const;

  std::vector<Key> m_keys;
  int m_rows = 1;
  int m_columns = 1;
  std::vector<Press> m_presses;
  int m_mode = Off;
  bool m_multicolour = true;
  std::uint32_t m_colour = 0x0000FF;
  double m_brightness = 1.0;
  double m_rate = 1.0;       // effect cycles a second
  double m_direction = 1.0;  // +1 right or down, -1 left or up
};
