# Compile options shared by every target of the project (not by third-party code).
add_library(pl3_options INTERFACE)
target_compile_options(pl3_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  $<$<BOOL:${PL3_WERROR}>:-Werror>)
target_include_directories(pl3_options INTERFACE ${PROJECT_SOURCE_DIR})
# The same numbers in every build type. GCC 12's straight-line vectoriser
# (on from -O2) drops the rounding to float of two neighbouring values that
# are converted alike and stored as doubles: the optimised build gave the 3D
# scene's component placements unrounded where the debug build rounded them.
# No multiply-add is fused either, which only some optimisation levels and
# machines do.
target_compile_options(pl3_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize> -ffp-contract=off)

if(PL3_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(PL3_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
