// The OpenGL and GLU calls, reached through tables filled when the libraries
// are first needed: OSMesa (and LLVM behind it) costs the program much of its
// start, and only the 3D view draws with it. Code calls gl.Begin(...) for
// glBegin, glu.Perspective(...) for gluPerspective.
//
// LoadOpenGl loads OSMesa, its symbols shared with what is loaded after it,
// then GLU, whose own gl* calls (quadrics, mipmaps, perspective) thus reach
// OSMesa. LoadGlu loads GLU alone, for its tessellator, which needs no
// context; its gl* calls are bound only when first made, so a later
// LoadOpenGl still serves them. Each load is tried once; a library that does
// not load leaves its table empty and every later call fails the same way
// with the same reason: "cannot load library <name>: <reason>".
#pragma once
#include <GL/gl.h>
#include <GL/glu.h>

#include <string>

#define PL3_GL_CALLS(X)                                                                                         \
  X(Begin) X(BindTexture) X(CallList) X(Clear) X(ClearColor) X(ClearDepth) X(Color3f) X(Color3fv) X(Color4fv)   \
  X(DeleteLists) X(DeleteTextures) X(DepthFunc) X(Disable) X(Enable) X(End) X(EndList) X(Finish) X(Flush)       \
  X(GenLists) X(GenTextures) X(GetDoublev) X(GetFloatv) X(GetIntegerv) X(GetString) X(Hint) X(LoadIdentity)    \
  X(MatrixMode) X(MultMatrixf) X(NewList) X(Normal3d) X(Normal3f) X(Normal3fv) X(PixelStorei) X(PopMatrix)      \
  X(PushMatrix) X(ReadPixels) X(Rotated) X(Rotatef) X(Scaled) X(ShadeModel) X(TexCoord2d) X(TexCoord2f)         \
  X(TexImage2D) X(TexParameteri) X(Translated) X(Translatef) X(Vertex3d) X(Vertex3f) X(Viewport)

#define PL3_GLU_CALLS(X)                                                                                   \
  X(Build2DMipmaps) X(Cylinder) X(DeleteQuadric) X(DeleteTess) X(Disk) X(NewQuadric) X(NewTess)            \
  X(Perspective) X(QuadricDrawStyle) X(QuadricNormals) X(QuadricOrientation) X(Sphere) X(TessBeginContour) \
  X(TessBeginPolygon) X(TessCallback) X(TessEndContour) X(TessEndPolygon) X(TessProperty) X(TessVertex)   \
  X(UnProject)

namespace pl3 {

#define PL3_GL_SLOT(name) decltype(&::gl##name) name = nullptr;
struct GlCalls {
  PL3_GL_CALLS(PL3_GL_SLOT)
};
#undef PL3_GL_SLOT
#define PL3_GLU_SLOT(name) decltype(&::glu##name) name = nullptr;
struct GluCalls {
  PL3_GLU_CALLS(PL3_GLU_SLOT)
};
#undef PL3_GLU_SLOT

// Filled by LoadOpenGl (gl) and LoadGlu or LoadOpenGl (glu); empty before.
extern GlCalls gl;
extern GluCalls glu;

// OSMesa and GLU loaded, gl and glu filled; false with the reason in *why.
bool LoadOpenGl(std::string* why = nullptr);
// GLU loaded, glu filled; false with the reason in *why.
bool LoadGlu(std::string* why = nullptr);

// The file names the libraries are loaded by ("libOSMesa.so.8",
// "libGLU.so.1"); for tests of a library that is missing. Takes effect for
// a library not yet tried.
void SetOpenGlLibraryNames(const char* osmesa, const char* glu);

}  // namespace pl3
