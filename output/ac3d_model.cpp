// The AC3D model reader: lines into a tree of objects, materials into the
// program-wide palette, then the normal pass. The reader works on the file's
// bytes; every count it is given is checked against what the file can still
// hold, and every vertex index against the object's vertices, so that a
// damaged file gives messages and a smaller tree, never a crash.
#include "output/ac3d_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <numbers>

#include "platform/file_checks.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"

namespace {

// Lines are read up to this many characters at a time; a longer line is
// taken as several.
constexpr std::size_t kACLineChars = 254;
// Kids within kids deeper than this end the object: no model nests so deep,
// and the reader's recursion stays small.
constexpr int kACMaxDepth = 200;
// A model file is read whole; a larger one is refused unread.
constexpr std::uint64_t kACMaxFileBytes = std::uint64_t{256} << 20;

struct MaterialPalette {
  std::array<ACMaterial, kACMaxMaterials> materials{};
  int count = 0;
  int startIndex = 0;  // the count when the file being read began
};

MaterialPalette& ThePalette() {
  static MaterialPalette palette;
  return palette;
}

void ClearPalette() { ThePalette() = MaterialPalette{}; }
const bool gPaletteReset = pl3::RegisterGlobalReset(&ClearPalette);

// One file being read: its bytes, the position, the line buffer, the tokens
// of the last line and the line counter for messages.
struct ACReader {
  const char* at = nullptr;
  const char* end = nullptr;
  int line = 0;
  const char* modelFolder = nullptr;  // null: textures are not loaded
  char buffer[kACLineChars + 1] = {};
  char* tokens[kACMaxTokens] = {};
  int tokenCount = 0;
  int depth = 0;
  int pending = 1;    // objects announced (the root, then kids) whose kids line is not read yet
  int announced = 1;  // the root and every kid announced
  bool countPastEnd = false;  // a count asked for more than the bytes left could hold

  // The number of the file's last line.
  int LastLine() const {
    const auto feeds = static_cast<int>(std::count(at, end, '\n'));
    return line + feeds + (at < end && end[-1] != '\n' ? 1 : 0);
  }

