// The board and the library of the symbol-mapping window check
// (pl3_projectgen mapping); mapping_project.cpp tells what they hold.
#pragma once

int WriteMappingProjects(const char* boardFile, const char* item, const char* libraryFile);
