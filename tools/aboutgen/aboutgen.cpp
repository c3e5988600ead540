// aboutgen: draws the three pictures of the dialog "ABOUTDLG" (the splash
// screen and the about box) and writes them with the resource description
// that compiles them into the program.
//
//   aboutgen <output folder>
//
// Writes about_board.png (a corner of a circuit board), about_mark.png (the
// program's mark, "P3" on a blue tile) and about_symbol.png (a schematic
// sheet), each 48 x 48 pixels with alpha, and about_images.rc naming them
// "ABOUTBOARD", "ABOUTMARK" and "ABOUTSYMBOL". Everything is drawn here with
// plain geometry: each shape is a distance test, sampled 4 x 4 times in every
// pixel and laid over what is drawn below it.
#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 48;
constexpr int kSamples = 4;  // per axis and pixel
constexpr double kPi = 3.14159265358979323846;

struct Colour {
  double r, g, b, a;
};

// Straight-alpha RGBA, top row first.
struct Canvas {
  std::vector<Colour> pixels = std::vector<Colour>(kSize * kSize, Colour{0, 0, 0, 0});

  // Lays `colour` over every pixel in the part of the samples inside the shape.
  void Fill(const std::function<bool(double, double)>& inside, Colour colour) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
        if (hits) Over(pixels[y * kSize + x], colour, colour.a * hits / (kSamples * kSamples));
      }
  }

  static void Over(Colour& under, const Colour& c, double a) {
    const double out = a + under.a * (1 - a);
    if (out <= 0) return;
    auto mix = [&](double top, double bottom) { return (top * a + bottom * under.a * (1 - a)) / out; };
    under = Colour{mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), out};
  }
};

// ---- Shapes ----------------------------------------------------------------------------

auto RoundedRect(double x0, double y0, double x1, double y1, double radius) {
  return [=](double x, double y) {
    const double dx = std::max({x0 + radius - x, 0.0, x - (x1 - radius)});
    const double dy = std::max({y0 + radius - y, 0.0, y - (y1 - radius)});
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && dx * dx + dy * dy <= radius * radius;
  };
}

auto Disc(double cx, double cy, double radius) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

// A stroke of the given width with round ends.
auto Segment(double ax, double ay, double bx, double by, double width) {
  return [=](double x, double y) {
    const double vx = bx - ax, vy = by - ay;
    const double t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    const double dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return dx * dx + dy * dy <= width * width / 4;
  };
}

// A stroke along a circle from angle `from` to `to` (degrees, clockwise on
// the screen from the +x axis), with round ends.
auto Arc(double cx, double cy, double radius, double from, double to, double width) {
  return [=](double x, double y) {
    const double d = std::hypot(x - cx, y - cy);
    double angle = std::atan2(y - cy, x - cx) * 180 / kPi;
    while (angle < from) angle += 360;
    if (angle <= to && std::abs(d - radius) <= width / 2) return true;
    for (double end : {from, to}) {
      const double ex = cx + radius * std::cos(end * kPi / 180), ey = cy + radius * std::sin(end * kPi / 180);
      if ((x - ex) * (x - ex) + (y - ey) * (y - ey) <= width * width / 4) return true;
    }
    return false;
  };
}

// ---- The pictures --------------------------------------------------------------------------

constexpr Colour kBoardGreen{0.05, 0.42, 0.18, 1}, kBoardEdge{0.02, 0.28, 0.11, 1}, kCopper{0.85, 0.55, 0.22, 1},
    kGold{0.95, 0.78, 0.30, 1}, kHole{0.10, 0.10, 0.10, 1}, kChip{0.12, 0.12, 0.14, 1}, kPin{0.75, 0.75, 0.78, 1},
    kWhite{1, 1, 1, 1}, kBlue{0.16, 0.36, 0.74, 1}, kDeepBlue{0.09, 0.22, 0.50, 1}, kPaper{0.99, 0.98, 0.93, 1},
    kInk{0.10, 0.20, 0.55, 1}, kJunction{0.80, 0.10, 0.10, 1}, kShade{0, 0, 0, 0.25};

// A corner of a board: tracks between pads and vias, and a chip.
Canvas Board() {
  Canvas c;
  c.Fill(RoundedRect(3, 3, 47, 47, 5), kShade);
  c.Fill(RoundedRect(1, 1, 45, 45, 5), kBoardEdge);
  c.Fill(RoundedRect(2, 2, 44, 44, 4), kBoardGreen);
  c.Fill(Segment(8, 10, 8, 30, 2.2), kCopper);
  c.Fill(Segment(8, 30, 16, 38, 2.2), kCopper);
  c.Fill(Segment(16, 38, 38, 38, 2.2), kCopper);
  c.Fill(Segment(38, 10, 38, 24, 2.2), kCopper);
  c.Fill(Segment(14, 10, 22, 18, 2.2), kCopper);
  for (auto [x, y] : std::array<std::array<double, 2>, 5>{{{8, 10}, {38, 38}, {38, 10}, {14, 10}, {38, 24}}}) {
    c.Fill(Disc(x, y, 3.4), kGold);
    c.Fill(Disc(x, y, 1.3), kHole);
  }
  c.Fill(RoundedRect(20, 18, 32, 30, 1), kChip);
  for (int i = 0; i < 3; ++i) {
    c.Fill(RoundedRect(21.5 + 4 * i, 15.5, 22.5 + 4 * i, 18, 0.3), kPin);
    c.Fill(RoundedRect(21.5 + 4 * i, 30, 22.5 + 4 * i, 32.5, 0.3), kPin);
  }
  c.Fill(Disc(22.5, 20.5, 0.9), kPin);
  return c;
}

