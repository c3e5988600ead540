#include "pcb/pl2_import_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core_utilities.h"
#include "app/open_requests.h"
#include "edit/window_data.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "store/tower.h"

namespace {

constexpr std::uint8_t kImportHoleStyle = 0x20;

// The text after the last backslash, colon or slash.
std::string NamePart(const std::string& path) {
  const std::size_t at = path.find_last_of("\\:/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

CurrentWindowData* CreatePl2ImportWindowData(void* window, std::uint32_t copperLayers) {
  if (!PendingImportPath) return nullptr;
  const std::string path = PendingImportPath;
  auto* info = static_cast<NewObjectInfo*>(std::calloc(1, sizeof(NewObjectInfo)));
  if (!info) return nullptr;
  // The description is read by people only: it names the file as they write its path.
  const std::string description =
      "Tracks, vias, nets and text imported from \r\nPelmora 2 pcb\r\n" + pl3::DisplayPath(path);
  info->description = DuplicateString(description.c_str());
  info->layerCount = copperLayers;
  // The ordinary new board (set-up, time, layers, stack-up, options, version,
  // rules), which the import's sheet and origin then replace.
  CurrentWindowData* block = CreatePCBData(window, info);
  if (!block) return nullptr;
  const std::string name = NamePart(path);
  Tower* record = InsertEntity(block->design, static_cast<std::uint32_t>(name.size() + 1), Type_Name, name.c_str());
  ReleaseTower(&record);
  block->Window = window;
  block->CopperLayerCount = copperLayers;
  const auto left = static_cast<std::int32_t>(NewBoardDefaults[0]);
  const auto top = static_cast<std::int32_t>(NewBoardDefaults[1]);
  block->WorkingArea[0] = static_cast<std::uint32_t>(left);
  block->WorkingArea[1] = static_cast<std::uint32_t>(top);
  block->WorkingArea[2] = static_cast<std::uint32_t>(kPl2ImportSheetSize);
  block->WorkingArea[3] = static_cast<std::uint32_t>(kPl2ImportSheetSize);
  block->CoordinateOrigin = {left, top + kPl2ImportSheetSize};
  GlobalExtentsBox = {left, top, left + kPl2ImportSheetSize, top + kPl2ImportSheetSize};
  CentreNewDocumentView(window, *block);
  block->CurrentLayer = 1;
  block->TopLayer = 1;
  block->HoleStyle = kImportHoleStyle;
  return block;
}
