# pl3_library(NAME SOURCES ... [LIBS ...])
#   A subsystem's static library. Includes resolve from the repository root,
#   so a header is always named by its folder: #include "store/tower.h".
#   PL3_UNITY_LIBRARIES compiles it in batches too: the release preset turns
#   it on, since only the program and its tools link there (see pl3_unity for
#   why programs that link a few functions of a library cannot).
function(pl3_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC pl3_options ${A_LIBS})
  if(PL3_UNITY_LIBRARIES)
    pl3_unity(${name})
  endif()
  if(PL3_TESTS)
    # The member list scripts/check-test-fakes.sh reads, made once per archive.
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-test-fakes.sh --list $<TARGET_FILE:${name}>
      VERBATIM)
  endif()
endfunction()

# The project's static libraries TARGET links, directly or through the
# interface links of those it links, in OUT.
function(pl3_linked_archives out target)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(more ${current} ${property})
      if(more)
        list(APPEND links ${more})
      endif()
    endforeach()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET ${link} OR link IN_LIST seen)
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        continue()
      endif()
      list(APPEND seen ${link})
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(archives)
  foreach(link IN LISTS seen)
    get_target_property(type ${link} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT link STREQUAL "pl3_test_main")
      list(APPEND archives $<TARGET_FILE:${link}>)
    endif()
  endforeach()
  set(${out} ${archives} PARENT_SCOPE)
endfunction()

