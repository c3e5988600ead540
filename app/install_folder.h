#pragma once
// The install folder ("InstallPath" of the settings block) holds what the
// program finds by it: the plug-ins, the scripts, the SPICE simulator's
// folder and the program's data. Start-up checks it once.

// True when the folder can be read. Otherwise a message names the folder and
// why it cannot be used, and the program goes on without what it holds.
bool CheckInstallFolder(const char* installPath);
