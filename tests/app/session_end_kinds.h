// The documents of every kind a user changes, as the session-end test and its
// child program (tests/app/session_end_child.cpp) both name them: where each
// is stored in the test's folder, the lines its change draws, and what a
// document holds, written so that two runs of the program can compare it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "app/document_open.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/design_walks.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "store/document_backups.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace sessionkinds {

struct Kind {
  const char* name;
  const char* file;      // the container in the test's folder; null: a new item, never saved
  const char* item;      // its item path
  std::uint16_t type;    // the document's type code
  std::uint16_t line;    // the type code of the lines a change draws on it
  unsigned newCommand;   // the frame's command that makes a new one (0: made by the generator)
};

// The board and schematic of two projects (written by pl3_projectgen), the
// items of a library (made by their New commands and saved into it), and a
// shape made by New Shape and never saved.
inline const Kind kKinds[] = {
    {"board", "Board.p3p", "\\Main?pcb", kItemPcb, Type_Track, 0},
    {"schematic", "Sheet.p3p", "\\Sheet?schematic", kItemSchematic, Type_ThinLine, 0},
    {"schematic symbol", "Library.p3l", "\\Gate?schematicsymbol", kItemSchematicSymbol, Type_ThinLine, 2282},
    {"PCB symbol", "Library.p3l", "\\Footprint?pcbsymbol", kItemPcbSymbol, Type_Track, 292},
    {"package", "Library.p3l", "\\DIL?package", kItemPackage, Type_ThinLine, 2326},
    {"pad stack", "Library.p3l", "\\Pad?padstack", kItemPadStack, Type_Track, 293},
    {"new shape", nullptr, nullptr, kItemShape, Type_Track, 294},
};

inline const Kind* KindOfType(std::uint16_t type) {
  for (const Kind& kind : kKinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

// Line n of a change: a short one of its own place.
inline pl3::TrackLayout ChangeLine(int n) {
  pl3::TrackLayout t{};
  t.head.transform = pl3::kIdentityTransform;
  t.width = 36576;
  t.x1 = 10000000 + n * 1000000;
  t.y1 = 20000000 + n * 500000;
  t.x2 = t.x1 + 700000;
  t.y2 = t.y1 + 300000;
  return t;
}

namespace detail {
// What the windows keep beside the user's work: the view state, grids and
// sizes (an open makes a group of them afresh), and the log of the sessions
// the document was open in (each open adds one).
constexpr std::uint16_t kWindowRecords = Type_DontReloadGroup;
constexpr std::uint16_t kLogRecords = Type_ConsoleLines;

inline void Describe(const Tower* t, const std::string& path, std::vector<std::string>* lines) {
  Tower* children = GetAllChildrenTower(t);
  while (const Entity* e = children ? FindNextEntity(children) : nullptr) {
    const auto& run = RecordsOfTheRun();
    if (std::find(run.begin(), run.end(), e->typeCode) != run.end() || e->typeCode == kWindowRecords ||
        e->typeCode == kLogRecords)
      continue;
    std::string line = path + "/" + std::to_string(e->typeCode);
    const std::string here = line;
    line += " " + std::to_string(e->payloadSize);
    // Where a line stands, byte for byte (the head's sizes may be resolved
    // on drawing; the place and width never are).
    if ((e->typeCode == Type_Track || e->typeCode == Type_ThinLine) && e->payloadSize >= sizeof(pl3::TrackLayout)) {
      const std::uint8_t* p = EntityPayload(e) + sizeof(pl3::GraphicLayoutHead);
      for (std::size_t i = 0; i < sizeof(pl3::TrackLayout) - sizeof(pl3::GraphicLayoutHead); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", p[i]);
        line += hex;
      }
    }
    lines->push_back(line);
    Describe(children, here, lines);
  }
  ReleaseTower(&children);
}
}  // namespace detail

// What a document holds of the user's work, one line per record (its place
// in the tree by type codes, its size, and the place of each line), sorted:
// the records of the run (window, container, change and recovery marks), the
// view state and the session log left out, node addresses never written, so
// that the same work reads the same in any process.
inline std::string Contents(const Tower* document) {
  std::vector<std::string> lines;
  detail::Describe(document, std::to_string(TowerEntity(document)->typeCode), &lines);
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The file in the test's folder that holds what a kind's document held when
// the session ended.
inline std::string ContentsFile(const std::string& folder, const Kind& kind) {
  return folder + "/" + std::to_string(kind.type) + ".contents";
}

// What a window holds (a schematic for a schematic window's page).
inline std::string ContentsOf(HWND window) {
  Tower* document = BackedUpDocument(GetDocumentWindowDesign(window));
  const std::string contents = Contents(document);
  ReleaseTower(&document);
  return contents;
}

// A kind's document opened from the folder's file (or made by its New
// command): its window, active; null when what opened is not of the kind.
inline HWND OpenKind(HWND frame, const std::string& folder, const Kind& kind) {
  if (kind.file) {
    const std::string container = pl3::ProgramPath(folder + "/" + kind.file);
    SendOpenCommand(frame, container.c_str(), kind.item, kind.type);
  } else {
    SendMessageA(frame, WM_COMMAND, kind.newCommand, 0);
  }
  HWND window = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  const Tower* design = window ? GetDocumentWindowDesign(window) : nullptr;
  Tower* document = design ? BackedUpDocument(design) : nullptr;
  const bool right = document && TowerEntity(document)->typeCode == kind.type;
  ReleaseTower(&document);
  return right ? window : nullptr;
}

// Line n drawn on what the active window shows, as a change.
inline void DrawLine(const Kind& kind, int n) {
  const pl3::TrackLayout t = ChangeLine(n);
  Tower* line = InsertEntity(ActiveWindowData->design, sizeof t, kind.line, &t);
  ReleaseTower(&line);
  RecordDesignChange();
}

}  // namespace sessionkinds
