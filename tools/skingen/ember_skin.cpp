// The ember skin: charcoal and glowing orange, larger cells cut like gems,
// glowing block digits, a flickering logo, a bold credits font, a ring for the
// credits model and a faster tune in D minor. Sizes, palette and art first;
// the painters below only place them on the sheets.
#include <cmath>
#include <numbers>

#include "default_skin.hpp"
#include "default_tune.hpp"

namespace skingen {
namespace {

// ---------------------------------------------------------------- palette

constexpr Rgb kCharcoal{42, 34, 32};
constexpr Rgb kSoot{20, 16, 16};
constexpr Rgb kAsh{92, 76, 70};
constexpr Rgb kGlow{255, 140, 40};
constexpr Rgb kGlowDeep{180, 64, 20};
constexpr Rgb kSpark{255, 232, 150};

constexpr Rgb kGem{74, 58, 54};
constexpr Rgb kGemHover{104, 80, 70};
constexpr Rgb kOpen{30, 26, 26};
constexpr Rgb kOpenGrid{56, 46, 44};

constexpr Rgb kNumberColors[8] = {
    {255, 200, 80}, {255, 150, 40}, {255, 96, 48}, {240, 60, 80},
    {210, 60, 160}, {150, 90, 230}, {120, 160, 255}, {230, 230, 230},
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// ---------------------------------------------------------------- sizes

// Buttons and edges are equally high, and the 16-pixel digits end three
// pixels above the window's bottom, inside the 20-pixel bottom band.
constexpr SkinMetrics kMetrics{
    .backgroundColor = ColorRef(kCharcoal),
    .fieldColor = ColorRef(kGlowDeep),
    .cellWidth = 18,
    .cellHeight = 18,
    .buttonWidth = 18,
    .buttonHeight = 20,
    .edgeWidth = 10,
    .edgeHeight = 20,
    .cornerOrnamentWidth = 24,
    .topOrnamentWidth = 12,
    .ornamentHeight = 20,
    .logoWidth = 64,
    .logoHeight = 36,
    .logoFrames = 8,
    .logoAnimated = 1,
    .titleTileWidth = 12,
    .titleHeight = 36,
    .digitWidth = 11,
    .digitHeight = 16,
};

const PictureNames kPictureNames = {"\\cells.bmp", "\\buttons.bmp", "\\edges.bmp", "\\ornaments.bmp",
                                    "\\logo.bmp",  "\\title.bmp",   "\\digits.bmp"};

constexpr int kCellColumns = 13;
constexpr int kDigitPieces = 11;

// ---------------------------------------------------------------- pixel art

// Dot-matrix characters, 5 x 7: the digits 0-9, then the colon.
const std::vector<std::string_view> kMatrix[kDigitPieces] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
    {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."},
};

// The logo's word, in the skin's bold font at twice the size.
constexpr std::string_view kLogoWord = "QX";

// ---------------------------------------------------------------- painters

int Size(uint32_t pixels) { return static_cast<int>(pixels); }

void PaintGem(Image& sheet, int x, Rgb face) {
  const int w = Size(kMetrics.cellWidth), h = Size(kMetrics.cellHeight);
  FillRect(sheet, x, 0, w, h, kSoot);
  FillRect(sheet, x + 1, 1, w - 2, h - 2, face);
  Bevel(sheet, x + 1, 1, w - 2, h - 2, Mix(face, kGlow, 0.45), Mix(face, kSoot, 0.6), 2);
  // Cut corners: the gem's facets.
  for (int i = 0; i < 3; ++i) {
    SetPixel(sheet, x + i, 2 - i, kSoot);
    SetPixel(sheet, x + w - 1 - i, 2 - i, kSoot);
    SetPixel(sheet, x + i, h - 3 + i, kSoot);
    SetPixel(sheet, x + w - 1 - i, h - 3 + i, kSoot);
  }
}

void PaintOpen(Image& sheet, int x) {
  const int w = Size(kMetrics.cellWidth), h = Size(kMetrics.cellHeight);
  FillRect(sheet, x, 0, w, h, kOpen);
  FillRect(sheet, x, 0, w, 1, kOpenGrid);
  FillRect(sheet, x, 0, 1, h, kOpenGrid);
}

void PaintFlame(Image& sheet, int x) {
  FillDisc(sheet, x + 9.0, 11.0, 4.2, kGlowDeep);
  FillDisc(sheet, x + 9.0, 11.5, 3.0, kGlow);
  for (int row = 0; row < 5; ++row) FillRect(sheet, x + 8 - row / 2, 3 + row, 2 + row, 1, kGlowDeep);
  FillDisc(sheet, x + 9.0, 12.5, 1.6, kSpark);
}

void PaintMine(Image& sheet, int x) {
  for (int ray = 0; ray < 8; ++ray) {
    const double a = ray * std::numbers::pi / 4;
    DrawLine(sheet, x + 9, 9, x + 9 + static_cast<int>(std::lround(7 * std::cos(a))),
             9 + static_cast<int>(std::lround(7 * std::sin(a))), kGlowDeep);
  }
  FillDisc(sheet, x + 9.0, 9.0, 4.6, kGlow);
  FillDisc(sheet, x + 8.0, 8.0, 1.6, kSpark);
}

Image PaintCells() {
  const int w = Size(kMetrics.cellWidth);
  Image sheet = MakeImage(kCellColumns * w, Size(kMetrics.cellHeight), kOpen);
  PaintGem(sheet, 0 * w, kGem);
  PaintGem(sheet, 1 * w, kGemHover);
  PaintGem(sheet, 2 * w, kGem);
  PaintFlame(sheet, 2 * w);
  for (int column = 4; column <= kCellColumns; ++column) PaintOpen(sheet, (column - 1) * w);
  // Numbers in the dot-matrix art, doubled across and one pixel a row.
  for (int count = 1; count <= 8; ++count)
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (kMatrix[count][row][col] == '#')
          FillRect(sheet, (count + 3) * w + 4 + 2 * col, 2 + 2 * row, 2, 2, kNumberColors[count - 1]);
  PaintMine(sheet, 12 * w);
  return sheet;
}

// The question-mark looks: the gem and the gem under the pointer, each with
// a glowing "?" inside the gem's bevel.
Image PaintQuestionMarks() {
  const std::vector<std::string_view> mark = {"..####..", ".##..##.", ".....##.", ".....##.", "....##..",
                                              "...##...", "...##...", "........", "...##...", "...##..."};
  const int w = Size(kMetrics.cellWidth);
  Image sheet = MakeImage(2 * w, Size(kMetrics.cellHeight), kOpen);
  PaintGem(sheet, 0 * w, kGem);
  PaintGem(sheet, 1 * w, kGemHover);
  for (int look = 0; look < 2; ++look) DrawArt(sheet, look * w + 5, 4, mark, kSpark);
  return sheet;
}

void PaintButtonGlyph(Image& sheet, int x, int y, int kind, Rgb ink) {
  switch (kind) {
    case 1:
      for (int dot = 0; dot < 3; ++dot) FillDisc(sheet, x + 4.5 + 4 * dot, y + 9.5, 1.5, ink);
      break;
    case 2:
      DrawLine(sheet, x + 5, y + 7, x + 9, y + 11, ink);
      DrawLine(sheet, x + 9, y + 11, x + 13, y + 7, ink);
      break;
    case 3:
      DrawLine(sheet, x + 5, y + 5, x + 12, y + 12, ink);
      DrawLine(sheet, x + 12, y + 5, x + 5, y + 12, ink);
      DrawLine(sheet, x + 6, y + 5, x + 13, y + 12, ink);
      DrawLine(sheet, x + 13, y + 5, x + 6, y + 12, ink);
      break;
    default:
      FillDisc(sheet, x + 9.0, y + 10.0, 5.0, ink);
      FillDisc(sheet, x + 9.0, y + 10.5, 3.0, kSoot);
      FillDisc(sheet, x + 9.0, y + 11.0, 1.5, ink);
      break;
  }
}

Image PaintButtons() {
  const int w = Size(kMetrics.buttonWidth), h = Size(kMetrics.buttonHeight);
  Image sheet = MakeImage(4 * w, 3 * h, kSoot);
  for (int kind = 1; kind <= 4; ++kind)
    for (int row = 1; row <= 3; ++row) {
      const int x = (kind - 1) * w, y = (row - 1) * h;
      const Rgb face = row == 1 ? kCharcoal : row == 2 ? kAsh : kGlowDeep;
      FillRect(sheet, x + 1, y + 1, w - 2, h - 2, face);
      FillRect(sheet, x + 1, y + h - 3, w - 2, 2, row == 1 ? kGlowDeep : kGlow);
      PaintButtonGlyph(sheet, x, y + (row == 3 ? 1 : 0), kind, row == 1 ? kGlow : kSpark);
    }
  return sheet;
}

// Across the edge's thickness, outside to inside: soot, a glowing seam, ash.
Rgb Across(int d, int thickness) {
  if (d == 0) return kSoot;
  if (d == thickness - 2) return kGlow;
  if (d == thickness - 1) return kSoot;
  return Mix(kCharcoal, kAsh, static_cast<double>(d) / thickness);
}

Image PaintEdges() {
  const int w = Size(kMetrics.edgeWidth), h = Size(kMetrics.edgeHeight);
  Image sheet = MakeImage(5 * w, h, kCharcoal);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      SetPixel(sheet, x, y, Across(x, w));
      SetPixel(sheet, 4 * w + x, y, Across(w - 1 - x, w));
      // The bottom band: its seam is on top, next to the field.
      SetPixel(sheet, 2 * w + x, y, Across(h - 1 - y, h));
      SetPixel(sheet, w + x, y, x == 0 || y == h - 1 ? kSoot : kCharcoal);
      SetPixel(sheet, 3 * w + x, y, x == w - 1 || y == h - 1 ? kSoot : kCharcoal);
    }
  return sheet;
}

Rgb TitleRow(int y) {
  const int h = Size(kMetrics.titleHeight);
  if (y == h - 1) return kSoot;
  if (y == h - 2) return kGlow;
  return Mix(Rgb{96, 30, 20}, kCharcoal, static_cast<double>(y) / (h - 2));
}

void PaintTitleBand(Image& image, int x0, int y0, int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(image, x0 + x, y0 + y, TitleRow(y));
}

Image PaintTitleTile() {
  Image tile = MakeImage(Size(kMetrics.titleTileWidth), Size(kMetrics.titleHeight), kCharcoal);
  PaintTitleBand(tile, 0, 0, tile.width, tile.height);
  // A spark every tile, low in the band.
  SetPixel(tile, 5, 24, kGlowDeep);
  return tile;
}

Image PaintOrnaments() {
  const int h = Size(kMetrics.ornamentHeight);
  const int cw = Size(kMetrics.cornerOrnamentWidth), tw = Size(kMetrics.topOrnamentWidth);
  Image sheet = MakeImage(cw > tw ? cw : tw, 2 * h, kCharcoal);
  // Bottom right: a banked coal.
  FillRect(sheet, 0, 0, cw, h, kCharcoal);
  FillRect(sheet, cw - 1, 0, 1, h, kSoot);
  FillRect(sheet, 0, h - 1, cw, 1, kSoot);
  FillDisc(sheet, cw / 2.0, h / 2.0, 6.5, kSoot);
  FillDisc(sheet, cw / 2.0, h / 2.0, 5.0, kGlowDeep);
  FillDisc(sheet, cw / 2.0 - 1, h / 2.0 - 1, 2.5, kGlow);
  // Top: a cap with a glowing slot.
  PaintTitleBand(sheet, 0, h, tw, h);
  FillRect(sheet, 0, h, 1, h, kSoot);
  FillRect(sheet, tw - 1, h, 1, h, kSoot);
  FillRect(sheet, tw / 2 - 1, h + 4, 2, h - 8, kGlow);
  return sheet;
}

int GlyphIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return 10 + (c - 'A');
}

// The bold font: every lit pixel also lights its right neighbour, which
// the sixth column of a glyph has room for.
std::array<GlyphArt, kGlyphCount> BoldFont(std::array<std::array<std::string, 6>, kGlyphCount>& storage) {
  std::array<GlyphArt, kGlyphCount> font{};
  const auto& plain = DefaultFontArt();
  for (int g = 0; g < kGlyphCount; ++g)
    for (int r = 0; r < 6; ++r) {
      std::string row(6, '.');
      for (size_t c = 0; c < plain[g][r].size(); ++c)
        if (plain[g][r][c] == '#') row[c] = row[c + 1] = '#';
      storage[g][r] = row;
      font[g][r] = storage[g][r];
    }
  return font;
}

// The logo: the word glowing on the title band; over the frames the glow
// flickers and a spark rises from the word and fades.
Image PaintLogo(const std::array<GlyphArt, kGlyphCount>& font) {
  const int w = Size(kMetrics.logoWidth), h = Size(kMetrics.logoHeight), frames = Size(kMetrics.logoFrames);
  Image sheet = MakeImage(w, h * frames, kCharcoal);
  constexpr double kFlicker[8] = {0.0, 0.35, 0.15, 0.6, 0.3, 0.8, 0.45, 0.2};
  for (int frame = 0; frame < frames; ++frame) {
    Image logo = MakeImage(w, h, kCharcoal);
    PaintTitleBand(logo, 0, 0, w, h);
    FillRect(logo, 0, 0, 1, h, kSoot);
    Image ink = MakeImage(w, h, kBlack);
    for (size_t i = 0; i < kLogoWord.size(); ++i) {
      const GlyphArt& glyph = font[GlyphIndex(kLogoWord[i])];
      DrawArt(ink, 12 + static_cast<int>(i) * 16, 19, {glyph.begin(), glyph.end()}, kWhite, 2);
    }
    const Rgb halo = Mix(kGlowDeep, kGlow, kFlicker[frame % 8]);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (PixelAt(ink, x, y) == kWhite)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) SetPixel(logo, x + dx, y + dy, halo);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (PixelAt(ink, x, y) == kWhite) SetPixel(logo, x, y, Mix(kGlow, kSpark, kFlicker[frame % 8]));
    const double sparkY = 30.0 - 3.0 * frame;
    FillDisc(logo, 52.0 + (frame % 2), sparkY, 1.4, Mix(kSpark, kCharcoal, static_cast<double>(frame) / frames));
    Blit(sheet, 0, frame * h, logo);
  }
  return sheet;
}

