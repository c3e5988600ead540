// Drawing an AC3D object tree in immediate mode (compiled into a display
// list by the 3D view).
#include "output/ac3d_model.h"
#include "output/sgi_image.h"
#include "platform/gl_calls.h"

using pl3::gl;

namespace {

// The texture bound last, so that a run of objects with one texture binds it
// once. It starts afresh with every tree drawn: trees are compiled into the
// display lists of different contexts, where the same name means another
// texture, and a released entry's name may come back for another image.
int gLastBoundTexture = -1;

const float* SurfaceColour(int material) {
  const ACMaterial* palette = ac_palette();
  return palette[material >= 0 && material < kACMaxMaterials ? material : 0].rgb;
}

void DrawSurface(const ACObject& ob, const ACSurface& s, float scale) {
  const int type = s.flags & 0xF;
  if (type == kACSurfaceClosedLine) {
    gl.Disable(GL_LIGHTING);
    gl.Begin(GL_LINE_LOOP);
  } else if (type == kACSurfaceLineStrip) {
    gl.Disable(GL_LIGHTING);
    gl.Begin(GL_LINE_STRIP);
  } else {
    gl.Enable(GL_LIGHTING);
    gl.Begin(s.numvert == 3 ? GL_TRIANGLE_STRIP : GL_POLYGON);
  }
  gl.Color4fv(SurfaceColour(s.mat));
  const bool textured = ob.texture >= 0;
  for (std::size_t i = 0; i < s.vertref.size(); ++i) {
    const ACVertex& v = ob.vertices[static_cast<std::size_t>(s.vertref[i])];
    if (textured)
      gl.TexCoord2f(s.uvs[2 * i] * ob.texture_repeat_x + ob.texture_offset_x,
                   s.uvs[2 * i + 1] * ob.texture_repeat_y + ob.texture_offset_y);
    if (s.normals.size() >= 3 * i + 3) gl.Normal3fv(&s.normals[3 * i]);
    gl.Vertex3f(v.x * scale, v.y * scale, v.z * scale);
  }
  gl.End();
}

void DrawTree(const ACObject& ob, float scale) {
  gl.PushMatrix();
  gl.Translatef(ob.loc[0], ob.loc[1], ob.loc[2]);
  if (ob.texture >= 0) {
    gl.Enable(GL_TEXTURE_2D);
    if (ob.texture != gLastBoundTexture) {
      const TextureEntry* entry = TextureTableEntry(ob.texture);
      gl.BindTexture(GL_TEXTURE_2D, entry ? entry->textureObject : 0);
      gLastBoundTexture = ob.texture;
    }
  } else {
    gl.Disable(GL_TEXTURE_2D);
  }
  for (const ACSurface& s : ob.surfaces) DrawSurface(ob, s, scale);
  for (const ACObject* kid : ob.kids) DrawTree(*kid, scale);
  gl.PopMatrix();
}

}  // namespace

void ac_draw_object(const ACObject* object, float scale) {
  if (!object) return;
  gLastBoundTexture = -1;
  DrawTree(*object, scale);
}
