// The dialogs W ("Select Size") and L ("Select Layer") open over the item
// being drawn or placed. A size chosen is the one size of that item from the
// moment the dialog closes: the status bar names it, the click stores it,
// and neither Escape nor a copy of the stored item changes the board
// afterwards. A mouse move waiting in the view's queue when either dialog
// closes moves nothing in hand. On a real board, linked as the program is
// linked (no fakes), with the mouse and the keys reaching the view as real
// input does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/select_layer_dialog.h"
#include "edit/status_seams.h"
#include "platform/commctrl.h"
#include "tests/app/escape_board.h"

namespace escapetest {
namespace {

std::string StatusPart(int part) {
  char text[256] = {};
  SendMessageA(FrameStatusBar(), SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
  return text;
}
std::string ItemStatus() { return StatusPart(2); }

// W with "Select Size" answered by the row given.
void ChooseSizeRow(const Board& b, int row) {
  static int wanted;
  wanted = row;
  pl3::SetDialogHook("SELECTSIZEDLG", [](HWND dialog) {
    pl3::PickDialogListItem(dialog, kSelectSizeList, wanted);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Press(b, 'W');
}

// The payloads of the design's items of a type.
std::vector<std::vector<std::uint8_t>> Items(const Board& b, std::uint16_t type) {
  std::vector<std::vector<std::uint8_t>> found;
  Tower* t = GetChildTower(b.w->design, type);
  while (t && FindNextEntity(t)) {
    const Entity* e = TowerEntity(t);
    const std::uint8_t* p = EntityPayload(e);
    found.emplace_back(p, p + e->payloadSize);
  }
  ReleaseTower(&t);
  return found;
}

// The one item of the type that was not there before.
std::vector<std::uint8_t> NewItem(const Board& b, std::uint16_t type,
                                  const std::vector<std::vector<std::uint8_t>>& before) {
  std::vector<std::vector<std::uint8_t>> added;
  for (auto& item : Items(b, type))
    if (std::find(before.begin(), before.end(), item) == before.end()) added.push_back(item);
  EXPECT_EQ(added.size(), 1u) << "items of type " << type << " stored";
  return added.empty() ? std::vector<std::uint8_t>{} : added.back();
}

std::int32_t I32At(const std::vector<std::uint8_t>& payload, std::size_t offset) {
  std::int32_t v = 0;
  if (payload.size() >= offset + sizeof v) std::memcpy(&v, payload.data() + offset, sizeof v);
  return v;
}

const SizeEntry& Entry(const Board& b, std::uint32_t kind, int row) {
  return (*b.w->sizeTable)[kind].entries[row];
}

struct InHandCase {
  const char* item;
  std::function<void(const Board&)> take;  // the tool taken and the item begun, the mouse where it goes down
  std::uint32_t kind;                      // the size list W offers
  int row;                                 // the row chosen there
  const char* status;                      // what the status bar then says of the item
  std::function<void(const Board&)> put;   // the item put down
  std::uint16_t stored;                    // the type it is stored as
  std::size_t sizeAt;                      // where its payload holds the real size
  bool second;                             // the entry's second value at sizeAt + 4 too
  int pickX, pickY;                        // a pixel on the item put down
};

const std::vector<InHandCase>& Cases() {
  static const std::vector<InHandCase> cases = {
      {"a track being drawn",
       [](const Board& b) {
         SendMessageA(b.frame, WM_COMMAND, 251, 0);
         Click(b, 60, 300);
         Drag(b, 60, 300, 240, 300);
       },
       SizeKind_Lines, 7, "Track 25 Thou", [](const Board& b) { Click(b, 240, 300); }, Type_Track,
       offsetof(pl3::TrackLayout, width), false, 150, 300},
      {"an arc being drawn",
       [](const Board& b) {
         SendMessageA(b.frame, WM_COMMAND, 254, 0);
         Click(b, 200, 300);
         Drag(b, 200, 300, 260, 300);
         Click(b, 260, 300);
         Drag(b, 260, 300, 200, 360);
       },
       SizeKind_Lines, 7, "Arced Track 25 Thou", [](const Board& b) { Click(b, 200, 360); }, Type_Arc,
       offsetof(pl3::ArcLayout, width), false, 242, 342},
      {"a via being placed",
       [](const Board& b) {
         MouseTo(b, 200, 300);
         Press(b, 'V');
       },
       SizeKind_Vias, 5, "Via 0.7 mm hole 1.3 mm copper", [](const Board& b) { Click(b, 200, 300); }, Type_Hole,
       offsetof(pl3::HoleLayout, size1), true, 200, 300},
      {"a text being placed",
       [](const Board& b) {
         pl3::SetDialogHook("StringDialogEx", [](HWND dialog) {
           pl3::TypeDialogText(dialog, 13, "GND");
           pl3::ClickDialogButton(dialog, IDOK);
         });
         MouseTo(b, 200, 300);
         SendMessageA(b.frame, WM_COMMAND, 265, 0);  // the text rides on the cursor as the dialog closes
         Drag(b, 200, 300, 260, 320);
       },
       SizeKind_Fonts, 6, "Text Designator (32)", [](const Board& b) { Click(b, 260, 320); }, Type_Text, 48, false, 262, 318},
  };
  return cases;
}

void CheckStoredSize(const Board& b, const InHandCase& c, const std::vector<std::uint8_t>& stored) {
  const SizeEntry& e = Entry(b, c.kind, c.row);
  EXPECT_EQ(I32At(stored, offsetof(GraphicHead, sizeIndex)), c.row) << "the index chosen";
  EXPECT_EQ(I32At(stored, c.sizeAt), e.value1) << "the size it was drawn with";
  if (c.second) {
    EXPECT_EQ(I32At(stored, c.sizeAt + 4), e.value2);
  }
}

TEST(ProgramSizesInHand, TheSizeChosenIsShownAndStoredAndStaysThroughEscapeAndACopy) {
  for (const InHandCase& c : Cases()) {
    SCOPED_TRACE(c.item);
    static const InHandCase* current;
    current = &c;
    OnBoardWithItems([](Board& b) {
      const InHandCase& c = *current;
      const auto before = Items(b, c.stored);
      c.take(b);
      ASSERT_NE(b.w->PendingRecord, nullptr) << "the item is in hand";
      const std::string offered = ItemStatus();
      ChooseSizeRow(b, c.row);
      EXPECT_EQ(ItemStatus(), c.status) << "offered before: " << offered;
      c.put(b);
      const std::vector<std::uint8_t> stored = NewItem(b, c.stored, before);
      CheckStoredSize(b, c, stored);

      // The tool put away: nothing stored changes.
      const std::vector<std::uint8_t> board = b.Bytes();
      Press(b, VK_ESCAPE);
      if (b.w->EditMode != Mode_Idle) Press(b, VK_ESCAPE);
      EXPECT_TRUE(b.Bytes() == board) << "Escape changed the board";
      // The item picked, copied and let go: nothing changes either.
      PickAt(b, c.pickX, c.pickY);
      EXPECT_NE(b.w->SelectionList, nullptr) << "the item put down is picked";
      PressWithCtrl(b, 'C');
      Press(b, VK_ESCAPE);
      EXPECT_EQ(b.w->EditMode, Mode_Idle);
      EXPECT_TRUE(b.Bytes() == board) << "a copy and Escape changed the board";
      pl3::ClearDialogHooks();
    });
  }
}

// Increase Width twice on the track being drawn (8 thou to 10 and 12): the
// same holds for a size stepped in hand.
TEST(ProgramSizesInHand, AWidthSteppedInHandIsShownAndStored) {
  OnBoardWithItems([](Board& b) {
    const auto before = Items(b, Type_Track);
    SendMessageA(b.frame, WM_COMMAND, 251, 0);
    Click(b, 60, 300);
    Drag(b, 60, 300, 240, 300);
    SendMessageA(b.frame, WM_COMMAND, 430, 0);
    SendMessageA(b.frame, WM_COMMAND, 430, 0);
    EXPECT_EQ(ItemStatus(), "Track 12 Thou");
    Click(b, 240, 300);
    const std::vector<std::uint8_t> stored = NewItem(b, Type_Track, before);
    EXPECT_EQ(I32At(stored, offsetof(GraphicHead, sizeIndex)), 4);
    EXPECT_EQ(I32At(stored, offsetof(pl3::TrackLayout, width)), Entry(b, SizeKind_Lines, 4).value1);
  });
}

// A move posted to the view while the dialog is up, the dialog closed at once
// so that its own loop never takes the move: it is still queued when the
// dialog returns, and must be dropped there. The view's procedure is watched
// meanwhile: the end of the track in hand after every move it takes.
HWND gView = nullptr;
WNDPROC gViewProc = nullptr;
std::vector<pl3::Point> gEnds;
LRESULT CALLBACK WatchedView(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcA(gViewProc, window, message, wParam, lParam);
  if (message == WM_MOUSEMOVE && ActiveWindowData && ActiveWindowData->PendingRecord) {
    const auto& t = ActiveWindowData->PendingRecord->as<pl3::TrackLayout>();
    gEnds.push_back({t.x2, t.y2});
  }
  return result;
}

void PostMoveThenAccept(HWND dialog, int list, int row) {
  PostMessageA(gView, WM_MOUSEMOVE, 0, MAKELPARAM(420, 120));
  pl3::PickDialogListItem(dialog, list, row);
  pl3::ClickDialogButton(dialog, IDOK);
}

TEST(ProgramDialogsInHand, AMoveQueuedWhenTheSizeOrLayerDialogClosesMovesNothingInHand) {
  for (const char* dialog : {"SELECTSIZEDLG", "SELECTLAYERDLG"}) {
    SCOPED_TRACE(dialog);
    static std::string current;
    current = dialog;
    OnBoardWithItems([](Board& b) {
      SendMessageA(b.frame, WM_COMMAND, 251, 0);
      Click(b, 60, 300);
      Drag(b, 60, 300, 240, 300);
      ASSERT_NE(b.w->PendingRecord, nullptr);
      const pl3::TrackLayout before = b.w->PendingRecord->as<pl3::TrackLayout>();
      const pl3::Point pixel = b.w->MousePixel;
      gView = b.view;
      gEnds.clear();
      gViewProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtr(b.view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchedView)));
      if (current == "SELECTSIZEDLG") {
        pl3::SetDialogHook("SELECTSIZEDLG", [](HWND d) { PostMoveThenAccept(d, kSelectSizeList, 7); });
        Press(b, 'W');
      } else {
        pl3::SetDialogHook("SELECTLAYERDLG", [](HWND d) { PostMoveThenAccept(d, kSelectLayerList, 2); });
        Press(b, 'L');
      }
      pl3::PumpMessages();
      SetWindowLongPtr(b.view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gViewProc));
      for (const pl3::Point& end : gEnds) {
        EXPECT_EQ(end.x, before.x2) << "the track's end moved under the dialog";
        EXPECT_EQ(end.y, before.y2);
      }
      const pl3::TrackLayout& after = b.w->PendingRecord->as<pl3::TrackLayout>();
      EXPECT_NE(std::memcmp(&before, &after, sizeof before), 0) << "the dialog's choice was taken";
      EXPECT_EQ(after.x2, before.x2) << "the track's end stayed where it stood";
      EXPECT_EQ(after.y2, before.y2);
      EXPECT_EQ(b.w->MousePixel.x, pixel.x);
      EXPECT_EQ(b.w->MousePixel.y, pixel.y);
      pl3::ClearDialogHooks();
    });
  }
}

}  // namespace
}  // namespace escapetest
