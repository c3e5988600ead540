// AC3D component models ("*.ac", text): a reader into a tree of objects with
// a program-wide material palette, smoothed vertex normals, and immediate-mode
// OpenGL drawing of the tree (compiled into a display list by the 3D view).
// Textures named by a model are SGI images (output/sgi_image.h).
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

constexpr int kACMaxMaterials = 255;
constexpr int kACMaxTokens = 30;

// Object kinds, from the word after OBJECT.
constexpr unsigned kACObjectPoly = 0;
constexpr unsigned kACObjectGroup = 1;
constexpr unsigned kACObjectLight = 2;
constexpr unsigned kACObjectWorld = 999;

// Surface types: the low 4 bits of a surface's flags.
constexpr int kACSurfacePolygon = 0;
constexpr int kACSurfaceClosedLine = 1;
constexpr int kACSurfaceLineStrip = 2;

struct ACMaterial {
  float rgb[4];
  float ambient[4];
  float specular[4];
  float emissive[4];
  float shininess;
  float transparency;
  std::string name;
};

struct ACVertex {
  float x, y, z;
  float normal[3];
  std::vector<int> surfaces;  // indices of the object's surfaces using it
};

struct ACSurface {
  std::vector<int> vertref;   // vertex indices
  std::vector<float> uvs;     // (u, v) per reference
  int numvert = 0;            // the reference count
  float normal[3] = {0, 0, 0};
  int flags = 0;
  int mat = 0;                // palette index (the file's number + start index)
  std::vector<float> normals; // 3 per reference, from the normal pass
};

struct ACObject {
  float loc[3] = {0, 0, 0};
  std::optional<std::string> name;
  std::optional<std::string> data;
  std::optional<std::string> url;
  float crease = 0;
  std::vector<ACVertex> vertices;
  int num_vert = 0;
  std::vector<ACSurface> surfaces;
  int num_surf = 0;
  float texture_repeat_x = 1, texture_repeat_y = 1;
  float texture_offset_x = 0, texture_offset_y = 0;
  int num_kids = 0;
  std::vector<ACObject*> kids;
  float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  unsigned type = kACObjectPoly;
  int texture = -1;  // texture table index, -1 none
};

// How a model file ended. A file whose bytes end before its object tree does
// (an object without its "kids" line or with one that lost its count,
// vertices or a surface cut off, fewer kids than announced, a count larger
// than the rest of the file could hold, bytes that stop inside "AC3D") was
// cut short: cutShortLine is then its last line.
// objectsRead counts the objects of the tree returned, objectsAnnounced the
// root and every kid the kids lines read announced.
struct ACLoadReport {
  bool cutShort = false;  // the file ends before its tree does (an empty file too)
  int cutShortLine = 0;  // its last line when cut short (0 for an empty file)
  int objectsRead = 0;
  int objectsAnnounced = 0;
};

// Reads a model file; its root object, or null (with a message: "can't open
// %s", not an AC3D file). Textures are looked for as named, then in the
// model's folder by the name's last component. With a report, how the file
// ended goes there.
ACObject* ac_load_ac(const char* fileName, ACLoadReport* report = nullptr);
// The same over bytes in memory. Textures are looked for as named, then in
// modelFolder; a null modelFolder loads no texture (texture lines are read,
// their objects stay untextured).
ACObject* ac_load_ac_bytes(const char* bytes, std::size_t size, const char* modelFolder,
                           ACLoadReport* report = nullptr);
// The warning for a model file that was cut short, naming the file, its last
// line and the objects taken.
std::string ac_cut_short_text(const char* fileName, const ACLoadReport& report);
// Frees an object, its kids and everything they hold; null is allowed.
void ac_free_object_tree(ACObject* object);
// Draws the tree (immediate mode) with its vertices scaled by scale; loc is
// applied unscaled.
void ac_draw_object(const ACObject* object, float scale);
// The normal pass over an object and its kids (run by the loaders).
void ac_smooth_normals_tree(ACObject* object);
// Splits line in place at spaces, tabs, CR and LF, a token starting with a
// double quote running to the next one (backslash takes the next character
// as it is); at most kACMaxTokens tokens, the rest of the line ignored.
// Returns the count, also stored in *count.
int ac_parse_tokens(char* line, int* count, char** tokens);
// The palette: materials defined so far (at most kACMaxMaterials) and the
// table.
int ac_palette_count();
const ACMaterial* ac_palette();
// The texture table indices a tree uses (each once), for releasing them when
// the models are no longer drawn.
void ac_tree_textures(const ACObject* object, std::vector<int>* indices);

// Loads an SGI image file into the texture table and makes its mipmapped
// OpenGL texture in the current context; the table index, or -1.
int ac_bind_texture(const char* fileName);
// Deletes an entry's OpenGL texture (in the current context) and frees the
// entry for reuse.
void ac_release_texture(int index);
