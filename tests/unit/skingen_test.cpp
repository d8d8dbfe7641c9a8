#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "default_skin.hpp"
#include "support/memory_files.hpp"
#include "trackplay/module.hpp"
#include "skin_files.hpp"

namespace {

using skingen::Bytes;
using skingen::Image;
using skingen::Rgb;

uint32_t Read32(const Bytes& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes.at(offset + i);
  return value;
}

uint16_t Read16(const Bytes& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

// Reads back the only kind of BMP the skin uses, checking its header on the way.
Image DecodeBmp(const Bytes& bytes) {
  EXPECT_EQ(bytes.at(0), 'B');
  EXPECT_EQ(bytes.at(1), 'M');
  EXPECT_EQ(Read32(bytes, 2), bytes.size());
  EXPECT_EQ(Read32(bytes, 10), 54u);
  EXPECT_EQ(Read32(bytes, 14), 40u);
  EXPECT_EQ(Read16(bytes, 26), 1);
  EXPECT_EQ(Read16(bytes, 28), 24);
  EXPECT_EQ(Read32(bytes, 30), 0u);
  const int width = static_cast<int>(Read32(bytes, 18)), height = static_cast<int>(Read32(bytes, 22));
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  EXPECT_EQ(bytes.size(), 54 + stride * height);
  Image image = skingen::MakeImage(width, height, Rgb{});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + stride * (height - 1 - y) + 3 * static_cast<size_t>(x);
      skingen::SetPixel(image, x, y, Rgb{bytes.at(at + 2), bytes.at(at + 1), bytes.at(at)});
    }
  return image;
}

// One piece of a sheet, as a comparable pixel list.
std::vector<Rgb> Piece(const Image& sheet, int x0, int y0, int width, int height) {
  std::vector<Rgb> pixels;
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x) pixels.push_back(skingen::PixelAt(sheet, x, y));
  return pixels;
}

void ExpectAllDistinct(const std::vector<std::vector<Rgb>>& pieces, const char* what) {
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t j = i + 1; j < pieces.size(); ++j) EXPECT_NE(pieces[i], pieces[j]) << what << ' ' << i << " and " << j;
}

double MeanLuminance(const std::vector<Rgb>& pixels) {
  double sum = 0;
  for (Rgb p : pixels) sum += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
  return sum / static_cast<double>(pixels.size());
}

// ------------------------------------------------------------------ writers

TEST(SkinDatWriter, FieldsSitAtTheirOffsetsAndNamesChain) {
  skingen::SkinMetrics m{0x00332211, 0x00665544, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                         110,        111,        112, 113, 114, 115, 116, 117};
  const skingen::PictureNames names = {"\\a.bmp", "\\bb.bmp", "\\c", "\\dddd.bmp", "\\e.bmp", "\\ff.bmp", "\\g.bmp"};
  const Bytes file = skingen::EncodeSkinDat(m, names);

  EXPECT_EQ(Read32(file, 0), 0x00332211u);
  EXPECT_EQ(Read32(file, 4), 0x00665544u);
  for (size_t offset = skingen::kPictureSlotsOffset; offset < skingen::kCellWidthOffset; ++offset)
    EXPECT_EQ(file[offset], 0) << offset;
  const std::map<size_t, uint32_t> fields = {
      {36, 101},  {40, 102},  {44, 103},  {48, 104},  {52, 105},  {56, 106},  {60, 107},  {64, 108},  {68, 109},
      {72, 110},  {76, 111},  {80, 112},  {84, 113},  {88, 114},  {92, 115},  {96, 116},  {100, 117},
  };
  for (auto [offset, value] : fields) EXPECT_EQ(Read32(file, offset), value) << "offset " << offset;

  size_t start = skingen::kNamesOffset;
  for (int i = 0; i < skingen::kPictureCount; ++i) {
    const uint32_t length = Read32(file, skingen::kNameLengthsOffset + 4 * i);
    ASSERT_EQ(length, names[i].size()) << i;
    EXPECT_EQ(std::string(file.begin() + start, file.begin() + start + length), names[i]);
    EXPECT_EQ(file.at(start + length), 0) << "zero byte after name " << i;
    start += length + 1;
  }
  EXPECT_EQ(file.size(), start) << "nothing follows the seventh name";
}