  std::size_t Remaining() const { return static_cast<std::size_t>(end - at); }
  bool OnlyBlanksLeft() const {
    return std::all_of(at, end, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  }

  // The next line (with its line end, at most kACLineChars characters) into
  // the buffer; false at the end of the bytes.
  bool NextLine() {
    if (at >= end) return false;
    std::size_t n = 0;
    while (at < end && n < kACLineChars) {
      const char c = *at++;
      buffer[n++] = c;
      if (c == '\n') break;
    }
    buffer[n] = '\0';
    ++line;
    return true;
  }

  // The next line split into tokens; false at the end of the bytes.
  bool NextTokens() {
    if (!NextLine()) return false;
    ac_parse_tokens(buffer, &tokenCount, tokens);
    return true;
  }

  bool Is(const char* word) const { return tokenCount > 0 && std::strcmp(tokens[0], word) == 0; }
  float Float(int i) const { return i < tokenCount ? static_cast<float>(std::atof(tokens[i])) : 0.0f; }
  // Token i begins with a number (after an optional sign).
  bool HasNumber(int i) const {
    if (i >= tokenCount) return false;
    const char* t = tokens[i];
    if (*t == '+' || *t == '-') ++t;
    return *t >= '0' && *t <= '9';
  }
  // A number past the range of int reads as the nearest end of it, which
  // every check of a count or an index then refuses.
  int Int(int i) const {
    if (i >= tokenCount) return 0;
    const long value = std::strtol(tokens[i], nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
  }
};

// A count read from the file is sound when it is not negative and no larger
// than the bytes left (each counted item takes at least one byte).
bool ACCountIsSound(ACReader& r, int count, const char* word) {
  if (count >= 0 && static_cast<std::size_t>(count) <= r.Remaining()) return true;
  std::printf("bad count %d after \"%s\" at line %d\n", count, word, r.line);
  if (count > 0) r.countPastEnd = true;
  return false;
}

unsigned ACKindOf(const char* word) {
  if (std::strcmp(word, "world") == 0) return kACObjectWorld;
  if (std::strcmp(word, "group") == 0) return kACObjectGroup;
  if (std::strcmp(word, "light") == 0) return kACObjectLight;
  return kACObjectPoly;
}

// MATERIAL "name" rgb r g b amb r g b emis r g b spec r g b shi s trans t:
// into the next palette entry. When the palette is full the material is
// not stored, and surfaces naming it draw with entry 0.
void ReadMaterial(const ACReader& r) {
  if (r.tokenCount != 22) {
    std::printf("expected 21 params after \"MATERIAL\" - line %d\n", r.line);
    return;
  }
  MaterialPalette& p = ThePalette();
  if (p.count >= kACMaxMaterials) {
    std::printf("too many materials, \"%s\" at line %d draws with the first\n", r.tokens[1], r.line);
    return;
  }
  ACMaterial& m = p.materials[static_cast<std::size_t>(p.count)];
  m.name = r.tokens[1];
  for (int i = 0; i < 3; ++i) {
    m.rgb[i] = r.Float(3 + i);
    m.ambient[i] = r.Float(7 + i);
    m.emissive[i] = r.Float(11 + i);
    m.specular[i] = r.Float(15 + i);
  }
  m.rgb[3] = m.ambient[3] = m.emissive[3] = m.specular[3] = 1.0f;
  m.shininess = r.Float(19);
  m.transparency = r.Float(21);
  ++p.count;
}

// (b - a) x (c - a), normalised unless its length is 0.
void ac_surface_normal(const ACObject& ob, ACSurface* s) {
  const ACVertex& a = ob.vertices[static_cast<std::size_t>(s->vertref[0])];
  const ACVertex& b = ob.vertices[static_cast<std::size_t>(s->vertref[1])];
  const ACVertex& c = ob.vertices[static_cast<std::size_t>(s->vertref[2])];
  const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length > 0.0f)
    for (float& v : n) v /= length;
  std::copy(n, n + 3, s->normal);
}

// A surface's palette index: the file's material number counted from the
// file's first material. A number naming no material the file has put in the
// palette draws with entry 0, as numbers past the palette do.
int MaterialIndex(const ACReader& r) {
  const int number = r.Int(1);
  const MaterialPalette& p = ThePalette();
  if (number >= 0 && number < p.count - p.startIndex) return p.startIndex + number;
  std::printf("material %d at line %d is not in the palette, drawn with the first\n", number, r.line);
  return 0;
}

enum class SurfaceRead { kDone, kDropped, kEnded, kEndOfFile };

// One surface: SURF, mat and refs lines; the refs line and its references
// complete it. A reference past the object's vertices drops the surface; a
// bad reference count ends the object.
SurfaceRead ac_read_surface(ACReader& r, ACSurface* surface, const ACObject& ob) {
  while (r.NextTokens()) {
    if (r.tokenCount == 0) continue;
    if (r.Is("SURF")) {
      if (r.tokenCount != 2)
        std::printf("SURF should be followed by one flags argument\n");
      else
        surface->flags = static_cast<int>(std::strtol(r.tokens[1], nullptr, 0));
    } else if (r.Is("mat")) {
      surface->mat = MaterialIndex(r);
    } else if (r.Is("refs")) {
      const int n = r.Int(1);
      if (!ACCountIsSound(r, n, "refs")) return SurfaceRead::kEnded;
      bool inRange = true;
      surface->numvert = n;
      surface->vertref.assign(static_cast<std::size_t>(n), 0);
      surface->uvs.assign(static_cast<std::size_t>(n) * 2, 0.0f);
      for (int i = 0; i < n; ++i) {
        if (!r.NextLine()) return SurfaceRead::kEndOfFile;
        int index = 0;
        float u = 0, v = 0;
        std::sscanf(r.buffer, "%d %f %f", &index, &u, &v);
        if (index < 0 || index >= ob.num_vert) {
          std::printf("surface refers to vertex %d of %d at line %d, dropped\n", index, ob.num_vert, r.line);
          inRange = false;
        }
        surface->vertref[static_cast<std::size_t>(i)] = index;
        surface->uvs[2 * static_cast<std::size_t>(i)] = u;
        surface->uvs[2 * static_cast<std::size_t>(i) + 1] = v;
      }
      if (!inRange) return SurfaceRead::kDropped;
      if (n >= 3) ac_surface_normal(ob, surface);
      return SurfaceRead::kDone;
    } else {
      std::printf("ignoring %s\n", r.tokens[0]);
    }
  }
  return SurfaceRead::kEndOfFile;
}

// The texture as the model names it, else the model's folder with the
// name's last component; empty when neither is a file.
std::string FindTexture(const char* name, const char* modelFolder) {
  auto isFile = [](const std::string& path) {
    const DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  if (*name && isFile(name)) return name;
  const char* last = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') last = p + 1;
  if (!*last) return {};
  std::string nearModel = modelFolder;
  if (!nearModel.empty()) nearModel += '/';
  nearModel += last;
  return isFile(nearModel) ? nearModel : std::string{};
}

void ReadTexture(const ACReader& r, ACObject* ob) {
  if (r.tokenCount != 2) {
    std::printf("expected quoted texture name at line %d\n", r.line);
    return;
  }
  if (!r.modelFolder) return;
  const std::string path = FindTexture(r.tokens[1], r.modelFolder);
  // A texture that is not there takes the loader's own messages.
  ob->texture = ac_bind_texture(path.empty() ? r.tokens[1] : path.c_str());
}

// data n: the next n characters of the file (line ends included), then the
// whitespace after them.
void ReadData(ACReader& r, ACObject* ob) {
  if (r.tokenCount != 2) {
    std::printf("expected 'data <number>' at line %d\n", r.line);
    return;
  }
  const long n = std::atol(r.tokens[1]);
  if (n <= 0) return;
  const std::size_t take = std::min(static_cast<std::size_t>(n), r.Remaining());
  ob->data = std::string(r.at, take);
  for (std::size_t i = 0; i < take; ++i)
    if (r.at[i] == '\n') ++r.line;
  r.at += take;
  // Data that ends the bytes without a line end still stands on a line of
  // its own: the file's last, where a cut-short report points.
  if (take > 0 && r.at == r.end && r.at[-1] != '\n') ++r.line;
  while (r.at < r.end && (*r.at == ' ' || *r.at == '\t' || *r.at == '\r' || *r.at == '\n')) {
    if (*r.at == '\n') ++r.line;
    ++r.at;
  }
}

// numvert n, then n lines of three floats. False when the file ends first.
bool ReadVertices(ACReader& r, ACObject* ob) {
  const int n = r.Int(1);
  if (!ACCountIsSound(r, n, "numvert")) return false;
  ob->vertices.assign(static_cast<std::size_t>(n), ACVertex{});
  ob->num_vert = n;
  // Surfaces read before a second vertex list keep only what it still holds.
  std::erase_if(ob->surfaces, [n](const ACSurface& s) {
    return std::any_of(s.vertref.begin(), s.vertref.end(), [n](int ref) { return ref >= n; });
  });
  ob->num_surf = static_cast<int>(ob->surfaces.size());
  for (ACVertex& v : ob->vertices) {
    if (!r.NextLine()) return false;
    std::sscanf(r.buffer, "%f %f %f", &v.x, &v.y, &v.z);
  }
  return true;
}

// numsurf n, then n surfaces; surfaces that refer past the vertices are left
// out. False when the object must end (bad count, end of file).
bool ReadSurfaces(ACReader& r, ACObject* ob) {
  const int n = r.Int(1);
  if (!ACCountIsSound(r, n, "numsurf")) return false;
  ob->surfaces.clear();
  for (int i = 0; i < n; ++i) {
    ACSurface surface;
    switch (ac_read_surface(r, &surface, *ob)) {
      case SurfaceRead::kDone:
        ob->surfaces.push_back(std::move(surface));
        break;
      case SurfaceRead::kDropped:
        break;
      case SurfaceRead::kEnded:
      case SurfaceRead::kEndOfFile:
        std::printf("error whilst reading surface at line: %d\n", r.line);
        return false;
    }
  }
  ob->num_surf = static_cast<int>(ob->surfaces.size());
  return true;
}

ACObject* ac_read_object(ACReader& r);

// kids n: n objects read in turn; a kid that cannot be read ends the list
// with those read so far.
void ReadKids(ACReader& r, ACObject* ob) {
  // A kids line that lost its count says nothing of the kids. As the file's
  // last line it was cut there, and the object stays owed; before other
  // lines it is taken for "kids 0".
  if (!r.HasNumber(1)) {
    std::printf("expected 'kids <number>' at line %d\n", r.line);
    if (r.OnlyBlanksLeft()) return;
  }
  const int n = r.Int(1);
  --r.pending;  // this object's own kids line
  if (!ACCountIsSound(r, n, "kids")) return;
  if (n > 0 && r.depth >= kACMaxDepth) {
    std::printf("objects nested too deep at line %d\n", r.line);
    return;
  }
  r.pending += n;
  r.announced += n;
  ++r.depth;
  for (int i = 0; i < n; ++i) {
    ACObject* kid = ac_read_object(r);
    if (!kid) {
      std::printf("error reading expected child object %d of %d at line: %d\n", i + 1, n, r.line);
      break;
    }
    ob->kids.push_back(kid);
  }
  --r.depth;
  ob->num_kids = static_cast<int>(ob->kids.size());
}

// Lines up to the object's "kids" line; null when no OBJECT line came or a
// surface (or its vertices) was cut short.
ACObject* ac_read_object(ACReader& r) {
  ACObject* ob = nullptr;
  auto fail = [&ob]() -> ACObject* {
    ac_free_object_tree(ob);
    return nullptr;
  };
  while (r.NextTokens()) {
    if (r.tokenCount == 0) continue;
    if (r.Is("MATERIAL")) {
      ReadMaterial(r);
      continue;
    }
    if (r.Is("OBJECT")) {
      // An OBJECT line before the last one's kids starts the object anew.
      ac_free_object_tree(ob);
      ob = new ACObject;
      if (r.tokenCount > 1) ob->type = ACKindOf(r.tokens[1]);
      continue;
    }
    if (!ob) continue;
    if (r.Is("kids")) {
      ReadKids(r, ob);
      return ob;
    }
    if (r.Is("name")) {
      if (r.tokenCount != 2)
        std::printf("expected quoted name at line %d (got %d tokens)\n", r.line, r.tokenCount);
      else
        ob->name = r.tokens[1];
    } else if (r.Is("data")) {
      ReadData(r, ob);
    } else if (r.Is("texture")) {
      ReadTexture(r, ob);
    } else if (r.Is("texrep")) {
      if (r.tokenCount != 3) {
        std::printf("expected 'texrep <float> <float>' at line %d\n", r.line);
      } else {
        ob->texture_repeat_x = r.Float(1);
        ob->texture_repeat_y = r.Float(2);
      }
    } else if (r.Is("texoff")) {
      if (r.tokenCount != 3) {
        std::printf("expected 'texoff <float> <float>' at line %d\n", r.line);
      } else {
        ob->texture_offset_x = r.Float(1);
        ob->texture_offset_y = r.Float(2);
      }
    } else if (r.Is("rot")) {
      for (int i = 0; i < 9; ++i) ob->rot[i] = r.Float(1 + i);
    } else if (r.Is("loc")) {
      for (int i = 0; i < 3; ++i) ob->loc[i] = r.Float(1 + i);
    } else if (r.Is("crease")) {
      ob->crease = r.Float(1);
    } else if (r.Is("url")) {
      if (r.tokenCount != 2)
        std::printf("expected one arg to url at line %d (got %s)\n", r.line, r.tokenCount > 1 ? r.tokens[1] : "");
      else
        ob->url = r.tokens[1];
    } else if (r.Is("numvert")) {
      if (!ReadVertices(r, ob)) return fail();
    } else if (r.Is("numsurf")) {
      if (!ReadSurfaces(r, ob)) return fail();
    }
  }
  return ob;
}

// The normal pass over one object (its kids apart).
void ac_smooth_normals(ACObject* ob) {
  for (ACVertex& v : ob->vertices) v.surfaces.clear();
  for (std::size_t s = 0; s < ob->surfaces.size(); ++s)
    for (int ref : ob->surfaces[s].vertref) ob->vertices[static_cast<std::size_t>(ref)].surfaces.push_back(static_cast<int>(s));
  const float limit = std::cos(ob->crease * std::numbers::pi_v<float> / 180.0f);
  for (std::size_t s = 0; s < ob->surfaces.size(); ++s) {
    ACSurface& surface = ob->surfaces[s];
    surface.normals.assign(surface.vertref.size() * 3, 0.0f);
    for (std::size_t i = 0; i < surface.vertref.size(); ++i) {
      ACVertex& vertex = ob->vertices[static_cast<std::size_t>(surface.vertref[i])];
      float sum[3] = {surface.normal[0], surface.normal[1], surface.normal[2]};
      std::copy(sum, sum + 3, vertex.normal);
      for (int other : vertex.surfaces) {
        if (other == static_cast<int>(s)) continue;
        const float* n = ob->surfaces[static_cast<std::size_t>(other)].normal;
        if (n[0] * surface.normal[0] + n[1] * surface.normal[1] + n[2] * surface.normal[2] > limit)
          for (int k = 0; k < 3; ++k) sum[k] += n[k];
      }
      const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
      if (length > 0.0f)
        for (float& v : sum) v /= length;
      std::copy(sum, sum + 3, surface.normals.begin() + static_cast<std::ptrdiff_t>(3 * i));
    }
  }
}

int CountObjects(const ACObject* object) {
  if (!object) return 0;
  int n = 1;
  for (const ACObject* kid : object->kids) n += CountObjects(kid);
  return n;
}

ACObject* LoadFromBytes(const char* bytes, std::size_t size, const char* name, const char* modelFolder,
                        ACLoadReport* report) {
  ACReader r;
  r.at = bytes;
  r.end = bytes + size;
  r.modelFolder = modelFolder;
  if (!r.NextLine() || std::strncmp(r.buffer, "AC3D", 4) != 0) {
    std::printf("ac_load_ac '%s' is not a valid AC3D file.", name);
    // Bytes that end inside the "AC3D" that opens every model (none at all
    // included) were cut there.
    if (report && size < 4 && std::strncmp(bytes, "AC3D", size) == 0) {
      report->cutShort = true;
      report->cutShortLine = size == 0 ? 0 : 1;
      report->objectsAnnounced = 1;
    }
    return nullptr;
  }
  ThePalette().startIndex = ThePalette().count;
  ACObject* root = ac_read_object(r);
  ac_smooth_normals_tree(root);
  if (report) {
    // Objects still owed when the bytes ran out, or a count the rest of the
    // file cannot hold: the file ends before its tree does. (Owed with bytes
    // left, reading stopped at another fault, reported as read.)
    const bool cut = (r.pending > 0 && r.OnlyBlanksLeft()) || r.countPastEnd;
    report->cutShort = cut;
    report->cutShortLine = cut ? r.LastLine() : 0;
    report->objectsRead = CountObjects(root);
    report->objectsAnnounced = r.announced;
  }
  return root;
}

}  // namespace

int ac_parse_tokens(char* line, int* count, char** tokens) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  int n = 0;
  char* p = line;
  while (*p && n < kACMaxTokens) {
    while (*p && isSpace(*p)) ++p;
    if (!*p) break;
    if (*p == '"') {
      // Quoted: up to the next quote, CR, LF or the end; a backslash takes
      // the next character as it is.
      char* out = ++p;
      tokens[n++] = out;
      while (*p && *p != '"' && *p != '\r' && *p != '\n') {
        if (*p == '\\' && p[1]) ++p;
        *out++ = *p++;
      }
      const bool more = *p != '\0';
      *out = '\0';
      if (more) ++p;
    } else {
      tokens[n++] = p;
      while (*p && !isSpace(*p)) ++p;
      if (*p) *p++ = '\0';
    }
  }
  *count = n;
  return n;
}

void ac_smooth_normals_tree(ACObject* object) {
  if (!object) return;
  ac_smooth_normals(object);
  for (ACObject* kid : object->kids) ac_smooth_normals_tree(kid);
}

ACObject* ac_load_ac_bytes(const char* bytes, std::size_t size, const char* modelFolder, ACLoadReport* report) {
  return LoadFromBytes(bytes, size, "(memory)", modelFolder, report);
}

std::string ac_cut_short_text(const char* fileName, const ACLoadReport& report) {
  char text[160];
  if (report.cutShortLine == 0)
    std::snprintf(text, sizeof text, "\" is empty: nothing of it is drawn.");
  else
    std::snprintf(text, sizeof text, "\" ends at line %d before its last object: it looks cut short. %d of %d objects "
                "were read and are drawn.", report.cutShortLine, report.objectsRead, report.objectsAnnounced);
  return "The 3D model \"" + pl3::DisplayPath(fileName ? fileName : "") + text;
}

ACObject* ac_load_ac(const char* fileName, ACLoadReport* report) {
  // Read only when it is a regular file within the bound: a device or a
  // FIFO would never end or never start.
  std::string bytes;
  const pl3::FileCheck check = pl3::ReadRegularFile(fileName ? fileName : "", kACMaxFileBytes, bytes);
  if (check.problem == pl3::FileProblem::kMissing) {
    std::printf("can't open %s\n", fileName ? fileName : "");
    return nullptr;
  }
  if (!check) {
    std::printf("can't open %s: %s\n", pl3::DisplayPath(fileName).c_str(), pl3::FileProblemText(check).c_str());
    return nullptr;
  }
  std::string folder = fileName;
  const std::size_t slash = folder.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string{} : folder.substr(0, slash);
  return LoadFromBytes(bytes.data(), bytes.size(), fileName, folder.c_str(), report);
}

void ac_free_object_tree(ACObject* object) {
  if (!object) return;
  for (ACObject* kid : object->kids) ac_free_object_tree(kid);
  delete object;
}

int ac_palette_count() { return ThePalette().count; }
const ACMaterial* ac_palette() { return ThePalette().materials.data(); }

void ac_tree_textures(const ACObject* object, std::vector<int>* indices) {
  if (!object) return;
  if (object->texture >= 0 && std::find(indices->begin(), indices->end(), object->texture) == indices->end())
    indices->push_back(object->texture);
  for (const ACObject* kid : object->kids) ac_tree_textures(kid, indices);
}
