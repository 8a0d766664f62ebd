#include "lighting/EffectPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

#include "model/LightCapability.h"
#include "lighting/LightDirection.h"
#include "model/KeyboardLayout.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Frac(double v) { return v - std::floor(v); }

// A fixed pseudo-random number in [0, 1) for a key or column: the
// twinkles and drops look random but the same moment draws the same.
double Hash(std::uint32_t a, std::uint32_t b = 0) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<double>(h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

std::uint32_t Pack(double r, double g, double b) {
  const auto part = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
  return part(r) | (part(g) << 8) | (part(b) << 16);
}

// Full saturation and value, hue in degrees; Windows RGB.
std::uint32_t HueColour(double hue) {
  const double h = Frac(hue / 360.0) * 6.0;
  const double x = 1.0 - std::abs(std::fmod(h, 2.0) - 1.0);
  switch (static_cast<int>(h)) {
    case 0: return Pack(1, x, 0);
    case 1: return Pack(x, 1, 0);
    case 2: return Pack(0, 1, x);
    case 3: return Pack(0, x, 1);
    case 4: return Pack(x, 0, 1);
    default: return Pack(1, 0, x);
  }
}

std::uint32_t Scale(std::uint32_t colour, double factor) {
  factor = std::clamp(factor, 0.0, 1.0);
  const auto part = [&](int shift) {
    return static_cast<std::uint32_t>(static_cast<double>((colour >> shift) & 0xFF) * factor + 0.5) << shift;
  };
  return part(0) | part(8) | part(16);
}

}  // namespace

void EffectPreview::SetLayout(const KeyboardLayout& layout) {
  m_keys.clear();
  const double width = std::max(1, layout.Width()), height = std::max(1, layout.Height());
  m_rows = std::max(1, layout.GridRows());
  m_columns = std::max(1, layout.GridColumns());
  for (const KeyItem& item : layout.Keys()) {
    Key key{item.code, (item.rect.left + item.rect.right) / 2.0 / width,
            (item.rect.top + item.rect.bottom) / 2.0 / height, -1, -1};
    for (int row = 0; row < layout.GridRows() && key.row < 0; ++row) {
      for (int column = 0; column < layout.GridColumns(); ++column) {
        if (layout.GridCell(row, column) == static_cast<int>(item.code)) {
          key.row = row;
          key.column = column;
          break;
        }
      }
    }
    // A key outside the light grid takes the cell under its centre.
    if (key.row < 0) {
      key.row = std::clamp(static_cast<int>(key.y * m_rows), 0, m_rows - 1);
      key.column = std::clamp(static_cast<int>(key.x * m_columns), 0, m_columns - 1);
    }
    m_keys.push_back(key);
  }
}

bool EffectPreview::VisiblyDifferent(std::uint32_t shown, std::uint32_t now) {
  constexpr int kUnseenStep = 2;
  for (const int shift : {0, 8, 16}) {
    const int a = static_cast<int>((shown >> shift) & 0xFF);
    const int b = static_cast<int>((now >> shift) & 0xFF);
    if (std::abs(a - b) > kUnseenStep) return true;
  }
  return false;
}

bool EffectPreview::Draws(int mode) { return (mode >= Static && mode <= Aurora) || mode == Off; }