TEST(SkinDatWriter, RefusesNamesThatCannotBeRead) {
  skingen::PictureNames names = {"\\a", "\\b", "\\c", "\\d", "\\e", "\\f", "\\g"};
  names[3] = "";
  EXPECT_THROW(skingen::EncodeSkinDat({}, names), std::invalid_argument);
  names[3] = std::string("\\x\0y", 4);
  EXPECT_THROW(skingen::EncodeSkinDat({}, names), std::invalid_argument);
}

TEST(BmpWriter, WritesHeaderAndBottomUpPaddedRows) {
  Image image = skingen::MakeImage(3, 2, Rgb{1, 2, 3});
  skingen::SetPixel(image, 0, 0, Rgb{10, 20, 30});  // top left
  skingen::SetPixel(image, 2, 1, Rgb{40, 50, 60});  // bottom right
  const Bytes file = skingen::EncodeBmp(image);

  // 3 pixels are 9 bytes, padded to 12 per row.
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  EXPECT_EQ(Read32(file, 2), 78u);
  EXPECT_EQ(Read32(file, 10), 54u);
  EXPECT_EQ(Read32(file, 14), 40u);
  EXPECT_EQ(Read32(file, 18), 3u);
  EXPECT_EQ(Read32(file, 22), 2u);
  EXPECT_EQ(Read16(file, 26), 1);
  EXPECT_EQ(Read16(file, 28), 24);
  EXPECT_EQ(Read32(file, 30), 0u);
  EXPECT_EQ(Read32(file, 34), 24u);
  EXPECT_EQ(Read32(file, 38), 3780u);
  EXPECT_EQ(Read32(file, 42), 3780u);
  EXPECT_EQ(Read32(file, 46), 0u);
  EXPECT_EQ(Read32(file, 50), 0u);
  // The bottom row comes first, in blue-green-red order.
  EXPECT_EQ(file[54 + 6], 60);
  EXPECT_EQ(file[54 + 7], 50);
  EXPECT_EQ(file[54 + 8], 40);
  EXPECT_EQ(file[54 + 12 + 0], 30);
  EXPECT_EQ(file[54 + 12 + 1], 20);
  EXPECT_EQ(file[54 + 12 + 2], 10);
  for (size_t pad : {54u + 9, 54u + 10, 54u + 11, 54u + 21, 54u + 22, 54u + 23}) EXPECT_EQ(file[pad], 0) << pad;
}

TEST(FontWriter, PacksRowsFromBitSevenAndLeavesTheSeventhByteDark) {
  std::array<skingen::GlyphArt, skingen::kGlyphCount> glyphs{};
  glyphs.fill({"", "", "", "", "", ""});
  glyphs[0] = {"#.....", ".....#", "######", "", "..#", ".#.#.#"};
  glyphs[45] = {"", "", "", "", "", "#"};
  const Bytes font = skingen::EncodeFont(glyphs);
  ASSERT_EQ(font.size(), 322u);
  EXPECT_EQ(font[0], 0x80);
  EXPECT_EQ(font[1], 0x04);
  EXPECT_EQ(font[2], 0xFC);
  EXPECT_EQ(font[3], 0x00);
  EXPECT_EQ(font[4], 0x20);
  EXPECT_EQ(font[5], 0x54);
  EXPECT_EQ(font[6], 0x00);
  EXPECT_EQ(font[7 * 45 + 5], 0x80);
}

TEST(FontWriter, RefusesArtThatIsNotSixBySix) {
  std::array<skingen::GlyphArt, skingen::kGlyphCount> glyphs{};
  glyphs.fill({"", "", "", "", "", ""});
  glyphs[7] = {"#######", "", "", "", "", ""};
  EXPECT_THROW(skingen::EncodeFont(glyphs), std::invalid_argument);
  glyphs[7] = {"#.x", "", "", "", "", ""};
  EXPECT_THROW(skingen::EncodeFont(glyphs), std::invalid_argument);
}

TEST(ModelWriter, WritesLittleEndianFloatTriples) {
  const Bytes model = skingen::EncodeModel({{1.0f, -2.0f, 0.5f}, {0.0f, 0.0f, 0.0f}});
  const Bytes expected = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F,
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(model, expected);
}

// ------------------------------------------------------------ default skin

