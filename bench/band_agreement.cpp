// How alike two renders of one song sound, band by band: both 16-bit
// stereo 44100 Hz WAV files are cut into frames of 1024 values (23 ms,
// Hann window), each channel's energy is summed in 10 octave bands (centres
// 31.5 Hz to 16 kHz), and the two dB envelopes of each band are correlated
// over the frames both files hold. The result weighs each band's
// correlation by its share of the energy of both renders.
//   band_agreement first.wav second.wav
// prints the weighted correlation, then each band's correlation and share.
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Frame = 1024;
constexpr int Bands = 10;
constexpr double Rate = 44100;
// Below -100 dB of full scale a band counts as silent, in both files alike.
constexpr double Floor = 1e-10;

// The samples of a 16-bit stereo WAV file, left and right interleaved;
// empty when the file is not one.
std::vector<int16_t> ReadWav(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return {};
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  auto word = [&](size_t at) { return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8; };
  auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return {};
  }
  bool stereo16 = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = dword(at + 4);
    size_t body = at + 8;
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
      stereo16 = word(body) == 1 && word(body + 2) == 2 && dword(body + 4) == 44100 && word(body + 14) == 16;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && stereo16) {
      size_t end = std::min(bytes.size(), body + size);
      std::vector<int16_t> samples((end - body) / 2);
      std::memcpy(samples.data(), bytes.data() + body, samples.size() * 2);
      return samples;
    }
    at = body + size + (size & 1);
  }
  return {};
}

void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> turn = std::polar(1.0, -2 * M_PI / static_cast<double>(length));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < length / 2; ++k) {
        std::complex<double> even = a[start + k];
        std::complex<double> odd = a[start + k + length / 2] * w;
        a[start + k] = even + odd;
        a[start + k + length / 2] = even - odd;
        w *= turn;
      }
    }
  }
}

int BandOf(int bin) {
  double hz = bin * Rate / Frame;
  for (int b = 0; b < Bands; ++b) {
    double centre = 31.25 * std::pow(2.0, b);
    if (hz >= centre / std::sqrt(2.0) && hz < centre * std::sqrt(2.0)) return b;
  }
  return hz >= 16000 * std::sqrt(2.0) ? Bands - 1 : -1;
}

// Energy per frame and band of one channel: energy[frame * Bands + band].
std::vector<double> BandEnergies(const std::vector<int16_t>& samples, int channel, size_t frames) {
  std::vector<double> energy(frames * Bands, 0.0);
  std::vector<std::complex<double>> a(Frame);
  for (size_t f = 0; f < frames; ++f) {
    for (int i = 0; i < Frame; ++i) {
      double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / Frame);
      a[i] = samples[2 * (f * Frame + i) + channel] / 32768.0 * window;
    }
    Fft(a);
    for (int k = 1; k < Frame / 2; ++k) {
      int band = BandOf(k);
      if (band >= 0) energy[f * Bands + band] += std::norm(a[k]) / (Frame * Frame);
    }
  }
  return energy;
}

double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
  double mx = 0, my = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= static_cast<double>(x.size());
  my /= static_cast<double>(y.size());
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s first.wav second.wav\n", argv[0]);
    return 2;
  }
  std::vector<int16_t> first = ReadWav(argv[1]);
  std::vector<int16_t> second = ReadWav(argv[2]);
  const size_t frames = std::min(first.size(), second.size()) / 2 / Frame;
  if (frames < 2) {
    std::fprintf(stderr, "%s: need two 16-bit stereo 44100 Hz WAV files of some length\n", argv[0]);
    return 1;
  }
  std::vector<double> dbFirst[Bands], dbSecond[Bands];
  double share[Bands] = {};
  double total = 0;
  for (int channel = 0; channel < 2; ++channel) {
    std::vector<double> e1 = BandEnergies(first, channel, frames);
    std::vector<double> e2 = BandEnergies(second, channel, frames);
    for (size_t f = 0; f < frames; ++f) {
      for (int b = 0; b < Bands; ++b) {
        double a = e1[f * Bands + b], c = e2[f * Bands + b];
        dbFirst[b].push_back(10 * std::log10(a + Floor));
        dbSecond[b].push_back(10 * std::log10(c + Floor));
        share[b] += a + c;
        total += a + c;
      }
    }
  }
  double weighted = 0;
  double r[Bands];
  for (int b = 0; b < Bands; ++b) {
    r[b] = Correlation(dbFirst[b], dbSecond[b]);
    share[b] = total > 0 ? share[b] / total : 0;
    weighted += r[b] * share[b];
  }
  std::printf("%.4f\n", weighted);
  for (int b = 0; b < Bands; ++b) std::printf("%g %.4f %.4f\n", 31.25 * std::pow(2.0, b), r[b], share[b]);
  return 0;
}