void EffectPreview::SetEffect(const LightSetting& row, int deviceType, int brightnessMax, int speedMax) {
  m_mode = row.mode;
  const int bits = row.config_func;
  // A mode without colour choices runs its own colours (colour cycle,
  // rainbow swirl); the others show the stored colour unless the
  // multicolour switch is on.
  const bool colours = bits & (LightCapability::ColourRgb | LightCapability::ColourfulSwitch |
                               LightCapability::PresetColour);
  m_multicolour = !colours || row.colorful == 1;
  m_colour = static_cast<std::uint32_t>(row.color_value) & 0xFFFFFF;
  m_brightness = 1.0;
  if ((bits & LightCapability::Brightness) && brightnessMax > 0) {
    m_brightness = std::clamp(static_cast<double>(row.brightness) / brightnessMax, 0.0, 1.0);
  }
  // Guess: the keyboard's slowest speed takes about five seconds for one
  // round of an effect and its fastest a little over one.
  double speed = 0.5;
  if ((bits & LightCapability::Speed) && speedMax > 0) {
    speed = std::clamp(static_cast<double>(row.speed) / speedMax, 0.0, 1.0);
  }
  m_rate = 0.2 + 0.6 * speed;
  const std::optional<LightDirection> direction = ShownDirection(bits, deviceType, row.direction);
  m_direction = direction && (*direction == LightDirection::Left || *direction == LightDirection::Up) ? -1.0 : 1.0;
}

bool EffectPreview::Animated() const { return m_mode != Static && m_mode != Off; }

void EffectPreview::KeyPressed(std::uint32_t code, double seconds) {
  const auto key = std::find_if(m_keys.begin(), m_keys.end(), [&](const Key& k) { return k.code == code; });
  if (key == m_keys.end()) return;
  // Presses older than any effect's trail are forgotten.
  std::erase_if(m_presses, [&](const Press& p) { return seconds - p.at > 4.0; });
  m_presses.push_back({key->x, key->y, key->row, key->column, seconds});
}

std::uint32_t EffectPreview::BaseColour(double position) const {
  return m_multicolour ? HueColour(position * 360.0) : m_colour;
}

void EffectPreview::Frame(double seconds, std::vector<KeyColour>& colours) const {
  colours.clear();
  for (std::size_t i = 0; i < m_keys.size(); ++i) {
    colours.push_back({m_keys[i].code, Scale(KeyColourAt(m_keys[i], i, seconds), m_brightness)});
  }
}