class DefaultSkin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (skingen::SkinFile& file : skingen::BuildDefaultSkin()) files_[file.name] = std::move(file.bytes);
  }
  static void TearDownTestSuite() { files_.clear(); }

  static const Bytes& File(const std::string& name) { return files_.at(name); }
  static uint32_t Metric(size_t offset) { return Read32(File("skin.dat"), offset); }
  // Picture k in sheet order, found through the name skin.dat gives it.
  static Image Picture(int k) {
    const Bytes& dat = File("skin.dat");
    size_t start = skingen::kNamesOffset;
    for (int i = 0; i < k; ++i) start += Read32(dat, skingen::kNameLengthsOffset + 4 * i) + 1;
    const std::string name(dat.begin() + start, dat.begin() + start + Read32(dat, skingen::kNameLengthsOffset + 4 * k));
    EXPECT_EQ(name.front(), '\\') << "names are appended to the folder as they are";
    return DecodeBmp(File(name.substr(1)));
  }

  static inline std::map<std::string, Bytes> files_;
};

enum Offset : size_t {
  kCellW = 36, kCellH = 40, kButtonW = 44, kButtonH = 48, kEdgeW = 52, kEdgeH = 56, kCornerW = 60, kTopW = 64,
  kOrnH = 68, kLogoW = 72, kLogoH = 76, kLogoFrames = 80, kLogoAnimated = 84, kTileW = 88, kTitleH = 92,
  kDigitW = 96, kDigitH = 100,
};

TEST_F(DefaultSkin, WritesEveryFileOfTheFolder) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files_) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"skin.dat", "cells.bmp", "buttons.bmp", "edges.bmp", "ornaments.bmp",
                                          "logo.bmp", "title.bmp", "digits.bmp", "question.bmp", "font.bin",
                                          "model.bin", "music.xm"}));
}

TEST_F(DefaultSkin, TuneIsAModuleThePlayerReads) {
  PutMemoryFile("music.xm", File("music.xm"));
  Module* tune = LoadModule(MemoryFileCallbacks(), "music.xm");
  ASSERT_NE(tune, nullptr);
  EXPECT_EQ(tune->channelCount, 4);
  EXPECT_EQ(tune->songLength, 2);
  EXPECT_EQ(tune->instrumentCount, 4);
  for (int i = 0; i < tune->instrumentCount; ++i) EXPECT_GT(tune->instruments[i].sampleCount, 0) << i;
  FreeModule(tune);
  RemoveMemoryFiles();
}

TEST_F(DefaultSkin, PictureSizesFollowTheSheetLayouts) {
  struct Expected {
    int picture;
    uint32_t width, height;
  };
  const Expected sheets[] = {
      {0, 13 * Metric(kCellW), Metric(kCellH)},
      {1, 4 * Metric(kButtonW), 3 * Metric(kButtonH)},
      {2, 5 * Metric(kEdgeW), Metric(kEdgeH)},
      {3, std::max(Metric(kCornerW), Metric(kTopW)), 2 * Metric(kOrnH)},
      {4, Metric(kLogoW), Metric(kLogoFrames) * Metric(kLogoH)},
      {5, Metric(kTileW), Metric(kTitleH)},
      {6, 11 * Metric(kDigitW), 2 * Metric(kDigitH)},
  };
  for (const Expected& sheet : sheets) {
    const Image image = Picture(sheet.picture);
    EXPECT_EQ(static_cast<uint32_t>(image.width), sheet.width) << "picture " << sheet.picture;
    EXPECT_EQ(static_cast<uint32_t>(image.height), sheet.height) << "picture " << sheet.picture;
  }
  EXPECT_EQ(Metric(kLogoAnimated), 1u);
  EXPECT_GT(Metric(kLogoFrames), 1u);
}

// The frame reaches the screen from edgeHeight down (and beside the buttons
// above it); the clock and counter are drawn 3 pixels above the bottom.
TEST_F(DefaultSkin, ClockFitsTheBottomBandAndButtonsTheTopBand) {
  EXPECT_GE(Metric(kEdgeH), Metric(kDigitH) + 3) << "digits would be hidden under the field";
  EXPECT_EQ(Metric(kButtonH), Metric(kEdgeH)) << "the frame would paint over or leave gaps by the buttons";
  EXPECT_GT(Metric(kLogoH), Metric(kEdgeH)) << "no part of the logo would show";
  EXPECT_LE(Metric(kLogoH), Metric(kTitleH));
}

