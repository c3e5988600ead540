// The description box of the project window, seen from the document
// information dialogs: an edit still under way in it is written into its
// document before a dialog reads the document's records.
#pragma once

// Set by the project window while it lives (null before and after): writes
// the box's pending edit into its item and the item's open design.
extern void (*PendingDescriptionSaver)();

// Runs PendingDescriptionSaver when one is set.
void SaveItemDescription();
