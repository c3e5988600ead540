// rescomp: compiles a resource description into a C++ source file that
// registers the module's resources (see README.md in this folder).
//
//   rescomp <description> <output.cpp> [--depfile <file.d>]
//
// Any fault in the description prints "<file>:<line>: <message>" and ends
// with status 1 without leaving an output file behind.
#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Type numbers and menu flags of the binary formats written here.
constexpr int kTypeCursor = 1, kTypeBitmap = 2, kTypeIcon = 3, kTypeMenu = 4, kTypeGroupCursor = 12,
              kTypeGroupIcon = 14;
// CompileMenuLevel sets kMenuPopup, kMenuEnd and kMenuSeparator itself; the other flags come from
// option words in the description. Each is a separate bit, so they combine by OR into one 16-bit
// word for the item.
constexpr int kMenuGrayed = 0x1, kMenuDisabled = 0x2, kMenuChecked = 0x8, kMenuPopup = 0x10,
              kMenuBarBreak = 0x20, kMenuBreak = 0x40, kMenuEnd = 0x80, kMenuOwnerDraw = 0x100,
              kMenuSeparator = 0x800, kMenuHelp = 0x4000;

struct Failure {
  int line;
  std::string message;
};

struct Token {
  std::string text;
  // Keeps "12" in quotes, which is a name, apart from a bare 12, which is a number. Statement
  // words and menu options must be unquoted.
  bool quoted = false;
};

// A resource name or type: a number from 1 to 65535, or a string.
struct Id {
  bool isNumber = false;
  unsigned number = 0;
  std::string name;
  // The text by which Compile finds duplicates. Number 12 gives "#12", so it does not clash with a
  // quoted name "12", though a quoted "#12" gives the same key. Names are upper-cased, so "app"
  // and "App" count as one name.
  std::string Key() const {
    if (isNumber) return std::string(1, '#').append(std::to_string(number));
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }
};

struct Resource {
  Id type;
  Id name;
  Bytes bytes;
  // Line of the statement that made the resource, kept for the duplicate message.
  int line;
};

// Low byte first; bits above the sixteenth are dropped, so callers must check ranges beforehand.
// Put32 builds on this with the low half first: 0x00012345 becomes 45 23 01 00.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Splits one line into words and quoted strings. A # starts a comment only outside quotes. A bare
// word also ends at a quote or #, so ab"c d" gives two tokens, ab and the quoted c d. An empty or
// comment line gives no tokens, which callers skip.
std::vector<Token> Tokenize(const std::string& line, int lineNo) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // The token is kept even when nothing stands between the quotes, so an empty string still
      // counts as an argument.
      Token t{"", true};
      ++i;
      for (;;) {
        if (i >= line.size()) throw Failure{lineNo, "unterminated string"};
        char d = line[i++];
        if (d == '"') break;
        if (d == '\\') {
          // A backslash as the last character has nothing to escape, and reading on would pass the
          // end of the line.
          if (i >= line.size()) throw Failure{lineNo, "unterminated string"};
          d = line[i++];
          switch (d) {
            case 't': d = '\t'; break;
            case 'n': d = '\n'; break;
            case '"': case '\\': break;
            default: throw Failure{lineNo, std::string("unknown escape \\") + d};
          }
        }
        t.text += d;
      }
      out.push_back(t);
    } else {
      Token t;
      // The branches above have ruled out a space, a quote and # as first character, so this loop
      // takes at least one character and the outer loop moves on.
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '"' && line[i] != '#')
        t.text += line[i++];
      out.push_back(t);
    }
  }
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Takes digits only, so a sign is refused and the result is never negative; callers need to test
// only the upper bound, and zero where it is not allowed. The limit of nine digits keeps the value
// within a 32-bit long, so std::stol cannot throw.
std::optional<long> ParseInteger(const std::string& s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return std::stol(s);
}