TEST_F(DefaultSkin, DigitMasksAreExact) {
  const Image digits = Picture(6);
  const int w = static_cast<int>(Metric(kDigitW)), h = static_cast<int>(Metric(kDigitH));
  const Rgb black{0, 0, 0}, white{255, 255, 255};
  std::vector<std::vector<Rgb>> pieces;
  for (int piece = 0; piece < 11; ++piece) {
    int shown = 0;
    for (int y = 0; y < h; ++y)
      for (int x = piece * w; x < (piece + 1) * w; ++x) {
        const Rgb mask = skingen::PixelAt(digits, x, h + y);
        ASSERT_TRUE(mask == black || mask == white) << "piece " << piece << " at " << x << ',' << y;
        if (mask == white) {
          EXPECT_EQ(skingen::PixelAt(digits, x, y), black) << "image must be black where the mask keeps the frame";
        }
        shown += mask == black;
      }
    EXPECT_GT(shown, 0) << "piece " << piece;
    pieces.push_back(Piece(digits, piece * w, 0, w, 2 * h));
  }
  ExpectAllDistinct(pieces, "digit");
}

TEST_F(DefaultSkin, CellColumnsAreDistinctWithClassicNumberColours) {
  const Image cells = Picture(0);
  const int w = static_cast<int>(Metric(kCellW)), h = static_cast<int>(Metric(kCellH));
  std::vector<std::vector<Rgb>> columns;
  for (int column = 0; column < 13; ++column) columns.push_back(Piece(cells, column * w, 0, w, h));
  ExpectAllDistinct(columns, "cell column");
  EXPECT_GT(MeanLuminance(columns[1]), MeanLuminance(columns[0]) + 10) << "hover should be lighter";

  const Rgb numberColors[8] = {{20, 40, 230}, {0, 128, 0},   {220, 0, 0}, {0, 0, 128},
                               {128, 0, 0},   {0, 128, 128}, {0, 0, 0},   {128, 128, 128}};
  for (int count = 1; count <= 8; ++count) {
    const std::vector<Rgb>& piece = columns[count + 3];
    const auto lit = std::count(piece.begin(), piece.end(), numberColors[count - 1]);
    EXPECT_GE(lit, 15) << "number " << count << " in column " << count + 4;
    for (int other = 1; other <= 8; ++other) {
      if (other == count) continue;
      EXPECT_EQ(std::count(piece.begin(), piece.end(), numberColors[other - 1]), 0)
          << "number " << count << " shows the colour of " << other;
    }
  }
}

TEST_F(DefaultSkin, ButtonsAndLogoFramesAreAllDifferent) {
  const Image buttons = Picture(1);
  const int bw = static_cast<int>(Metric(kButtonW)), bh = static_cast<int>(Metric(kButtonH));
  std::vector<std::vector<Rgb>> pieces;
  for (int row = 0; row < 3; ++row)
    for (int kind = 0; kind < 4; ++kind) pieces.push_back(Piece(buttons, kind * bw, row * bh, bw, bh));
  ExpectAllDistinct(pieces, "button piece");

  const Image logo = Picture(4);
  const int lw = static_cast<int>(Metric(kLogoW)), lh = static_cast<int>(Metric(kLogoH));
  std::vector<std::vector<Rgb>> frames;
  for (uint32_t frame = 0; frame < Metric(kLogoFrames); ++frame)
    frames.push_back(Piece(logo, 0, static_cast<int>(frame) * lh, lw, lh));
  ExpectAllDistinct(frames, "logo frame");
}

TEST_F(DefaultSkin, FontHasFortySixDistinctGlyphsInSixColumns) {
  const Bytes& font = File("font.bin");
  ASSERT_EQ(font.size(), 322u);
  std::set<Bytes> glyphs;
  for (int g = 0; g < 46; ++g) {
    const Bytes glyph(font.begin() + 7 * g, font.begin() + 7 * g + 7);
    EXPECT_EQ(glyph[6], 0) << g;
    bool lit = false;
    for (int row = 0; row < 6; ++row) {
      EXPECT_EQ(glyph[row] & 0x03, 0) << "glyph " << g << " uses an undrawn column";
      lit = lit || glyph[row] != 0;
    }
    EXPECT_TRUE(lit) << g;
    glyphs.insert(glyph);
  }
  EXPECT_EQ(glyphs.size(), 46u);
}