// The mark: "P3" in white on a blue tile.
Canvas Mark() {
  Canvas c;
  c.Fill(RoundedRect(3, 3, 47, 47, 8), kShade);
  c.Fill(RoundedRect(1, 1, 45, 45, 8), kDeepBlue);
  c.Fill(RoundedRect(2, 2, 44, 44, 7), kBlue);
  const double w = 4.2;
  // P: a stem and a bowl.
  c.Fill(Segment(10, 11, 10, 35, w), kWhite);
  c.Fill(Segment(10, 11, 15, 11, w), kWhite);
  c.Fill(Segment(10, 23, 15, 23, w), kWhite);
  c.Fill(Arc(15, 17, 6, -90, 90, w), kWhite);
  // 3: two bowls open to the left.
  c.Fill(Arc(30, 16.5, 5.5, -160, 90, w), kWhite);
  c.Fill(Arc(30, 28.5, 6.5, -90, 160, w), kWhite);
  return c;
}

// A schematic sheet: a resistor and a capacitor between two wires.
Canvas Symbol() {
  Canvas c;
  c.Fill(RoundedRect(5, 3, 47, 47, 1.5), kShade);
  c.Fill(RoundedRect(3, 1, 44, 45, 1.5), Colour{0.55, 0.55, 0.55, 1});
  c.Fill(RoundedRect(4, 2, 43, 44, 1), kPaper);
  const double w = 1.6;
  // The resistor: a zigzag on the upper wire.
  c.Fill(Segment(7, 14, 14, 14, w), kInk);
  const double zig[][2] = {{14, 14}, {16, 10}, {19, 18}, {22, 10}, {25, 18}, {28, 10}, {30, 14}};
  for (int i = 0; i + 1 < 7; ++i) c.Fill(Segment(zig[i][0], zig[i][1], zig[i + 1][0], zig[i + 1][1], w), kInk);
  c.Fill(Segment(30, 14, 37, 14, w), kInk);
  // The capacitor to the lower wire.
  c.Fill(Segment(37, 14, 37, 22, w), kInk);
  c.Fill(Segment(31, 22, 43 - 0.5, 22, 2.2), kInk);
  c.Fill(Segment(31, 27, 43 - 0.5, 27, 2.2), kInk);
  c.Fill(Segment(37, 27, 37, 36, w), kInk);
  c.Fill(Segment(7, 36, 37, 36, w), kInk);
  c.Fill(Segment(7, 14, 7, 36, w), kInk);
  c.Fill(Disc(37, 14, 1.8), kJunction);
  c.Fill(Disc(7, 36, 1.8), kJunction);
  // A ground mark under the lower wire.
  c.Fill(Segment(20, 36, 20, 40, w), kInk);
  c.Fill(Segment(16, 40, 24, 40, w), kInk);
  c.Fill(Segment(17.5, 42, 22.5, 42, w), kInk);
  return c;
}

bool WritePng(const Canvas& canvas, const std::filesystem::path& path) {
  FIBITMAP* bitmap = FreeImage_Allocate(kSize, kSize, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
  if (!bitmap) return false;
  for (int y = 0; y < kSize; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, kSize - 1 - y);  // FreeImage keeps the bottom row first
    for (int x = 0; x < kSize; ++x) {
      const Colour& p = canvas.pixels[y * kSize + x];
      auto byte = [](double v) { return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      row[x * 4 + FI_RGBA_RED] = byte(p.r);
      row[x * 4 + FI_RGBA_GREEN] = byte(p.g);
      row[x * 4 + FI_RGBA_BLUE] = byte(p.b);
      row[x * 4 + FI_RGBA_ALPHA] = byte(p.a);
    }
  }
  const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.string().c_str(), PNG_DEFAULT) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aboutgen <output folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  struct Picture {
    const char* name;
    const char* file;
    Canvas (*draw)();
  };
  const Picture pictures[] = {
      {"ABOUTBOARD", "about_board.png", &Board},
      {"ABOUTMARK", "about_mark.png", &Mark},
      {"ABOUTSYMBOL", "about_symbol.png", &Symbol},
  };
  FreeImage_Initialise();
  std::string description = "# Written by aboutgen: the pictures of \"ABOUTDLG\".\n";
  bool ok = true;
  for (const Picture& p : pictures) {
    if (!WritePng(p.draw(), folder / p.file)) {
      std::fprintf(stderr, "aboutgen: cannot write %s\n", (folder / p.file).string().c_str());
      ok = false;
    }
    description += std::string("ICON ") + p.name + " " + p.file + "\n";
  }
  FreeImage_DeInitialise();
  if (!ok) return 1;
  std::ofstream rc(folder / "about_images.rc", std::ios::binary | std::ios::trunc);
  rc << description;
  return rc.good() ? 0 : 1;
}
