// The default skin. Everything a person may want to change is at the top of
// this file: the sizes, the palette, the pixel art and the picture names.
// The painters below them only place those pieces on the sprite sheets.
#include "default_skin.hpp"

#include "default_tune.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skingen {
namespace {

// ---------------------------------------------------------------- palette

constexpr Rgb kFrameBase{60, 90, 140};
constexpr Rgb kFrameLight{125, 156, 208};
constexpr Rgb kFrameShadow{36, 56, 90};
constexpr Rgb kOutline{18, 26, 44};
constexpr Rgb kFieldLine{24, 34, 56};  // the field colour shows as a line above and right of the field

constexpr Rgb kCovered{150, 164, 186};
constexpr Rgb kCoveredLight{226, 232, 240};
constexpr Rgb kCoveredShadow{84, 96, 120};
constexpr Rgb kHover{188, 202, 224};
constexpr Rgb kHoverLight{246, 249, 253};
constexpr Rgb kHoverShadow{104, 118, 144};
constexpr Rgb kOpen{212, 217, 226};
constexpr Rgb kOpenGrid{140, 150, 166};
constexpr Rgb kFlagCloth{220, 32, 32};
constexpr Rgb kFlagPole{28, 28, 32};
constexpr Rgb kQuestionInk{24, 44, 120};
constexpr Rgb kMineBody{20, 20, 24};
constexpr Rgb kMineShine{236, 236, 236};

// The classic number colours, for 1 to 8 mines around a cell.
constexpr Rgb kNumberColors[8] = {
    {20, 40, 230},   // 1 blue
    {0, 128, 0},     // 2 green
    {220, 0, 0},     // 3 red
    {0, 0, 128},     // 4 navy
    {128, 0, 0},     // 5 maroon
    {0, 128, 128},   // 6 teal
    {0, 0, 0},       // 7 black
    {128, 128, 128}, // 8 grey
};

constexpr Rgb kButtonBase[3] = {{52, 80, 128}, {84, 120, 180}, {36, 58, 96}};  // normal, hovered, pressed
constexpr Rgb kCloseBase[3] = {{52, 80, 128}, {196, 56, 56}, {150, 36, 36}};
constexpr Rgb kButtonLight{130, 162, 214};
constexpr Rgb kButtonShadow{24, 38, 64};
constexpr Rgb kButtonGlyph{236, 241, 250};
constexpr Rgb kSmileyFace{250, 212, 64};
constexpr Rgb kSmileyInk{44, 32, 8};

constexpr Rgb kTitleTop{96, 132, 194};
constexpr Rgb kTitleBottom{44, 68, 112};
constexpr Rgb kTitleHighlight{156, 186, 234};

constexpr Rgb kLogoLetter{240, 192, 64};
constexpr Rgb kLogoShine{255, 250, 224};
constexpr Rgb kLogoOrb{196, 48, 40};

constexpr Rgb kDigitLit{255, 212, 80};
constexpr Rgb kDigitEdge{16, 20, 32};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// ---------------------------------------------------------------- sizes

// The bottom band is as high as the edges, and the clock and counter digits
// (14 high, ending 3 pixels above the window's bottom) must sit in it rather
// than under the field, so edges are 18 high. The frame is copied to the
// screen from that height down, beside the buttons only above it, so the
// control buttons are exactly as high: nothing repaints over them and no
// strip under them is left out. The logo shows from there down, which is
// why the title band is 32 high.
constexpr SkinMetrics kMetrics{
    .backgroundColor = ColorRef(kFrameBase),
    .fieldColor = ColorRef(kFieldLine),
    .cellWidth = 16,
    .cellHeight = 16,
    .buttonWidth = 16,
    .buttonHeight = 18,
    .edgeWidth = 8,
    .edgeHeight = 18,
    .cornerOrnamentWidth = 20,
    .topOrnamentWidth = 10,
    .ornamentHeight = 18,
    .logoWidth = 60,
    .logoHeight = 32,
    .logoFrames = 6,
    .logoAnimated = 1,
    .titleTileWidth = 16,
    .titleHeight = 32,
    .digitWidth = 10,
    .digitHeight = 14,
};

// Sheet order is fixed by the game; the names are ours.
const PictureNames kPictureNames = {"\\cells.bmp", "\\buttons.bmp", "\\edges.bmp", "\\ornaments.bmp",
                                    "\\logo.bmp",  "\\title.bmp",   "\\digits.bmp"};

constexpr int kCellColumns = 13;
constexpr int kDigitPieces = 11;  // 0-9 and the colon

// ---------------------------------------------------------------- pixel art

// Numbers on uncovered cells, 7 x 10, two-pixel strokes.
const std::vector<std::string_view> kCellNumbers[8] = {
    {"...##..", "..###..", ".####..", "...##..", "...##..", "...##..", "...##..", "...##..", "...##..", ".######"},
    {".#####.", "##...##", ".....##", ".....##", "....##.", "...##..", "..##...", ".##....", "##.....", "#######"},
    {".#####.", "##...##", ".....##", ".....##", "..####.", ".....##", ".....##", ".....##", "##...##", ".#####."},
    {"....##.", "...###.", "..####.", ".##.##.", "##..##.", "#######", "....##.", "....##.", "....##.", "....##."},
    {"#######", "##.....", "##.....", "######.", ".....##", ".....##", ".....##", ".....##", "##...##", ".#####."},
    {"..####.", ".##....", "##.....", "##.....", "######.", "##...##", "##...##", "##...##", "##...##", ".#####."},
    {"#######", ".....##", ".....##", "....##.", "....##.", "...##..", "...##..", "..##...", "..##...", "..##..."},
    {".#####.", "##...##", "##...##", "##...##", ".#####.", "##...##", "##...##", "##...##", "##...##", ".#####."},
};

// The question mark on a covered cell, 7 x 10 like the numbers.
const std::vector<std::string_view> kQuestionMark = {
    ".#####.", "##...##", ".....##", ".....##", "....##.", "...##..", "...##..", ".......", "...##..", "...##..",
};

// The credits font: 46 glyphs of 6 x 6, the sixth column left dark as the
// gap between letters. Order: 0-9, A-Z, then . , : ( ) = - / \ |
const std::array<GlyphArt, kGlyphCount> kFont = {{
    {".###.", "#..##", "#.#.#", "##..#", "#...#", ".###."},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", ".###."},  // 1
    {".###.", "#...#", "...#.", "..#..", ".#...", "#####"},  // 2
    {"####.", "....#", ".###.", "....#", "....#", "####."},  // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#."},  // 4
    {"#####", "#....", "####.", "....#", "#...#", ".###."},  // 5
    {".###.", "#....", "####.", "#...#", "#...#", ".###."},  // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#..."},  // 7
    {".###.", "#...#", ".###.", "#...#", "#...#", ".###."},  // 8
    {".###.", "#...#", "#...#", ".####", "....#", ".###."},  // 9
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#"},  // A
    {"####.", "#...#", "####.", "#...#", "#...#", "####."},  // B
    {".###.", "#...#", "#....", "#....", "#...#", ".###."},  // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "####."},  // D
    {"#####", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#####", "#....", "####.", "#....", "#....", "#...."},  // F
    {".###.", "#....", "#.###", "#...#", "#...#", ".###."},  // G
    {"#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // H
    {".###.", "..#..", "..#..", "..#..", "..#..", ".###."},  // I
    {"..###", "...#.", "...#.", "...#.", "#..#.", ".##.."},  // J
    {"#...#", "#..#.", "###..", "#..#.", "#...#", "#...#"},  // K
    {"#....", "#....", "#....", "#....", "#....", "#####"},  // L
    {"#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#....", "#...."},  // P
    {".###.", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},  // Q
    {"####.", "#...#", "#...#", "####.", "#..#.", "#...#"},  // R
    {".####", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // U
    {"#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},  // V
    {"#...#", "#...#", "#...#", "#.#.#", "##.##", "#...#"},  // W
    {"#...#", ".#.#.", "..#..", "..#..", ".#.#.", "#...#"},  // X
    {"#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},  // Y
    {"#####", "...#.", "..#..", ".#...", "#....", "#####"},  // Z
    // A space draws this glyph too, so it is a single quiet dot.
    {".....", ".....", ".....", ".....", ".....", "..#.."},  // .
    {".....", ".....", ".....", ".....", "..#..", ".#..."},  // ,
    {".....", "..#..", ".....", ".....", "..#..", "....."},  // :
    {"...#.", "..#..", "..#..", "..#..", "..#..", "...#."},  // (
    {".#...", "..#..", "..#..", "..#..", "..#..", ".#..."},  // )
    {".....", "#####", ".....", "#####", ".....", "....."},  // =
    {".....", ".....", "#####", ".....", ".....", "....."},  // -
    {"....#", "...#.", "..#..", "..#..", ".#...", "#...."},  // /
    {"#....", ".#...", "..#..", "..#..", "...#.", "....#"},  // backslash
    {"..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // |
}};

// The logo's word, drawn with the credits font at twice the size.
constexpr std::string_view kLogoWord = "QRB";

// Seven-segment digits, 10 x 14: each segment is a rectangle x, y, w, h;
// one pixel all round stays free for the dark outline.
struct Segment {
  int x, y, width, height;
};
constexpr Segment kSegments[7] = {
    {3, 1, 4, 2},   // a: top
    {7, 2, 2, 5},   // b: upper right
    {7, 7, 2, 5},   // c: lower right
    {3, 11, 4, 2},  // d: bottom
    {1, 7, 2, 5},   // e: lower left
    {1, 2, 2, 5},   // f: upper left
    {3, 6, 4, 2},   // g: middle
};
constexpr const char* kDigitSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                            "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
constexpr Segment kColonDots[2] = {{4, 4, 2, 2}, {4, 8, 2, 2}};

// ---------------------------------------------------------------- painters

int Size(uint32_t pixels) { return static_cast<int>(pixels); }

void PaintCovered(Image& sheet, int x, Rgb base, Rgb light, Rgb shadow) {
  const int w = Size(kMetrics.cellWidth), h = Size(kMetrics.cellHeight);
  FillRect(sheet, x, 0, w, h, base);
  Bevel(sheet, x, 0, w, h, light, shadow, 2);
}

void PaintOpen(Image& sheet, int x) {
  const int w = Size(kMetrics.cellWidth), h = Size(kMetrics.cellHeight);
  FillRect(sheet, x, 0, w, h, kOpen);
  // A grid line on the top and left of every cell draws the whole grid.
  FillRect(sheet, x, 0, w, 1, kOpenGrid);
  FillRect(sheet, x, 0, 1, h, kOpenGrid);
}

void PaintFlag(Image& sheet, int x) {
  constexpr int kClothLengths[5] = {2, 4, 6, 4, 2};
  for (int row = 0; row < 5; ++row) FillRect(sheet, x + 8 - kClothLengths[row], 3 + row, kClothLengths[row], 1, kFlagCloth);
  FillRect(sheet, x + 8, 3, 1, 9, kFlagPole);
  FillRect(sheet, x + 6, 11, 5, 1, kFlagPole);
  FillRect(sheet, x + 4, 12, 9, 1, kFlagPole);
}

void PaintMine(Image& sheet, int x) {
  FillRect(sheet, x + 7, 2, 2, 12, kMineBody);
  FillRect(sheet, x + 2, 7, 12, 2, kMineBody);
  DrawLine(sheet, x + 4, 3, x + 12, 11, kMineBody);
  DrawLine(sheet, x + 3, 4, x + 11, 12, kMineBody);
  DrawLine(sheet, x + 11, 3, x + 3, 11, kMineBody);
  DrawLine(sheet, x + 12, 4, x + 4, 12, kMineBody);
  FillDisc(sheet, x + 8.0, 8.0, 4.3, kMineBody);
  FillRect(sheet, x + 5, 5, 2, 2, kMineShine);
}

Image PaintCells() {
  const int w = Size(kMetrics.cellWidth);
  Image sheet = MakeImage(kCellColumns * w, Size(kMetrics.cellHeight), kOpen);
  PaintCovered(sheet, 0 * w, kCovered, kCoveredLight, kCoveredShadow);
  PaintCovered(sheet, 1 * w, kHover, kHoverLight, kHoverShadow);
  PaintCovered(sheet, 2 * w, kCovered, kCoveredLight, kCoveredShadow);
  PaintFlag(sheet, 2 * w);
  for (int column = 4; column <= kCellColumns; ++column) PaintOpen(sheet, (column - 1) * w);
  for (int count = 1; count <= 8; ++count)
    DrawArt(sheet, (count + 3) * w + 5, 4, kCellNumbers[count - 1], kNumberColors[count - 1]);
  PaintMine(sheet, 12 * w);
  return sheet;
}

// The question-mark looks: the covered and the hover look, each with its "?".
Image PaintQuestionMarks() {
  const int w = Size(kMetrics.cellWidth);
  Image sheet = MakeImage(2 * w, Size(kMetrics.cellHeight), kOpen);
  PaintCovered(sheet, 0 * w, kCovered, kCoveredLight, kCoveredShadow);
  PaintCovered(sheet, 1 * w, kHover, kHoverLight, kHoverShadow);
  for (int look = 0; look < 2; ++look) DrawArt(sheet, look * w + 5, 4, kQuestionMark, kQuestionInk);
  return sheet;
}

// Glyphs of the four control buttons, 16 x 16 from (x, y), moved by o
// (pressed: 1).
void PaintButtonGlyph(Image& sheet, int x, int y, int kind, int o) {
  x += o;
  y += o;
  switch (kind) {
    case 1:  // menu: three bars
      for (int bar = 0; bar < 3; ++bar) FillRect(sheet, x + 4, y + 4 + 3 * bar, 8, 2, kButtonGlyph);
      break;
    case 2:  // minimise: one bar at the bottom
      FillRect(sheet, x + 4, y + 10, 8, 2, kButtonGlyph);
      break;
    case 3:  // close: a cross of two-pixel strokes
      DrawLine(sheet, x + 4, y + 4, x + 11, y + 11, kButtonGlyph);
      DrawLine(sheet, x + 5, y + 4, x + 11, y + 10, kButtonGlyph);
      DrawLine(sheet, x + 4, y + 5, x + 10, y + 11, kButtonGlyph);
      DrawLine(sheet, x + 11, y + 4, x + 4, y + 11, kButtonGlyph);
      DrawLine(sheet, x + 10, y + 4, x + 4, y + 10, kButtonGlyph);
      DrawLine(sheet, x + 11, y + 5, x + 5, y + 11, kButtonGlyph);
      break;
    default:  // new game: a smiling face
      FillDisc(sheet, x + 8.0, y + 8.0, 6.2, kSmileyInk);
      FillDisc(sheet, x + 8.0, y + 8.0, 5.2, kSmileyFace);
      FillRect(sheet, x + 5, y + 5, 2, 2, kSmileyInk);
      FillRect(sheet, x + 9, y + 5, 2, 2, kSmileyInk);
      SetPixel(sheet, x + 4, y + 9, kSmileyInk);
      SetPixel(sheet, x + 11, y + 9, kSmileyInk);
      SetPixel(sheet, x + 5, y + 10, kSmileyInk);
      SetPixel(sheet, x + 10, y + 10, kSmileyInk);
      FillRect(sheet, x + 6, y + 11, 4, 1, kSmileyInk);
      break;
  }
}

Image PaintButtons() {
  const int w = Size(kMetrics.buttonWidth), h = Size(kMetrics.buttonHeight);
  Image sheet = MakeImage(4 * w, 3 * h, kOutline);
  for (int kind = 1; kind <= 4; ++kind)
    for (int row = 1; row <= 3; ++row) {
      const int x = (kind - 1) * w, y = (row - 1) * h;
      const bool pressed = row == 3;
      const Rgb base = kind == 3 ? kCloseBase[row - 1] : kButtonBase[row - 1];
      FillRect(sheet, x, y, w, h, kOutline);
      FillRect(sheet, x + 1, y + 1, w - 2, h - 2, base);
      if (pressed)
        Bevel(sheet, x + 1, y + 1, w - 2, h - 2, kButtonShadow, kButtonLight, 1);
      else
        Bevel(sheet, x + 1, y + 1, w - 2, h - 2, kButtonLight, kButtonShadow, 1);
      PaintButtonGlyph(sheet, x + (w - 16) / 2, y + (h - 16) / 2, kind, pressed ? 1 : 0);
    }
  return sheet;
}

// Colour of the left, bottom and right edges across their thickness. The
// outer side is a raised rim, the side next to the field a sunken well.
Rgb LeftEdge(int x) {
  constexpr Rgb kColumns[8] = {kOutline, kFrameLight, kFrameBase, kFrameBase,
                               kFrameBase, kFrameBase, kFrameShadow, kOutline};
  return kColumns[x];
}
Rgb RightEdge(int x) {
  constexpr Rgb kColumns[8] = {kFrameLight, kFrameBase, kFrameBase, kFrameBase,
                               kFrameBase, kFrameBase, kFrameShadow, kOutline};
  return kColumns[x];
}
Rgb BottomEdge(int y, int height) {
  if (y == height - 1) return kOutline;
  if (y == height - 2) return kFrameShadow;
  if (y == 0) return kFrameLight;
  return kFrameBase;
}

Image PaintEdges() {
  const int w = Size(kMetrics.edgeWidth), h = Size(kMetrics.edgeHeight);
  static_assert(kMetrics.edgeWidth == 8, "LeftEdge and RightEdge give the colours of 8 columns");
  Image sheet = MakeImage(5 * w, h, kFrameBase);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      SetPixel(sheet, 0 * w + x, y, LeftEdge(x));
      SetPixel(sheet, 2 * w + x, y, BottomEdge(y, h));
      SetPixel(sheet, 4 * w + x, y, RightEdge(x));
      // Corners: the outer rims of both sides meet; inside them, plain frame.
      Rgb leftCorner = kFrameBase;
      if (x == 0 || y == h - 1) leftCorner = kOutline;
      else if (y == h - 2) leftCorner = kFrameShadow;
      else if (x == 1) leftCorner = kFrameLight;
      SetPixel(sheet, 1 * w + x, y, leftCorner);
      Rgb rightCorner = kFrameBase;
      if (x == w - 1 || y == h - 1) rightCorner = kOutline;
      else if (x == w - 2 || y == h - 2) rightCorner = kFrameShadow;
      else if (x == 0 || y == 0) rightCorner = kFrameLight;
      SetPixel(sheet, 3 * w + x, y, rightCorner);
    }
  return sheet;
}

void PaintRivet(Image& image, double cx, double cy) {
  FillDisc(image, cx, cy, 2.3, kOutline);
  FillDisc(image, cx - 0.4, cy - 0.4, 1.5, kFrameLight);
  SetPixel(image, static_cast<int>(cx) - 1, static_cast<int>(cy) - 1, kWhite);
}

// One row of the title band: a vertical gradient with a lit top row and a
// dark bottom row.
Rgb TitleRow(int y) {
  const int h = Size(kMetrics.titleHeight);
  if (y == 0) return kTitleHighlight;
  if (y == h - 1) return kOutline;
  return Mix(kTitleTop, kTitleBottom, static_cast<double>(y - 1) / (h - 3));
}

// The title band with a faint diagonal hatch every 8 pixels; the tile is a
// multiple of 8 wide, so the hatch runs on across tiles without a seam.
void PaintTitleBand(Image& image, int x0, int y0, int width) {
  const int h = Size(kMetrics.titleHeight);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < width; ++x) {
      Rgb color = TitleRow(y);
      if (y > 1 && y < h - 2 && (x + y) % 8 == 0) color = Mix(color, kWhite, 0.12);
      SetPixel(image, x0 + x, y0 + y, color);
    }
}

Image PaintTitleTile() {
  static_assert(kMetrics.titleTileWidth % 8 == 0, "the hatch repeats every 8 pixels");
  Image tile = MakeImage(Size(kMetrics.titleTileWidth), Size(kMetrics.titleHeight), kFrameBase);
  PaintTitleBand(tile, 0, 0, tile.width);
  return tile;
}

Image PaintOrnaments() {
  const int h = Size(kMetrics.ornamentHeight);
  const int cw = Size(kMetrics.cornerOrnamentWidth), tw = Size(kMetrics.topOrnamentWidth);
  Image sheet = MakeImage(std::max(cw, tw), 2 * h, kFrameBase);

  // Bottom right: a plate over the corner with a rivet and a grip of three
  // ridges, rimmed like the edges it sits on.
  FillRect(sheet, 0, 0, cw, 1, kFrameLight);
  FillRect(sheet, cw - 2, 0, 1, h, kFrameShadow);
  FillRect(sheet, 0, h - 2, cw, 1, kFrameShadow);
  FillRect(sheet, cw - 1, 0, 1, h, kOutline);
  FillRect(sheet, 0, h - 1, cw, 1, kOutline);
  for (int d = 4; d <= 12; d += 4) {
    DrawLine(sheet, cw - 3 - d, h - 3, cw - 3, h - 3 - d, kFrameLight);
    DrawLine(sheet, cw - 2 - d, h - 3, cw - 3, h - 2 - d, kOutline);
  }
  PaintRivet(sheet, 5.0, 8.0);

  // Top: an end cap between the logo and the title band.
  PaintTitleBand(sheet, 0, h, tw);
  FillRect(sheet, 1, h + 1, tw - 2, h - 2, kFrameBase);
  Bevel(sheet, 1, h + 1, tw - 2, h - 2, kFrameLight, kFrameShadow, 1);
  FillRect(sheet, 0, h, 1, h, kOutline);
  FillRect(sheet, tw - 1, h, 1, h, kOutline);
  FillRect(sheet, 0, 2 * h - 1, tw, 1, kOutline);
  PaintRivet(sheet, tw / 2.0, h + h / 2.0);
  return sheet;
}

int GlyphIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return 10 + (c - 'A');
}

// The logo: an orb and the word on the title band. Over the frames a shine
// sweeps across the letters and the orb's highlight goes once round it.
Image PaintLogo() {
  const int w = Size(kMetrics.logoWidth), h = Size(kMetrics.logoHeight), frames = Size(kMetrics.logoFrames);
  Image sheet = MakeImage(w, h * frames, kFrameBase);
  for (int frame = 0; frame < frames; ++frame) {
    Image logo = MakeImage(w, h, kFrameBase);
    PaintTitleBand(logo, 0, 0, w);
    FillRect(logo, 0, 0, 1, h, kOutline);

    const double orbX = 10.0, orbY = 25.0;
    FillDisc(logo, orbX, orbY, 6.4, kOutline);
    FillDisc(logo, orbX, orbY, 5.4, kLogoOrb);
    const double angle = 2 * std::numbers::pi * frame / frames - 2.3;
    const double spotX = orbX + 2.4 * std::cos(angle), spotY = orbY + 2.4 * std::sin(angle);
    FillDisc(logo, spotX, spotY, 2.6, Mix(kLogoOrb, kWhite, 0.4));
    FillDisc(logo, spotX, spotY, 1.2, kWhite);

    // Letters: a dark outline one pixel round each stroke, then the strokes.
    constexpr int kScale = 2, kTop = 19, kLeft = 20, kAdvance = 12;
    Image ink = MakeImage(w, h, kBlack);
    for (size_t i = 0; i < kLogoWord.size(); ++i) {
      const GlyphArt& glyph = kFont[GlyphIndex(kLogoWord[i])];
      DrawArt(ink, kLeft + static_cast<int>(i) * kAdvance, kTop, {glyph.begin(), glyph.end()}, kWhite, kScale);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (PixelAt(ink, x, y) == kWhite)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) SetPixel(logo, x + dx, y + dy, kOutline);
    const int shine = 4 + 8 * frame;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (PixelAt(ink, x, y) == kWhite) {
          const int band = x - y / 2 - shine;
          SetPixel(logo, x, y, band >= 0 && band < 4 ? kLogoShine : kLogoLetter);
        }
    Blit(sheet, 0, frame * h, logo);
  }
  return sheet;
}

// Digits for the clock and the counter: the image in the upper half, its
// mask below. Lit segments and their outline show; everywhere else the mask
// is white and the image black, so the frame underneath stays.
Image PaintDigits() {
  const int w = Size(kMetrics.digitWidth), h = Size(kMetrics.digitHeight);
  Image sheet = MakeImage(kDigitPieces * w, 2 * h, kBlack);
  for (int piece = 0; piece < kDigitPieces; ++piece) {
    Image lit = MakeImage(w, h, kBlack);
    if (piece < 10) {
      for (const char* s = kDigitSegments[piece]; *s; ++s) {
        const Segment& segment = kSegments[*s - 'a'];
        FillRect(lit, segment.x, segment.y, segment.width, segment.height, kWhite);
      }
    } else {
      for (const Segment& dot : kColonDots) FillRect(lit, dot.x, dot.y, dot.width, dot.height, kWhite);
    }
    const int x0 = piece * w;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            near = near || (nx >= 0 && ny >= 0 && nx < w && ny < h && PixelAt(lit, nx, ny) == kWhite);
          }
        const bool on = PixelAt(lit, x, y) == kWhite;
        SetPixel(sheet, x0 + x, y, on ? kDigitLit : near ? kDigitEdge : kBlack);
        SetPixel(sheet, x0 + x, h + y, near ? kBlack : kWhite);
      }
  }
  return sheet;
}

// ---------------------------------------------------------------- model

// The credits model: a sea mine. A ball of points on a golden-angle spiral,
// horns along the three axes and the eight diagonals, and a belt round the
// middle so the turning is easy to follow. Units are the game's before its
// 2.5 x scale; the farthest points (the horn tips) are 18 from the centre,
// 45 pixels once scaled, so the model stays inside the 110-pixel-high
// picture (centre row 50) at any angle.
std::vector<Point3> BuildMineModel() {
  constexpr int kBallPoints = 220;
  constexpr double kBallRadius = 12.0;
  constexpr double kHornRadii[4] = {13.5, 15.0, 16.5, 18.0};
  constexpr int kBeltPoints = 40;
  constexpr double kBeltRadius = 13.0;

  std::vector<Point3> points;
  auto add = [&points](double x, double y, double z) {
    points.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
  };
  const double goldenAngle = std::numbers::pi * (3.0 - std::sqrt(5.0));
  for (int i = 0; i < kBallPoints; ++i) {
    const double y = 1.0 - 2.0 * (i + 0.5) / kBallPoints;
    const double ring = std::sqrt(1.0 - y * y);
    const double a = goldenAngle * i;
    add(kBallRadius * ring * std::cos(a), kBallRadius * y, kBallRadius * ring * std::sin(a));
  }
  std::vector<std::array<double, 3>> horns = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const double d = 1.0 / std::sqrt(3.0);
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      for (int sz : {-1, 1}) horns.push_back({sx * d, sy * d, sz * d});
  for (const auto& horn : horns)
    for (double r : kHornRadii) add(horn[0] * r, horn[1] * r, horn[2] * r);
  for (int i = 0; i < kBeltPoints; ++i) {
    const double a = 2 * std::numbers::pi * i / kBeltPoints;
    add(kBeltRadius * std::cos(a), 0.0, kBeltRadius * std::sin(a));
  }
  return points;
}

}  // namespace

std::string FileName(const std::string& pictureName) {
  return pictureName.substr(pictureName.find_first_not_of('\\'));
}

const std::array<GlyphArt, kGlyphCount>& DefaultFontArt() { return kFont; }

std::vector<SkinFile> BuildDefaultSkin() {
  std::vector<SkinFile> files;
  files.push_back({"skin.dat", EncodeSkinDat(kMetrics, kPictureNames)});
  const Image pictures[kPictureCount] = {PaintCells(), PaintButtons(),  PaintEdges(), PaintOrnaments(),
                                         PaintLogo(),  PaintTitleTile(), PaintDigits()};
  for (int i = 0; i < kPictureCount; ++i) files.push_back({FileName(kPictureNames[i]), EncodeBmp(pictures[i])});
  files.push_back({kQuestionMarkFile, EncodeBmp(PaintQuestionMarks())});
  files.push_back({"font.bin", EncodeFont(kFont)});
  files.push_back({"model.bin", EncodeModel(BuildMineModel())});
  files.push_back({"music.xm", BuildDefaultTune()});
  return files;
}

}  // namespace skingen