std::uint32_t EffectPreview::KeyColourAt(const Key& key, std::size_t index, double t) const {
  const double phase = m_rate * t;
  // Ripple and cross start where keys are pressed; with no press for a
  // while (guess) one starts from the middle of the keyboard now and then,
  // so that the picture shows what the effect looks like.
  std::vector<Press> presses = m_presses;
  const bool recent = std::any_of(presses.begin(), presses.end(), [&](const Press& p) { return t - p.at < 3.0; });
  if (!recent && (m_mode == Ripple || m_mode == Cross)) {
    const double period = 1.5 / m_rate;
    presses.push_back({0.5, 0.5, m_rows / 2, m_columns / 2, std::floor(t / period) * period});
  }
  switch (m_mode) {
    case Static:
      return BaseColour(key.x);
    case Breathing: {
      // Guess: multicolour breathes through the seven preset colours, one
      // a breath.
      const double level = 0.5 - 0.5 * std::cos(kTwoPi * phase);
      const std::uint32_t colour =
          m_multicolour ? PresetColourValue(1 + static_cast<int>(std::floor(phase)) % 7) : m_colour;
      return Scale(colour, level);
    }
    case Wave: {
      const double position = key.x - m_direction * phase;
      if (m_multicolour) return HueColour(position * 360.0);
      return Scale(m_colour, 0.5 + 0.5 * std::sin(kTwoPi * position));
    }
    case Rain: {
      // Streaks falling down each column (up when so directed), each
      // column at its own moment; the streak's tail fades.
      const double y = m_direction > 0 ? key.y : 1.0 - key.y;
      const double head = Frac(phase * 1.2 + Hash(static_cast<std::uint32_t>(key.column))) * 1.6 - 0.3;
      const double behind = head - y;
      if (behind < 0.0 || behind > 0.45) return 0;
      return Scale(BaseColour(key.x), 1.0 - behind / 0.45);
    }
    case Ripple: {
      double level = 0.0;
      for (const Press& p : presses) {
        const double age = t - p.at;
        if (age < 0.0 || age > 2.0) continue;
        const double radius = age * (0.25 + 0.5 * m_rate);
        const double distance = std::hypot(key.x - p.x, (key.y - p.y) * 0.4);
        level = std::max(level, (1.0 - std::abs(distance - radius) / 0.05) * (1.0 - age / 2.0));
      }
      return level <= 0.0 ? 0 : Scale(BaseColour(std::hypot(key.x - 0.5, key.y - 0.5)), level);
    }
    case Reactive: {
      double level = 0.0;
      for (const Press& p : presses) {
        const double age = t - p.at;
        if (age >= 0.0 && p.row == key.row && p.column == key.column) level = std::max(level, 1.0 - age * m_rate);
      }
      return level <= 0.0 ? 0 : Scale(BaseColour(key.x), level);
    }
    case ColourCycle:
      return HueColour(phase * 180.0);
    case RainbowSwirl: {
      const double angle = std::atan2(key.y - 0.5, (key.x - 0.5) * 2.6) * 180.0 / std::numbers::pi;
      return HueColour(angle + m_direction * phase * 360.0);
    }
    case Starlight: {
      // Each key twinkles on its own, now and then.
      const auto seed = static_cast<std::uint32_t>(index);
      const double wave = std::sin(kTwoPi * (phase * (0.5 + 0.8 * Hash(seed, 1)) + Hash(seed, 2)));
      const double level = std::pow(std::max(0.0, wave), 6.0);
      const std::uint32_t colour = m_multicolour ? HueColour(Hash(seed, 3) * 360.0) : m_colour;
      return level < 0.02 ? 0 : Scale(colour, level);
    }
    case Raindrops: {
      // Single drops, one key tall, in a few columns at a time.
      const double fall = phase * 1.2 + Hash(static_cast<std::uint32_t>(key.column), 7);
      const auto round = static_cast<std::uint32_t>(std::floor(fall));
      if (Hash(static_cast<std::uint32_t>(key.column), round) > 0.4) return 0;
      int row = static_cast<int>(Frac(fall) * m_rows);
      if (m_direction < 0) row = m_rows - 1 - row;
      return row == key.row ? BaseColour(key.x) : 0;
    }
    case Snake: {
      // A snake six keys long going along the rows, turning at each end.
      const int cells = m_rows * m_columns;
      const int along = key.row % 2 == 0 ? key.column : m_columns - 1 - key.column;
      const double place = key.row * m_columns + along;
      double head = Frac(phase * 0.25) * cells;
      if (m_direction < 0) head = cells - head;
      double behind = m_direction > 0 ? head - place : place - head;
      if (behind < 0.0) behind += cells;
      if (behind > 6.0) return 0;
      return Scale(BaseColour(place / cells), 1.0 - behind / 6.0);
    }
    case Cross: {
      // Lines along the pressed key's row and column running outwards.
      double level = 0.0;
      for (const Press& p : presses) {
        const double age = t - p.at;
        if (age < 0.0 || age > 1.5) continue;
        const double reach = age * (4.0 + 8.0 * m_rate);
        double distance = -1.0;
        if (key.row == p.row) distance = std::abs(key.column - p.column);
        if (key.column == p.column) distance = std::abs(key.row - p.row);
        if (distance < 0.0 || distance > reach) continue;
        level = std::max(level, 1.0 - age / 1.5);
      }
      return level <= 0.0 ? 0 : Scale(BaseColour(key.x), level);
    }
    case Aurora: {
      // Guess: slow curtains of green, cyan and violet drifting sideways,
      // or of the chosen colour at changing strength.
      const double sway = key.x * 1.4 + 0.25 * std::sin(kTwoPi * (key.y + phase * 0.3)) - m_direction * phase * 0.4;
      const double level = 0.55 + 0.45 * std::sin(kTwoPi * sway);
      if (!m_multicolour) return Scale(m_colour, level);
      return Scale(HueColour(150.0 + 70.0 * std::sin(kTwoPi * (sway * 0.5 + 0.1))), level);
    }
    default:
      return 0;
  }
}