// The credits scale the model by 2.5 and plot it as 2 x 2 dots around column
// 115, row 50 of a 230 x 110 picture whose rows 1-109 are drawn.
TEST_F(DefaultSkin, ModelIsAFewHundredPointsThatStayInThePictureAtAnyAngle) {
  const Bytes& model = File("model.bin");
  ASSERT_EQ(model.size() % 12, 0u);
  const size_t count = model.size() / 12;
  EXPECT_GE(count, 200u);
  EXPECT_LE(count, 600u);
  for (size_t i = 0; i < count; ++i) {
    float v[3];
    for (int axis = 0; axis < 3; ++axis) {
      const uint32_t bits = Read32(model, 12 * i + 4 * axis);
      std::memcpy(&v[axis], &bits, 4);
      ASSERT_TRUE(std::isfinite(v[axis])) << "point " << i;
    }
    const double reach = 2.5 * std::sqrt(double{v[0]} * v[0] + double{v[1]} * v[1] + double{v[2]} * v[2]);
    EXPECT_LE(reach + 1.0, 49.0) << "point " << i << " can leave the picture";
  }
}

// Relative luminance and contrast ratio as the web's accessibility
// guidelines define them.
double Luminance(Rgb c) {
  auto channel = [](uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ContrastRatio, MatchesTheGuidelinesEnds) {
  EXPECT_NEAR(Contrast({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(Contrast({119, 119, 119}, {255, 255, 255}), 4.48, 0.01);
  EXPECT_NEAR(Contrast({10, 20, 30}, {10, 20, 30}), 1.0, 1e-12);
}

// Every ember clock and counter piece covers the frame behind it (its mask
// is wholly opaque), and each of its colours other than the piece's own
// background (its commonest) stands out from it by at least 4.5 : 1.
TEST(EmberSkin, DigitsReadAgainstTheirBackground) {
  std::map<std::string, Bytes> files;
  for (skingen::SkinFile& file : skingen::BuildEmberSkin()) files[file.name] = std::move(file.bytes);
  const Bytes& dat = files.at("skin.dat");
  const int w = static_cast<int>(Read32(dat, 96)), h = static_cast<int>(Read32(dat, 100));
  const Image digits = DecodeBmp(files.at("digits.bmp"));
  ASSERT_EQ(digits.width, 11 * w);
  for (int piece = 0; piece < 11; ++piece) {
    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, int> counts;
    for (int y = 0; y < h; ++y)
      for (int x = piece * w; x < (piece + 1) * w; ++x) {
        ASSERT_EQ(skingen::PixelAt(digits, x, h + y), (Rgb{0, 0, 0})) << "piece " << piece << " lets the frame through";
        const Rgb p = skingen::PixelAt(digits, x, y);
        ++counts[{p.r, p.g, p.b}];
      }
    const auto background = std::max_element(counts.begin(), counts.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
    const Rgb ground{std::get<0>(background->first), std::get<1>(background->first), std::get<2>(background->first)};
    EXPECT_GE(counts.size(), 2u) << "piece " << piece << " shows nothing";
    for (const auto& [colour, count] : counts) {
      const Rgb ink{std::get<0>(colour), std::get<1>(colour), std::get<2>(colour)};
      if (ink == ground) continue;
      EXPECT_GE(Contrast(ink, ground), 4.5) << "piece " << piece << " colour " << int(ink.r) << ',' << int(ink.g)
                                            << ',' << int(ink.b);
    }
  }
}

// Each shipped skin's question-mark looks are its covered and hover looks
// (the frame of the piece unchanged) with a mark on them: the game uses them
// only at exactly two cells by one.
TEST(QuestionMarkPicture, IsTheCoveredAndHoverLooksWithAMark) {
  for (auto build : {skingen::BuildDefaultSkin, skingen::BuildEmberSkin}) {
    std::map<std::string, Bytes> files;
    for (skingen::SkinFile& file : build()) files[file.name] = std::move(file.bytes);
    const Bytes& dat = files.at("skin.dat");
    const int w = static_cast<int>(Read32(dat, 36)), h = static_cast<int>(Read32(dat, 40));
    const Image marks = DecodeBmp(files.at("question.bmp"));
    const Image cells = DecodeBmp(files.at("cells.bmp"));
    ASSERT_EQ(marks.width, 2 * w);
    ASSERT_EQ(marks.height, h);
    for (int look = 0; look < 2; ++look) {
      const std::vector<Rgb> marked = Piece(marks, look * w, 0, w, h), plain = Piece(cells, look * w, 0, w, h);
      int differing = 0, rim = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t at = static_cast<size_t>(y * w + x);
          if (marked[at] == plain[at]) continue;
          ++differing;
          if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) ++rim;
        }
      EXPECT_GE(differing, 12) << "look " << look << " shows no mark";
      EXPECT_EQ(rim, 0) << "look " << look << " changes the cell's bevel";
    }
  }
}

}  // namespace
