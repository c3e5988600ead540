// Packaging placed schematic symbols (30) into package instances (11008):
// the package pin table and its comparisons, new instances, the fit of a
// symbol's gates to a package's free gates with the reasons when they do not
// fit, the ways of giving a symbol its gates, the link a packaged symbol
// holds with its pin numbers and designator, undoing it, the package-name
// attribute (kind 18) a pasted symbol carries, and the user attributes of
// instances (read from a tab-separated file or asked for).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/user.h"
#include "schematic/gate_lists.h"
#include "store/document_filing.h"

struct Tower;

// The window record of a document (a package among them): the handle of the
// editor window showing it, added when a window opens it.
constexpr std::uint16_t Type_WindowHandle = kRecordDocumentWindow;

// ---- Package pins ------------------------------------------------------------------

// One package pin (11007) as comparisons read it; missing texts are empty.
struct PackagePinEntry {
  std::string gate;  // the first Gate Name
  std::string function;
  std::string globalNet;
  std::string number;
  int matched = 0;
};
// The package's pins in record order (oldest first).
std::vector<PackagePinEntry> ReadPackagePinTable(const Tower* package);
// 1 when both packages have the same pins: equal numbers, and equal function
// and gate names or equal global nets; else 0.
int ArePackagePinsCompatible(const Tower* oldPackage, const Tower* newPackage);
// The "Free Gates" count: the distinct gate names of the package's pins less
// those the instance carries already.
int CountUnplacedPackageGates(const Tower* packageInstance, const Tower* package);

// A {pin number, net name} list, each text owned.
struct PinNetPair {
  char* pin;
  char* net;
  PinNetPair* next;
};
// Puts a new pair holding copies of the texts at the head of the list.
PinNetPair* PushPinNetPair(PinNetPair* list, const char* pin, const char* net);
void FreePinNetMap(PinNetPair* list);
// For each package pin (11007) under the owner that has a Global Net
// attribute, the first pair of its Pin Number gives the net's new name.
void SetPinNetsFromMap(const Tower* pinOwner, const PinNetPair* map);

// ---- Package instances -------------------------------------------------------------

// A new package instance of the package under its Schematic, named by dialog
// 1143 "Enter Package Name" (automatic annotation off) or the next free
// designator of the package's prefix. Null when the user cancels. The
// caller releases the result.
Tower* NewPackageInstance(const Tower* package);
// The instance made with a given name (the part of NewPackageInstance after
// the name is known). The caller releases the result.
Tower* InsertPackageInstance(const Tower* package, const char* name);
constexpr int kPackageNameDialogId = 1143;
constexpr int kPackageNameField = 3124;
// Dialog 1143: the name typed, starting from `initial`; a heap text the
// caller frees, or null on Cancel or an empty answer.
char* AskPackageName(HWND owner, const char* initial);
// The package instance of the schematic whose designator is the name
// (compared without regard to case), or null: what packaging after a paste
// reuses, so that one name never makes two instances. The caller releases it.
Tower* FindPackageInstanceByName(const Tower* schematic, const char* name);

// The user's AutoInheritMode setting (0 without settings), the merge mode
// packaging starts from.
std::uint32_t PackagingInheritMode();

// ---- Gates -------------------------------------------------------------------------

// 1 when each gate of the symbol finds a matching gate of the package of its
// own; a symbol without gates fits.
int IsSymbolCompatibleWithPackage(const Tower* symbol, const Tower* package);
// Matches each gate of the symbol to its own free gate of the instance's
// package (every gate free without an instance). 1 when all found one:
// `gates` (when given) receives the package gate names in the symbol's gate
// order (null for a symbol without gates, which fits). 0 otherwise: `gates`
// receives null and `problems` (when given) the reasons, at most 8 KB.
int MatchSymbolToPackageGates(const Tower* symbol, const Tower* package, const Tower* packageInstance,
                              StringEntry** gates, std::string* problems);
// MatchSymbolToPackageGates that shows the reasons in a box "Error" over the
// frame when `show` is set. The fit is the result rather than the list, so
// that a symbol without gates can be packaged.
int ShowPackagingProblems(const Tower* symbol, const Tower* package, const Tower* packageInstance, int show,
                          StringEntry** gates);
constexpr std::size_t kPackagingMessageLimit = 8192;
// 1 when the symbol's gate of the one name matches the instance's package
// gate of the other.
int SymbolGateMatchesPackageGate(const Tower* symbol, const Tower* packageInstance, const char* symbolGate,
                                 const char* packageGate);