// Digits on the 5 x 7 grid, each lit dot a 2 x 2 block so the strokes join,
// in glow on a plate of soot that covers the whole piece: the frame behind
// does not show through, so the glow reads against the same dark every time.
Image PaintDigits() {
  const int w = Size(kMetrics.digitWidth), h = Size(kMetrics.digitHeight);
  Image sheet = MakeImage(kDigitPieces * w, 2 * h, kSoot);
  FillRect(sheet, 0, h, kDigitPieces * w, h, kBlack);
  for (int piece = 0; piece < kDigitPieces; ++piece)
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        if (kMatrix[piece][row][col] != '#') continue;
        FillRect(sheet, piece * w + 1 + 2 * col, 1 + 2 * row, 2, 2, kGlow);
      }
  return sheet;
}

// ---------------------------------------------------------------- model

// A ring with a twisted band wound round it: a torus knot over its torus.
// Units before the game's 2.5 x scale; the farthest point is 17 from the
// centre, 42.5 pixels scaled, inside the picture at any angle.
std::vector<Point3> BuildRingModel() {
  constexpr double kRing = 12.0, kTube = 5.0;
  std::vector<Point3> points;
  auto add = [&points](double x, double y, double z) {
    points.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
  };
  for (int i = 0; i < 36; ++i)
    for (int j = 0; j < 6; ++j) {
      const double u = 2 * std::numbers::pi * i / 36, v = 2 * std::numbers::pi * j / 6;
      add((kRing + 2.0 * std::cos(v)) * std::cos(u), 2.0 * std::sin(v), (kRing + 2.0 * std::cos(v)) * std::sin(u));
    }
  for (int i = 0; i < 120; ++i) {
    const double t = 2 * std::numbers::pi * i / 120;
    add((kRing + kTube * std::cos(5 * t)) * std::cos(2 * t), kTube * std::sin(5 * t),
        (kRing + kTube * std::cos(5 * t)) * std::sin(2 * t));
  }
  return points;
}

}  // namespace

std::vector<SkinFile> BuildEmberSkin() {
  std::array<std::array<std::string, 6>, kGlyphCount> storage;
  const std::array<GlyphArt, kGlyphCount> font = BoldFont(storage);
  std::vector<SkinFile> files;
  files.push_back({"skin.dat", EncodeSkinDat(kMetrics, kPictureNames)});
  const Image pictures[kPictureCount] = {PaintCells(),   PaintButtons(),   PaintEdges(), PaintOrnaments(),
                                         PaintLogo(font), PaintTitleTile(), PaintDigits()};
  for (int i = 0; i < kPictureCount; ++i) files.push_back({FileName(kPictureNames[i]), EncodeBmp(pictures[i])});
  files.push_back({kQuestionMarkFile, EncodeBmp(PaintQuestionMarks())});
  files.push_back({"font.bin", EncodeFont(font)});
  files.push_back({"model.bin", EncodeModel(BuildRingModel())});
  files.push_back({"music.xm", BuildEmberTune()});
  return files;
}

}  // namespace skingen
