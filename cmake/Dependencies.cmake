# Every third-party library is reached through an imported target. A finder is
# added here when the first subsystem that needs it arrives.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)
find_package(PNG QUIET)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# The GLU tessellator fills glyph outlines (no GL context is needed).
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
# OpenGL drawn off-screen (the 3D view): OSMesa serves the gl* calls and is
# linked directly; -lGL and libOpenGL are never linked.
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
# Polygon union and difference for plane cutting (Clipper 6).
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
# Boost's headers alone: the Voronoi diagram of Boost.Polygon gives the
# ratsnest of a large net the pairs its spanning tree can take.
find_package(Boost REQUIRED)
find_package(pugixml REQUIRED)
# libcurl, for the crash report's POST: the program loads it at the first
# report (only its headers are used); benchmarks link it as their peer.
find_package(CURL REQUIRED)
# The MariaDB client, linked into the datasheet library alone (dalvery/).
pkg_check_modules(MARIADB REQUIRED IMPORTED_TARGET libmariadb)
# Lua 5.1 compiled as C++: a script error unwinds the program's frames with
# their destructors instead of jumping over them.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)

find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h)
find_library(FREEIMAGE_LIBRARY freeimage)
if(FREEIMAGE_INCLUDE_DIR AND FREEIMAGE_LIBRARY)
  add_library(FreeImage::FreeImage UNKNOWN IMPORTED)
  set_target_properties(FreeImage::FreeImage PROPERTIES
    IMPORTED_LOCATION ${FREEIMAGE_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR})
else()
  message(FATAL_ERROR "FreeImage not found (Debian package libfreeimage-dev)")
endif()

find_package(SDL2 REQUIRED)

if(PL3_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(PL3_BENCH)
  find_package(benchmark REQUIRED)
endif()
