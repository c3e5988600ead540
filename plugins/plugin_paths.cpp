/*
 * Strips a path's extension by text search alone; the disk is not consulted.
 */
#include "plugins/plugin_paths.h"

std::string StripExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // In "C:\v1.2\board" dot is 5 and nameStart 8, so nothing is cut.
  if (dot == std::string::npos || dot <= nameStart) return path;
  return path.substr(0, dot);
}
