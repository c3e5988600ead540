/*
 * Turns a board's placed symbols into rows and lets a loaded export plug-in write them to files.
 * RunCentroidExport drives it: it finds a plug-in, collects the rows, asks for a path, runs the
 * export and reports how it ended. The plug-in pulls its input through NextCentroid and sends text
 * back through NoteExportMessage; both reach their state through the ExportRun passed as the user
 * pointer. The rows must stay alive and unchanged while the plug-in runs, because the components
 * it receives point into their strings.
 */
#include "pcb/centroid_export.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "geometry/transform.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/netlist_import.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "store/file_dialogs.h"
#include "store/tower.h"

namespace {

constexpr char kCaption[] = "Centroids";

// The first group with the name decides, even if it has no value text. A missing attribute and one
// without a value both come back empty.
std::string AttributeValue(const Tower* instance, const char* name) {
  std::string value;
  Tower* groups = GetChildTower(instance, kTypeAttributeGroup);
  while (groups && FindNextEntity(groups)) {
    const char* n = GetNewestChildText(groups, kTypeAttributeName);
    if (!n || std::strcmp(n, name) != 0) continue;
    const char* v = GetNewestChildText(groups, kTypeAttributeValue);
    value = v ? v : "";
    break;
  }
  ReleaseTower(&groups);
  return value;
}

CentroidRow RowOf(const Tower* instance) {
  CentroidRow row;
  if (const char* d = GetInstanceDesignatorText(instance)) row.designator = d;
  row.name = AttributeValue(instance, "NAME");
  row.value = AttributeValue(instance, "VALUE");
  pl3::Transform t;
  GetOwnTransform(&t, instance);
  // A part stands where its definition's origin is placed: a footprint
  // drawn away from its own 0,0 (one made in its editor, whose origin lies
  // mid-world) is not at the placement's translation.
  std::int32_t x = t.tx, y = t.ty;
  GetSymbolInstanceOrigin(instance, &x, &y);
  if (Tower* definition = GetInstanceSymbolDef(instance)) {
    if (const auto* c = reinterpret_cast<const CentroidPayload*>(
            ChildPayloadOfAtLeast(definition, Type_Centroid, sizeof(CentroidPayload)))) {
      pl3::Point p;
      std::memcpy(&p, &c->position, sizeof p);
      x = p.x;
      y = p.y;
      // The marker is stored in the definition's own coordinates, so the placement's transform has
      // to carry it onto the board. It replaces the origin taken above.
      TransformSignedPoint(&t, x, y);
    }
    ReleaseTower(&definition);
  }
  row.x = x;
  row.y = y;
  // A negative determinant means the transform mirrors: a = -1, b = 0, c = 0, d = 1 gives -1, so
  // side 1. The casts make the products in double.
  const double det = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
  row.side = det < 0 ? 1 : 0;
  // The image of the x axis is (a, b).
  const double degrees = std::atan2(static_cast<double>(t.b), static_cast<double>(t.a)) * 180.0 / M_PI;
  // atan2 answers from -180 to 180 degrees, so negative angles are wrapped: a = 0, b = -1 gives
  // -90 degrees, -9000 hundredths, stored as 27000. A part mirrored with a = -1, b = 0 reads
  // 18000.
  auto hundredths = static_cast<std::int32_t>(std::lround(degrees * 100.0));
  hundredths %= 36000;
  row.rotation = hundredths < 0 ? hundredths + 36000 : hundredths;
  return row;
}

// The state of one export run. It borrows the rows and the message list, and holds the one
// component that is out with the plug-in.
struct ExportRun {
  const std::vector<CentroidRow>* rows;
  std::size_t next = 0;
  CentroidComponent current{};
  std::vector<std::string>* messages;
};

// Each call overwrites the component handed out before, so its fields hold only until the next
// call. Null tells the plug-in that the rows are used up.
const CentroidComponent* NextCentroid(ExportExtensionRecord*, void* user) {
  auto* run = static_cast<ExportRun*>(user);
  if (run->next >= run->rows->size()) return nullptr;
  const CentroidRow& r = (*run->rows)[run->next++];
  run->current = {r.designator.c_str(), r.name.c_str(), r.value.c_str(), r.x, r.y, r.side, r.rotation};
  return &run->current;
}

// The text is copied, so it need not outlive the call. Messages are dropped when the caller gave
// no list.
std::uint32_t NoteExportMessage(const PluginMessage* message, void* user) {
  auto* run = static_cast<ExportRun*>(user);
  if (message && message->text && run->messages) run->messages->emplace_back(message->text);
  return 0;
}

const ExportExtensionRecord* FirstExportPlugin() {
  for (const PluginNode* node = LoadedPlugins(); node; node = node->next)
    if (const ExportExtensionRecord* record = ExportPluginRecord(node)) return record;
  return nullptr;
}

// The path without the extension of its file name, as the export cuts it.
std::string BaseOf(const std::string& path) {
  // A dot before the last separator belongs to a folder: "a.b\board" stays whole, while
  // "a.b\board.pck" becomes "a.b\board".
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0) return path;
  return path.substr(0, dot);
}

}  // namespace

