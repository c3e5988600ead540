// Field references in the texts of schematics: "%CURRENT_PAGE", dates,
// file names and the schematic's user attributes, replaced by their values
// when a text is drawn in a schematic window, and by placeholder names in
// the schematic symbol library editor.
#include "schematic/title_block_fields.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw/text_layout_seams.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/payload_access.h"
#include "platform/sync.h"
#include "schematic/package_records.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// The live value of one field, or the placeholder the library editor shows.
struct Field {
  // Compared whole and with case, "%" included, so "%CURRENT_PAGE2" matches no row and is looked
  // up as a user attribute instead.
  const char* token;
  const char* placeholder;
  // Either argument may be null: the schematic or page is passed on as found, so a value function
  // that reads from one has to cope.
  std::string (*value)(const Tower* schematic, const Tower* page);
};

// Pads without cutting: 7 gives "07" and 2024 gives "2024", so one function serves days and years
// alike.
std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2d", n);  // at least two digits
  return text;
}

// The clock is read afresh for each field, so two time fields in one text can fall on either side
// of a change of minute.
SYSTEMTIME Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

// The schematic's creation time; false when it has no whole Date record.
bool Created(const Tower* schematic, SYSTEMTIME* time) {
  const std::uint8_t* p = schematic ? ChildPayloadOfAtLeast(schematic, Type_Date, sizeof(SYSTEMTIME)) : nullptr;
  if (p) std::memcpy(time, p, sizeof *time);
  return p != nullptr;
}

// The member pointer is a template argument, so each date part becomes a plain function that fits
// the table's pointer type.
template <WORD SYSTEMTIME::*Part>
std::string Current(const Tower*, const Tower*) {
  return Number(Now().*Part);
}

// Without a creation date the field expands to nothing, not to "00".
template <WORD SYSTEMTIME::*Part>
std::string Creation(const Tower* schematic, const Tower*) {
  SYSTEMTIME time{};
  return Created(schematic, &time) ? Number(time.*Part) : std::string();
}

std::string CurrentPage(const Tower*, const Tower* page) { return std::to_string(GetPageNumber(page)); }

// The counter stands one above the total: 4 gives "3". Zero is tested first because the unsigned
// subtraction would wrap round.
std::string TotalPages(const Tower* schematic, const Tower*) {
  const std::uint32_t counter = GetPageCounter(schematic);
  return std::to_string(counter ? counter - 1 : 0);
}

// The folder goes before the extension, so a dot in a folder name cannot cut the path:
// "C:\a.b\main.v2.lib" gives "main.v2", and "C:\a.b\main" gives "main".
std::string ProjectFileName(const Tower* schematic, const Tower*) {
  std::string path = schematic ? ReadChildText(schematic, Type_LibraryName) : std::string();
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) path.erase(0, slash + 1);
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos) path.erase(dot);
  return path;
}

std::string DiagramFileName(const Tower* schematic, const Tower*) {
  return schematic ? ReadChildText(schematic, Type_ItemFileName) : std::string();
}

const Field kFields[] = {
    {"%CURRENT_PAGE", "Current Page", &CurrentPage},
    {"%TOTAL_PAGES", "Total Pages", &TotalPages},
    {"%CURRENT_DAY", "DD", &Current<&SYSTEMTIME::wDay>},
    {"%CREATION_DAY", "DD", &Creation<&SYSTEMTIME::wDay>},
    {"%CURRENT_MONTH", "MM", &Current<&SYSTEMTIME::wMonth>},
    {"%CREATION_MONTH", "MM", &Creation<&SYSTEMTIME::wMonth>},
    {"%CURRENT_YEAR", "YYYY", &Current<&SYSTEMTIME::wYear>},
    {"%CREATION_YEAR", "YYYY", &Creation<&SYSTEMTIME::wYear>},
    {"%CURRENT_HOUR", "HH", &Current<&SYSTEMTIME::wHour>},
    {"%CREATION_HOUR", "HH", &Creation<&SYSTEMTIME::wHour>},
    {"%CURRENT_MINUTE", "MM", &Current<&SYSTEMTIME::wMinute>},
    {"%CREATION_MINUTE", "MM", &Creation<&SYSTEMTIME::wMinute>},
    {"%CURRENT_SECOND", "SS", &Current<&SYSTEMTIME::wSecond>},
    {"%CREATION_SECOND", "SS", &Creation<&SYSTEMTIME::wSecond>},
    {"%PROJECT_FILENAME", "Project Filename", &ProjectFileName},
    {"%DIAGRAM_FILENAME", "Diagram Filename", &DiagramFileName},
};