// A bare token that starts with a digit must be a whole number: 12ab is a fault, not a name. To
// use a name that starts with a digit, the description must quote it. 0 and 65536 are both
// refused.
Id ParseId(const Token& t, int line) {
  if (!t.quoted && !t.text.empty() && std::isdigit(static_cast<unsigned char>(t.text[0]))) {
    auto n = ParseInteger(t.text);
    if (!n || *n < 1 || *n > 65535) throw Failure{line, "resource number must be 1 to 65535: " + t.text};
    return Id{true, static_cast<unsigned>(*n), ""};
  }
  if (t.text.empty()) throw Failure{line, "empty resource name"};
  return Id{false, 0, t.text};
}

std::u16string Utf16(const std::string& s, int line) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow. A stray continuation byte, or a byte
    // of 0xF8 and up, matches no pattern and gives -1.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) throw Failure{line, "text is not UTF-8"};
    // The mask keeps the payload bits of the lead byte: 0x1F for a two-byte sequence, 0x0F for
    // three, 0x07 for four. The loop then adds six bits from each continuation byte.
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) throw Failure{line, "text is not UTF-8"};
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) throw Failure{line, "text is not UTF-8"};
      cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    // Code points above 0xFFFF take two UTF-16 units. U+1F600 less 0x10000 is 0xF600; its upper
    // bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// An image decoded to 32-bit blue, green, red, alpha rows, bottom row first.
struct Image {
  int width = 0;
  int height = 0;
  Bytes pixels;
};

Image LoadImageFile(const fs::path& path, int line) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw Failure{line, "missing image " + path.string()};
  // The file's content decides the format; its name is asked only when the content is not
  // recognised.
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
  FIBITMAP* loaded = format == FIF_UNKNOWN ? nullptr : FreeImage_Load(format, path.c_str(), 0);
  if (!loaded) throw Failure{line, "cannot read image " + path.string()};
  // The conversion makes a separate bitmap, so the loaded one is released at once, before the null
  // check, and the failure path leaks nothing.
  FIBITMAP* rgba = FreeImage_ConvertTo32Bits(loaded);
  FreeImage_Unload(loaded);
  if (!rgba) throw Failure{line, "cannot convert image " + path.string()};
  Image img;
  img.width = static_cast<int>(FreeImage_GetWidth(rgba));
  img.height = static_cast<int>(FreeImage_GetHeight(rgba));
  // Pixels are copied channel by channel because the FI_RGBA offsets depend on the platform, while
  // the output order is fixed. Rows stay bottom first, as a bitmap header with a positive height
  // expects, and four-byte pixels need no row padding.
  for (int y = 0; y < img.height; ++y) {
    const BYTE* row = FreeImage_GetScanLine(rgba, y);  // row 0 is the bottom row
    for (int x = 0; x < img.width; ++x) {
      img.pixels.push_back(row[x * 4 + FI_RGBA_BLUE]);
      img.pixels.push_back(row[x * 4 + FI_RGBA_GREEN]);
      img.pixels.push_back(row[x * 4 + FI_RGBA_RED]);
      img.pixels.push_back(row[x * 4 + FI_RGBA_ALPHA]);
    }
  }
  FreeImage_Unload(rgba);
  return img;
}

// Writes the 40-byte BITMAPINFOHEADER: its own size, width, height, one plane, 32 bits per pixel.
// The last four zeros are the two resolutions and the two colour counts, unused at this depth.
void PutInfoHeader(Bytes& b, int width, int height, std::uint32_t imageBytes) {
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  Put32(b, static_cast<std::uint32_t>(height));
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 0);  // no compression
  Put32(b, imageBytes);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
}

