#include "Swish.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace zol::art {

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 0.15;

void appendU32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

void appendU16(QByteArray& out, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

// A fixed generator, so every build writes the same bytes.
class Noise {
 public:
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return double(state_ >> 8) / double(1u << 24) * 2.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 0x5a17c0deu;
};

}  // namespace

QByteArray buildSwishWav() {
  const int count = int(std::lround(kRate * kSeconds));
  std::vector<double> samples(std::size_t(count), 0.0);

  Noise noise;
  double low = 0.0;
  double band = 0.0;
  for (int i = 0; i < count; ++i) {
    const double t = double(i) / kRate;
    const double progress = double(i) / count;
    // A band-pass sweeping downwards gives the "swish"; the envelope keeps it soft.
    const double cutoff = 5200.0 * std::pow(1400.0 / 5200.0, progress);
    const double f = 2.0 * std::sin(std::numbers::pi * cutoff / kRate);
    const double q = 0.55;
    const double high = noise.next() - low - q * band;
    band += f * high;
    low += f * band;

    const double attack = std::min(1.0, t / 0.006);
    const double decay = std::exp(-t / 0.045);
    const double tail = std::min(1.0, (kSeconds - t) / 0.012);
    double value = band * attack * decay * std::max(0.0, tail);

    // A faint tick at the very start, so the switch feels like it clicks into place.
    if (t < 0.004) value += 0.25 * std::sin(2.0 * std::numbers::pi * 1800.0 * t) * (1.0 - t / 0.004);
    samples[std::size_t(i)] = value;
  }

  double peak = 0.0;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  const double gain = peak > 0.0 ? 0.42 / peak : 0.0;

  QByteArray data;
  data.reserve(count * 2);
  for (double s : samples) {
    const auto value = std::int16_t(std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767.0));
    appendU16(data, quint16(value));
  }

  QByteArray file("RIFF");
  appendU32(file, quint32(4 + 8 + 16 + 8 + data.size()));
  file.append("WAVE");
  file.append("fmt ");
  appendU32(file, 16);
  appendU16(file, 1);              // PCM
  appendU16(file, 1);              // mono
  appendU32(file, kRate);
  appendU32(file, kRate * 2);      // bytes per second
  appendU16(file, 2);              // bytes per frame
  appendU16(file, 16);             // bits per sample
  file.append("data");
  appendU32(file, quint32(data.size()));
  file.append(data);
  return file;
}

}  // namespace zol::art
