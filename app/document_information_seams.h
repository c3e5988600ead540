// What the document information dialogs ask of the library editors and the
// project window above the frame.
#pragma once

// Writes a pending edit of the description box of the project or library
// information pane into its document, so that the dialog shows it.
void SaveItemDescription();