std::uint32_t ActiveEditorKind() { return ActiveWindowData ? ActiveWindowData->editorKind : 0; }

bool ExpandsFields(std::uint32_t kind) { return kind == kEditorSchematic || kind == kEditorSchematicSymbol; }

// The cast is needed because isalnum is undefined for negative char values, which bytes above 127
// can be.
bool IsTokenChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Appends as much of the text as fits before the buffer's last byte.
void AppendCut(std::string* out, const std::string& text) {
  // The comparison keeps the unsigned subtraction from wrapping. With 1990 bytes already written,
  // 9 more fit.
  const std::size_t room = kExpandedTextSize - 1 > out->size() ? kExpandedTextSize - 1 - out->size() : 0;
  out->append(text, 0, text.size() < room ? text.size() : room);
}

}  // namespace

void ExpandTextField(const Tower* item, std::string* output, const std::string& token) {
  const bool library = ActiveEditorKind() == kEditorSchematicSymbol;
  // Without an item, the active window's design supplies the context; with neither, design stays
  // null.
  const Tower* design = item ? item : ActiveWindowData ? ActiveWindowData->design : nullptr;
  // This handle is released on both ways out of the function, and a new early return must do the
  // same.
  Tower* schematic = library ? nullptr : SchematicOf(design);
  for (const Field& field : kFields) {
    if (token != field.token) continue;
    if (library) {
      AppendCut(output, field.placeholder);
    } else {
      Tower* page = SelfOrAncestor(design, Type_Page);
      AppendCut(output, field.value(schematic, page));
      ReleaseTower(&page);
    }
    ReleaseTower(&schematic);
    return;
  }
  // Any other token names a user attribute of the schematic (of the edited
  // item in the library editor).
  const std::string name = token.empty() ? token : token.substr(1);
  // "%REV" looks up "REV". A name with no value appends nothing, so the reference vanishes from
  // the text. The returned string is owned here and freed below.
  char* value = GetUserAttributeText(library ? design : schematic, name.c_str());
  if (value) AppendCut(output, value);
  std::free(value);
  ReleaseTower(&schematic);
}

// Scans once, collecting a token from each "%" until a character that cannot belong to it. "Rev
// %REV-%%" copies "Rev ", expands "%REV" at the "-", then writes "-" and "%". Inserted values are
// not scanned again. The text must not be null.
std::string ExpandTextFieldsOf(const Tower* item, const char* text) {
  std::string out;
  std::string token;
  bool open = false;
  // Does nothing unless a token is open, so the loop can call it before every literal character.
  auto close = [&]() {
    if (open) ExpandTextField(item, &out, token);
    open = false;
    token.clear();
  };
  for (const char* p = text;; ++p) {
    const char c = *p;
    // Tested before the single "%", which would otherwise open two empty tokens and lose the
    // literal sign.
    if (c == '%' && p[1] == '%') {
      close();
      AppendCut(&out, "%");
      ++p;
      continue;
    }
    if (c == '%') {
      close();
      open = true;
      token.push_back('%');  // close() left it empty
      continue;
    }
    if (open && IsTokenChar(c)) {
      token.push_back(c);
      continue;
    }
    close();
    // The end is tested only after close(), so a token that finishes the text is still expanded.
    if (c == '\0') break;
    AppendCut(&out, std::string(1, c));
  }
  return out;
}

// The caller owns the result, which comes from the malloc family on both paths. Its size differs:
// a plain copy is only as long as the text, an expanded one has the full kExpandedTextSize bytes.
char* ExpandTextFields(const Tower* design, const char* text) {
  if (!text) return nullptr;
  if (!ExpandsFields(ActiveEditorKind())) return strdup(text);
  char* buffer = static_cast<char*>(std::calloc(kExpandedTextSize, 1));
  if (!buffer) return nullptr;
  const std::string expanded = ExpandTextFieldsOf(design, text);
  std::memcpy(buffer, expanded.data(), expanded.size());  // cut to leave the NUL
  return buffer;
}