// An icon image: header with the height doubled, the colour rows, then the
// mask rows (a set bit is transparent), each padded to four bytes.
Bytes IconImage(const Image& img) {
  // Mask rows hold one bit per pixel, rounded up to whole 32-bit words: 32 pixels take 4 bytes, 33
  // take 8.
  const int maskStride = ((img.width + 31) / 32) * 4;
  Bytes b;
  // The doubled height covers the colour rows and the mask rows together. A 32 by 32 image gets
  // height 64 and 4096 + 128 = 4224 image bytes.
  PutInfoHeader(b, img.width, img.height * 2,
                static_cast<std::uint32_t>(img.pixels.size() + static_cast<std::size_t>(maskStride) * img.height));
  b.insert(b.end(), img.pixels.begin(), img.pixels.end());
  for (int y = 0; y < img.height; ++y) {
    Bytes row(static_cast<std::size_t>(maskStride), 0);
    // Only an alpha of exactly 0 sets the mask bit; partly transparent pixels leave it clear. The
    // leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1. Padding bits stay zero.
    for (int x = 0; x < img.width; ++x)
      if (img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4 + 3] == 0) row[x / 8] |= 0x80 >> (x % 8);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// Gathers the results of all statements until main writes them out. Icon and cursor images are
// numbered separately from 1; they have different types, so equal numbers do not clash, and the
// groups alone carry names from the description.
struct Description {
  fs::path file;
  fs::path folder;
  std::vector<Resource> resources;
  std::vector<std::string> images;  // for the depfile
  unsigned nextIconId = 1;
  unsigned nextCursorId = 1;
};

// Relative paths start at the description's folder, not the working directory, so the result does
// not depend on where the tool is run. Each path asked for here is also recorded for the depfile.
fs::path ImagePath(Description& d, const Token& t) {
  fs::path p = fs::path(t.text).is_absolute() ? fs::path(t.text) : d.folder / t.text;
  d.images.push_back(p.string());
  return p;
}

// The count includes the statement word itself: BITMAP with a name and an image is 3.
void Need(const std::vector<Token>& tokens, std::size_t count, int line, const char* usage) {
  if (tokens.size() != count) throw Failure{line, std::string("expected: ") + usage};
}

void Add(Description& d, unsigned type, const Id& name, Bytes bytes, int line) {
  d.resources.push_back(Resource{Id{true, type, ""}, name, std::move(bytes), line});
}

// Makes one icon resource per image and a group resource that lists them. The group is built
// alongside, since each entry needs the byte size and number of its image, and is added last under
// the name from the description.
void CompileIcon(Description& d, const std::vector<Token>& t, int line) {
  if (t.size() < 3) throw Failure{line, "expected: ICON <name> <image.png> ..."};
  Bytes group;
  // Group header: a reserved zero, 1 for icons, and the number of images, which is the token count
  // less the statement word and the name.
  Put16(group, 0);
  Put16(group, 1);
  Put16(group, static_cast<unsigned>(t.size() - 2));
  std::vector<std::pair<int, int>> sizes;
  for (std::size_t i = 2; i < t.size(); ++i) {
    Image img = LoadImageFile(ImagePath(d, t[i]), line);
    if (img.width < 1 || img.width > 256 || img.height < 1 || img.height > 256)
      throw Failure{line, "icon images are 1 to 256 pixels: " + t[i].text};
    // Entries all have 32 bits per pixel, so two of the same size could not be told apart when one
    // is picked from the group.
    if (std::find(sizes.begin(), sizes.end(), std::make_pair(img.width, img.height)) != sizes.end())
      throw Failure{line, "two icon images of one size: " + t[i].text};
    sizes.emplace_back(img.width, img.height);
    Bytes image = IconImage(img);
    const unsigned id = d.nextIconId++;
    // One byte each for width and height; 256 wraps to 0, which is how the format writes 256. The
    // limits checked above keep any other size from wrapping.
    group.push_back(static_cast<std::uint8_t>(img.width & 0xFF));
    group.push_back(static_cast<std::uint8_t>(img.height & 0xFF));
    group.push_back(0);
    group.push_back(0);
    Put16(group, 1);
    Put16(group, 32);
    Put32(group, static_cast<std::uint32_t>(image.size()));
    Put16(group, id);
    Add(d, kTypeIcon, Id{true, id, ""}, std::move(image), line);
  }
  Add(d, kTypeGroupIcon, ParseId(t[1], line), std::move(group), line);
}

// A cursor statement takes a single image, so the group has one entry. The image resource is an
// icon image with the hot spot in front of it.
void CompileCursor(Description& d, const std::vector<Token>& t, int line) {
  Need(t, 5, line, "CURSOR <name> <image.png> <hot x> <hot y>");
  Image img = LoadImageFile(ImagePath(d, t[2]), line);
  auto hx = ParseInteger(t[3].text), hy = ParseInteger(t[4].text);
  // The hot spot counts from 0, so a 32-pixel width allows 0 to 31. ParseInteger has already
  // refused negative values.
  if (!hx || !hy || *hx >= img.width || *hy >= img.height) throw Failure{line, "hot spot outside the image"};
  if (img.width > 256 || img.height > 256) throw Failure{line, "cursor images are at most 256 pixels"};
  Bytes image;
  // These four bytes belong to the image resource, so the size written in the group below counts
  // them too.
  Put16(image, static_cast<unsigned>(*hx));
  Put16(image, static_cast<unsigned>(*hy));
  Bytes icon = IconImage(img);
  image.insert(image.end(), icon.begin(), icon.end());
  const unsigned id = d.nextCursorId++;
  Bytes group;
  Put16(group, 0);
  Put16(group, 2);
  Put16(group, 1);
  // Unlike an icon entry, a cursor entry has 16-bit width and height, and the height is doubled
  // for the mask: a 32 by 32 cursor is written as 32 and 64, and 256 needs no wrapping.
  Put16(group, static_cast<unsigned>(img.width));
  Put16(group, static_cast<unsigned>(img.height * 2));
  Put16(group, 1);
  Put16(group, 32);
  Put32(group, static_cast<std::uint32_t>(image.size()));
  Put16(group, id);
  Add(d, kTypeCursor, Id{true, id, ""}, std::move(image), line);
  Add(d, kTypeGroupCursor, ParseId(t[1], line), std::move(group), line);
}

void CompileBitmap(Description& d, const std::vector<Token>& t, int line) {
  Need(t, 3, line, "BITMAP <name> <image>");
  Image img = LoadImageFile(ImagePath(d, t[2]), line);
  Bytes b;
  // A bitmap resource starts at the info header, without the file header of a .bmp. The height is
  // not doubled because there is no mask.
  PutInfoHeader(b, img.width, img.height, static_cast<std::uint32_t>(img.pixels.size()));
  b.insert(b.end(), img.pixels.begin(), img.pixels.end());
  Add(d, kTypeBitmap, ParseId(t[1], line), std::move(b), line);
}

void CompilePng(Description& d, const std::vector<Token>& t, int line) {
  Need(t, 3, line, "PNG <name> <image.png>");
  const fs::path path = ImagePath(d, t[2]);
  // Decoding first also gives the ordinary message for a missing or unreadable file; the pixels
  // are then dropped, since the file's own bytes are stored unchanged.
  LoadImageFile(path, line);  // proves it decodes
  if (FreeImage_GetFileType(path.c_str(), 0) != FIF_PNG) throw Failure{line, "not a PNG file: " + t[2].text};
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Pushed directly because Add makes numeric types only, and this type is the string "PNG".
  d.resources.push_back(Resource{Id{false, 0, "PNG"}, ParseId(t[1], line), std::move(bytes), line});
}

// Menu items of one level until its END; returns the line after it.
std::size_t CompileMenuLevel(const std::vector<std::string>& lines, std::size_t at, int openLine, Bytes& out) {
  struct Item {
    unsigned flags;
    unsigned id;
    std::u16string text;
    Bytes children;
  };
  // Items wait here until END, because the last one must carry the end flag and no item is known
  // to be last before that. Each popup holds its finished children as bytes.
  std::vector<Item> items;
  for (std::size_t i = at; i < lines.size(); ++i) {
    const int line = static_cast<int>(i + 1);
    auto t = Tokenize(lines[i], line);
    if (t.empty()) continue;
    const std::string word = Upper(t[0].quoted ? "" : t[0].text);
    if (word == "END") {
      if (t.size() != 1) throw Failure{line, "END takes nothing after it"};
      // An empty level has no last item to mark; the fault names the line that opened the level.
      if (items.empty()) throw Failure{openLine, "a menu level has no items"};
      items.back().flags |= kMenuEnd;
      // A popup has no id; its children follow its text instead. POPUP "F" holding only ITEM "A"
      // 5, alone in its level, gives the words 0x90, F, 0, then 0x80, 5, A, 0.
      for (const Item& item : items) {
        Put16(out, item.flags);
        if (!(item.flags & kMenuPopup)) Put16(out, item.id);
        for (char16_t c : item.text) Put16(out, c);
        Put16(out, 0);
        out.insert(out.end(), item.children.begin(), item.children.end());
      }
      return i + 1;
    }
    Item item{0, 0, u"", {}};
    std::size_t options = 0;
    if (word == "SEPARATOR") {
      item.flags = kMenuSeparator;
      options = 1;
    } else if (word == "ITEM" || word == "POPUP") {
      const bool popup = word == "POPUP";
      if (t.size() < (popup ? 2u : 3u) || !t[1].quoted)
        throw Failure{line, popup ? "expected: POPUP \"text\" [options]" : "expected: ITEM \"text\" <id> [options]"};
      item.text = Utf16(t[1].text, line);
      options = 2;
      if (!popup) {
        auto id = ParseInteger(t[2].text);
        if (t[2].quoted || !id || *id > 65535) throw Failure{line, "menu id must be 0 to 65535: " + t[2].text};
        item.id = static_cast<unsigned>(*id);
        options = 3;
      }
      if (popup) {
        item.flags = kMenuPopup;
        // The nested call returns the line after its END; one is taken off because the loop adds
        // it again. With END at index 7 it returns 8, i becomes 7, and the loop goes on at 8. The
        // popup's own tokens stay in t, so its options are still read below.
        i = CompileMenuLevel(lines, i + 1, line, item.children) - 1;
      }
    } else {
      throw Failure{line, "expected ITEM, POPUP, SEPARATOR or END, found " + t[0].text};
    }
    static const std::map<std::string, unsigned> kOptions = {
        {"GRAYED", kMenuGrayed},       {"DISABLED", kMenuDisabled},   {"CHECKED", kMenuChecked},
        {"MENUBREAK", kMenuBreak},     {"MENUBARBREAK", kMenuBarBreak}, {"OWNERDRAW", kMenuOwnerDraw},
        {"HELP", kMenuHelp}};
    for (std::size_t k = options; k < t.size(); ++k) {
      auto it = kOptions.find(Upper(t[k].text));
      if (t[k].quoted || it == kOptions.end()) throw Failure{line, "unknown menu option " + t[k].text};
      item.flags |= it->second;
    }
    items.push_back(std::move(item));
  }
  // The lines ran out before END; blaming the opening line shows which level was left open.
  throw Failure{openLine, "missing END"};
}

void Compile(Description& d) {
  std::ifstream in(d.file);
  if (!in) throw Failure{0, "cannot read the description"};
  std::vector<std::string> lines;
  // All lines are read up front because a menu spans several of them and CompileMenuLevel moves
  // through them by index.
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  for (std::size_t i = 0; i < lines.size();) {
    const int line = static_cast<int>(i + 1);
    auto t = Tokenize(lines[i], line);
    if (t.empty()) {
      ++i;
      continue;
    }
    const std::string word = Upper(t[0].quoted ? "" : t[0].text);
    if (word == "MENU") {
      Need(t, 2, line, "MENU <name>");
      Bytes b;
      // The menu template header: version 0 and no extra header bytes before the first item.
      Put16(b, 0);
      Put16(b, 0);
      // The index returned is already past the menu's END, hence the continue that skips the ++i
      // below.
      i = CompileMenuLevel(lines, i + 1, line, b);
      Add(d, kTypeMenu, ParseId(t[1], line), std::move(b), line);
      continue;
    }
    if (word == "ICON") CompileIcon(d, t, line);
    else if (word == "CURSOR") CompileCursor(d, t, line);
    else if (word == "BITMAP") CompileBitmap(d, t, line);
    else if (word == "PNG") CompilePng(d, t, line);
    else throw Failure{line, "unknown statement " + t[0].text};
    ++i;
  }
  std::map<std::string, int> seen;
  for (const Resource& r : d.resources) {
    auto [it, fresh] = seen.emplace(r.type.Key() + "/" + r.name.Key(), r.line);
    if (!fresh)
      throw Failure{r.line, "duplicate resource name " + (r.name.isNumber ? std::to_string(r.name.number) : r.name.name) +
                                " (first at line " + std::to_string(it->second) + ")"};
  }
}

std::string CString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      // Always three octal digits, the most an octal escape can take, so a digit that follows in
      // the name is not drawn into it. Byte 0xE9 becomes \351.
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string IdExpression(const Id& id) {
  return id.isNumber ? "MAKEINTRESOURCE(" + std::to_string(id.number) + ")" : CString(id.name);
}

// Writes one array per resource, then a table whose row i refers to kData i, then the object that
// is constructed with the table. main refuses an empty list first, as C++ has no zero-length
// arrays.
std::string Generate(const Description& d) {
  std::ostringstream o;
  o << "// Generated by rescomp from " << d.file.filename().string() << "; edit the description instead.\n"
    << "#include \"platform/resources.h\"\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < d.resources.size(); ++i) {
    // A BYTE array alone promises no alignment, while the data holds 16-bit and 32-bit fields.
    o << "alignas(4) const BYTE kData" << i << "[] = {";
    const Bytes& b = d.resources[i].bytes;
    // The cast makes the stream print a number; a uint8_t would come out as a character. Lines
    // break after 24 values.
    for (std::size_t k = 0; k < b.size(); ++k) o << (k % 24 == 0 ? "\n  " : "") << static_cast<unsigned>(b[k]) << ",";
    o << "\n};\n";
  }
  o << "\nconst ResourceEntry kResources[] = {\n";
  for (std::size_t i = 0; i < d.resources.size(); ++i)
    o << "  {" << IdExpression(d.resources[i].type) << ", " << IdExpression(d.resources[i].name) << ", kData" << i
      << ", sizeof kData" << i << "},\n";
  o << "};\n\nconst pl3::ResourceRegistration kRegistration(kResources);\n\n}  // namespace\n";
  return o.str();
}