// One way of giving the symbol's gates package gates: the package gate names
// in the order of the symbol's sorted gates.
struct GateChoice {
  StringEntry* gates;
  std::uint32_t zero;
  GateChoice* next;
};
// Every such way, depth first in sorted gate order; null when none.
GateChoice* ListGateAssignments(const Tower* symbol, const Tower* package, const Tower* packageInstance);
void FreeGateChoices(GateChoice* list);

// ---- The package link of a symbol --------------------------------------------------

// Matches the symbol to the instance's free gates (showing the problems when
// it does not fit) and links it as SetSymbolDesignator does. 1 when linked.
int UpdateSymbolDesignator(const Tower* symbol, const Tower* package, const Tower* packageInstance,
                           std::uint32_t inheritMode);
// Links the symbol to the instance with the given package gates (none: no
// gate records), numbers its pins and rebuilds its designator, after the
// attribute merge agrees. 1 when linked.
int SetSymbolDesignator(const Tower* symbol, const Tower* package, const Tower* packageInstance,
                        std::uint32_t inheritMode, const StringEntry* gates);
// Numbers the symbol's pins of the gate matching the package gate.
void AssignGatePinNumbers(const Tower* symbol, const Tower* packageInstance, const char* packageGate);
// Gives the placed pin linked to the definition pin its Pin Number.
void AssignPinNumber(const Tower* symbol, const Tower* packageInstance, const Tower* definitionPin,
                     const char* number);
// UnpackageSymbol (edit/clipboard_seams.h) after recording the symbol for
// undo in the window's current step, which the caller closes; an unpackaged
// symbol is left alone.
void UnpackageSymbolWithUndo(const Tower* symbol);

// ---- The package-name attribute ----------------------------------------------------

// The splitter state of NextField: an owned copy of the text and the place
// the next field starts (null when done).
struct FieldCursor {
  std::vector<char> copy;
  std::size_t next = 0;
  bool done = true;
};
// With a text, starts on a copy of its `size` bytes (up to a NUL); with null,
// goes on. Returns the next field (ended by the first of the separators, which
// `*found` receives, or by the text's end with `*found` NUL), or null after
// the last field. Empty fields are kept.
const char* NextField(FieldCursor* cursor, const char* text, std::size_t size, const char* separators, char* found);
// Reads a package-name attribute text of `size` bytes: fields ended by TAB or
// BEL, BEL closing a group. Group 0 gives the package path, group 1 the
// instance name and the gate names (returned, newest first), group 2 the
// {pin, net} pairs. Every output is owned by the caller.
StringEntry* ParsePackageNameAttribute(const char* text, std::size_t size, char** packagePath, char** instanceName,
                                       PinNetPair** pinNets);

// ---- User attributes ---------------------------------------------------------------

// The value part of the item's user attribute (14) of the name, in the store,
// or null.
const char* GetUserAttributeValue(const Tower* item, const char* name);
// The same with the name compared without regard to case: the attribute a
// command looks for by a name of its own, whatever case the user typed.
const char* GetUserAttributeValueAnyCase(const Tower* item, const char* name);
// The text a user-attribute locator shows for the attribute (null: the one
// being placed, named `placingName`, looked up in the design being edited).
std::string UserAttributeDisplayText(const Tower* attribute, const char* placingName);
// For a packaged symbol, HasUserAttributeValue of its instance; else of the item.
int HasPackageUserAttributeValue(const Tower* item, const char* name);
// Fresh attribute ids for the item and every child item below it.
void RenumberAttributeIdsDeep(const Tower* item);

// Cells of the package attribute file hold at most this many characters.
constexpr std::size_t kAttributeCellLimit = 1023;
// Applies a tab-separated text (header row naming the columns, then one row
// per designator) to the schematic's package instances. Returns the number of
// instances changed.
int ApplyPackageAttributeText(const Tower* schematic, const char* text, std::size_t size);
// "Load Attributes From File": asks for the file ("Select Text Input File")
// and applies it. 1 when a file was read; 0 on Cancel or when it cannot be
// opened ("Couldn't open file for reading.").
int LoadPackageAttributesFromFile(const Tower* schematic);
// Dialog 1189 "Edit Attributes" over the frame when a user attribute of the
// symbol has a value starting with "?".
void AskUnsetAttributeValues(const Tower* symbol);
constexpr int kUnsetAttributesDialogId = 1189;
constexpr int kUnsetAttributeList = 3182;
constexpr int kUnsetAttributeValue = 3236;
