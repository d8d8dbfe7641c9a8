// Draws the program's icon (a mine on a raised tile, at 16 and 32 pixels)
// and writes it as an .ico file: icongen <output.ico>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// One icon size, drawn from distances so both sizes share one description.
std::vector<Rgba> DrawIcon(int size) {
  std::vector<Rgba> pixels(static_cast<size_t>(size) * size);
  const double s = size;
  const double centre = (s - 1) / 2.0;
  const double bodyRadius = s * 0.26;
  const double spikeReach = s * 0.40;
  const double bevel = s >= 32 ? 2 : 1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgba colour{0xB8, 0xC4, 0xD0, 0xFF};  // tile face
      if (x < bevel || y < bevel) colour = {0xF4, 0xF8, 0xFC, 0xFF};
      if (x >= size - bevel || y >= size - bevel) colour = {0x5A, 0x66, 0x78, 0xFF};
      const double dx = x - centre;
      const double dy = y - centre;
      const double distance = std::sqrt(dx * dx + dy * dy);
      // Eight spikes: along the axes and the diagonals.
      const bool onAxis = std::fabs(dx) < s / 32.0 + 0.5 || std::fabs(dy) < s / 32.0 + 0.5;
      const bool onDiagonal = std::fabs(std::fabs(dx) - std::fabs(dy)) < s / 24.0 + 0.5;
      if ((onAxis || onDiagonal) && distance <= spikeReach) colour = {0x10, 0x12, 0x18, 0xFF};
      if (distance <= bodyRadius) colour = {0x10, 0x12, 0x18, 0xFF};
      const double hx = dx + bodyRadius * 0.35;
      const double hy = dy + bodyRadius * 0.35;
      if (std::sqrt(hx * hx + hy * hy) <= bodyRadius * 0.28) colour = {0xFF, 0xFF, 0xFF, 0xFF};
      pixels[static_cast<size_t>(y) * size + x] = colour;
    }
  }
  return pixels;
}

void PutWord(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> IconImage(int size) {
  std::vector<uint8_t> image;
  const uint32_t maskRow = static_cast<uint32_t>((size + 31) / 32 * 4);
  PutWord(image, 40, 4);
  PutWord(image, static_cast<uint32_t>(size), 4);
  PutWord(image, static_cast<uint32_t>(size * 2), 4);  // image and mask
  PutWord(image, 1, 2);
  PutWord(image, 32, 2);
  PutWord(image, 0, 4);
  PutWord(image, static_cast<uint32_t>(size * size * 4) + maskRow * size, 4);
  PutWord(image, 0, 4);
  PutWord(image, 0, 4);
  PutWord(image, 0, 4);
  PutWord(image, 0, 4);
  const std::vector<Rgba> pixels = DrawIcon(size);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const Rgba& p = pixels[static_cast<size_t>(y) * size + x];
      image.insert(image.end(), {p.b, p.g, p.r, p.a});
    }
  }
  image.insert(image.end(), static_cast<size_t>(maskRow) * size, 0);  // opaque everywhere
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen <output.ico>\n");
    return 2;
  }
  const int sizes[] = {32, 16};
  std::vector<std::vector<uint8_t>> images;
  for (int size : sizes) images.push_back(IconImage(size));
  std::vector<uint8_t> file;
  PutWord(file, 0, 2);
  PutWord(file, 1, 2);
  PutWord(file, static_cast<uint32_t>(images.size()), 2);
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    file.push_back(static_cast<uint8_t>(sizes[i]));
    file.push_back(static_cast<uint8_t>(sizes[i]));
    file.push_back(0);
    file.push_back(0);
    PutWord(file, 1, 2);
    PutWord(file, 32, 2);
    PutWord(file, static_cast<uint32_t>(images[i].size()), 4);
    PutWord(file, offset, 4);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "icongen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
