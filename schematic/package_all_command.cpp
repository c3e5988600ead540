// "Package All" (2404) of a schematic window: the current operation ends,
// then every unpackaged symbol whose "DEFAULT_PACKAGE" attribute names a
// library package is packaged, and the designer is told of each symbol
// left and why. In a file of its own, as the frame's tests record the call
// instead.
#include <string>
#include <vector>

#include "app/consoles.h"
#include "app/frame_operation_seams.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/auto_package.h"
#include "schematic/schematic_window.h"
#include "store/tower.h"

namespace {

constexpr char kCaption[] = "Package All";
// A box names this many of the symbols left; the log names them all.
constexpr std::size_t kSymbolsInBox = 8;

// Each symbol left is a line of the window's log that leads to it.
void LogSymbolsLeft(CurrentWindowData& w, const std::vector<PackageAllMiss>& left) {
  for (const PackageAllMiss& miss : left)
    AddConsoleMessage(static_cast<ConsolePane*>(w.Console), kConsoleGeneral, miss.at.x, miss.at.y,
                      static_cast<std::int32_t>(miss.page), kConsoleIconWarning | kConsoleHasPoint | kConsoleHasPage,
                      "%s", PackageAllMissText(miss, kDefaultPackageAttribute).c_str());
}

// A run that packaged nothing says so at once, with what the command needs.
void SayNothingWasPackaged(HWND child, const std::vector<PackageAllMiss>& left) {
  std::string text = "No symbol was packaged.\n\n";
  for (std::size_t i = 0; i < left.size() && i < kSymbolsInBox; ++i)
    text += PackageAllMissText(left[i], kDefaultPackageAttribute) + "\n";
  if (left.size() > kSymbolsInBox)
    text += "... and " + std::to_string(left.size() - kSymbolsInBox) + " more: the Diagram Console lists them all.\n";
  text += std::string("\nPackage All packages each symbol whose ") + kDefaultPackageAttribute +
          " attribute names a library package: the library file, then the package's name, "
          "as in /home/ann/Libraries/Parts.p3l/RES.";
  MessageBox(child, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

int RunPackageAllCommand(UINT, HWND child) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorSchematic || !w->design) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  CancelCurrentOperation(child, w);
  Tower* schematic = SchematicOfBlock(*w);
  if (!schematic) return 0;
  const int unpackaged = CountPackageableSymbols(schematic);
  std::vector<PackageAllMiss> left;
  const int done = PackageSymbolsFromAttribute(schematic, kDefaultPackageAttribute, &left);
  ReleaseTower(&schematic);
  LogSymbolsLeft(*w, left);
  if (unpackaged == 0)
    MessageBox(child, "Every symbol is packaged already: there is nothing for Package All to do.", kCaption,
               MB_OK | MB_ICONINFORMATION);
  else if (static_cast<int>(left.size()) == unpackaged)
    SayNothingWasPackaged(child, left);
  return done;
}