# Compiles a test program's sources in batches (one translation unit per
# batch), which parses the shared headers and GoogleTest once per batch
# instead of once per file. PL3_UNITY=OFF compiles file by file. The debug
# build's libraries compile file by file: a batch is one object in the
# archive, and a test program that needs one of its functions would link the
# others too, with every library they call.
option(PL3_UNITY "Compile each test program in batches of sources" ON)
option(PL3_UNITY_LIBRARIES "Compile each library in batches of sources" OFF)
set(PL3_UNITY_BATCH 16 CACHE STRING "Sources per batch of a unity build")
# Sources whose file-local names clash with another source of their target
# (cmake/UnityExclusions.cmake, by path from the repository root) compile on
# their own. Call from the folder that defines the target.
include(${CMAKE_CURRENT_LIST_DIR}/UnityExclusions.cmake)
function(pl3_unity target)
  if(NOT PL3_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PL3_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    if(path IN_LIST PL3_UNITY_EXCLUDED)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Leaks of libraries the program does not own are excused by name
# (scripts/lsan-suppressions.txt): tests get the file through LSAN_OPTIONS,
# programs of the sanitizer build carry its lines (pl3_lsan_suppressions).
set(PL3_LSAN_FILE ${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions.txt)
set(PL3_LSAN_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PL3_LSAN_FILE}")
function(pl3_lsan_suppressions target)
  if(PL3_SANITIZE)
    file(STRINGS ${PL3_LSAN_FILE} lines REGEX "^leak:")
    list(JOIN lines "\\n" text)
    target_compile_definitions(${target} PRIVATE "PL3_LSAN_SUPPRESSIONS=\"${text}\\n\"")
  endif()
endfunction()

# The debug build optimises the libraries a little (-O1: the sanitizers' checks
# stay cheap), but not the tests' own code: optimising the long functions that
# GoogleTest's macros expand to took more than half of a test batch's compile
# time, and the tests spend their time in the libraries.
function(pl3_unoptimised_test_code target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# pl3_test(NAME SOURCES ... [LIBS ...])
#   A GoogleTest program. It links the shared test main, which runs every
#   test on the headless platform with a private configuration folder and
#   resets global state between tests. The tests of a folder share one
#   program where they can (linking a program under the sanitizers costs more
#   than compiling most test files); a test that replaces a function of the
#   libraries with a recording fake links a program of its own.
#   Each test file is one ctest entry, FOLDER.STEM (tests/edit/
#   picking_test.cpp runs as edit.picking), which runs the program on the
#   suites that file defines: the files of a program run in parallel, each in
#   a process of its own, and a failing test is found by its file's name.
#   The entries carry the program's name as their label: `ctest -L NAME`.
function(pl3_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE pl3_options pl3_test_main ${A_LIBS} GTest::gtest GTest::gmock)
  # Test programs start hundreds of times a run: a fixed-address program skips
  # most of the start-up relocations of these large sanitized executables.
  target_link_options(${name} PRIVATE -no-pie)
  # The C++ library comes before the program's own libraries: a template of
  # it that the prebuilt GoogleTest calls (std::string's members) is taken
  # from it, not from whichever library member an optimised build happened to
  # compile a copy into, which would pull that member and all it needs into
  # the program, up to the functions a test's fake stands in for.
  target_link_options(${name} PRIVATE -lstdc++)
  pl3_unity(${name})
  pl3_unoptimised_test_code(${name})
  # A batch includes its test files, and GCC then takes a fixture kept in an
  # anonymous namespace for one declared in a header.
  if(PL3_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  pl3_test_entries(${name} ${A_SOURCES})
  # A fake of a library function links in every build type or in none.
  pl3_linked_archives(archives ${name})
  add_custom_command(TARGET ${name} PRE_LINK
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-test-fakes.sh ${name} $<TARGET_OBJECTS:${name}> -- ${archives}
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

# The environment of every test entry.
set(PL3_TEST_ENVIRONMENT
  "PL3_SOURCE_DIR=${PROJECT_SOURCE_DIR};PL3_SHARED_DIR=${PROJECT_SOURCE_DIR}/../shared;${PL3_LSAN_ENVIRONMENT}")

# One ctest entry per test file of program NAME: the suites the file's
# TEST, TEST_F and TEST_P lines name, as a --gtest_filter. A suite whose tests
# are spread over several files runs with the first of them. NAME.others runs
# whatever no file claimed (a test declared in a way these patterns miss), so
# no test is left out. The entries are kept in the program's PL3_TESTS
# property (pl3_test_properties).
function(pl3_test_entries name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "." folder "${folder}")
  set(claimed)
  set(entries)
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    file(STRINGS ${path} lines REGEX "^(TEST|TEST_F|TEST_P) *\\( *[A-Za-z0-9_]+ *,")
    set(filter)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^(TEST|TEST_F|TEST_P) *\\( *([A-Za-z0-9_]+).*" "\\2" suite "${line}")
      if(line MATCHES "^TEST_P")
        set(pattern "*/${suite}.*")
      else()
        set(pattern "${suite}.*")
      endif()
      if(NOT pattern IN_LIST claimed)
        list(APPEND claimed ${pattern})
        list(APPEND filter ${pattern})
      endif()
    endforeach()
    if(NOT filter)
      continue()
    endif()
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem "${stem}")
    set(entry ${folder}.${stem})
    if(TEST ${entry})
      set(entry ${folder}.${stem}.${name})
    endif()
    list(JOIN filter ":" filter)
    add_test(NAME ${entry} COMMAND ${name} --gtest_filter=${filter}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND entries ${entry})
  endforeach()
  list(JOIN claimed ":" claimed)
  add_test(NAME ${name}.others COMMAND ${name} --gtest_filter=-${claimed}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  list(APPEND entries ${name}.others)
  set_tests_properties(${entries} PROPERTIES ENVIRONMENT "${PL3_TEST_ENVIRONMENT}" LABELS ${name})
  set_property(TARGET ${name} PROPERTY PL3_TESTS ${entries})
endfunction()

# pl3_test_properties(NAME PROPERTIES ...): set_tests_properties on every
# entry of test program NAME.
function(pl3_test_properties name)
  get_target_property(entries ${name} PL3_TESTS)
  set_tests_properties(${entries} ${ARGN})
endfunction()

# pl3_benchmark(NAME SOURCES ... [LIBS ...])
function(pl3_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE pl3_options ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# pl3_fuzzer(NAME SOURCES ... [LIBS ...])
function(pl3_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE pl3_options ${A_LIBS})
endfunction()

# pl3_add_resources(TARGET DESCRIPTION)
#   Compiles a resource description (tools/rescomp/README.md) into the
#   target, which then finds its resources through its own module handle.
#   A fault in the description fails the build with its file and line.
function(pl3_add_resources target description)
  get_filename_component(source ${description} ABSOLUTE)
  get_filename_component(stem ${description} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_resources.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:pl3_rescomp> ${source} ${output} --depfile ${output}.d
    DEPENDS pl3_rescomp ${source}
    DEPFILE ${output}.d
    COMMENT "Compiling resources ${description}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  # Each compiled description defines the same lookup tables.
  set_source_files_properties(${output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# pl3_companion_host(TARGET)
#   A program that loads companion libraries (plugins/, dalvery/). They link
#   no platform of their own and bind to the program's when loaded, so the
#   program exports its symbols and links every platform call they make
#   (platform/companion_calls.cpp).
function(pl3_companion_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE pl3_companion_calls)
endfunction()
