// AC3D models come from the user's folder: any bytes read through the stream
// entry must give a tree (or none) whose every reference lies inside its
// object's vertices and whose normals cover every reference, without a crash
// or a sanitizer report; freeing it must release everything.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "output/ac3d_model.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ac3d fuzz: %s\n", what);
  std::abort();
}

void Check(const ACObject* o) {
  if (o->num_vert != static_cast<int>(o->vertices.size())) Fail("vertex count differs from the vertices");
  if (o->num_surf != static_cast<int>(o->surfaces.size())) Fail("surface count differs from the surfaces");
  if (o->num_kids != static_cast<int>(o->kids.size())) Fail("kid count differs from the kids");
  for (const ACSurface& s : o->surfaces) {
    if (s.numvert != static_cast<int>(s.vertref.size())) Fail("reference count differs from the references");
    if (s.uvs.size() != s.vertref.size() * 2 || s.normals.size() != s.vertref.size() * 3)
      Fail("texture coordinates or normals do not cover the references");
    for (int ref : s.vertref)
      if (ref < 0 || ref >= o->num_vert) Fail("a reference past the vertices");
  }
  for (const ACObject* kid : o->kids) Check(kid);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader's messages would bury the fuzzer's own.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ACObject* root = ac_load_ac_bytes(reinterpret_cast<const char*>(data), size, nullptr);
  if (root) {
    ac_smooth_normals_tree(root);
    Check(root);
  }
  if (ac_palette_count() < 0 || ac_palette_count() > kACMaxMaterials) Fail("palette count out of range");
  ac_free_object_tree(root);
  return 0;
}
