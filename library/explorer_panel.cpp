// The explorer's description panel: what the selected entry is, with the
// item's preview, description, check state and link read from its streams.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library/explorer_internal.h"
#include "library/item_stream_records.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/image_files.h"
#include "platform/kernel_base.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

namespace {

// Upper limit in pixels; a narrower panel reduces the preview further.
constexpr int kPreviewWidth = 200;
constexpr std::uint16_t kRecordDescriptionText = 121;
constexpr std::uint16_t kRecordBitmap = 201;
constexpr std::uint16_t kRecordCompletionInfo = 212;
constexpr std::uint16_t kItemTypePcb = 102;
constexpr std::uint16_t kItemTypeSchematic = 103;

// Turns points into pixels for the device; the negative sign asks for character height rather than
// cell height. At 96 dots per inch 12 points give -16. The caller deletes the font.
HFONT VerdanaFont(HDC dc, int points, bool bold) {
  const int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Verdana");
}

// Writes one line (wrapped to the panel) and moves `y` below it.
void Line(HDC dc, HFONT font, const RECT& panel, int* y, const std::string& text) {
  // The previous font is selected back at the end, so the caller can delete its fonts once the
  // text is drawn. DT_NOPREFIX keeps an ampersand in a name as a character.
  HFONT old = SelectObject(dc, font);
  RECT r{panel.left + 8, *y, panel.right - 8, panel.bottom};
  const int height = DrawTextA(dc, text.c_str(), -1, &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  *y += height + 4;
  SelectObject(dc, old);
}

std::string TypeOf(const DirectoryEntry& entry) {
  std::string name, type;
  SplitNameAndType(EntryName(entry), &name, &type);
  return type;
}

// Text up to its terminator, bounded by the payload.
std::string PayloadText(const std::vector<std::uint8_t>& payload) {
  // A payload without a zero byte is taken whole, and an empty one gives an empty string.
  const auto end = std::find(payload.begin(), payload.end(), std::uint8_t{0});
  return std::string(payload.begin(), end);
}

// The thumbnail of the item named, decoded once for the bytes it is given
// (the windows painting while the decoder works: a wait the user may end);
// nothing for bytes the decoder refuses.
void DrawPreview(ExplorerState* state, HDC dc, std::vector<std::uint8_t> bytes, const std::string& name,
                 const RECT& panel, int* y) {
  if (bytes.empty()) return;
  // Painting happens often, so the bytes last decoded are kept and compared. They are stored
  // before decoding, which means refused bytes are remembered too and are not tried again at the
  // next paint.
  if (bytes != state->previewBytes) {
    state->previewBytes = std::move(bytes);
    const pl3::ImageDecodeWaitShown waitShown("the preview of " + name);
    if (!pl3::DecodeImageBytes(state->previewBytes.data(), state->previewBytes.size(), state->preview,
                               pl3::kThumbnailImageFormats))
      state->preview = pl3::DecodedPng{};
  }
  const pl3::DecodedPng& image = state->preview;
  if (image.width <= 0) return;
  const int width = std::min<int>(kPreviewWidth, panel.right - panel.left);
  // Keeps the proportions at the chosen width: a 400 by 300 image at width 200 becomes 150 high,
  // and a smaller image is enlarged. The product is taken in long long so that it cannot overflow
  // an int.
  const int height = static_cast<int>(static_cast<long long>(image.height) * width / image.width);
  DrawItemBitmap(dc, image, panel.left, *y, width, height);
  *y += height + 4;
}

}  // namespace

std::vector<std::uint8_t> ReadExplorerItemRecord(const ExplorerState* state, const DirectoryEntry& entry,
                                                 const char* stream, std::uint16_t code) {
  const std::string path = state->folder + std::string(EntryName(entry)) + "\\" + stream;
  return ReadItemStreamRecord(ExplorerHandle(state), path.c_str(), code);
}

int ExplorerCheckState(const ExplorerState* state, const DirectoryEntry& entry) {
  const std::uint16_t type = ItemTypeCodeFromName(TypeOf(entry).c_str());
  if (type != kItemTypePcb && type != kItemTypeSchematic) return -1;
  const auto info = ReadExplorerItemRecord(state, entry, "completioninfo", kRecordCompletionInfo);
  // Twelve bytes cover both words read below, at offsets 4 and 8; a shorter record counts as none
  // recorded.
  if (info.size() < 12) return -1;
  // {u16 type code, u32 failure bits at 4, u32 enable mask at 8, u32}
  std::uint32_t failures = 0, mask = 0;
  std::memcpy(&failures, info.data() + 4, 4);
  std::memcpy(&mask, info.data() + 8, 4);
  // Only failures whose bit is also enabled count. Failures 5 with mask 2 share no bit and pass;
  // failures 5 with mask 4 leave 4 and fail.
  return (failures & mask) == 0 ? 1 : 0;
}

void PaintExplorerPanel(ExplorerState* state, HDC dc) {
  const RECT panel = state->panel;
  // Layout gives the panel no width in a narrow window, and then nothing is read or drawn.
  if (panel.right <= panel.left) return;
  HBRUSH back = CreateSolidBrush(RGB(0x4A, 0x6A, 0x9A));
  FillRect(dc, &panel, back);
  DeleteObject(back);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  // Made anew for each paint and deleted at the end. An early return added below this line would
  // have to delete all three.
  HFONT title = VerdanaFont(dc, 12, true), label = VerdanaFont(dc, 8, true), text = VerdanaFont(dc, 8, false);
  int y = panel.top + 8;
  const int count = ExplorerSelectedCount(state);
  // The entry is looked up only for a single selection; it may still be null, in which case just
  // the background is painted.
  DirectoryEntry* entry = count == 1 ? ExplorerEntryAt(state, static_cast<int>(SendMessageA(
                                                                  state->list, LVM_GETNEXTITEM,
                                                                  static_cast<WPARAM>(-1), LVNI_SELECTED)))
                                     : nullptr;
  if (count == 0) {
    ImageList_Draw(state->largeImages, 4, dc, panel.left + 8, y, ILD_TRANSPARENT);
    // Leaves room for the 32-pixel icon and a gap of 8 before the text.
    y += 40;
    Line(dc, text, panel, &y, "Select an item to view its description.");
  } else if (count > 1) {
    char line[64];
    std::snprintf(line, sizeof line, "%d files selected", count);
    Line(dc, title, panel, &y, line);
  } else if (entry) {
    ImageList_Draw(state->largeImages, ExplorerIconIndex(*entry), dc, panel.left + 8, y, ILD_TRANSPARENT);
    y += 40;
    // Cell texts are shared with the list, so the panel shows the same name and time as the row;
    // column 3 may fetch the item's time here.
    Line(dc, title, panel, &y, ExplorerCellText(state, *entry, 0));
    Line(dc, text, panel, &y, ExplorerTypeText(*entry));
    Line(dc, label, panel, &y, "Modified:");
    Line(dc, text, panel, &y, ExplorerCellText(state, *entry, 3));
    if (IsExplorerItem(*entry)) {
      DrawPreview(state, dc, ReadExplorerItemRecord(state, *entry, "bitmap", kRecordBitmap),
                  ExplorerCellText(state, *entry, 0), panel, &y);
      const std::string description =
          PayloadText(ReadExplorerItemRecord(state, *entry, "description", kRecordDescriptionText));
      if (!description.empty()) {
        Line(dc, label, panel, &y, "Description:");
        Line(dc, text, panel, &y, description);
      }
      const int check = ExplorerCheckState(state, *entry);
      // A state of -1 draws no line at all, so an item without a recorded check does not look like
      // a failed one. White is set back afterwards for the link lines.
      if (check >= 0) {
        SetTextColor(dc, check ? RGB(0, 255, 0) : RGB(255, 0, 0));
        Line(dc, label, panel, &y, check ? "DRC Passed" : "DRC Failed");
        SetTextColor(dc, RGB(255, 255, 255));
      }
      const std::string link = PayloadText(ReadExplorerItemRecord(state, *entry, "linkfile", kRecordLinkFile));
      if (!link.empty()) {
        Line(dc, label, panel, &y, "Linked To:");
        Line(dc, text, panel, &y, link);
      }
    }
  }
  DeleteObject(title);
  DeleteObject(label);
  DeleteObject(text);
}
