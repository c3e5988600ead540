# The install folder: what the program finds through its "InstallPath"
# (plug-ins, the SPICE library folder, the scripts, the data files, a parts
# library and the netlist of the README's first design), and the layout that
# `cmake --install` writes:
#   <prefix>/bin/pl3, <prefix>/bin/pl3-image-decoder, <prefix>/bin/dalvery.so
#   <prefix>/share/pelmora3/...   the install folder
# The build stages the same folder in <build>/share/pelmora3, beside app/, so
# that a program run from the build tree (and every test) finds it there and
# never writes into the source tree. platform/ falls back to it
# (PL3_DATA_FOLDER, set in the top CMakeLists.txt) for programs that stand
# elsewhere in the build tree.
# The data files, with nothing built: the platform's first need.
set(data ${PROJECT_SOURCE_DIR}/data)
file(GLOB_RECURSE pl3_data_sources CONFIGURE_DEPENDS ${data}/*)
add_custom_command(OUTPUT ${PL3_DATA_FOLDER}/registry-defaults.xml
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PL3_DATA_FOLDER}/Plugins ${PL3_DATA_FOLDER}/Scripts/pcb
          ${PL3_DATA_FOLDER}/Scripts/schematic ${PL3_DATA_FOLDER}/Scripts/bom ${PL3_DATA_FOLDER}/Spice/Lib
          "${PL3_DATA_FOLDER}/3D Models" ${PL3_DATA_FOLDER}/Datasheets ${PL3_DATA_FOLDER}/Libraries
          ${PL3_DATA_FOLDER}/Examples
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${data}/Spice ${PL3_DATA_FOLDER}/Spice
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${data}/Scripts ${PL3_DATA_FOLDER}/Scripts
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${data}/Examples ${PL3_DATA_FOLDER}/Examples
  COMMAND ${CMAKE_COMMAND} -E copy ${data}/registry-defaults.xml ${PL3_DATA_FOLDER}/registry-defaults.xml
  DEPENDS ${pl3_data_sources}
  COMMENT "Staging the install folder's data files in ${PL3_DATA_FOLDER}")
add_custom_target(pl3_data_files DEPENDS ${PL3_DATA_FOLDER}/registry-defaults.xml)
add_dependencies(pl3_platform pl3_data_files)

# The built companions and the parts library, once they are built. The
# projectgen tool runs under the sanitizers in the debug build: its leak
# check is the tests' business, not the build's.
set(plugins pl3_plugin_tango pl3_plugin_wystan pl3_plugin_torvex)
set(plugin_copies)
foreach(plugin IN LISTS plugins)
  list(APPEND plugin_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}>
       ${PL3_DATA_FOLDER}/Plugins/)
endforeach()
add_custom_command(OUTPUT ${PL3_DATA_FOLDER}/Libraries/Parts.p3l
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PL3_DATA_FOLDER}/Libraries/Parts.p3l
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:pl3_projectgen> parts
          ${PL3_DATA_FOLDER}/Libraries/Parts.p3l
  DEPENDS pl3_projectgen pl3_data_files
  COMMENT "Writing the parts library of the first design")
add_custom_target(pl3_install_folder ALL ${plugin_copies}
  DEPENDS ${PL3_DATA_FOLDER}/Libraries/Parts.p3l ${plugins} pl3_data_files)
add_dependencies(pl3 pl3_install_folder pl3_image_decoder)

install(TARGETS pl3 pl3_image_decoder pl3_spice_host RUNTIME DESTINATION bin)
install(TARGETS dalvery LIBRARY DESTINATION bin)
# What the program itself writes into its install folder (backups, the
# workspace, remembered import answers) stays with the build's own runs.
install(DIRECTORY ${PL3_DATA_FOLDER}/ DESTINATION share/pelmora3
  PATTERN "Auto Backups" EXCLUDE
  PATTERN "default.p3w" EXCLUDE
  PATTERN "PL2 Import Settings.txt" EXCLUDE)