// Writes a neighbouring .part file and renames it, so a partly written text does not appear under
// the final name. The inner block closes the stream before the rename, and the explicit flush
// brings write errors to light while they can still be reported.
bool WriteFile(const fs::path& path, const std::string& text) {
  const fs::path temp = path.string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

std::string DepfileText(const fs::path& output, const Description& d) {
  auto escape = [](const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == ' ' || c == '#') out += '\\';
      if (c == '$') out += '$';
      out += c;
    }
    return out;
  };
  // The description itself is always listed: a depfile naming nothing is
  // read as missing, and the output would be rebuilt on every build.
  std::string text = escape(output.string()) + ": \\\n  " + escape(fs::absolute(d.file).string());
  for (const std::string& img : d.images) text += " \\\n  " + escape(fs::absolute(img).string());
  return text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--depfile")) {
    std::fprintf(stderr, "usage: rescomp <description> <output.cpp> [--depfile <file.d>]\n");
    return 2;
  }
  FreeImage_Initialise(FALSE);
  Description d;
  d.file = argv[1];
  d.folder = d.file.parent_path();
  const fs::path output = argv[2];
  int status = 0;
  try {
    Compile(d);
    // Checked before anything is written, since Generate relies on at least one resource.
    if (d.resources.empty()) throw Failure{0, "the description holds no resources"};
    if (!WriteFile(output, Generate(d)) || (argc == 5 && !WriteFile(argv[4], DepfileText(output, d)))) {
      std::fprintf(stderr, "%s: cannot write the output\n", output.string().c_str());
      status = 1;
    }
  } catch (const Failure& f) {
    std::fprintf(stderr, "%s:%d: %s\n", d.file.string().c_str(), f.line, f.message.c_str());
    status = 1;
  }
  // An output from an earlier run goes too, so a build cannot take it for the result of this
  // failed one. This also applies when only the depfile could not be written. The error code is
  // ignored because the file may not exist.
  if (status != 0) {
    std::error_code ec;
    fs::remove(output, ec);
  }
  FreeImage_DeInitialise();
  return status;
}
