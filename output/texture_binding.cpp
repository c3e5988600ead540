// The OpenGL half of the texture table: a loaded SGI image made into a
// mipmapped texture of the current context.
#include "output/ac3d_model.h"
#include "output/sgi_image.h"
#include "platform/gl_calls.h"

using pl3::gl;
using pl3::glu;

namespace {

GLenum TextureFormatOf(int components) {
  switch (components) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    default: return GL_RGBA;
  }
}

}  // namespace

int ac_bind_texture(const char* fileName) {
  const int index = rgb_load_texture(fileName);
  TextureEntry* entry = TextureTableEntry(index);
  if (!entry) return -1;
  // A model read before any 3D view loaded OpenGL keeps its image without a
  // texture object, as it would without a current context.
  if (!gl.GenTextures) return index;
  GLuint name = 0;
  gl.GenTextures(1, &name);
  entry->textureObject = name;
  gl.BindTexture(GL_TEXTURE_2D, name);
  // Rows are packed: a width times components need not be a multiple of 4.
  GLint alignment = 4;
  gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glu.Build2DMipmaps(GL_TEXTURE_2D, entry->components, entry->width, entry->height, TextureFormatOf(entry->components),
                    GL_UNSIGNED_BYTE, entry->pixels.data());
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  return index;
}

void ac_release_texture(int index) {
  TextureEntry* entry = TextureTableEntry(index);
  if (!entry) return;
  if (entry->textureObject) {
    const GLuint name = entry->textureObject;
    gl.DeleteTextures(1, &name);
  }
  rgb_free_texture(index);
}
