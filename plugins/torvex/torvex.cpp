// The generic centroid export plug-in: asks for units and the rotation
// sense, then writes the components the host hands it, one fixed-column
// line each, into "<base>_top.pck" and "<base>_bottom.pck" by their side.
//
// A line: the designator in columns 1-20; from column 21 "X" (or "X-") and
// the x magnitude in ten-thousandths of a millimetre or inch, 8 digits with
// leading zeros; from 41 the same for y; from 61 "R" and the rotation in
// hundredths of a degree, zero-filled to 5 characters; then a tab, the
// component's second text, a tab, its third text and CR LF.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/kernel_files.h"
#include "platform/resources.h"
#include "plugins/plugin_interface.h"
#include "plugins/plugin_paths.h"

namespace {

// The library's own module: its dialog is found through it.
const HMODULE gModule = pl3::ModuleOfAddress(&gModule);

constexpr int kOptionsDialog = 101;
constexpr int kMetricButton = 1000;
constexpr int kImperialButton = 1001;
constexpr int kOkButton = 1006;
constexpr int kCancelButton = 1007;
constexpr int kAnticlockwiseBox = 1009;

const DialogControl kOptionsControls[] = {
    {"BUTTON", -1, "Units", 7, 7, 120, 42, BS_GROUPBOX},
    {"BUTTON", kMetricButton, "Metric", 14, 19, 100, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kImperialButton, "Imperial", 14, 33, 100, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", kAnticlockwiseBox, "Anticlockwise Coordinates", 7, 56, 120, 10,
     BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kOkButton, "OK", 134, 7, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kCancelButton, "Cancel", 134, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kOptionsDlg{nullptr,        kOptionsDialog, "Output Generic Centroid Data", 0, 0, 191, 74,
                                 DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kOptionsControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kOptionsDlg);

constexpr std::uint32_t kMetric = 1;
constexpr std::uint32_t kImperial = 2;

// The settings of one export; its address sits in the record's options
// slot while the export runs.
struct CentroidOptions {
  HANDLE top = INVALID_HANDLE_VALUE;
  HANDLE bottom = INVALID_HANDLE_VALUE;
  std::uint32_t integerDigits = 4;
  std::uint32_t units = kMetric;
  std::uint32_t anticlockwise = 0;
};

constexpr double kWorldPerMillimetre = 1440000.0;
constexpr double kWorldPerInch = 36576000.0;
constexpr std::size_t kDesignatorColumns = 20;

INT_PTR CentroidOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* options = reinterpret_cast<CentroidOptions*>(GetWindowLongPtr(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      CheckRadioButton(dialog, kMetricButton, kImperialButton, kMetricButton);
      CheckDlgButton(dialog, kAnticlockwiseBox, BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kOkButton:
        case IDOK:
          if (options) {
            options->units = IsDlgButtonChecked(dialog, kImperialButton) == BST_CHECKED ? kImperial : kMetric;
            options->anticlockwise = IsDlgButtonChecked(dialog, kAnticlockwiseBox) == BST_CHECKED ? 1 : 0;
          }
          EndDialog(dialog, 1);
          return TRUE;
        case kCancelButton:
        case IDCANCEL:
          EndDialog(dialog, -1);
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE:
      EndDialog(dialog, -1);
      return TRUE;
    default: return FALSE;
  }
}

std::uint32_t ReportError(ExportExtensionRecord* record, const char* text, void* user) {
  const std::string copy = text;
  const PluginMessage message{kPluginMessageError, copy.c_str(), 0, nullptr, nullptr};
  return record->ReportMessage(&message, user);
}

// Appends "X" or "X-" and the magnitude of `world` in ten-thousandths of the
// unit, zero-filled to the options' digits; false when it has more.
bool AppendCoordinate(std::string& line, char axis, double world, const CentroidOptions& options) {
  const double divisor = options.units == kImperial ? kWorldPerInch : kWorldPerMillimetre;
  const double magnitude = std::floor(std::fabs(world) / divisor * 10000.0 + 0.5);
  const std::uint32_t digits = options.integerDigits + 4;
  if (!(magnitude < std::pow(10.0, digits))) return false;  // NaN too
  char text[32];
  std::snprintf(text, sizeof text, "%c%s%0*lld", axis, world < 0 ? "-" : "", static_cast<int>(digits),
                static_cast<long long>(magnitude));
  line += text;
  return true;
}

void PadTo(std::string& line, std::size_t length) {
  if (line.size() < length) line.append(length - line.size(), ' ');
}

bool WriteText(HANDLE file, const std::string& text) {
  DWORD written = 0;
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

void CloseFiles(CentroidOptions* options) {
  if (options->top != INVALID_HANDLE_VALUE) CloseHandle(options->top);
  if (options->bottom != INVALID_HANDLE_VALUE) CloseHandle(options->bottom);
  options->top = options->bottom = INVALID_HANDLE_VALUE;
}

// The line of one component, or a result code when a value does not fit.
std::uint32_t FormatCentroidLine(ExportExtensionRecord* record, const CentroidComponent& c,
                                 const CentroidOptions& options, void* user, std::string& line) {
  line = c.designator ? c.designator : "";
  if (line.size() > kDesignatorColumns) {
    std::puts("designator greater than 21 characters");
    std::fflush(stdout);
    return kExportValueTooLong;
  }
  PadTo(line, kDesignatorColumns);
  if (!AppendCoordinate(line, 'X', c.x, options)) {
    ReportError(record, "x contains more digits than allowed", user);
    return kExportValueTooLong;
  }
  PadTo(line, 40);
  if (!AppendCoordinate(line, 'Y', c.y, options)) {
    ReportError(record, "y contains more digits than allowed", user);
    return kExportValueTooLong;
  }
  PadTo(line, 60);
  const std::int64_t rotation = options.anticlockwise && c.rotation != 0 ? 36000 - std::int64_t{c.rotation} : c.rotation;
  std::string angle = std::to_string(rotation);
  if (angle.size() > 5) {
    ReportError(record, "rotation contains more digits than allowed", user);
    return kExportValueTooLong;
  }
  line += 'R';
  line.append(5 - angle.size(), '0');
  line += angle;
  line += '\t';
  line += c.secondText ? c.secondText : "";
  line += '\t';
  line += c.thirdText ? c.thirdText : "";
  line += "\r\n";
  return kExportOk;
}

// Writes one line per component the host hands over, into the file of its
// side; closes both files before it returns.
std::uint32_t WriteCentroidFiles(ExportExtensionRecord* record, void* user) {
  auto* options = static_cast<CentroidOptions*>(record->options);
  options->integerDigits = 4;
  std::uint32_t result = kExportOk;
  std::string line;
  while (const CentroidComponent* c = record->NextComponent(record, user)) {
    if (c->side != 0 && c->side != 1) {
      result = kExportBadSide;
      break;
    }
    result = FormatCentroidLine(record, *c, *options, user, line);
    if (result != kExportOk) break;
    WriteText(c->side == 0 ? options->top : options->bottom, line);
  }
  CloseFiles(options);
  return result;
}

HANDLE CreateOutput(const std::string& name) {
  return CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::uint32_t RunExport(ExportExtensionRecord* record, const char* path, CentroidOptions* options, void* user) {
  if (DialogBoxParam(gModule, MAKEINTRESOURCE(kOptionsDialog), nullptr, &CentroidOptionsDlgProc,
                     reinterpret_cast<LPARAM>(options)) == -1)
    return kExportCancelled;
  const std::string base = StripExtension(path ? path : "");
  options->top = CreateOutput(base + "_top.pck");
  if (options->top == INVALID_HANDLE_VALUE) return kExportCannotCreate;
  options->bottom = CreateOutput(base + "_bottom.pck");
  if (options->bottom == INVALID_HANDLE_VALUE) {
    CloseFiles(options);
    return kExportCannotCreate;
  }
  return WriteCentroidFiles(record, user);
}

std::uint32_t ExportCentroids(ExportExtensionRecord* record, const char* path, void* user) {
  if (!record || !record->ReportMessage || !record->NextComponent) return kExportSlotEmpty;
  (void)kRegistered;
  CentroidOptions options;
  record->options = &options;
  std::uint32_t result = kExportCannotCreate;
  try {
    result = RunExport(record, path, &options, user);
  } catch (...) {
    // Out of memory: nothing may cross back into the host but a result.
    CloseFiles(&options);
  }
  // The block goes with this call; the host's copy keeps no address of it.
  record->options = nullptr;
  return result;
}

const ExportExtensionRecord kRecord{1,       200,     "Generic", "Generic Centroid Export Extension",
                                    "Generic centroid export, Pelmora 3 (c) 2026",
                                    nullptr, nullptr, nullptr,   &ExportCentroids};

const void* GetPluginInfo() { return &kRecord; }

const PluginHeader kHeader{1, kPluginExport, &GetPluginInfo};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PluginHeader* pluginGetHeader() { return &kHeader; }
