// The description box and the preview under the tree: what the selected
// item's "description" and "bitmap" streams hold, and the description the
// user typed written back to the item (and to its open design).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/item_stream_records.h"
#include "library/project_tree_internal.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/tower.h"
#include "platform/text_case.h"

namespace {

constexpr std::uint16_t kRecordDescription = 121;
constexpr std::uint16_t kRecordBitmap = 201;

std::string BoxText() {
  HWND box = gProjectTree.description;
  if (!box) return {};
  const int length = GetWindowTextLengthA(box);
  std::string text(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
  GetWindowTextA(box, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// An item (not a folder or a root): a directory with a typed name.
bool IsTypedItem(const TreeItemRecord* record) {
  return record && record->entryName && (record->flags & 1) && !EntryTypeOf(record->entryName).empty();
}

// The open design of the item gets the new description too.
void ReplaceOpenDescription(ContainerRecord* container, const std::string& itemPath, const std::string& text) {
  const std::string dataPath = itemPath + "\\data";
  for (OpenFileEntry& entry : container->entries) {
    if (!entry.document || !pl3::EqualsNoCase(entry.path, dataPath)) continue;
    DeleteChildEntities(entry.document, kRecordDescription);
    Tower* record = InsertEntity(entry.document, static_cast<std::uint32_t>(text.size() + 1), kRecordDescription,
                                 text.c_str());
    ReleaseTower(&record);
  }
}

}  // namespace

void RememberTreeDescription() {
  HWND tree = gProjectTree.tree;
  HTREEITEM item = tree ? TreeView_GetSelection(tree) : nullptr;
  const TreeItemRecord* record = TreeItemRecordOf(tree, item);
  gProjectTree.rememberedValid = IsTypedItem(record) && record->container;
  if (!gProjectTree.rememberedValid) return;
  gProjectTree.rememberedPath = GetTreeItemPath(tree, item);
  gProjectTree.rememberedContainer = record->container;
  gProjectTree.rememberedText = BoxText();
}

void SaveTreeDescription() {
  if (!gProjectTree.rememberedValid) return;
  gProjectTree.rememberedValid = false;
  const std::string text = BoxText();
  if (text == gProjectTree.rememberedText) return;
  ContainerRecord* container = gProjectTree.rememberedContainer;
  // The container may have left the workspace meanwhile.
  const auto& open = FilingContainerRecords();
  if (!container || std::find(open.begin(), open.end(), container) == open.end() || !container->handle) return;
  const std::string stream = gProjectTree.rememberedPath + "\\description";
  if (!WriteItemStreamRecord(container->handle, stream.c_str(), kRecordDescription, text.c_str(),
                             static_cast<std::uint32_t>(text.size() + 1))) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  gProjectTree.descriptionText = text;
  ReplaceOpenDescription(container, gProjectTree.rememberedPath, text);
}

void SaveTreeDescriptionUnderWay() {
  HWND box = gProjectTree.description;
  const bool editing = box && GetFocus() == box;
  SaveTreeDescription();
  // The box keeps the focus under the dialog that asked: what is typed next
  // is written when the box is left, as ever.
  if (editing) RememberTreeDescription();
}

void DropTreePreview() {
  gProjectTree.preview = pl3::DecodedPng{};
  gProjectTree.descriptionText.clear();
}

void ShowTreeItemDescription(HTREEITEM item) {
  SaveTreeDescription();
  DropTreePreview();
  HWND box = gProjectTree.description;
  HWND tree = gProjectTree.tree;
  if (box) SetWindowTextA(box, "");
  const TreeItemRecord* record = TreeItemRecordOf(tree, item);
  // Only items keep a description: text typed for a folder or a root would
  // have nowhere to go.
  if (!item || !IsTypedItem(record) || !record->container || !record->container->handle) {
    if (box) EnableWindow(box, FALSE);
  } else {
    const std::string path = GetTreeItemPath(tree, item);
    NetFSHandle* handle = record->container->handle;
    const std::vector<std::uint8_t> text =
        ReadItemStreamRecord(handle, (path + "\\description").c_str(), kRecordDescription);
    gProjectTree.descriptionText.assign(text.begin(), std::find(text.begin(), text.end(), std::uint8_t{0}));
    if (box) SetWindowTextA(box, gProjectTree.descriptionText.c_str());
    const std::vector<std::uint8_t> png = ReadItemStreamRecord(handle, (path + "\\bitmap").c_str(), kRecordBitmap);
    // The windows paint while the decoder works: a wait the user may end.
    const pl3::ImageDecodeWaitShown waitShown("the preview of " + path);
    if (!png.empty() && !pl3::DecodeImageBytes(png.data(), png.size(), gProjectTree.preview, pl3::kThumbnailImageFormats))
      gProjectTree.preview = pl3::DecodedPng{};
    if (box) EnableWindow(box, TRUE);
  }
  if (gProjectTree.window) InvalidateRect(gProjectTree.window, nullptr, FALSE);
}

RECT TreePreviewArea(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return RECT{1, client.bottom - gProjectTree.quickViewSize + 112, client.right - 2, client.bottom - 2};
}

RECT ScaledPreviewRect(const RECT& area, int width, int height) {
  const int areaWidth = std::max(0, static_cast<int>(area.right - area.left));
  const int areaHeight = std::max(0, static_cast<int>(area.bottom - area.top));
  if (width <= 0 || height <= 0) return RECT{area.left, area.top, area.left, area.top};
  const double scale = std::min(static_cast<double>(areaWidth) / width, static_cast<double>(areaHeight) / height);
  const int w = static_cast<int>(width * scale), h = static_cast<int>(height * scale);
  const int x = area.left + (areaWidth - w) / 2, y = area.top + (areaHeight - h) / 2;
  return RECT{x, y, x + w, y + h};
}

void PaintTreePreview(HWND window, HDC dc) {
  if (!dc) return;
  const RECT area = TreePreviewArea(window);
  if (area.right <= area.left || area.bottom <= area.top) return;
  HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const pl3::DecodedPng& image = gProjectTree.preview;
  if (image.width <= 0 || image.height <= 0) {
    FillRect(dc, &area, black);
    return;
  }
  const RECT r = ScaledPreviewRect(area, image.width, image.height);
  // The area around the picture.
  const RECT bands[] = {{area.left, area.top, area.right, r.top},
                        {area.left, r.bottom, area.right, area.bottom},
                        {area.left, r.top, r.left, r.bottom},
                        {r.right, r.top, area.right, r.bottom}};
  for (const RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);
  DrawItemBitmap(dc, image, r.left, r.top, r.right - r.left, r.bottom - r.top);
}