std::vector<CentroidRow> CollectCentroidRows(const Tower* design) {
  std::vector<CentroidRow> rows;
  Tower* instances = design ? GetChildTower(design, Type_SymbolInstance) : nullptr;
  while (instances && FindNextEntity(instances)) rows.push_back(RowOf(instances));
  ReleaseTower(&instances);
  return rows;
}

std::uint32_t ExportCentroidRows(const ExportExtensionRecord& record, const std::vector<CentroidRow>& rows,
                                 const char* path, std::vector<std::string>* messages) {
  // The callbacks are set in a copy, so the loaded plug-in's own record keeps its values.
  ExportExtensionRecord copy = record;
  copy.options = nullptr;
  copy.NextComponent = &NextCentroid;
  copy.ReportMessage = &NoteExportMessage;
  if (!copy.ExportCentroids) return kExportSlotEmpty;
  ExportRun run{&rows, 0, {}, messages};
  return copy.ExportCentroids(&copy, path, &run);
}

void RunCentroidExport(HWND window, const Tower* design) {
  const ExportExtensionRecord* record = FirstExportPlugin();
  if (!record) {
    MessageBeep(0);
    MessageBox(window, "No centroid export plug-in is loaded: it belongs in the program's \"Plugins\" folder.",
               kCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::vector<CentroidRow> rows = CollectCentroidRows(design);
  if (rows.empty()) {
    MessageBox(window, "The board has no placed symbols: there are no centroids to write.", kCaption,
               MB_OK | MB_ICONINFORMATION);
    return;
  }
  const char* fileName = GetNewestChildText(design, Type_FileName);
  const std::string proposed = std::string(fileName && *fileName ? fileName : "centroids") + ".pck";
  const std::optional<std::string> path = ShowSaveFileDialog(window, proposed.c_str());
  // Cancelling the dialog ends the command without a message, as cancelling inside the plug-in
  // does below.
  if (!path) return;
  std::vector<std::string> messages;
  const std::uint32_t result = ExportCentroidRows(*record, rows, path->c_str(), &messages);
  if (result == kExportCancelled) return;
  char text[1024];
  const std::string base = pl3::DisplayPath(BaseOf(*path));
  if (result == kExportOk) {
    std::snprintf(text, sizeof text, "The centroids of %zu symbols were written to %s_top.pck and %s_bottom.pck.",
                  rows.size(), base.c_str(), base.c_str());
    MessageBox(window, text, kCaption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  std::string why = result == kExportCannotCreate ? "a file could not be created"
                    : result == kExportValueTooLong ? "a value does not fit its column"
                                                    : "the export failed";
  for (const std::string& m : messages) why += "; " + m;
  // snprintf cuts the text at the buffer's size, so a long run of plug-in messages loses its end.
  std::snprintf(text, sizeof text, "The centroids were not all written (%s).", why.c_str());
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(window, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
}
