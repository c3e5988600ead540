/*
 * Runs the selection of an editing window from pick to put-down and checks the records as well as
 * the design they leave. Tests store items through the fixture's helpers, put them on the window's
 * selection list, where a working copy joins the original, then move, turn, accept, cancel, copy
 * or delete and compare payloads, undo results, logged calls and message boxes. The window, its
 * design and the fakes' logs and answers are shared state, so a test empties a log just before the
 * step it measures. Tests that undo take a new step number before they edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/key_command_seams.h"
#include "edit/object_select.h"
#include "edit/schematic_pins.h"
#include "edit/selection.h"
#include "edit/selection_actions.h"
#include "edit/selection_boxes.h"
#include "edit/selection_engine_seams.h"
#include "edit/selection_services.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/editor_seams.h"
#include "objects/engine_item_seams.h"
#include "objects/graphic_records.h"
#include "objects/info_boxes.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "objects/selection_seams.h"
#include "store/tower_queries.h"
#include "objects/pad_stacks.h"
#include "objects/layer_table.h"
#include "objects/size_table.h"
#include "objects/size_text.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/group_texts.h"
#include "objects/item_sides.h"
#include "objects/text_frames.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "tests/edit/engine_fakes.h"
#include "tests/edit/selection_fakes.h"
#include "tests/edit/selection_window_fixture.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/polygon_box.h"

namespace pl3 {
// Stands in the point's own namespace because gtest compares inside its own templates, where the
// operator is found through the namespace of its arguments. Declared in the unnamed namespace
// below, it would not be seen there and EXPECT_EQ on two points would not compile.
static bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
}  // namespace pl3

namespace {

// The accept test below finds 182,880,000 to be the lowest x still inside the design area, so
// items at this base have 17,120,000 units of room to their left. It is also a whole multiple of
// 1,000, the step of the fake grid, so the base point itself does not shift when it is snapped.
constexpr std::int32_t kBase = 200000000;  // well inside the design area
constexpr std::uint16_t kDatumFixedBit = 0x1000;

HWND gActiveChild = nullptr;
// A real MDI client answers WM_MDIGETACTIVE with its active child. The default window procedure
// knows nothing of that message, so this class answers it from the global above; code that asks
// the client for the active window then gets what the fixture put there.
LRESULT CALLBACK ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MDIGETACTIVE) return reinterpret_cast<LRESULT>(gActiveChild);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

struct Segment {
  std::int32_t x1, y1, x2, y2;
  // Direction counts: a segment from A to B differs from one from B to A. The tests rely on this
  // to see which end of a track moved, and a comparison would hide a swap of the ends if the
  // operator were made symmetrical.
  bool operator==(const Segment&) const = default;
};

// An active PCB window over a design, with a frame whose Edit menu carries
// Undo and Redo, and the helpers that store items and read them back.
class SelectionTest : public selectiontest::SelectionWindow {
 protected:
  // The frame and its Edit menu have to exist before the window under test, because OpenWindow is
  // handed the frame. The client is made as a child of the frame and is also named as the active
  // child, so code that goes through the client ends up with a valid window.
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SelectionFrame";
    RegisterClassA(&wc);
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = "SelectionClient";
    RegisterClassA(&wc);
    HMENU bar = CreateMenu();
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, 2271, "Undo\tBACKSPACE");
    AppendMenuA(edit, MF_STRING, 2273, "Redo\tShift+BACKSPACE");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "Edit");
    FrameWindow = CreateWindowExA(0, "SelectionFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, bar,
                                  nullptr, nullptr);
    MDIClientWindow =
        CreateWindowExA(0, "SelectionClient", "", WS_CHILD, 0, 0, 10, 10, FrameWindow, nullptr, nullptr, nullptr);
    gActiveChild = MDIClientWindow;
    OpenWindow(FrameWindow);
    // The walk's slots for the items hanging on a moved selection, as the
    // program fills them at start-up.
    RegisterAttachedItemWalkHandlers();
    w->UndoStep = 0;
    // Clearing comes last on purpose. Whatever the creation of the windows logged or reported is
    // dropped here, so that a test which expects an empty call log or no message box counts only
    // what its own steps caused.
    enginefakes::calls.clear();
    pl3::ClearResponderRecords();
  }
  // The window goes first, while its frame still exists. The client needs no call of its own,
  // since destroying the frame destroys its child windows too. The globals are then set to null so
  // that nothing run later can reach a handle of a destroyed window.
  void TearDown() override {
    CloseWindow();
    DestroyWindow(FrameWindow);
    FrameWindow = MDIClientWindow = gActiveChild = nullptr;
  }
  // The stored tower is handed to Own, which also files it in the list named owned. Tests that do
  // not keep the returned pointer reach their items there in the order of storing: owned[0] is the
  // first item stored, owned[1] the second.
  Tower* StoreTrack(Segment s, std::uint8_t layer = 1, std::uint16_t code = Type_Track) {
    LinePayload line{};
    line.head.layer = layer;
    line.head.transform = pl3::kIdentityTransform;
    line.x1 = s.x1;
    line.y1 = s.y1;
    line.x2 = s.x2;
    line.y2 = s.y2;
    return Own(InsertEntity(design, sizeof line, code, &line));
  }
  Tower* StoreVia(std::int32_t x, std::int32_t y) {
    HolePayload hole{};
    hole.hole.head.transform = pl3::kIdentityTransform;
    hole.hole.flags = kHoleIsVia;
    hole.hole.size1 = 1000;
    hole.hole.centreX = x;
    hole.hole.centreY = y;
    // The carried bytes get a pattern instead of zeros so that a test can see whether they travel
    // with the via. The revert test wipes one word of them in the working copy and expects 0x5A
    // back from the original. The layer stays 0 here; a test that needs the via on a layer sets it
    // afterwards.
    std::memset(hole.carried, 0x5A, sizeof hole.carried);
    return Own(InsertEntity(design, sizeof hole, Type_Hole, &hole));
  }
  Tower* StoreDatum(const char* name, std::int32_t x, std::int32_t y) {
    // The size is asked for with the length of the name alone, while the copy further down takes
    // the terminating zero as well. The stored size therefore has to include room for that zero,
    // and the name must be stored with it because the tests read it back as a C string.
    std::vector<std::uint8_t> bytes(DatumStoredSize(static_cast<std::uint32_t>(std::strlen(name))));
    auto* d = reinterpret_cast<DatumPayload*>(bytes.data());
    d->head.transform = pl3::kIdentityTransform;
    d->x = x;
    d->y = y;
    std::memcpy(d->name, name, std::strlen(name) + 1);
    return Own(InsertEntity(design, static_cast<std::uint32_t>(bytes.size()), Type_Datum, bytes.data()));
  }
  // A polygon of the points, its box in the two extra points.
  Tower* StorePolygon(std::vector<pl3::Point> points, std::uint16_t code = Type_Polygon) {
    // The buffer starts as zeros and only the head, the points and the box are filled in, so the
    // bytes for the triangles stay zero. The test of an unedited plane builds on that: had the
    // polygon been triangulated again, its record would differ. The list must hold at least one
    // point, and the count is stored in eight bits.
    std::vector<std::uint8_t> bytes(PolygonStoredSize(static_cast<std::uint32_t>(points.size())));
    auto* head = reinterpret_cast<PolygonHead*>(bytes.data());
    head->head.transform = pl3::kIdentityTransform;
    head->count = static_cast<std::uint8_t>(points.size());
    // Both box corners begin at the first point and the loop widens them, the first by the minimum
    // and the second by the maximum. For (b, b), (b + 4000, b) and (b + 4000, b + 4000) this ends
    // with (b, b) and (b + 4000, b + 4000). Starting from zero instead would leave the low corner
    // at zero.
    head->extra[0] = head->extra[1] = points[0];
    for (std::size_t i = 0; i < points.size(); ++i) {
      pl3::PolygonPoints(head)[i] = points[i];
      head->extra[0] = {std::min(head->extra[0].x, points[i].x), std::min(head->extra[0].y, points[i].y)};
      head->extra[1] = {std::max(head->extra[1].x, points[i].x), std::max(head->extra[1].y, points[i].y)};
    }
    return Own(InsertEntity(design, static_cast<std::uint32_t>(bytes.size()), code, bytes.data()));
  }
  // New records go to the head of the list, so after two calls w->SelectionList is the item
  // selected last. The primary flag is set here because the tests call the adding function
  // directly; a test that wants a secondary record clears the flags afterwards. The point is where
  // the item counts as grabbed, from which a block move starts.
  SelectionInfo* Select(const Tower* item, std::uint16_t part = kGrabWhole, pl3::Point at = {kBase, kBase}) {
    SelectionInfo* s = AddGraphicToSelection(&w->SelectionList, item, part, &pl3::kIdentityTransform, at.x, at.y);
    if (s) s->flags |= kSelectionPrimary;
    return s;
  }
  // A symbol instance whose Designator holds the text as stored.
  Tower* StoreSymbol(const char* designator) {
    Tower* symbol = Own(InsertEmptyEntity(design, Type_SymbolInstance));
    Tower* group = InsertEmptyEntity(symbol, Type_Designator);
    Tower* text =
        InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_DesignatorString, designator);
    // Releasing gives back the handles only. The string and its group stay in the design as
    // children of the symbol. The symbol made here has no Transform and no definition, which is
    // enough for the tests about designators; those about placement add the records themselves or
    // use one of the helpers that place a symbol.
    ReleaseTower(&text);
    ReleaseTower(&group);
    return symbol;
  }
  // Replaces the designator of a symbol (its working copy) by the text.
  void Redesignate(const Tower* symbol, const char* designator) {
    // The old string is deleted before the new one goes in, so the group holds a single text at
    // any time. A failed ASSERT leaves this helper only, not the test that called it, so the
    // failure shows here while the test runs on with the old designator.
    Tower* group = OpenChildTower(symbol, Type_Designator);
    ASSERT_NE(group, nullptr);
    DeleteChildEntities(group, Type_DesignatorString);
    Tower* text =
        InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_DesignatorString, designator);
    ReleaseTower(&text);
    ReleaseTower(&group);
  }
  // Adds an Imported Designator holding the text under the parent.
  void AddImported(const Tower* parent, std::uint16_t code, const char* designator) {
    // The code of the holder says which part of the netlist the text belongs to. The tests pass
    // Type_ImportedSymbol for a component and Type_ImportedNetNodeHier for the place where a net
    // names that component; the text itself is stored the same way in both.
    Tower* holder = InsertEmptyEntity(parent, code);
    Tower* text = InsertEntity(holder, static_cast<std::uint32_t>(std::strlen(designator) + 1),
                               Type_ImportedDesignator, designator);
    ReleaseTower(&text);
    ReleaseTower(&holder);
  }
  // Every Imported Designator text under the tower, depth first.
  void ImportedTexts(const Tower* parent, std::vector<std::string>* out) {
    Tower* all = GetAllChildrenTower(parent);
    // FindNextEntity moves the tower on to the next child, and the recursion takes that same
    // tower, standing on the child, as its parent. The guard covers an entity without children,
    // for which there is no tower to walk. A designator text is taken as a leaf and not entered.
    while (all && FindNextEntity(all)) {
      if (TowerEntity(all)->typeCode == Type_ImportedDesignator) out->emplace_back(reinterpret_cast<const char*>(TowerPayload(all)));
      else ImportedTexts(all, out);
    }
    ReleaseTower(&all);
  }
  std::vector<std::string> ImportedTexts() {
    std::vector<std::string> out;
    ImportedTexts(design, &out);
    // The walk meets the texts in the order the store keeps them, which changes as items are
    // inserted. Sorting makes the expected lists independent of that. The comparison is by bytes,
    // so capitals come before small letters: U9 stands before u1.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Symbols go through a function of their own, because a record for a symbol also asks for ghost
  // copies of the instance, as the log of the fakes shows. The primary flag is then set as in
  // Select.
  SelectionInfo* SelectSymbol(const Tower* symbol) {
    SelectionInfo* s = AddSymbolToSelection(&w->SelectionList, symbol, kGrabWhole, &pl3::kIdentityTransform, kBase, kBase);
    if (s) s->flags |= kSelectionPrimary;
    return s;
  }

  // Every item of a code directly under the design, newest first.
  std::vector<Entity*> Items(std::uint16_t code) {
    std::vector<Entity*> found;
    // Walks the raw nodes, from the design to its group for the type and from there along the
    // entities. Only direct children are found, so a text that lives inside a symbol is not
    // counted, which some tests use to show that nothing was left on the page. While a selection
    // is open, its working copies are counted with the originals.
    for (NodeRef g = TowerEntity(design)->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
      if (NodeAt<TypeGroup>(g)->typeCode != code) continue;
      for (NodeRef e = NodeAt<TypeGroup>(g)->firstChild; e; e = NodeAt<Entity>(e)->next)
        found.push_back(NodeAt<Entity>(e));
    }
    return found;
  }
  std::vector<Segment> Tracks(std::uint16_t code = Type_Track) {
    std::vector<Segment> out;
    for (Entity* e : Items(code)) {
      // The payload is read as a plain line whatever the code, so this serves for types that begin
      // with the line record, which are tracks, wires and buses in these tests. Passing a type of
      // another shape would give meaningless coordinates.
      const auto* l = reinterpret_cast<const LinePayload*>(EntityPayload(e));
      out.push_back({l->x1, l->y1, l->x2, l->y2});
    }
    return out;
  }
  // Segments in the order of their ends, as a comparison wants them.
  static std::vector<Segment> Sorted(std::vector<Segment> v) {
    std::sort(v.begin(), v.end(), [](const Segment& a, const Segment& b) {
      return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
    });
    return v;
  }
  // The payload bytes of every item of a code, newest first.
  std::vector<std::string> Payloads(std::uint16_t code, std::uint32_t bytes) {
    std::vector<std::string> out;
    // A string serves as a container of raw bytes: the length is given, so zeros inside are kept,
    // and strings can be compared and sorted. The caller's byte count must not exceed what the
    // items hold. Comparing whole payloads also catches a change in a field that no test names.
    for (Entity* e : Items(code)) out.emplace_back(reinterpret_cast<const char*>(EntityPayload(e)), bytes);
    return out;
  }
  // The message boxes shown, but those of the size look-ups: the fixture's
  // window has no size table, so a datum's font size cannot be resolved.
  std::vector<std::string> Boxes() {
    // An entry reads "caption: text". Only texts that begin with ReturnRealSize are left out, so
    // any other unexpected message makes a comparison with the expected list fail. A test that
    // wants complete silence looks at the responder's records directly instead of calling this.
    std::vector<std::string> out;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.text.rfind("ReturnRealSize", 0) != 0) out.push_back(r.caption + ": " + r.text);
    return out;
  }
  // A schematic wire or bus (72 bytes, as the page stores them).
  Tower* StoreWire(Segment s, std::uint16_t code = Type_Wire) {
    ThinLinePayload wire{};
    wire.line.head.layer = 3;
    wire.line.head.sizeFlags = kSizeByIndex;
    wire.line.head.sizeIndex = 1;
    wire.line.head.transform = pl3::kIdentityTransform;
    wire.line.width = 100;
    wire.line.x1 = s.x1;
    wire.line.y1 = s.y1;
    wire.line.x2 = s.x2;
    wire.line.y2 = s.y2;
    return Own(InsertEntity(design, sizeof wire, code, &wire));
  }
  Tower* StoreLocator(std::uint16_t kind, std::int32_t x, std::int32_t y) {
    // The attribute id and the text's place stay zero here. A test that needs them writes them
    // into the payload of the tower that is returned, which it may do as long as the locator has
    // not been selected, since the working copy is taken at that moment.
    LocatorPayload l{};
    l.head.transform = pl3::kIdentityTransform;
    l.kind = kind;
    l.x = x;
    l.y = y;
    return Own(InsertEntity(design, sizeof l, Type_AttributeLocator, &l));
  }
  // A net-name locator (kind 3) at the base point and the design attribute
  // of the id it stands for, holding the name.
  Tower* StoreNetNameLocator(const char* name, std::uint32_t id) {
    // Locator and attribute are two separate items of the design, tied together by nothing but the
    // id they share. Both are needed for the tests that delete or copy a net name, where the
    // attribute has to go, come back or be made anew along with its locator.
    Tower* attribute = InsertAttributeWithId(design, 3, name, 0, id);
    ReleaseTower(&attribute);
    LocatorPayload l{};
    l.head.transform = pl3::kIdentityTransform;
    l.kind = 3;
    l.attributeId = id;
    l.x = l.y = kBase;
    return Own(InsertEntity(design, sizeof l, Type_AttributeLocator, &l));
  }
  // A symbol pin group with its Origin.
  Tower* StorePin(const Tower* parent, pl3::Point at) {
    Tower* pin = Own(InsertEmptyEntity(parent, Type_SymbolPin));
    // The place of a pin is a record below it rather than a field of its own, three words with the
    // last one zero. A pin whose Origin is deleted still exists but has no place, and the deletion
    // test in the symbol editor looks for just that state.
    const std::int32_t origin[3] = {at.x, at.y, 0};
    Tower* o = InsertEntity(pin, sizeof origin, Type_Origin, origin);
    ReleaseTower(&o);
    return pin;
  }
  // A placed schematic symbol (30) of a new definition (25) with pins at the
  // points, linked by its record (32) and placed by the Transform.
  Tower* StorePlacedSymbol(std::vector<pl3::Point> pins, pl3::Transform placed, bool mirrored = false) {
    Tower* definition = Own(InsertEmptyEntity(design, 25));
    for (const pl3::Point p : pins) StorePin(definition, p);
    Tower* symbol = Own(InsertEmptyEntity(design, 30));
    // The link is twelve bytes: the first word holds the mirrored flag and the second the node
    // reference of the definition, which is the symbol's sole tie to its pins. The pins are given
    // in the coordinates of the definition, and their place on the page follows from the link and
    // the Transform together. Without the Transform the symbol would be stored but not placed.
    std::uint8_t link[12]{};
    link[0] = mirrored ? 1 : 0;
    const NodeRef ref = NodeRefOf(TowerEntity(definition));
    std::memcpy(link + 4, &ref, 4);
    Tower* l = InsertEntity(symbol, sizeof link, Type_SchematicSymbol, link);
    ReleaseTower(&l);
    Tower* t = InsertEntity(symbol, sizeof placed, Type_Transform, &placed);
    ReleaseTower(&t);
    return symbol;
  }
  // The secondary records: their item type and grabbed part.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> Secondaries() {
    // The pairs come in the order of the list. Tests that expect followers of different kinds sort
    // them first, since that order depends on how the attached items were found. The primary
    // records are left out because they are what the test itself selected.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
    for (const SelectionInfo* s = w->SelectionList; s; s = s->next)
      if (!(s->flags & kSelectionPrimary)) out.emplace_back(SelectionItemType(s), s->grabbedPart);
    return out;
  }
  // Removes every record, the items staying in the design as they were.
  void DropRecords() {
    while (SelectionInfo* s = w->SelectionList) {
      // Removing a record deletes the items it still holds. To keep the design's item, the
      // selected bit is cleared by hand and the original released, which empties the record's
      // pointer; the removal then takes only the working copy. Without the release, the stored
      // item would vanish from the design together with its record.
      if (Entity* e = TowerEntity(s->original)) e->flags &= static_cast<std::uint16_t>(~kEntitySelected);
      ReleaseTower(&s->original);
      RemoveSelectionInfo(&w->SelectionList, s);
    }
  }
  // A move as the mouse road makes it: the block origin from the first
  // primary record, then the cursor.
  void MoveTo(pl3::Point cursor) {
    // StartBlockMove sets the block origin, and the move then shifts the copies by the difference
    // between the snapped cursor and that origin. With the default grab point (kBase, kBase) and a
    // cursor of (kBase + 3000, kBase + 2000) the copies move by (3000, 2000). Calling the second
    // step without the first would measure from an origin left by an earlier move.
    StartBlockMove(w->SelectionList);
    MoveSelectionToPoint(view, w->SelectionList, cursor, 0);
  }
};

// ---- The list ---------------------------------------------------------------

TEST_F(SelectionTest, ATrackGrabbedByOneEndThenTheOtherMovesWholeFromItsMidpoint) {
  // Odd coordinates: the midpoint is the sum of the unsigned halves.
  const Segment seg{kBase + 1001, kBase + 3, kBase + 4001, kBase + 7};
  // The second grab is made with the adding function itself and not with Select, so that the
  // returned pointer can be compared: the item has a record already, and holding its other end
  // must change that record instead of adding a second one for the same track.
  Tower* track = StoreTrack(seg);
  SelectionInfo* s = Select(track, kGrabFirstEnd, {seg.x1, seg.y1});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->grabbedPart, kGrabFirstEnd);
  SelectionInfo* again = AddGraphicToSelection(&w->SelectionList, track, kGrabSecondEnd, &pl3::kIdentityTransform,
                                               seg.x2, seg.y2);
  EXPECT_EQ(again, s) << "a second grab updates the record";
  EXPECT_EQ(CountSelections(w->SelectionList, 0), 1);
  EXPECT_EQ(s->grabbedPart, kGrabWhole);
  // Halving before adding drops the remainder of both ends. Here 100,000,500 and 100,002,000 add
  // up to kBase + 2500, while the exact middle would be kBase + 2501. The expected values are
  // calculated the same way, so a rewrite that adds first and halves afterwards shows up as a
  // difference of one.
  const std::int32_t midX = (kBase + 1001) / 2 + (kBase + 4001) / 2;
  const std::int32_t midY = (kBase + 3) / 2 + (kBase + 7) / 2;
  EXPECT_EQ(s->grabPoint.x, midX);
  EXPECT_EQ(s->grabPoint.y, midY);
  EXPECT_EQ(s->currentPoint.x, midX);
}

TEST_F(SelectionTest, GrabbingTheSameEndAgainKeepsTheEndAndBothEndsStayHeld) {
  const Segment seg{kBase, kBase, kBase + 4000, kBase};
  Tower* track = StoreTrack(seg);
  SelectionInfo* s = Select(track, kGrabFirstEnd, {seg.x1, seg.y1});
  AddGraphicToSelection(&w->SelectionList, track, kGrabFirstEnd, &pl3::kIdentityTransform, seg.x1, seg.y1);
  EXPECT_EQ(s->grabbedPart, kGrabFirstEnd);
  // The state is written by hand. From holding both ends, another pick of one end must neither
  // reduce the grab to that end nor turn it into a whole grab; the track is held by both ends
  // already and stays so.
  s->grabbedPart = kGrabBothEnds;
  AddGraphicToSelection(&w->SelectionList, track, kGrabSecondEnd, &pl3::kIdentityTransform, seg.x2, seg.y2);
  EXPECT_EQ(s->grabbedPart, kGrabBothEnds);
}

TEST_F(SelectionTest, SelectionTypeIsNoneForSecondariesOnlyAndMixedForATrackAndAnArc) {
  EXPECT_EQ(GetSelectionType(nullptr), 65535u);
  Tower* track = StoreTrack({kBase, kBase, kBase + 1000, kBase});
  SelectionInfo* s = Select(track);
  // There are two different answers for having no single type. 65535 means the list holds no
  // primary record, whether it is empty or has secondaries only, and 0xFFFFFFFF means the primary
  // records are of different types. Code that tests for one of them does not catch the other.
  s->flags = 0;  // a secondary record
  EXPECT_EQ(GetSelectionType(w->SelectionList), 65535u);
  // The second argument of the count chooses between the primary records alone (1) and all records
  // (0). The same list therefore gives 0 and 1 here, for one item that is held only as a follower.
  EXPECT_EQ(CountSelections(w->SelectionList, 1), 0);
  EXPECT_EQ(CountSelections(w->SelectionList, 0), 1);
  s->flags = kSelectionPrimary;
  EXPECT_EQ(GetSelectionType(w->SelectionList), static_cast<std::uint32_t>(Type_Track));
  ArcPayload arc{};
  arc.head.transform = pl3::kIdentityTransform;
  arc.radius = 1000;
  arc.centreX = arc.centreY = kBase;
  Select(Own(InsertEntity(design, sizeof arc, Type_Arc, &arc)));
  EXPECT_EQ(GetSelectionType(w->SelectionList), 0xFFFFFFFFu);
}

// A run of selects (a dragged rectangle) resets the arcs held by one end
// as a select each would: each reset takes every arc added since, and a
// record removed or appended, or a grab changed and forgotten, makes the
// next reset walk the whole list again.
TEST_F(SelectionTest, ARunOfSelectsResetsEveryArcHeldByOneEndAsSingleSelectsWould) {
  const auto arcAt = [&](std::int32_t x, std::uint16_t part) {
    ArcPayload arc{};
    arc.head.transform = pl3::kIdentityTransform;
    arc.radius = 1000;
    arc.centreX = x;
    arc.centreY = kBase;
    return Select(Own(InsertEntity(design, sizeof arc, Type_Arc, &arc)), part);
  };
  // While this object lives, a reset may leave out the records it has already dealt with. The
  // steps that follow each disturb the list in another way, by adding several arcs, changing a
  // grab directly, appending at the tail and removing a record, to show that no arc is passed over
  // because of that shortcut.
  const ArcGrabRun run;
  SelectionInfo* first = arcAt(kBase, kGrabFirstEnd);
  ResetArcEndGrabs(w->SelectionList);
  EXPECT_EQ(first->grabbedPart, kGrabWhole);
  SelectionInfo* second = arcAt(kBase + 5000, kGrabSecondEnd);
  SelectionInfo* third = arcAt(kBase + 10000, kGrabFirstEnd);
  ResetArcEndGrabs(w->SelectionList);
  EXPECT_EQ(second->grabbedPart, kGrabWhole);  // both added since the last reset
  EXPECT_EQ(third->grabbedPart, kGrabWhole);
  // A grab changed behind the last reset is found once it is forgotten.
  first->grabbedPart = kGrabSecondEnd;
  // The grab above was written straight into the record, so nothing told the run about it.
  // Forgetting says explicitly that the earlier reset no longer holds, and the next one looks at
  // the older records again.
  ForgetArcGrabsReset();
  ResetArcEndGrabs(w->SelectionList);
  EXPECT_EQ(first->grabbedPart, kGrabWhole);
  // A record appended at the tail, behind the last reset, is reset too.
  ArcPayload arc{};
  arc.head.transform = pl3::kIdentityTransform;
  arc.radius = 1000;
  arc.centreX = kBase + 20000;
  arc.centreY = kBase;
  // Ordinary picks go to the head of the list, but a secondary is appended at its end. A shortcut
  // that looked only at what was put in front of the last known head would miss this record, which
  // is why the append has to count as a change as well.
  SelectionInfo* appended = AppendSecondarySelection(Own(InsertEntity(design, sizeof arc, Type_Arc, &arc)),
                                                     &w->SelectionList, kGrabFirstEnd, kBase, kBase);
  ASSERT_NE(appended, nullptr);
  ASSERT_EQ(appended->next, nullptr);
  ResetArcEndGrabs(w->SelectionList);
  EXPECT_EQ(appended->grabbedPart, kGrabWhole);
  // A removed record: the next reset walks whole again.
  first->grabbedPart = kGrabFirstEnd;
  // Nothing calls ForgetArcGrabsReset this time, although the first arc's grab was changed behind
  // the last reset. That it is found all the same shows that the removal alone is enough to make
  // the next reset start over, which matters because the removed record may be the one the run
  // remembered.
  RemoveSelectionInfo(&w->SelectionList, third);
  ResetArcEndGrabs(w->SelectionList);
  EXPECT_EQ(first->grabbedPart, kGrabWhole);
  EXPECT_EQ(second->grabbedPart, kGrabWhole);
}

TEST_F(SelectionTest, RemovingARecordDeletesWhatItStillHoldsAndNothingItReleased) {
  Tower* kept = StoreTrack({kBase, kBase, kBase + 1000, kBase});
  Tower* gone = StoreTrack({kBase, kBase + 5000, kBase + 1000, kBase + 5000});
  Select(kept);
  SelectionInfo* doomed = Select(gone);
  // Selecting puts the working copy into the design beside its original, so two selected tracks
  // are four items of the type. Tests that count items while a selection is open have to allow for
  // the copies.
  EXPECT_EQ(Items(Type_Track).size(), 4u) << "two originals and their working copies";
  RemoveSelectionInfo(&w->SelectionList, doomed);
  EXPECT_EQ(Tracks(), (std::vector<Segment>{{kBase, kBase, kBase + 1000, kBase}, {kBase, kBase, kBase + 1000, kBase}}))
      << "the record took its original and its copy with it";
  SelectionInfo* s = w->SelectionList;
  // Releasing the original empties the record's pointer to it. The removal then finds only the
  // working copy to delete, and the track itself stays in the design. This is the difference on
  // which an accept, a cancel or a delete can decide what becomes of an item.
  ReleaseTower(&s->original);
  RemoveSelectionInfo(&w->SelectionList, s);
  EXPECT_EQ(Tracks(), (std::vector<Segment>{{kBase, kBase, kBase + 1000, kBase}}));
  EXPECT_EQ(w->SelectionList, nullptr);
}

TEST_F(SelectionTest, TheBoxOfTheSelectionUnitesTheChosenCopies) {
  // With nothing to unite, the starting box comes back as it was: low edges at 0x7FFFFFFF and the
  // high edge at 0, so that the first real box replaces them by minimum and maximum. Such a box is
  // inside out and must not be used as an area. The caller frees each box it is given.
  pl3::Box* empty = GetSelectionBox(nullptr, 1, 0);
  EXPECT_EQ(empty->xmin, 0x7FFFFFFF);
  EXPECT_EQ(empty->ymin, 0x7FFFFFFF);
  EXPECT_EQ(empty->xmax, 0);
  std::free(empty);
  Tower* a = StoreTrack({kBase, kBase, kBase + 1000, kBase});
  Tower* b = StoreTrack({kBase + 9000, kBase + 9000, kBase + 9000, kBase + 12000});
  Select(a);
  Select(b)->flags = 0;
  // The move touches the working copies alone, so the box of the copies must differ from that of
  // the originals by exactly 100,000 in x and by nothing in y. The exact distance an item's box
  // reaches past its ends is not fixed here; comparing the two boxes makes that unnecessary.
  MoveSelectionArray(w->SelectionList, 100000, 0);
  pl3::Box* copies = GetSelectionBox(w->SelectionList, 1, 0);
  pl3::Box* originals = GetSelectionBox(w->SelectionList, 0, 0);
  // The two numbers choose the working copies (1) or the originals (0), and then the primary
  // records only (1) or all of them (0). The second track was made a secondary and lies further
  // right and lower, so leaving it out has to pull in the right and bottom edges.
  pl3::Box* primary = GetSelectionBox(w->SelectionList, 1, 1);
  // Each item's box reaches a little past its ends; the copies lie 100,000 to the right.
  EXPECT_EQ(copies->xmin, originals->xmin + 100000);
  EXPECT_EQ(copies->xmax, originals->xmax + 100000);
  EXPECT_EQ(copies->ymax, originals->ymax);
  EXPECT_LE(originals->xmin, kBase);
  EXPECT_GE(originals->ymax, kBase + 12000);
  EXPECT_EQ(primary->xmin, copies->xmin);
  EXPECT_LT(primary->xmax, copies->xmax) << "the secondary record is left out";
  EXPECT_LT(primary->ymax, copies->ymax);
  std::free(copies);
  std::free(originals);
  std::free(primary);
}

TEST_F(SelectionTest, ATextOfAnEarlierGenerationSymbolIsBoxedWhereTheSymbolPlacesIt) {
  Tower* group = Own(InsertEmptyEntity(design, kTypeTextGroup));
  pl3::Transform placement = pl3::kIdentityTransform;
  placement.tx = 100'000'000;
  Tower* t = InsertEntity(group, sizeof placement, Type_Transform, &placement);
  ReleaseTower(&t);
  const std::int32_t origin[3] = {5'000'000, 7'000'000, 0};
  t = InsertEntity(group, sizeof origin, Type_Origin, origin);
  ReleaseTower(&t);
  std::vector<std::uint8_t> bytes(TextStoredSize(1));
  auto* text = reinterpret_cast<TextPayload*>(bytes.data());
  text->head.transform = pl3::kIdentityTransform;
  text->textTransform = pl3::kIdentityTransform;
  const pl3::Box own{0, 0, 40'000, 20'000};
  std::memcpy(text->bytes52 + 4, &own, sizeof own);
  text->text[0] = 'A';
  Tower* stored = Own(InsertEntity(group, static_cast<std::uint32_t>(bytes.size()), Type_Text, bytes.data()));
  Select(stored);
  // The expected box comes from the function that places a text within its group, so this test
  // fixes which placement the selection uses and not the arithmetic behind it. The text's own box
  // starts at 0 and the symbol is moved by 100,000,000, which makes a box taken without the symbol
  // easy to tell apart. Original and working copy both stand below the group.
  pl3::Box expected{};
  ASSERT_EQ(GetTextBoxInGroup(stored, group, &expected), 1);
  for (const int useCopy : {1, 0}) {
    pl3::Box* box = GetSelectionBox(w->SelectionList, useCopy, 0);
    EXPECT_EQ(box->xmin, expected.xmin) << "working copy " << useCopy;
    EXPECT_EQ(box->ymin, expected.ymin);
    EXPECT_EQ(box->xmax, expected.xmax);
    EXPECT_EQ(box->ymax, expected.ymax);
    EXPECT_GE(box->xmin, 100'000'000) << "under the symbol's placement, not where the text stands alone";
    std::free(box);
  }
}

TEST_F(SelectionTest, ALocatorWithoutABoxEndsTheBoxWhereItStands) {
  // Newest first: the newer track is united, a pin-number locator without
  // its text has no box and stops the walk, the older track is never reached.
  SelectionInfo* older = Select(StoreTrack({kBase + 50'000, kBase, kBase + 60'000, kBase}));
  Tower* locator = StoreLocator(kLocatorPinNumber, kBase, kBase);
  SelectionInfo* held = Select(locator);
  SelectionInfo* newer = Select(StoreTrack({kBase, kBase, kBase + 1000, kBase}));
  // The boxes of the two tracks are taken separately first. The newer one ends near kBase + 1000
  // and the older near kBase + 60,000, so the right edge of the united box tells how far the walk
  // came: it equals the newer one's if the locator stopped it and the older one's if it went on.
  pl3::Box newerBox{}, olderBox{};
  ASSERT_EQ(SelectionItemBox(newer->workingCopy, &newerBox), 1);
  ASSERT_EQ(SelectionItemBox(older->workingCopy, &olderBox), 1);
  ASSERT_LT(newerBox.xmax, olderBox.xmax);
  pl3::Box* box = GetSelectionBox(w->SelectionList, 1, 0);
  EXPECT_EQ(box->xmin, newerBox.xmin);
  EXPECT_EQ(box->xmax, newerBox.xmax) << "the walk ends at the locator";
  std::free(box);

  // A kind the program does not draw has nothing to add, and the walk goes on.
  reinterpret_cast<LocatorPayload*>(TowerPayload(held->workingCopy))->kind = 99;
  // The kind was changed in the working copy, and the box is asked for the working copies, so the
  // change takes effect without touching the stored locator. The left edge is checked too, since a
  // box that was never filled in would pull it towards zero.
  box = GetSelectionBox(w->SelectionList, 1, 0);
  EXPECT_EQ(box->xmin, newerBox.xmin) << "no unfilled box reaches the union";
  EXPECT_EQ(box->ymin, std::min(newerBox.ymin, olderBox.ymin));
  EXPECT_EQ(box->xmax, olderBox.xmax);
  std::free(box);
}

// Points at one place are joined when their layer ranges overlap or follow on each other. Layers 1
// and 2 become one entry from 1 to 2, while 1 and 3 stay apart because 2 is missing. Adding 2 to 3
// between entries at 1 and at 4 closes both gaps, so three points end as one entry from 1 to 4.
TEST_F(SelectionTest, PadPointsAtOnePlaceMergeWhenTheirLayersTouch) {
  struct Case {
    std::vector<PadPoint> added;
    std::vector<PadPoint> expected;
  };
  const std::vector<Case> cases = {
      {{{5, 5, 1, 1}, {5, 5, 2, 2}}, {{5, 5, 1, 2}}},
      {{{5, 5, 1, 1}, {5, 5, 3, 3}}, {{5, 5, 1, 1}, {5, 5, 3, 3}}},
      {{{5, 5, 1, 1}, {5, 5, 4, 4}, {5, 5, 2, 3}}, {{5, 5, 1, 4}}},
      {{{7, 1, 1, 1}, {5, 9, 1, 1}, {5, 2, 2, 2}}, {{5, 2, 2, 2}, {5, 9, 1, 1}, {7, 1, 1, 1}}},
  };
  for (const Case& c : cases) {
    PadPoint* list = nullptr;
    // The list begins as null with no room and is allocated as points arrive, which is why the
    // pointer, the count and the room are passed by address. The last case adds its points out of
    // order and expects them by x and then by y. The caller frees the list when it is done.
    std::uint32_t count = 0, room = 0;
    for (const PadPoint& p : c.added) AddPadPoint(&list, &count, &room, p);
    ASSERT_EQ(count, c.expected.size());
    for (std::uint32_t i = 0; i < count; ++i) {
      EXPECT_EQ(list[i].x, c.expected[i].x);
      EXPECT_EQ(list[i].y, c.expected[i].y);
      EXPECT_EQ(list[i].lowLayer, c.expected[i].lowLayer) << "entry " << i;
      EXPECT_EQ(list[i].highLayer, c.expected[i].highLayer) << "entry " << i;
    }
    std::free(list);
  }
}

TEST_F(SelectionTest, AViaTakesOnTheTracksOfEveryCopperLayerAndNoOther) {
  w->TopLayer = 1;
  w->BottomLayer = 32;
  Tower* via = StoreVia(kBase, kBase);
  StoreTrack({kBase, kBase, kBase + 3000, kBase}, 1);
  StoreTrack({kBase, kBase, kBase, kBase + 3000}, 32);
  StoreTrack({kBase - 3000, kBase, kBase, kBase}, Layer_BottomSilkscreen);  // not copper: stays
  StoreTrack({kBase, kBase - 3000, kBase, kBase}, Layer_TopSilkscreen);     // not copper: stays
  // The two copper tracks start at the via and the two silkscreen tracks meet it with one end as
  // well, so place alone would take more than two. What decides is the layer, taken between the
  // window's top layer 1 and bottom layer 32. Both followers are held by their first ends, because
  // those are the ends on the via.
  Select(via);
  CollectAttachedTracks(&w->SelectionList);
  auto found = Secondaries();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{Type_Track, kGrabFirstEnd},
                                                                          {Type_Track, kGrabFirstEnd}}));
}

TEST_F(SelectionTest, ReleasingSecondariesPutsThemBackAndRebuildsTheMenusForWhatStays) {
  w->TopLayer = 1;
  w->BottomLayer = 32;
  Tower* via = StoreVia(kBase, kBase);
  StoreTrack({kBase, kBase, kBase + 3000, kBase});
  Tower* other = StoreVia(kBase + 9000, kBase);
  Select(via);
  CollectAttachedTracks(&w->SelectionList);
  // The other via is appended by hand as a secondary, since no rule attaches it. The list now
  // holds a primary via, a following track and a following via, so releasing everything but tracks
  // and releasing all secondaries give visibly different results.
  AppendSecondarySelection(other, &w->SelectionList, kGrabWhole, kBase + 9000, kBase);
  ASSERT_EQ(CountSelections(w->SelectionList, 0), 3);

  // Not tracks first: the other via goes, the track stays, the menus are left alone.
  enginefakes::calls.clear();
  ReleaseSecondaryNonTracks();
  EXPECT_EQ(Secondaries(), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{Type_Track, kGrabFirstEnd}}));
  EXPECT_TRUE(enginefakes::CallsStartingWith("menus").empty());
  EXPECT_FALSE(TowerEntity(other)->flags & kEntitySelected);

  // At this point the track is present twice, as the original and its working copy. Items are
  // listed newest first and the copy was made later, so the last entry is the original, which is
  // what must be left when the release deletes the copy.
  const std::vector<Segment> before = Tracks();
  // The returned box covers what was released, so that the caller can redraw the places the
  // followers leave. This release also rebuilds the menus, because a selection that has lost its
  // followers may be of another kind; the release above, which keeps the tracks, logged no menu
  // call.
  const pl3::Box box = ReleaseSecondarySelections();
  EXPECT_TRUE(Secondaries().empty());
  EXPECT_EQ(CountSelections(w->SelectionList, 0), 1);
  EXPECT_LE(box.xmin, kBase);
  EXPECT_GE(box.xmax, kBase + 3000) << "the released track's box";
  EXPECT_EQ(Tracks().size(), 1u) << "the track's working copy is gone";
  EXPECT_EQ(Tracks(), std::vector<Segment>{before.back()});
  EXPECT_EQ(enginefakes::CallsStartingWith("menus"), std::vector<std::string>{"menus 6"})
      << "the via's menus, not those of a track";
}

// After Set Block Origin the Selection and Options menus are those of what
// is selected, or none when nothing is.
TEST_F(SelectionTest, RebuildingTheSelectionMenuTakesTheSelectionsKind) {
  w->TopLayer = 1;
  w->BottomLayer = 32;
  Select(StoreVia(kBase, kBase));
  enginefakes::calls.clear();
  RebuildSelectionMenu(nullptr);
  EXPECT_EQ(enginefakes::CallsStartingWith("menus"), std::vector<std::string>{"menus 6"}) << "a via's menus";
  // With the list emptied, the rebuild must not go on using the kind of the selection that was
  // there. The log is cleared again after this call, since clearing a selection may touch the
  // menus too and only the explicit rebuild is to be measured.
  ClearSelectionArray(nullptr);
  enginefakes::calls.clear();
  RebuildSelectionMenu(nullptr);
  EXPECT_EQ(enginefakes::CallsStartingWith("menus"), std::vector<std::string>{"menus 0"});
}

TEST_F(SelectionTest, AppendingAnItemSelectedAlreadyLeavesItsRecordAsItWas) {
  Tower* track = StoreTrack({kBase, kBase, kBase + 4000, kBase});
  Tower* other = StoreTrack({kBase, kBase + 9000, kBase + 4000, kBase + 9000});
  SelectionInfo* primary = Select(track);
  Select(other);
  // The item is already selected, so the existing record is returned and the part asked for here
  // is ignored. If the append changed it, a track the user had picked would turn into a follower
  // and would drop out of the count of primary records.
  EXPECT_EQ(AppendSecondarySelection(track, &w->SelectionList, kGrabFirstEnd, kBase, kBase), primary);
  EXPECT_EQ(CountSelections(w->SelectionList, 0), 2);
  EXPECT_EQ(CountSelections(w->SelectionList, 1), 2) << "the primary record stays primary";
  EXPECT_EQ(w->SelectionList->next, primary) << "and keeps its place";
  SelectionInfo* secondary = AppendSecondarySelection(StoreTrack({0, 0, 10, 0}), &w->SelectionList, kGrabWhole, 0, 0);
  ASSERT_NE(secondary, nullptr);
  EXPECT_EQ(secondary->next, nullptr) << "a new item goes to the tail";
  EXPECT_FALSE(secondary->flags & kSelectionPrimary);
}

TEST_F(SelectionTest, TracksMeetingAMovedTrackFollowByTheEndThatTouches) {
  Tower* moved = StoreTrack({kBase, kBase, kBase + 4000, kBase});
  StoreTrack({kBase + 4000, kBase, kBase + 4000, kBase + 3000});        // meets the second end
  StoreTrack({kBase + 4000, kBase, kBase + 4000, kBase + 3000}, 2);     // same place, other layer
  StoreTrack({kBase - 3000, kBase, kBase, kBase});                      // meets the first end
  // The track is held by its second end, so that end alone will move, and only what touches it has
  // to follow. The track at the first end stays because that end stays, and the one on layer 2
  // stays although it lies in the same place, because tracks on different layers do not meet.
  Select(moved, kGrabSecondEnd, {kBase + 4000, kBase});
  CollectAttachedTracks(&w->SelectionList);
  ASSERT_EQ(CountSelections(w->SelectionList, 0), 2) << "only the track on layer 1 at the moved end";
  const SelectionInfo* secondary = w->SelectionList->next;
  EXPECT_FALSE(secondary->flags & kSelectionPrimary);
  EXPECT_EQ(secondary->grabbedPart, kGrabFirstEnd);
}

// ---- Attached wires (schematic kinds) --------------------------------------------

TEST(ConnectionPointsTest, PointsKeepTheirOrderOnceEachAndMatchItemsByKind) {
  // The points are kept sorted by x, then y, then kind. A place may hold one point for each kind,
  // and only an exact repeat is dropped, so five additions leave four entries. The order matters
  // to the look-up, which goes through the points at one place in turn.
  ConnectionPointList list;
  for (const ConnectionPoint p : {ConnectionPoint{5, 5, Type_Wire}, ConnectionPoint{5, 1, Type_Bus},
                                  ConnectionPoint{5, 5, Type_AttributeLocator}, ConnectionPoint{2, 9, 30},
                                  ConnectionPoint{5, 5, Type_Wire}})
    AddConnectionPoint(&list, p);
  ASSERT_EQ(list.count, 4u) << "the repeated wire end is kept once";
  const std::vector<std::vector<std::int32_t>> order = {{2, 9, 30}, {5, 1, Type_Bus}, {5, 5, Type_AttributeLocator},
                                                        {5, 5, Type_Wire}};
  for (std::uint32_t i = 0; i < list.count; ++i)
    EXPECT_EQ((std::vector<std::int32_t>{list.points[i].x, list.points[i].y, list.points[i].kind}), order[i]) << i;
  // Every point at the place is tried: a locator passes over the locator point to the wire end.
  EXPECT_EQ(FindConnectionPoint(&list, 5, 5, Type_Wire)->kind, Type_AttributeLocator);
  // A locator does not hang on another locator, so the search passes the locator point, which
  // stands first at this place, and goes on to the wire end. A search that gave up at the first
  // point of the place would find nothing here. For a wire the locator point fits, and it is found
  // before the wire end.
  EXPECT_EQ(FindConnectionPoint(&list, 5, 5, Type_AttributeLocator)->kind, Type_Wire);
  FreeConnectionPoints(&list);

  // The first value is the kind of the point that the moved item offers and the second the type of
  // the item that may hang on it. A pin of a placed symbol holds wires only. Wire ends and bus
  // ends hold their own type and locators, locators hold wires and buses, and the two remaining
  // kinds tested hold their own type.
  struct Case {
    std::uint16_t kind, type;
    bool hangs;
  };
  for (const Case c : {Case{30, Type_Wire, true}, Case{30, Type_Bus, false}, Case{30, Type_AttributeLocator, false},
                       Case{Type_AttributeLocator, Type_Wire, true}, Case{Type_AttributeLocator, Type_Bus, true},
                       Case{Type_AttributeLocator, Type_AttributeLocator, false},
                       Case{Type_Wire, Type_AttributeLocator, true}, Case{Type_Wire, Type_Wire, true},
                       Case{Type_Wire, Type_Bus, false}, Case{Type_Bus, Type_AttributeLocator, true},
                       Case{Type_Bus, Type_Bus, true}, Case{Type_Bus, Type_Wire, false},
                       Case{Type_Track, Type_Track, true}, Case{Type_Track, Type_Wire, false},
                       Case{Type_SymbolPin, Type_SymbolPin, true}, Case{Type_SymbolPin, Type_Wire, false}}) {
    ConnectionPointList one;
    AddConnectionPoint(&one, {7, 7, c.kind});
    EXPECT_EQ(FindConnectionPoint(&one, 7, 7, c.type) != nullptr, c.hangs) << "point " << c.kind << ", item " << c.type;
    // A step of one unit in y is enough to find nothing: points match exactly, without a
    // tolerance. Items that merely look joined on the page are therefore not carried along.
    EXPECT_EQ(FindConnectionPoint(&one, 7, 8, c.type), nullptr) << "another place";
    FreeConnectionPoints(&one);
  }
}

TEST_F(SelectionTest, PinsOfAPlacedSchematicSymbolStandWhereItsTransformPutsThem) {
  w->editorKind = kEditorSchematic;
  using Pins = std::vector<std::pair<std::int32_t, std::int32_t>>;
  struct Case {
    pl3::Transform placed;
    bool mirrored;
    Pins expected;
  };
  const pl3::Transform moved{pl3::kFixedOne, 0, 0, pl3::kFixedOne, kBase, kBase + 50};
  // This transform sends (x, y) to (-y, x). The pin at (400, 100) thus lands at (kBase - 100,
  // kBase + 400). Mirrored, it is first taken to (0, 100) and then lands at (kBase - 100, kBase).
  // Doing the two steps in the other order would mirror along the wrong axis of the page.
  const pl3::Transform turned{0, pl3::kFixedOne, -pl3::kFixedOne, 0, kBase, kBase};
  // Pins (0, 0) and (400, 100): mirrored, each stands at 400 - x, the pins
  // change places along x before the placement.
  const Case cases[] = {
      {moved, false, {{kBase, kBase + 50}, {kBase + 400, kBase + 150}}},
      {moved, true, {{kBase, kBase + 150}, {kBase + 400, kBase + 50}}},
      {turned, false, {{kBase - 100, kBase + 400}, {kBase, kBase}}},
      {turned, true, {{kBase - 100, kBase}, {kBase, kBase + 400}}},
  };
  for (const Case& c : cases) {
    Tower* symbol = StorePlacedSymbol({{0, 0}, {400, 100}}, c.placed, c.mirrored);
    Pins pins;
    pl3::Point at{};
    // The pins are asked for by index until the function answers 0, which means that the index is
    // past the last pin. They are sorted before the comparison because the order within the
    // definition is not what is tested. A symbol without a usable definition answers 0 at once, so
    // the same loop would simply not run.
    for (int i = 0; GetSchematicSymbolPinPoint(symbol, i, &at); ++i) pins.emplace_back(at.x, at.y);
    std::sort(pins.begin(), pins.end());
    EXPECT_EQ(pins, c.expected) << "mirrored " << c.mirrored;
  }
  // A symbol whose record names no definition of the page has no pins.
  Tower* lost = Own(InsertEmptyEntity(design, 30));
  pl3::Point at{};
  EXPECT_EQ(GetSchematicSymbolPinPoint(lost, 0, &at), 0);
}

TEST_F(SelectionTest, WiresOnAMovedSymbolsPinsFollowItAndAreStoredOnItsNewPins) {
  w->editorKind = kEditorSchematic;
  Tower* symbol = StorePlacedSymbol({{0, 0}, {1000, 0}}, {pl3::kFixedOne, 0, 0, pl3::kFixedOne, kBase, kBase});
  StoreWire({kBase, kBase + 3000, kBase, kBase});                 // second end on pin 0
  StoreWire({kBase + 1000, kBase, kBase + 1000, kBase - 3000});   // first end on pin 1
  StoreWire({kBase + 1000, kBase, kBase + 1000, kBase - 3000}, Type_Bus);  // a bus does not hang on a pin
  StoreWire({kBase + 5000, kBase, kBase + 9000, kBase});          // elsewhere
  StoreLocator(kLocatorIOPort, kBase, kBase);                     // a port on a pin stays too
  const auto sorted = [](std::vector<Segment> v) {
    std::sort(v.begin(), v.end(), [](const Segment& a, const Segment& b) {
      return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
    });
    return v;
  };
  const std::vector<Segment> before = sorted(Tracks(Type_Wire));
  w->UndoStep = NewUndoStepNumber();
  SelectSymbol(symbol);
  // The wires are collected after the symbol is on the list, because its pins supply the points at
  // which they are looked for. The bus and the port stand on pins as well but are of types that a
  // pin does not hold, and so two wires are expected among the secondaries.
  CollectAttachedWires(&w->SelectionList);
  auto found = Secondaries();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{Type_Wire, kGrabFirstEnd},
                                                                        {Type_Wire, kGrabSecondEnd}}));

  // The symbol is grabbed at (kBase, kBase), so this moves it by (2000, 1000). Pin 0 arrives at
  // (kBase + 2000, kBase + 1000) and pin 1 at (kBase + 3000, kBase + 1000). The first wire's
  // second end and the second wire's first end go there, while their other ends keep their
  // coordinates.
  MoveTo({kBase + 2000, kBase + 1000});
  AcceptSelectionArray(view);
  std::vector<Segment> wires = Tracks(Type_Wire);
  std::sort(wires.begin(), wires.end(), [](const Segment& a, const Segment& b) { return a.x1 < b.x1; });
  EXPECT_EQ(wires, (std::vector<Segment>{{kBase, kBase + 3000, kBase + 2000, kBase + 1000},
                                         {kBase + 3000, kBase + 1000, kBase + 1000, kBase - 3000},
                                         {kBase + 5000, kBase, kBase + 9000, kBase}}))
      << "each wire keeps its far end and meets the moved pin";
  EXPECT_EQ(Tracks(Type_Bus), (std::vector<Segment>{{kBase + 1000, kBase, kBase + 1000, kBase - 3000}}));
  UndoLastStep();
  EXPECT_EQ(sorted(Tracks(Type_Wire)), before) << "one step puts the wires back";
}

TEST_F(SelectionTest, AWireDrawnTogetherToAPointIsRemovedAndUndoBringsItBack) {
  w->editorKind = kEditorSchematic;
  StoreWire({kBase, kBase, kBase + 3000, kBase});
  StoreWire({kBase, kBase + 9000, kBase + 3000, kBase + 9000});  // not selected
  w->UndoStep = NewUndoStepNumber();
  Select(owned[0], kGrabSecondEnd, {kBase + 3000, kBase});
  // The held second end is taken back onto the first, which leaves a wire of no length. Putting
  // that down removes the wire instead of storing a point nobody could see or pick. The second
  // wire, which was not selected, shows that only the collapsed one goes, and the removal must be
  // in the history for Undo to find it.
  MoveTo({kBase, kBase});
  AcceptSelectionArray(view);
  EXPECT_EQ(Tracks(Type_Wire), (std::vector<Segment>{{kBase, kBase + 9000, kBase + 3000, kBase + 9000}}));
  UndoLastStep();
  EXPECT_EQ(Tracks(Type_Wire).size(), 2u);
}

TEST_F(SelectionTest, WhatMeetsAMovedWireEndFollowsByItsKind) {
  w->editorKind = kEditorSchematic;
  Tower* moved = StoreWire({kBase, kBase, kBase + 4000, kBase});
  StoreWire({kBase + 4000, kBase, kBase, kBase});                 // both ends on the moved ends: whole
  StoreWire({kBase + 4000, kBase, kBase + 4000, kBase + 4000});   // by its first end
  StoreWire({kBase + 4000, kBase, kBase + 4000, kBase - 3000}, Type_Bus);  // a bus on a wire end stays
  StoreLocator(kLocatorGraphicNetName, kBase + 4000, kBase);      // a net name follows
  StoreLocator(kLocatorValue, kBase + 4000, kBase);               // a value label does not
  StoreWire({kBase - 3000, kBase, kBase - 100, kBase});           // near is not on
  // Held whole, the wire offers both its ends. The wire that runs back along it touches both and
  // so is taken whole, while the one that leaves from the second end follows by its first end. The
  // remaining items either do not hang on a wire end by their type or lie 100 units away from it.
  Select(moved);
  CollectAttachedWires(&w->SelectionList);
  auto found = Secondaries();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                       {Type_AttributeLocator, kGrabWhole}, {Type_Wire, kGrabWhole}, {Type_Wire, kGrabFirstEnd}}));

  // Held by its first end only, the wire offers that end alone.
  DropRecords();
  // Only the first end at (kBase, kBase) moves now. Of the stored items just the wire running back
  // has an end there, and it is its second one. It therefore follows by that end alone, although
  // it was taken whole a moment ago.
  Select(moved, kGrabFirstEnd);
  CollectAttachedWires(&w->SelectionList);
  EXPECT_EQ(Secondaries(), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{Type_Wire, kGrabSecondEnd}}));
}

// Where a net name on a wire stands once the wire moves: with the end it
// stands on, with the wire when the wire moves whole, where it was while the
// wire still carries it there, else the nearest point the wire carries it
// at (along a straight wire, or the nearer end of a slanted one).
TEST(NetNamesOnMovedWires, ANameStaysWhereItsWireCarriesIt) {
  const auto line = [](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    LinePayload l{};
    l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
    return l;
  };
  struct Case {
    const char* what;
    pl3::Point at;
    LinePayload before, after;
    pl3::Point want;
  } cases[] = {
      {"on the moved end", {0, 0}, line(0, 0, 100, 0), line(-20, -40, 100, 0), {-20, -40}},
      {"on the end that stays", {100, 0}, line(0, 0, 100, 0), line(-20, -40, 100, 0), {100, 0}},
      {"on the middle of a wire moved whole", {50, 0}, line(0, 0, 100, 0), line(10, 30, 110, 30), {60, 30}},
      {"on the middle, the end moved along the wire", {50, 0}, line(0, 0, 100, 0), line(-30, 0, 100, 0), {50, 0}},
      {"past the end the wire was shortened to", {20, 0}, line(0, 0, 100, 0), line(40, 0, 100, 0), {40, 0}},
      {"on the middle of a wire gone slanted, nearer the end that stays", {60, 0}, line(0, 0, 100, 0),
       line(-10, -20, 100, 0), {100, 0}},
      {"on the middle of a wire gone slanted, nearer the moved end", {20, 0}, line(0, 0, 100, 0),
       line(-10, -20, 100, 0), {-10, -20}},
      {"on a vertical wire whose far end moved across", {0, 30}, line(0, 0, 0, 100), line(0, 0, 40, 100), {0, 0}},
  };
  // Distances decide on a slanted wire. From (60, 0) the end at (-10, -20) is 70 and 20 away and
  // the end at (100, 0) is 40 away, so the name goes to (100, 0). From (20, 0) it is 30 and 20
  // against 80, and the name goes to (-10, -20). On a straight wire shortened to start at 40, a
  // name at 20 goes to 40.
  for (const Case& c : cases) {
    EXPECT_TRUE(WireCarriesNetName(c.before, c.at)) << c.what;
    const pl3::Point got = NetNamePointOnMovedWire(c.at, c.before, c.after);
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.y, c.want.y) << c.what;
    // The rule behind all cases: wherever the name ends, the wire as it now lies must carry it
    // there. The check of the wire before the move makes sure that the case itself starts from a
    // valid place, since the function is only asked about names that stood on the wire.
    EXPECT_TRUE(WireCarriesNetName(c.after, got)) << c.what << ": the name left its wire";
  }
  EXPECT_FALSE(WireCarriesNetName(line(0, 0, 100, 100), {50, 50})) << "a slanted wire carries names at its ends only";
  EXPECT_FALSE(WireCarriesNetName(line(0, 0, 100, 0), {101, 0}));
}

// A moved symbol takes the ends of the wires on its pins, and the net names
// that stand on those wires ride them: each ends on its wire, its text kept
// beside it; a name that a wire staying where it is carries too stays, and
// so does a name on no moved wire. One Undo puts every name back.
TEST_F(SelectionTest, NetNamesOnTheWiresOfAMovedSymbolStayOnThem) {
  w->editorKind = kEditorSchematic;
  Tower* symbol = StorePlacedSymbol({{0, 0}, {1000, 0}}, {pl3::kFixedOne, 0, 0, pl3::kFixedOne, kBase, kBase});
  StoreWire({kBase + 1000, kBase, kBase + 5000, kBase});           // from pin 1, goes slanted
  StoreWire({kBase, kBase + 3000, kBase, kBase});                  // into pin 0, goes slanted
  StoreWire({kBase - 2000, kBase + 3000, kBase + 2000, kBase + 3000});  // stays, meets the other at its far end
  // Each name by its number (its attribute id), its text a step off its point.
  const auto name = [&](std::uint32_t number, std::int32_t x, std::int32_t y) {
    // The id and the text's place are written into the stored payload before anything is selected.
    // The text stands 100 to the right of its point and 100 above it, so that a name which moves
    // without its text, or a text which moves without its name, shows in the comparison.
    auto* l = reinterpret_cast<LocatorPayload*>(TowerPayload(StoreLocator(kLocatorNetName, x, y)));
    l->attributeId = number;
    l->textX = x + 100, l->textY = y - 100;
  };
  name(1, kBase + 4000, kBase);       // on the middle of the first wire, nearer its far end
  name(2, kBase + 1000, kBase);       // on the first wire's end at the pin
  name(3, kBase, kBase + 3000);       // where the second wire meets the one that stays
  name(4, kBase + 9000, kBase + 9000);  // on no wire
  using Place = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
  const auto places = [&] {
    // The names are filed by attribute id and not by position in the store, because an accept or
    // an Undo may store them in another order. The id is what stays the same for a name throughout
    // the test.
    std::map<std::uint32_t, Place> out;
    for (Entity* e : Items(Type_AttributeLocator)) {
      const auto* l = reinterpret_cast<const LocatorPayload*>(EntityPayload(e));
      out[l->attributeId] = {l->x, l->y, l->textX, l->textY};
    }
    return out;
  };
  const std::map<std::uint32_t, Place> before = places();
  w->UndoStep = NewUndoStepNumber();
  SelectSymbol(symbol);
  CollectAttachedWires(&w->SelectionList);
  int riding = 0;
  // The question is answered per record and summed, so secondaries that are not riding names, such
  // as the wires, add nothing. Name 3 also stands on a wire that stays where it is, and name 4 on
  // no wire, so neither of them may be among the riders.
  for (const SelectionInfo* s = w->SelectionList; s; s = s->next) riding += IsRidingNetName(s);
  EXPECT_EQ(riding, 2) << "the names on the middle and on the pin's end ride, the others stay";
  MoveTo({kBase + 2000, kBase + 1000});
  AcceptSelectionArray(view);
  std::map<std::uint32_t, Place> after = places();
  // The first wire now runs from (kBase + 3000, kBase + 1000) to (kBase + 5000, kBase). Seen from
  // the name at kBase + 4000, the pin's end is 1000 away in both directions and the far end only
  // 1000 in x, so the name takes the far end. Its text keeps the offset of 100 and -100.
  EXPECT_EQ(after[1], Place(kBase + 5000, kBase, kBase + 5100, kBase - 100))
      << "the wire went slanted: the name went to its nearer end, its text with it";
  EXPECT_EQ(after[2], Place(kBase + 3000, kBase + 1000, kBase + 3100, kBase + 900))
      << "the name on the pin's end went with the end";
  EXPECT_EQ(after[3], before.at(3));
  EXPECT_EQ(after[4], before.at(4));
  UndoLastStep();
  EXPECT_EQ(places(), before);
}

// A rectangle that takes a symbol and the name on one of its wires, but
// not the wire (it runs out of the rectangle and follows the pin by its
// end): the name rides the wire as the wire's own names do, and stays on it.
TEST_F(SelectionTest, ANameTakenWithASymbolRidesTheWireThatFollowsThePin) {
  w->editorKind = kEditorSchematic;
  Tower* symbol = StorePlacedSymbol({{0, 0}}, {pl3::kFixedOne, 0, 0, pl3::kFixedOne, kBase, kBase});
  StoreWire({kBase, kBase, kBase + 6000, kBase});
  Tower* label = StoreLocator(kLocatorNetName, kBase + 1000, kBase);
  SelectSymbol(symbol);
  Select(label, kGrabWhole, {kBase + 1000, kBase});
  CollectAttachedWires(&w->SelectionList);
  // This step comes after the wires have been collected, since it needs to find them on the list.
  // The name was picked together with the symbol and would otherwise be shifted like it, to (kBase
  // + 3000, kBase + 3000). The wire runs aslant from (kBase + 2000, kBase + 3000) to (kBase +
  // 6000, kBase) and carries names only at its ends.
  LetTakenNetNamesRideTheirWires(w->SelectionList);
  MoveTo({kBase + 2000, kBase + 3000});
  AcceptSelectionArray(view);
  const std::vector<Segment> wires = Tracks(Type_Wire);
  ASSERT_EQ(wires.size(), 1u);
  const std::vector<Entity*> names = Items(Type_AttributeLocator);
  ASSERT_EQ(names.size(), 1u);
  const auto* l = reinterpret_cast<const LocatorPayload*>(EntityPayload(names[0]));
  LinePayload wire{};
  wire.x1 = wires[0].x1, wire.y1 = wires[0].y1, wire.x2 = wires[0].x2, wire.y2 = wires[0].y2;
  EXPECT_TRUE(WireCarriesNetName(wire, {l->x, l->y})) << "the name was moved off its wire, to " << l->x << ", " << l->y;
}

// A wire leg taken up by a click on its middle takes the ends of the legs
// joined to it (and the net names on it), as a symbol takes the wires on its
// pins: moved across, the legs stay joined, one Undo puts all back.
TEST_F(SelectionTest, AWireLegTakenUpByAClickKeepsItsNeighboursJoined) {
  w->editorKind = kEditorSchematic;
  StoreWire({kBase, kBase, kBase + 3000, kBase});                    // the top leg
  Tower* leg = StoreWire({kBase + 3000, kBase, kBase + 3000, kBase + 2500});
  StoreWire({kBase + 3000, kBase + 2500, kBase - 1000, kBase + 2500});  // the bottom leg
  StoreWire({kBase + 9000, kBase, kBase + 9000, kBase + 2500});      // elsewhere
  StoreLocator(kLocatorNetName, kBase + 3000, kBase + 1000);
  const std::vector<Segment> before = Sorted(Tracks(Type_Wire));
  w->UndoStep = NewUndoStepNumber();
  // SelectObject is the road a click takes, and it is tested here instead of the fixture's Select
  // because it is the pick that brings in the neighbours. The cursor is set to the middle of the
  // leg first, so that the pick takes the leg and not one of its ends.
  w->Cursor = {kBase + 3000, kBase + 1250};
  ASSERT_EQ(SelectObject(leg, 0), 1);
  MoveTo({kBase + 5000, kBase + 1250});
  AcceptSelectionArray(view);
  // The leg, wherever the move took it (the grid snaps the cursor), and its
  // neighbours ending where it now ends.
  const std::vector<Segment> wires = Sorted(Tracks(Type_Wire));
  // The moved leg is recognised by its shape: vertical, 2,500 long and not the unrelated wire at
  // kBase + 9000. Its place is then read from the design and the expected neighbours are built
  // from it, so the test checks the joints without depending on where the snap put the leg.
  const auto moved = std::find_if(wires.begin(), wires.end(), [](const Segment& s) {
    return s.x1 == s.x2 && s.x1 != kBase + 9000 && std::abs(s.y2 - s.y1) == 2500;
  });
  ASSERT_NE(moved, wires.end());
  const std::int32_t x = moved->x1, top = std::min(moved->y1, moved->y2), bottom = top + 2500;
  EXPECT_NE(x, kBase + 3000) << "the leg did not move";
  EXPECT_EQ(wires, Sorted({{kBase, kBase, x, top}, {x, top, x, bottom}, {x, bottom, kBase - 1000, kBase + 2500},
                           {kBase + 9000, kBase, kBase + 9000, kBase + 2500}}))
      << "the legs joined to the moved one keep their joints";
  const std::vector<Entity*> names = Items(Type_AttributeLocator);
  ASSERT_EQ(names.size(), 1u);
  const auto* l = reinterpret_cast<const LocatorPayload*>(EntityPayload(names[0]));
  EXPECT_EQ(l->x, x) << "the name on the leg went with it";
  // The name must have moved by the same step as the leg. It stood 1,000 below the leg's top, so
  // its new y is its old one plus what the top moved by, whatever that was.
  EXPECT_EQ(l->y, kBase + 1000 + (top - kBase));
  UndoLastStep();
  EXPECT_EQ(Sorted(Tracks(Type_Wire)), before);
  l = reinterpret_cast<const LocatorPayload*>(EntityPayload(Items(Type_AttributeLocator).at(0)));
  EXPECT_EQ(l->x, kBase + 3000);
  EXPECT_EQ(l->y, kBase + 1000);
}

TEST_F(SelectionTest, InTheSymbolEditorPinLabelsFollowTheirPin) {
  w->editorKind = kEditorSchematicSymbol;
  Tower* pin = StorePin(design, {kBase, kBase});
  StoreLocator(kLocatorPinName, kBase, kBase);
  StoreLocator(kLocatorPinNumber, kBase, kBase);
  StoreLocator(kLocatorPinName, kBase + 10, kBase);
  StoreLocator(kLocatorValue, kBase, kBase);
  AddGraphicToSelection(&w->SelectionList, pin, kGrabWhole, &pl3::kIdentityTransform, kBase, kBase)->flags |=
      kSelectionPrimary;
  // Two labels qualify: the pin's name and its number at exactly the pin's point. The second pin
  // name stands 10 units away and belongs to no pin in this place, and a value label is not a pin
  // label even though it shares the point.
  CollectAttachedWires(&w->SelectionList);
  EXPECT_EQ(Secondaries(), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                               {Type_AttributeLocator, kGrabWhole}, {Type_AttributeLocator, kGrabWhole}}));
  // The same labels in a schematic stay: a pin point holds no locators there.
  DropRecords();
  w->editorKind = kEditorSchematic;
  AddGraphicToSelection(&w->SelectionList, pin, kGrabWhole, &pl3::kIdentityTransform, kBase, kBase)->flags |=
      kSelectionPrimary;
  CollectAttachedWires(&w->SelectionList);
  EXPECT_TRUE(Secondaries().empty());
}

// The labels of the pins at a point, by kind.
std::vector<std::uint16_t> LabelsAt(const Tower* design, pl3::Point at) {
  std::vector<std::uint16_t> kinds;
  Tower* locators = GetChildTower(design, Type_AttributeLocator);
  // The labels are taken straight from the design, where the working copies of an open selection
  // stand too. The question is therefore asked once the records are gone, or a held label would be
  // counted twice.
  while (locators && FindNextEntity(locators)) {
    const auto* l = reinterpret_cast<const LocatorPayload*>(TowerPayload(locators));
    if (l->x == at.x && l->y == at.y) kinds.push_back(l->kind);
  }
  ReleaseTower(&locators);
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

// In the symbol editor a pin taken with its labels turns with them on its
// end, their texts kept; deleted, it stays unplaced, its labels go with its
// place, and Undo gives back both.
TEST_F(SelectionTest, InTheSymbolEditorAPinsLabelsTurnAndGoWithIt) {
  w->editorKind = kEditorSchematicSymbol;
  const pl3::Point end{kBase + 1000, kBase};
  Tower* pin = StorePin(design, end);
  StoreLocator(kLocatorPinName, end.x, end.y);
  StoreLocator(kLocatorPinNumber, end.x, end.y);
  w->UndoStep = NewUndoStepNumber();
  AddGraphicToSelection(&w->SelectionList, pin, kGrabWhole, &pl3::kIdentityTransform, end.x, end.y)->flags |=
      kSelectionPrimary;
  CollectAttachedWiresOf(&w->SelectionList, w->SelectionList);
  ASSERT_EQ(Secondaries().size(), 2u);
  w->BlockOrigin = {kBase, kBase};
  // The pin's end is 1,000 to the right of the block origin, and a quarter turn takes (1000, 0) to
  // (0, 1000). A turn releases tracks that merely follow, but these labels belong to the pin, so
  // they must still be in the selection afterwards and stand on its new end.
  TransformSelectionArray(&pl3::R90);
  ASSERT_EQ(Secondaries().size(), 2u) << "the labels stay in the selection";
  for (const SelectionInfo* s = w->SelectionList; s; s = s->next) {
    if (s->flags & kSelectionPrimary) {
      const auto* origin = static_cast<const std::int32_t*>(GetEntityData(s->workingCopy, Type_Origin));
      EXPECT_EQ((pl3::Point{origin[0], origin[1]}), (pl3::Point{kBase, kBase + 1000}));
    } else {
      const auto* l = reinterpret_cast<const LocatorPayload*>(TowerPayload(s->workingCopy));
      EXPECT_EQ((pl3::Point{l->x, l->y}), (pl3::Point{kBase, kBase + 1000})) << "carried to the pin's new end";
      EXPECT_EQ(l->head.transform.a, pl3::kIdentityTransform.a) << "the text reads as before";
    }
  }
  // Put back, then deleted.
  RevertSelectionArray(w->SelectionList);
  DropRecords();
  AddGraphicToSelection(&w->SelectionList, pin, kGrabWhole, &pl3::kIdentityTransform, end.x, end.y)->flags |=
      kSelectionPrimary;
  CollectAttachedWiresOf(&w->SelectionList, w->SelectionList);
  std::free(DeleteSelectionItems(&w->SelectionList));
  EXPECT_EQ(GetEntityData(pin, Type_Origin), nullptr) << "the pin stays, unplaced";
  EXPECT_TRUE(LabelsAt(design, end).empty());
  UndoLastStep();
  Tower* pins = GetChildTower(design, Type_SymbolPin);
  int count = 0, placed = 0;
  // The pins are counted along with those that have an Origin, because there are two ways to get
  // this wrong. An Undo that only stored a new pin would leave two, one of them unplaced, and an
  // Undo that did nothing would leave one without its place.
  while (pins && FindNextEntity(pins)) {
    ++count;
    if (GetEntityData(pins, Type_Origin)) ++placed;
  }
  ReleaseTower(&pins);
  EXPECT_EQ(count, 1) << "Undo gives the pin its place back, no second pin";
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(LabelsAt(design, end), (std::vector<std::uint16_t>{kLocatorPinNumber, kLocatorPinName}));
}

// A symbol definition holding one pad stack whose origin is (5, 5) and whose
// layer entries are the given layer codes, one pad placing it at (1000, 0),
// and an instance of it placed at (x, y) with the pad's placement record.
struct PaddedSymbol {
  // Both towers are handed to the caller, which has to give them to Own, since a free function
  // cannot reach the fixture's list. The other handles are released inside the helper, while their
  // entities stay in the design below these two.
  Tower* definition = nullptr;
  Tower* instance = nullptr;
};

PaddedSymbol StorePaddedSymbol(const Tower* design, std::vector<std::uint8_t> layerCodes, pl3::Point at) {
  constexpr std::uint32_t kXref = 9;
  PaddedSymbol out;
  out.definition = InsertEntity(design, 0, Type_SymbolDefinition, nullptr);
  Tower* stack = InsertEntity(out.definition, 0, Type_PadStackDefinition, nullptr);
  const std::int32_t origin[3] = {5, 5, 0};
  Tower* t = InsertEntity(stack, sizeof origin, Type_Origin, origin);
  ReleaseTower(&t);
  for (std::uint8_t code : layerCodes) {
    std::uint8_t entry[44] = {};
    entry[4] = code;
    std::memcpy(entry + 20, &pl3::kIdentityTransform, sizeof(pl3::Transform));
    t = InsertEntity(stack, sizeof entry, Type_PadStackLayerInfo, entry);
    ReleaseTower(&t);
  }
  Tower* pad = InsertEntity(out.definition, 0, Type_PadStackInstanceHier, nullptr);
  std::uint8_t info[36] = {};
  std::memcpy(info + 4, &kXref, 4);
  const std::uint32_t stackRef = NodeRefOf(TowerEntity(stack));
  std::memcpy(info + 8, &stackRef, 4);
  pl3::Transform padPlace = pl3::kIdentityTransform;
  // The place of the pad on the board adds up from three parts: the instance's placement, this
  // 1,000 in x and the stack's origin of (5, 5). For an instance at (kBase, kBase) the pad stands
  // at (kBase + 1005, kBase + 5), the point at which the tracks of the tests are stored.
  padPlace.tx = 1000;
  std::memcpy(info + 12, &padPlace, sizeof padPlace);
  t = InsertEntity(pad, sizeof info, Type_PadStackInfo, info);
  ReleaseTower(&t);
  ReleaseTower(&pad);
  ReleaseTower(&stack);
  out.instance = InsertEmptyEntity(design, Type_SymbolInstance);
  const std::uint32_t symbolInfo[2] = {0, NodeRefOf(TowerEntity(out.definition))};
  t = InsertEntity(out.instance, sizeof symbolInfo, Type_SymbolInstanceInfo, symbolInfo);
  ReleaseTower(&t);
  pl3::Transform place = pl3::kIdentityTransform;
  place.tx = at.x;
  place.ty = at.y;
  t = InsertEntity(out.instance, sizeof place, Type_Transform, &place);
  ReleaseTower(&t);
  PadStackInstanceInfo placed{};
  // The number 9 ties this record to the pad of the definition, which carries the same number at
  // byte 4 of its info. Through that pair the instance says which net its pad belongs to. Net 3 is
  // built in here, and the test that collects the nets counts on it.
  placed.xref = kXref;
  placed.netIds[0] = 3;
  t = InsertEntity(out.instance, sizeof placed, Type_PadStackInstanceInfo, &placed);
  ReleaseTower(&t);
  return out;
}

TEST_F(SelectionTest, ReconsideringTakesOnTheTracksAndViasAtTheFreeEndsOfThePrimaryTracks) {
  Tower* moved = StoreTrack({kBase, kBase, kBase + 4000, kBase});
  StoreTrack({kBase + 4000, kBase, kBase + 4000, kBase + 3000});  // at the second end
  StoreTrack({kBase - 3000, kBase, kBase, kBase});                // at the first end
  // StoreVia leaves the layer at 0. The via is put on layer 1, that of the moved track, so that it
  // meets the free end by layer as well as by place.
  reinterpret_cast<GraphicHead*>(TowerPayload(StoreVia(kBase, kBase)))->layer = 1;
  StoreTrack({kBase + 9000, kBase, kBase + 9500, kBase});         // meets nothing
  Select(moved, kGrabWhole, {kBase, kBase});
  ReconsiderAllPrimarySelections(&w->SelectionList);
  // Held whole, the track has two free ends. Its record is joined by the track at each end and by
  // the via at the first, which makes four, while the track at kBase + 9000 touches nothing. What
  // was added counts as secondary, so one primary record remains.
  EXPECT_EQ(CountSelections(w->SelectionList, 0), 4);
  EXPECT_EQ(CountSelections(w->SelectionList, 1), 1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(selectionfakes::log.empty()) << "the schematic road is not taken in a PCB";

  w->editorKind = kEditorSchematic;
  while (w->SelectionList) RemoveSelectionInfo(&w->SelectionList, w->SelectionList);
  // The loop above removed the records while they still held their originals, so the tracks and
  // the via they referred to are gone from the design. The wire starts at a height of its own,
  // 50,000 below, where nothing is left that could meet it.
  Select(StoreWire({kBase, kBase + 50000, kBase + 4000, kBase + 50000}));
  StoreWire({kBase + 4000, kBase + 50000, kBase + 4000, kBase + 53000});  // a wire on its end follows
  StoreTrack({kBase + 4000, kBase + 50000, kBase + 8000, kBase + 50000});  // a track there does not
  ReconsiderAllPrimarySelections(&w->SelectionList);
  auto found = Secondaries();
  EXPECT_EQ(found, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{Type_Wire, kGrabFirstEnd}}))
      << "the schematic road takes the wires, not the track walk";
}

TEST_F(SelectionTest, APrimaryRecordWithoutItsWorkingCopyIsReportedWhenReconsidered) {
  SelectionInfo* s = Select(StoreTrack({kBase, kBase, kBase + 4000, kBase}));
  // Deleting takes the working copy out of the design, and releasing empties the record's pointer
  // to it. The record stays on the list as a primary one without a copy, the state that the walk
  // must report by name instead of reading through a null pointer.
  DeleteEntity(s->workingCopy);
  ReleaseTower(&s->workingCopy);
  ReconsiderAllPrimarySelections(&w->SelectionList);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"ReconsiderAllPrimarySelections: Error - PassedInfo->CopyTower is NULL"}));
}

TEST_F(SelectionTest, ThePadsOfASelectedSymbolTakeOnTheTracksOnTheLayersTheyReach) {
  // Layer codes 1 (top) and 2 (bottom): the pad reaches every copper layer
  // from the window's top to its bottom layer.
  const PaddedSymbol symbol = StorePaddedSymbol(design, {1, 2}, {kBase, kBase});
  Own(symbol.definition);
  Own(symbol.instance);
  // This is the instance's point plus 1,000 for the pad and 5 for the origin of its stack. The
  // tracks are stored at the exact point, and the last one starts 10 units beside it to show that
  // coming close to a pad does not count as meeting it.
  const pl3::Point pad{kBase + 1005, kBase + 5};
  StoreTrack({pad.x, pad.y, pad.x + 3000, pad.y}, 5);                   // inner layer 5: follows
  StoreTrack({pad.x - 3000, pad.y, pad.x, pad.y}, Layer_Bottom);        // bottom: follows
  StoreTrack({pad.x, pad.y, pad.x, pad.y + 3000}, Layer_BottomSilkscreen);  // not copper: stays
  StoreTrack({pad.x + 10, pad.y, pad.x + 3000, pad.y}, 5);              // beside the pad: stays
  SelectSymbol(symbol.instance);
  ReconsiderAllPrimarySelections(&w->SelectionList);
  // The symbol and two tracks make three records. The inner track starts at the pad and the bottom
  // track ends there, so one follows by its first end and the other by its second. The silkscreen
  // track touches the same point, but a pad takes copper only.
  ASSERT_EQ(CountSelections(w->SelectionList, 0), 3);
  std::vector<std::uint16_t> parts;
  for (const SelectionInfo* s = w->SelectionList->next; s; s = s->next) parts.push_back(s->grabbedPart);
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, (std::vector<std::uint16_t>{kGrabFirstEnd, kGrabSecondEnd}));
}

TEST_F(SelectionTest, SymbolLocatorsAreThoseWhoseOriginalStandsUnderASchematicSymbol) {
  LocatorPayload locator{};
  locator.head.transform = pl3::kIdentityTransform;
  locator.kind = 6;
  locator.x = locator.y = kBase;
  Select(Own(InsertEntity(design, sizeof locator, Type_AttributeLocator, &locator)));
  Select(StoreTrack({kBase, kBase, kBase + 4000, kBase}));
  EXPECT_EQ(SelectionHasSymbolLocators(w->SelectionList), 0) << "a locator of the design itself";
  Tower* symbol = Own(InsertEmptyEntity(design, kTypeSchematicSymbol));
  // The same payload is stored again, this time below a schematic symbol instead of below the
  // design. Kind and coordinates are equal, so the changed answer can come only from the parent of
  // the original. One such locator among other records is enough for it.
  Select(Own(InsertEntity(symbol, sizeof locator, Type_AttributeLocator, &locator)));
  EXPECT_EQ(SelectionHasSymbolLocators(w->SelectionList), 1);
}

TEST_F(SelectionTest, TheNetsOfTheSelectedSymbolsArePinNetsEachOnce) {
  const PaddedSymbol first = StorePaddedSymbol(design, {1}, {kBase, kBase});
  const PaddedSymbol second = StorePaddedSymbol(design, {1}, {kBase, kBase + 90000});
  for (Tower* t : {first.definition, first.instance, second.definition, second.instance}) Own(t);
  // First: nets 3 (built in), 7 and 3 again; second: 3 and 0 (no net).
  for (std::uint32_t net : {7u, 3u}) {
    // The first symbol now carries net 3 from the helper and nets 7 and 3 from this loop, so a net
    // is repeated within one symbol as well as between the two. Collecting has to drop both sorts
    // of repeat, and it must leave out the 0 on the second symbol, which stands for a pad without
    // a net.
    PadStackInstanceInfo placed{};
    placed.netIds[0] = net;
    Tower* t = InsertEntity(first.instance, sizeof placed, Type_PadStackInstanceInfo, &placed);
    ReleaseTower(&t);
  }
  PadStackInstanceInfo none{};
  Tower* t = InsertEntity(second.instance, sizeof none, Type_PadStackInstanceInfo, &none);
  ReleaseTower(&t);
  EXPECT_TRUE(CollectSelectionNets(nullptr).empty());
  Select(StoreTrack({kBase, kBase, kBase + 4000, kBase}));
  SelectSymbol(first.instance);
  SelectSymbol(second.instance);
  // The track is selected too and adds nothing, because the nets are read from the pads of
  // symbols. The result is sorted before the comparison, as its order is not part of what is
  // promised.
  std::vector<std::uint32_t> nets = CollectSelectionNets(w->SelectionList);
  std::sort(nets.begin(), nets.end());
  EXPECT_EQ(nets, (std::vector<std::uint32_t>{3, 7}));
}

// ---- Moving -------------------------------------------------------------------

TEST_F(SelectionTest, AMoveShiftsTheBlockOriginUnlessTheItemIsEditedInPlace) {
  Tower* track = StoreTrack({kBase, kBase, kBase + 1000, kBase});
  SelectionInfo* s = Select(track);
  w->BlockOrigin = {kBase, kBase};
  ASSERT_EQ(MoveSelectionArray(w->SelectionList, 2000, 3000), 1);
  EXPECT_EQ(w->BlockOrigin.x, kBase + 2000);
  EXPECT_EQ(w->BlockOrigin.y, kBase + 3000);
  // An item edited in place is not carried by the cursor. A move with this part must leave the
  // block origin at the value of the first move and must leave the track's copy alone, where the
  // same call before it shifted both by 2,000 in x.
  s->grabbedPart = kGrabInPlace;
  MoveSelectionArray(w->SelectionList, 2000, 3000);
  EXPECT_EQ(w->BlockOrigin.x, kBase + 2000) << "part 3 keeps the block origin";
  const auto* copy = reinterpret_cast<const LinePayload*>(TowerPayload(s->workingCopy));
  EXPECT_EQ(copy->x1, kBase + 2000) << "part 3 moves neither end of a track";
  const auto* original = reinterpret_cast<const LinePayload*>(TowerPayload(s->original));
  EXPECT_EQ(original->x1, kBase) << "the original never moves";
}

// A pad of a PCB symbol stands where its Pad-Stack Info's transform puts
// it: a move shifts that transform's translation, and the pad is committed
// where it was put down.
TEST_F(SelectionTest, APadMovesByThePlacementInItsPadStackInfo) {
  Tower* pad = Own(InsertEmptyEntity(design, Type_PadStackInstanceHier));
  PadStackInfoRecord info{};
  info.xref = 4;
  info.transform = pl3::kIdentityTransform;
  info.transform.tx = kBase - 5;
  info.transform.ty = kBase + 7;
  Tower* t = InsertEntity(pad, sizeof info, Type_PadStackInfo, &info);
  ReleaseTower(&t);
  Select(pad);
  w->BlockOrigin = {kBase, kBase};
  ASSERT_EQ(MoveSelectionArray(w->SelectionList, 2000, -3000), 1);
  // The placement is copied out of the info record instead of being read through a cast pointer.
  // The starting offsets of -5 and 7 make the sums easy to follow: 2,000 more gives kBase + 1995
  // and 3,000 less gives kBase - 2993. The offsets would be lost if the move rounded to a grid.
  const auto placed = [](const Tower* item) {
    PadStackInfoRecord r{};
    std::memcpy(&r, GetEntityData(item, Type_PadStackInfo), sizeof r);
    return r.transform;
  };
  const SelectionInfo* s = w->SelectionList;
  EXPECT_EQ(placed(s->workingCopy).tx, kBase + 1995);
  EXPECT_EQ(placed(s->workingCopy).ty, kBase - 2993);
  EXPECT_EQ(placed(s->workingCopy).a, pl3::kIdentityTransform.a) << "the turn stays";
  EXPECT_EQ(placed(s->original).tx, kBase - 5) << "the original never moves";
  EXPECT_EQ(GetEntityData(s->workingCopy, Type_Transform), nullptr) << "no Transform record is made for it";
}

TEST_F(SelectionTest, AMoveByOneEndLeavesTheOtherEndAndAFixedDatumStays) {
  Tower* track = StoreTrack({kBase, kBase, kBase + 1000, kBase});
  Tower* fixed = StoreDatum("D1", kBase, kBase);
  // The bit is set on the stored datum before it is selected. The fixed datum, the loose one and
  // the track are then moved by the same call, so the difference in the result can come only from
  // this bit and from the part the track is held by.
  TowerEntity(fixed)->flags |= kDatumFixedBit;
  Tower* loose = StoreDatum("D2", kBase, kBase);
  SelectionInfo* t = Select(track, kGrabSecondEnd);
  SelectionInfo* f = Select(fixed);
  SelectionInfo* l = Select(loose);
  MoveSelectionArray(w->SelectionList, 5000, 0);
  const auto* line = reinterpret_cast<const LinePayload*>(TowerPayload(t->workingCopy));
  EXPECT_EQ(line->x1, kBase);
  // The held end starts at kBase + 1000 and moves by 5,000 while the other end stays, so the track
  // becomes longer. Had the move treated it as held whole, both ends would have gained 5,000 and
  // the length would be the same as before.
  EXPECT_EQ(line->x2, kBase + 6000);
  EXPECT_EQ(reinterpret_cast<const DatumPayload*>(TowerPayload(f->workingCopy))->x, kBase);
  EXPECT_EQ(reinterpret_cast<const DatumPayload*>(TowerPayload(l->workingCopy))->x, kBase + 5000);
}

TEST_F(SelectionTest, ACentroidAndASpiralMoveOnlyThePartTheyAreHeldBy) {
  const std::int32_t b = kBase;
  CentroidPayload centroid{};
  centroid.head.transform = pl3::kIdentityTransform;
  centroid.position = {b, b};
  centroid.direction = {1000, 0};
  SpiralPayload spiral{};
  spiral.head.transform = pl3::kIdentityTransform;
  spiral.centre = {b, b};
  spiral.start = {b - 1000, b};
  spiral.end = {b - 5000, b};
  spiral.pitch = 1000;
  struct Case {
    std::uint16_t part;
    pl3::Point position, direction;     // the centroid after the move
    pl3::Point centre, start, end;      // the spiral after the move
  } const cases[] = {
      {0, {b + 300, b}, {1000, 0}, {b + 300, b}, {b - 700, b}, {b - 4700, b}},
      {6, {b, b}, {1300, 0}, {b, b}, {b - 1000, b}, {b - 5000, b}},        // the centroid turns
      {8, {b, b}, {1000, 0}, {b, b}, {b - 1000, b}, {b - 4700, b}},        // the spiral's end
      {9, {b, b}, {1000, 0}, {b, b}, {b - 700, b}, {b - 5000, b}},         // the spiral's start
  };
  // Both items are held by the same part number, although most of the numbers mean something to
  // one of them only. Held by 6, the centroid's direction grows from 1000 to 1300 while its
  // position stays, and the spiral does not move. Held by 8 or 9, one end of the spiral moves and
  // the centroid stays. Part 0 moves both as a whole.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    SelectionInfo* m = Select(Own(InsertEntity(design, sizeof centroid, Type_Centroid, &centroid)), c.part);
    SelectionInfo* sp = Select(Own(InsertEntity(design, sizeof spiral, Type_Spiral, &spiral)), c.part);
    ASSERT_EQ(MoveSelectionArray(w->SelectionList, 300, 0), 1);
    const auto* mc = reinterpret_cast<const CentroidPayload*>(TowerPayload(m->workingCopy));
    EXPECT_EQ(mc->position.x, c.position.x);
    EXPECT_EQ(mc->direction.x, c.direction.x);
    const auto* ss = reinterpret_cast<const SpiralPayload*>(TowerPayload(sp->workingCopy));
    EXPECT_EQ(ss->centre.x, c.centre.x);
    EXPECT_EQ(ss->start.x, c.start.x);
    EXPECT_EQ(ss->end.x, c.end.x);
    // The list is emptied after each round. The records of the next part would otherwise move
    // together with those of the last, and the check of the first round's items would no longer
    // describe a single move.
    ClearSelectionArray(view);
  }
}

// A held marker is copied whole, label and all, and moves its label; its
// points stay where the check marked them. Its working copy goes on no
// display list: it is drawn as a ghost, and one on the list would stay
// painted once a cancel deleted it.
TEST_F(SelectionTest, AMarkerInHandMovesItsLabelAndNothingGoesOnTheDisplayList) {
  Tower* marker = Own(CreateInfoBox(design, "Too close", 1));
  AddInfoBoxPoint(marker, kBase, kBase);
  AddInfoBoxPoint(marker, kBase + 2000, kBase);
  PlaceInfoBoxLabel(marker);
  // The label is copied by value, because the pointer leads into the stored marker. Later
  // comparisons then measure against the label as it was at the start, and not against memory that
  // a move could have changed.
  const TextPayload before = *InfoBoxLabel(marker);
  SelectionInfo* s = Select(marker);
  ASSERT_NE(s, nullptr);
  // The working copy is the marker whole, its label with it.
  ASSERT_NE(InfoBoxLabel(s->workingCopy), nullptr) << "the copy lost its label";
  EXPECT_STREQ(InfoBoxLabel(s->workingCopy)->text, "Too close");
  EXPECT_EQ(InfoBoxLabel(s->workingCopy)->textTransform.tx, before.textTransform.tx);
  enginefakes::calls.clear();
  ASSERT_EQ(MoveSelectionArray(w->SelectionList, 3000, -4000), 1);
  // Two moves in a row show that the steps add up: 3,000 and 500 give 3,500 in x, and -4,000 stays
  // in y. The label must follow from where it last stood and not be placed afresh from the
  // original at each step.
  ASSERT_EQ(MoveSelectionArray(w->SelectionList, 500, 0), 1);
  const TextPayload* label = InfoBoxLabel(s->workingCopy);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->textTransform.tx, before.textTransform.tx + 3500);
  EXPECT_EQ(label->textTransform.ty, before.textTransform.ty - 4000);
  pl3::Point points[2]{};
  ASSERT_EQ(GetInfoBoxPoints(s->workingCopy, points, 2), 2u);
  EXPECT_EQ(points[0], (pl3::Point{kBase, kBase}));
  EXPECT_EQ(points[1], (pl3::Point{kBase + 2000, kBase}));
  EXPECT_EQ(InfoBoxLabel(marker)->textTransform.tx, before.textTransform.tx) << "the original stays";
  // A call beginning with "put" would mean that the working copy went on the display list. The
  // text after the expectation is evaluated only when it fails, and then the list has a first
  // entry, so reading it does no harm in the passing case.
  EXPECT_TRUE(enginefakes::CallsStartingWith("put").empty()) << enginefakes::CallsStartingWith("put").front();
}

// Items carried with the cursor snap finely (the fake fine snap leaves the
// point) in a board or schematic, and to the grid (the fake grid of 1,000)
// in a footprint, pad stack or shape: the block origin and every point
// the selection follows.
TEST_F(SelectionTest, CarriedItemsKeepToTheGridOnlyInAFootprint) {
  struct Case {
    std::uint32_t kind;
    bool onGrid;
  };
  // This global answer makes the fakes report that items are attached to the cursor, which is the
  // state the finer snap is meant for. It is set back to 0 at the end of the test so that the
  // tests after it do not run as if something were being carried.
  enginefakes::itemAttachedAnswer = 1;
  for (const Case& c : std::vector<Case>{{kEditorPcb, false},
                                         {kEditorSchematic, false},
                                         {kEditorPcbSymbol, true},
                                         {kEditorPadStack, true},
                                         {kEditorShape, true}}) {
    w->editorKind = c.kind;
    Tower* track = StoreTrack({kBase + 300, kBase, kBase + 1300, kBase});
    Select(track);
    w->SelectionList->currentPoint = {kBase + 300, kBase + 700};
    // The fake grid cuts down to whole thousands: (300, 700) becomes (0, 0), and the later cursor
    // (2400, 2600) becomes (2000, 2000). The kinds that do not use the grid keep both points as
    // given. Origin and cursor must follow the same rule, or the first step of a move would
    // contain the difference between them.
    const pl3::Point origin = StartBlockMove(w->SelectionList);
    const pl3::Point heldAt = c.onGrid ? pl3::Point{kBase, kBase} : pl3::Point{kBase + 300, kBase + 700};
    EXPECT_EQ(origin, heldAt) << c.kind;
    MoveSelectionToPoint(view, w->SelectionList, {kBase + 2400, kBase + 2600}, 0);
    const pl3::Point followed = c.onGrid ? pl3::Point{kBase + 2000, kBase + 2000} : pl3::Point{kBase + 2400, kBase + 2600};
    EXPECT_EQ(w->BlockOrigin, followed) << c.kind;
    DropRecords();
    ReleaseTower(&track);
  }
  enginefakes::itemAttachedAnswer = 0;
}

TEST_F(SelectionTest, MovingToThePointSnapsAndIgnoresAZeroStep) {
  Tower* track = StoreTrack({kBase, kBase, kBase + 1000, kBase});
  Select(track);
  StartBlockMove(w->SelectionList);
  ASSERT_NE(w->OriginalBlockOrigin, nullptr);
  // The cursor (400, 200) is snapped to (0, 0), which is where the block origin already stands.
  // The step is zero, so nothing is moved and the answer is 0, from which a caller can tell that
  // nothing changed. The next call snaps 2400 to 2000 and does move.
  EXPECT_EQ(MoveSelectionToPoint(view, w->SelectionList, {kBase + 400, kBase + 200}, 0), 0)
      << "the snapped point is the block origin";
  EXPECT_EQ(MoveSelectionToPoint(view, w->SelectionList, {kBase + 2400, kBase + 200}, 0), 1);
  EXPECT_EQ(w->BlockOrigin.x, kBase + 2000);
  // With this flag the cursor is taken as it is. The same point that was snapped to (2000, 0) a
  // moment before now gives (2400, 200), so there is a step of 400 and 200 left to make although
  // the cursor has not moved.
  w->ViewFlags |= 0x2000;  // raw points
  EXPECT_EQ(MoveSelectionToPoint(view, w->SelectionList, {kBase + 2400, kBase + 200}, 0), 1);
  EXPECT_EQ(w->BlockOrigin.x, kBase + 2400);
  EXPECT_EQ(w->BlockOrigin.y, kBase + 200);
}

// A footprint's selection turns about the point of the window's grid
// nearest its block origin (the fakes snap to 1,000); a board's turns about
// the block origin itself.
TEST_F(SelectionTest, AFootprintsSelectionTurnsAboutAPointOfItsGrid) {
  for (const std::uint32_t kind : {kEditorPcbSymbol, kEditorPadStack, kEditorShape, kEditorPcb}) {
    w->editorKind = kind;
    Tower* track = StoreTrack({kBase + 2000, kBase + 1000, kBase + 5000, kBase + 1000});
    SelectionInfo* s = Select(track);
    w->BlockOrigin = {kBase + 370, kBase + 1620};
    TransformSelectionArray(&pl3::R90);
    // For the footprint kinds (370, 1620) is cut to (0, 1000). The track's first end at (2000,
    // 1000) then turns to (0, 3000) and stays on the grid. On a board the same end turns about
    // (370, 1620) itself and lands at (990, 3250), off the grid of thousands.
    const pl3::Point pivot = kind == kEditorPcb ? w->BlockOrigin : pl3::Point{kBase, kBase + 1000};
    pl3::Point a{kBase + 2000, kBase + 1000}, b{kBase + 5000, kBase + 1000};
    // The expected ends are worked out here independently: take the pivot away, turn the remaining
    // vector and add the pivot again. The block origin is compared separately, because choosing
    // another pivot must not shift the point from which the next move is measured.
    for (pl3::Point* p : {&a, &b}) {
      std::int32_t x = p->x - pivot.x, y = p->y - pivot.y;
      pl3::TransformVector(&pl3::R90, x, y);
      *p = {pivot.x + x, pivot.y + y};
    }
    const auto* line = reinterpret_cast<const LinePayload*>(TowerPayload(s->workingCopy));
    EXPECT_EQ((pl3::Point{line->x1, line->y1}), a) << kind;
    EXPECT_EQ((pl3::Point{line->x2, line->y2}), b) << kind;
    EXPECT_EQ(w->BlockOrigin, (pl3::Point{kBase + 370, kBase + 1620})) << "the block origin stays";
    DropRecords();
  }
}

TEST_F(SelectionTest, AnUnknownTypeStopsTheMoveWithItsMessage) {
  Tower* odd = Own(InsertEntity(design, 16, Type_Net, "0123456789abcde"));
  // The record is put together by hand, because the test needs a type in the list that the move
  // has no rule for. The move must answer 0 and say so, not pass over the item in silence, since a
  // selection that moves only in part would be put down torn apart.
  SelectionInfo* s = NewSelectionInfo(&w->SelectionList);
  s->flags = kSelectionPrimary;
  s->workingCopy = DuplicateTower(odd);
  EXPECT_EQ(MoveSelectionArray(w->SelectionList, 10, 10), 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"MoveSelectionArray: Internal Error - Unknown type in selection array"}));
  ReleaseTower(&s->workingCopy);
}

// ---- The bend of a committed segment -------------------------------------------

TEST_F(SelectionTest, KeepWireOrthogonalBendsByModeAndDirection) {
  // Mode 0 draws straight through, mode 1 uses horizontal and vertical legs and mode 2 adds a
  // diagonal one. Bit 1 turns the order round in mode 1 and bit 2 does so in mode 2. From (1000,
  // 1000) to (5000, 3000) mode 2 has a diagonal of 2,000, so the straight leg is 2,000 as well and
  // the bend is at (3000, 1000).
  struct Case {
    std::uint8_t mode;
    std::uint32_t bits;
    pl3::Point to;
    int bends;
    pl3::Point bend;
  };
  const pl3::Point from{1000, 1000};
  const std::vector<Case> cases = {
      {0, 0, {5000, 3000}, 0, {}},
      {1, 0, {5000, 3000}, 1, {5000, 1000}},     // horizontal first
      {1, 1, {5000, 3000}, 1, {1000, 3000}},     // vertical first
      {1, 0, {5000, 1000}, 0, {}},               // already straight
      {2, 0, {5000, 3000}, 1, {3000, 1000}},     // straight then diagonal, |dx| > |dy|
      {2, 0, {2000, 5000}, 1, {1000, 4000}},     // |dx| <= |dy|: vertical first
      {2, 2, {5000, 3000}, 1, {3000, 3000}},     // diagonal first
      {2, 2, {2000, 5000}, 1, {2000, 2000}},
      {2, 0, {3000, 3000}, 0, {}},               // a pure diagonal stays one segment
      {2, 2, {-1000, 1000}, 0, {}},              // dy = 0: the diagonal leg is (0, 0)
      {2, 0, {1000, -3000}, 0, {}},              // dx = 0: the straight leg is the whole segment
      {2, 2, {1000, 4000}, 0, {}},               // dx = 0: a zero diagonal is no bend
      {2, 0, {-3000, -2000}, 1, {0, 1000}},      // negative steps keep their signs
      {2, 2, {-3000, -2000}, 1, {-2000, -2000}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The bend starts from values that no case expects. It is compared only when a bend is
    // reported; for a segment that stays in one piece its content means nothing, and a caller must
    // look at the returned count before using it.
    pl3::Point bend{-7, -7};
    const int bends = KeepWireOrthogonal(from, c.to, c.mode, c.bits, &bend);
    EXPECT_EQ(bends, c.bends) << "case " << i;
    if (c.bends) {
      EXPECT_EQ(bend.x, c.bend.x) << "case " << i;
      EXPECT_EQ(bend.y, c.bend.y) << "case " << i;
    }
  }
}

// ---- Accept, cancel, revert ---------------------------------------------------------

TEST_F(SelectionTest, AcceptOutsideTheDesignAreaIsRefusedWithoutAWord) {
  Tower* track = StoreTrack({kBase, kBase, kBase + 1000, kBase});
  Select(track);
  EXPECT_EQ(ValidateSelectionForAction(5, 0), 1);
  // The working box: its left edge onto 182,880,000, then one unit past it.
  pl3::Box* box = GetSelectionBox(w->SelectionList, 1, 0);
  // The step is worked out from the united box and not from the track's end, because an item's box
  // reaches a little past its coordinates. It puts the left edge exactly on the limit, so the
  // following step of one unit to the left separates a limit that is inside from one that is
  // outside.
  MoveSelectionArray(w->SelectionList, 182880000 - box->xmin, 0);
  std::free(box);
  EXPECT_EQ(ValidateSelectionForAction(5, 0), 1) << "182,880,000 itself is inside";
  MoveSelectionArray(w->SelectionList, -1, 0);
  EXPECT_EQ(ValidateSelectionForAction(5, 0), 0);
  // The unit in x takes back the last step, so the refusal that follows comes from the height
  // alone. The copy ends near y = 2,028,800,000, which still fits a signed 32-bit coordinate; the
  // test meets the limit of the area and not an overflow.
  MoveSelectionArray(w->SelectionList, 1, 1828800000);
  EXPECT_EQ(ValidateSelectionForAction(5, 0), 0) << "below 50 inches";
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(SelectionTest, AcceptRefusesPolygonsThatCrossOrHaveTooFewPoints) {
  const std::int32_t b = kBase;
  // The corners are joined in the order given. The edge from (0, 0) to (4000, 4000) and the edge
  // from (4000, 0) to (0, 4000) cross at (2000, 2000), measured from b. The last polygon has the
  // same four corners in going-round order and is accepted, so it is the order that matters.
  Select(StorePolygon({{b, b}, {b + 4000, b + 4000}, {b + 4000, b}, {b, b + 4000}}));
  EXPECT_EQ(ValidateSelectionForAction(5, 0), 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Accept Selection: You cannot enter a polygon that contains intersections"}));
  ClearSelectionArray(view);
  pl3::ClearResponderRecords();
  Select(StorePolygon({{b, b}, {b + 4000, b}}));
  EXPECT_EQ(ValidateSelectionForAction(5, 0), 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: You cannot enter a polygon with fewer than three points"}));
  ClearSelectionArray(view);
  Select(StorePolygon({{b, b}, {b + 4000, b}, {b + 4000, b + 4000}, {b, b + 4000}}));
  EXPECT_EQ(ValidateSelectionForAction(5, 0), 1);
}

TEST_F(SelectionTest, AcceptBeepsAtADegenerateTrackCentroidOrSpiral) {
  const std::int32_t b = kBase;
  CentroidPayload centroid{};
  centroid.head.transform = pl3::kIdentityTransform;
  centroid.position = {b, b};
  SpiralPayload spiral{};
  spiral.head.transform = pl3::kIdentityTransform;
  spiral.centre = {b, b};
  spiral.start = {b - 1000, b};
  spiral.pitch = 1000;
  struct Case {
    const char* what;
    std::uint16_t code;
    std::string payload;
    int accepted;
  };
  // The lambda turns a payload into a string of its bytes, so that lines, centroids and spirals
  // fit one table. The bytes are taken when the case is added. The payload variables can therefore
  // be changed for the next case without altering the ones already in the list.
  const auto bytes = [](const auto& p) { return std::string(reinterpret_cast<const char*>(&p), sizeof p); };
  std::vector<Case> cases;
  LinePayload line{};
  line.head.transform = pl3::kIdentityTransform;
  line.x1 = line.x2 = b;
  line.y1 = line.y2 = b;
  cases.push_back({"a track of no length", Type_Track, bytes(line), 0});
  line.x2 = b + 10;
  cases.push_back({"a track", Type_Track, bytes(line), 1});
  cases.push_back({"a centroid without its offset", Type_Centroid, bytes(centroid), 0});
  centroid.direction = {0, 500};
  cases.push_back({"a centroid", Type_Centroid, bytes(centroid), 1});
  spiral.end = {b - 500, b};  // inside its start radius: no quarter arc
  cases.push_back({"a spiral without a sweep", Type_Spiral, bytes(spiral), 0});
  // The radius grows from 1,000 to about 5,000 with a pitch of 1,000, which makes the four turns
  // of the case's name. In the case before, the end lies 500 from the centre and so inside the
  // start radius, and there is no arc to draw.
  spiral.end = {b - 5000, b - 100};
  cases.push_back({"a spiral of four turns", Type_Spiral, bytes(spiral), 1});
  spiral.pitch = 0;
  cases.push_back({"a spiral of no pitch, drawn with the default one", Type_Spiral, bytes(spiral), 1});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(Own(InsertEntity(design, static_cast<std::uint32_t>(c.payload.size()), c.code, c.payload.data())));
    const int beeps = pl3::BeepCount();
    EXPECT_EQ(ValidateSelectionForAction(5, 0), c.accepted);
    // A refusal is told by exactly one beep and an acceptance by none, hence 1 minus the expected
    // answer. The count is taken before the call because it runs on over the whole test. No box
    // may appear in either case.
    EXPECT_EQ(pl3::BeepCount() - beeps, 1 - c.accepted);
    EXPECT_TRUE(pl3::ResponderRecords().empty());
    ClearSelectionArray(view);
  }
}

TEST_F(SelectionTest, AcceptInTheSymbolEditorTestsEverySelectedPinAgainstThePinsLeft) {
  w->editorKind = kEditorSchematicSymbol;
  const std::int32_t b = kBase;
  Tower* first = StorePin(design, {b, b});
  Tower* second = StorePin(design, {b + 1000, b});
  StorePin(design, {b + 5000, b});  // not selected
  // The head of the list lands on the pin left behind; the last record does not.
  Select(first);
  SelectionInfo* head = Select(second);
  ASSERT_EQ(w->SelectionList, head);
  Tower* origin = OpenChildTower(head->workingCopy, Type_Origin);
  ASSERT_NE(origin, nullptr);
  // The new place is written straight into the Origin of the working copy, so no move and no snap
  // is involved. The second pin now lies on the pin at b + 5000 that is not selected. It heads the
  // list while the first pin, last in it, is clear, so a check that kept only the last answer
  // would let this pass.
  reinterpret_cast<std::int32_t*>(TowerPayload(origin))[0] = b + 5000;
  ReleaseTower(&origin);
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(ValidateSelectionForAction(5, 0), 0);
  EXPECT_EQ(pl3::BeepCount() - beeps, 1);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(SelectionTest, CancelAfterAMovePutsEverythingBackAndRebuildsTheMenus) {
  const Segment a{kBase, kBase, kBase + 1000, kBase};
  const Segment b{kBase, kBase + 2000, kBase + 1000, kBase + 2000};
  StoreTrack(a);
  StoreTrack(b);
  StoreVia(kBase + 5000, kBase + 5000);
  // The payloads are compared afterwards in the order of the store and without sorting. A cancel
  // must leave the originals untouched where they are and delete only the copies; putting back
  // equal items in another order would already count as a change.
  const std::vector<std::string> before = Payloads(Type_Track, sizeof(LinePayload));
  const std::vector<std::string> viaBefore = Payloads(Type_Hole, sizeof(HolePayload));
  Select(owned[0]);
  Select(owned[1], kGrabFirstEnd);
  Select(owned[2]);
  MoveTo({kBase + 7000, kBase + 3000});
  CancelSelectionArray(view);
  EXPECT_EQ(w->SelectionList, nullptr);
  EXPECT_EQ(w->OriginalBlockOrigin, nullptr);
  EXPECT_EQ(Payloads(Type_Track, sizeof(LinePayload)), before);
  EXPECT_EQ(Payloads(Type_Hole, sizeof(HolePayload)), viaBefore);
  // Both marks have to be gone from what remains. An original that kept the selected bit would
  // look picked with no record behind it, and an item still marked as a working copy would show
  // that a copy had been left in the design.
  for (Entity* e : Items(Type_Track)) EXPECT_EQ(e->flags & (kEntitySelected | kEntityWorkingCopy), 0);
  EXPECT_EQ(enginefakes::CallsStartingWith("menus"), (std::vector<std::string>{"menus 0"}));
  EXPECT_EQ(enginefakes::CallsStartingWith("redraw box").size(), 1u);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(SelectionTest, AWaitingFullRedrawWidensTheEndingsRedrawToTheShownAreaOnce) {
  w->Zoom = 1000;
  w->ViewOriginX = 200000;
  w->ViewOriginY = 300000;
  RECT client{};
  GetClientRect(view, &client);
  // The expected box is the window's view in design units: origin times zoom, and origin plus
  // client size times zoom. With an origin of 200,000 and a zoom of 1,000 the left edge is
  // 200,000,000, which is kBase, so the moved track lies in view.
  const std::string shown = "redraw box " + std::to_string(200000 * 1000) + " " + std::to_string(300000 * 1000) +
                            " " + std::to_string((200000 + client.right) * 1000) + " " +
                            std::to_string((300000 + client.bottom) * 1000);
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accept" : "cancel");
    for (const std::uint8_t pending : {1, 0}) {
      Select(StoreTrack({kBase, kBase, kBase + 1000, kBase}));
      MoveTo({kBase + 3000, kBase});
      // The flag is set after the move and just before the ending, so it is the accept or the
      // cancel that has to honour it. Each does so with a single wider redraw and then clears the
      // flag. If it stayed set, the next ending would redraw the whole view again without need.
      w->FullRedrawPending = pending;
      enginefakes::calls.clear();
      if (accept) AcceptSelectionArray(view);
      else CancelSelectionArray(view);
      const std::vector<std::string> redraws = enginefakes::CallsStartingWith("redraw box");
      ASSERT_EQ(redraws.size(), 1u);
      if (pending) EXPECT_EQ(redraws[0], shown);
      else EXPECT_NE(redraws[0], shown) << "only the changed box";
      EXPECT_EQ(w->FullRedrawPending, 0);
    }
  }
}

TEST_F(SelectionTest, AcceptUndoAndRedoOfAMovedTrackAndVia) {
  StoreTrack({kBase, kBase, kBase + 1000, kBase});
  StoreVia(kBase + 5000, kBase + 5000);
  StoreTrack({kBase, kBase + 9000, kBase + 1000, kBase + 9000});  // not selected
  const std::vector<std::string> before = Payloads(Type_Track, sizeof(LinePayload));
  const std::vector<std::string> viaBefore = Payloads(Type_Hole, sizeof(HolePayload));
  w->UndoStep = NewUndoStepNumber();
  Select(owned[0]);
  Select(owned[1]);
  // Both items were selected with the default grab point, so the selection moves by (3000, 2000).
  // The via's centre goes from kBase + 5000 to kBase + 8000 and the track starts at (kBase + 3000,
  // kBase + 2000). The third track is there to show that an accept leaves unselected items alone.
  MoveTo({kBase + 3000, kBase + 2000});
  ASSERT_EQ(ValidateSelectionForAction(5, 0), 1);
  AcceptSelectionArray(view);
  EXPECT_EQ(w->SelectionList, nullptr);
  EXPECT_EQ(w->OriginalBlockOrigin, nullptr);
  const std::vector<Segment> moved = Tracks();
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_NE(std::find(moved.begin(), moved.end(), Segment{kBase + 3000, kBase + 2000, kBase + 4000, kBase + 2000}),
            moved.end());
  ASSERT_EQ(Items(Type_Hole).size(), 1u);
  EXPECT_EQ(reinterpret_cast<const HolePayload*>(EntityPayload(Items(Type_Hole)[0]))->hole.centreX, kBase + 8000);
  for (Entity* e : Items(Type_Track)) EXPECT_EQ(e->flags & (kEntitySelected | kEntityWorkingCopy | 0x40), 0);
  const std::vector<std::string> after = Payloads(Type_Track, sizeof(LinePayload));

  UndoLastStep();
  // Undo and Redo may store the items in another order, so copies of both sides are sorted before
  // they are compared. What is required is the same set of payloads, byte for byte. The single via
  // needs no sorting.
  std::vector<std::string> undone = Payloads(Type_Track, sizeof(LinePayload));
  std::sort(undone.begin(), undone.end());
  std::vector<std::string> sortedBefore = before;
  std::sort(sortedBefore.begin(), sortedBefore.end());
  EXPECT_EQ(undone, sortedBefore) << "Undo gives back the same items with the same payloads";
  EXPECT_EQ(Payloads(Type_Hole, sizeof(HolePayload)), viaBefore);

  RedoNextStep();
  std::vector<std::string> redone = Payloads(Type_Track, sizeof(LinePayload));
  std::sort(redone.begin(), redone.end());
  std::vector<std::string> sortedAfter = after;
  std::sort(sortedAfter.begin(), sortedAfter.end());
  EXPECT_EQ(redone, sortedAfter);
}

// A selection put down as it was taken changes nothing: it is no step (the
// menu goes on naming the step before), and that step still undoes the item
// in the node that now holds it; one put down moved is a step again.
TEST_F(SelectionTest, PutDownUnmovedIsNoStepAndTheStepBeforeStillUndoes) {
  StoreVia(kBase, kBase);
  const std::vector<std::string> before = Payloads(Type_Hole, sizeof(HolePayload));
  w->UndoStep = NewUndoStepNumber();
  Select(owned[0]);
  MoveTo({kBase + 3000, kBase});
  AcceptSelectionArray(view);
  const std::int64_t moveStep = GetPreviousUndoStep() + 1;  // nothing precedes the move
  const std::vector<std::string> moved = Payloads(Type_Hole, sizeof(HolePayload));
  // The accept may have stored the via in another node, so the handle from before the move is not
  // used again. The newest child of the type is taken instead, and it is grabbed at its new
  // centre, which makes the next move a step of zero.
  Tower* again = NewestChildTower(design, Type_Hole);
  Select(again, kGrabWhole, {kBase + 3000, kBase});
  ReleaseTower(&again);
  MoveTo({kBase + 3000, kBase});
  AcceptSelectionArray(view);
  EXPECT_EQ(Payloads(Type_Hole, sizeof(HolePayload)), moved);
  // One entry at the present position is the move. Had the second put-down made a step of its own,
  // the Undo below would take back that empty step, and the via would seem not to react. The entry
  // must also lead to the node that holds the via now.
  EXPECT_EQ(CountUndoStepEntries(0), 1u) << "the position still names the move";
  EXPECT_EQ(GetPreviousUndoStep() + 1, moveStep);
  UndoLastStep();
  EXPECT_EQ(Payloads(Type_Hole, sizeof(HolePayload)), before) << "the move is undone on the via's new node";
  EXPECT_EQ(CountUndoStepEntries(0), 0u);
  RedoNextStep();
  EXPECT_EQ(Payloads(Type_Hole, sizeof(HolePayload)), moved);
}

TEST_F(SelectionTest, AMovedTrackWithAngleAssistIsSplitAtItsBendInOneStep) {
  StoreTrack({kBase, kBase, kBase + 4000, kBase});
  w->SelectionAngleAssist = 1;
  w->UndoStep = NewUndoStepNumber();
  Select(owned[0], kGrabSecondEnd, {kBase + 4000, kBase});
  // The track's first end stays at (kBase, kBase) and the held one goes to (kBase + 4000, kBase +
  // 3000). Mode 1 runs horizontally first, so the bend is at (kBase + 4000, kBase) and two tracks
  // are stored. A single Undo has to remove the added leg and restore the changed one together.
  MoveTo({kBase + 4000, kBase + 3000});
  AcceptSelectionArray(view);
  std::vector<Segment> legs = Tracks();
  std::sort(legs.begin(), legs.end(), [](const Segment& a, const Segment& b) { return a.x1 + a.y1 < b.x1 + b.y1; });
  EXPECT_EQ(legs, (std::vector<Segment>{{kBase, kBase, kBase + 4000, kBase},
                                        {kBase + 4000, kBase, kBase + 4000, kBase + 3000}}));
  UndoLastStep();
  EXPECT_EQ(Tracks(), (std::vector<Segment>{{kBase, kBase, kBase + 4000, kBase}}));
}

TEST_F(SelectionTest, ACommittedPolygonLosesItsCollinearPointsAndATurnedCentroidItsOldTransform) {
  const std::int32_t b = kBase;
  // A square with a point half-way along its bottom edge.
  StorePolygon({{b, b}, {b + 2000, b}, {b + 4000, b}, {b + 4000, b + 4000}, {b, b + 4000}});
  CentroidPayload centroid{};
  centroid.head.transform = pl3::kIdentityTransform;
  centroid.position = {b, b + 9000};
  centroid.direction = {1000, 0};
  centroid.head.transform = {0, pl3::kFixedOne, -pl3::kFixedOne, 0, 0, 0};  // a quarter turn, to be replaced
  Own(InsertEntity(design, sizeof centroid, Type_Centroid, &centroid));
  w->UndoStep = NewUndoStepNumber();
  Select(owned[0]);
  Select(owned[1], kGrabCentroidTurn);
  // The polygon is held whole and moves by 1,000 in y. The centroid is held by its direction, so
  // its position stays and the direction goes from (1000, 0) to (1000, 1000). That is the vector
  // from which its transform has to be made anew when it is put down.
  MoveSelectionArray(w->SelectionList, 0, 1000);  // the direction now points up and right
  AcceptSelectionArray(view);
  ASSERT_EQ(Items(Type_Polygon).size(), 1u);
  const auto* polygon = reinterpret_cast<const pl3::PolygonLayout*>(EntityPayload(Items(Type_Polygon)[0]));
  ASSERT_EQ(polygon->count, 4);
  const std::vector<pl3::Point> corners(pl3::PolygonPoints(polygon), pl3::PolygonPoints(polygon) + 4);
  EXPECT_EQ(std::count_if(corners.begin(), corners.end(), [&](pl3::Point p) { return p.x == b + 2000; }), 0);
  const std::uint8_t* triangles = pl3::PolygonTriangles(polygon);
  // Four corners give two triangles, and their six indices must name corners that exist. Indices
  // made for the five points before the clean-up could still contain a 4, which would point past
  // the shortened list.
  for (int i = 0; i < 6; ++i) EXPECT_LT(triangles[i], 4) << "triangles of the four corners";
  ASSERT_EQ(Items(Type_Centroid).size(), 1u);
  const auto* turned = reinterpret_cast<const CentroidPayload*>(EntityPayload(Items(Type_Centroid)[0]));
  EXPECT_EQ(turned->position.y, b + 9000);
  EXPECT_EQ(turned->direction.y, 1000);
  pl3::Transform expected{};
  MakeDirectionTransform(&expected, {1000, 1000}, 0.0);
  EXPECT_EQ(std::memcmp(&turned->head.transform, &expected, sizeof expected), 0) << "made from the new direction";
}

// A plane or keepout taken with other items (a band meets them) and put
// down where it stood is the record it was, its triangles as stored (here
// none the triangulation would make) and a collinear corner kept: nothing
// was edited, so there is no step to undo.
TEST_F(SelectionTest, APolygonPutDownWhereItStoodKeepsItsRecordAndIsNoStep) {
  const std::int32_t b = kBase;
  const struct Case {
    const char* name;
    std::uint16_t code;
    std::vector<pl3::Point> points;
  } cases[] = {
      {"a plane", Type_Plane, {{b, b}, {b + 4000, b}, {b + 4000, b + 4000}, {b, b + 4000}}},
      {"a plane with a corner on an edge", Type_Plane, {{b, b}, {b + 2000, b}, {b + 4000, b}, {b + 4000, b + 4000}, {b, b + 4000}}},
      {"a keepout", Type_PolygonKeepout, {{b, b}, {b + 4000, b}, {b + 2000, b + 4000}}},
  };
  // Every record of the kind, whole (its triangles past the fixed part too).
  const auto records = [this](std::uint16_t code) {
    std::vector<std::string> out;
    // The stored size of the record is used here and not the size of a structure, because the
    // triangles lie behind the fixed part and belong to the comparison. A polygon that was
    // triangulated again but has the same corners would otherwise pass.
    for (const Entity* e : Items(code)) out.emplace_back(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tower* polygon = StorePolygon(c.points, c.code);
    const std::vector<std::string> before = records(c.code);
    w->UndoStep = NewUndoStepNumber();
    Select(polygon);
    Select(StoreTrack({b, b + 9000, b + 4000, b + 9000}));
    // The block move is started, as picking things up would do, but no step follows. The accept
    // therefore has to recognise for itself that the polygon is where it was. If it treated it as
    // edited, it would clean out the corner on the edge, make new triangles and write a step to
    // the history.
    StartBlockMove(w->SelectionList);
    AcceptSelectionArray(view);
    EXPECT_EQ(records(c.code), before);
    EXPECT_EQ(CountUndoStepEntries(0), 0u) << "no step for what was not edited";
  }
}

// The box a polygon stores against the extent of its points.
std::pair<pl3::Box, pl3::Box> StoredBoxAndExtent(const Entity* e) {
  const auto* p = reinterpret_cast<const pl3::PolygonLayout*>(EntityPayload(e));
  return {testsupport::StoredPolygonBox(p), testsupport::PolygonPointExtent(p)};
}
using testsupport::BoxText;

// Whatever a plane in hand goes through, the box it stores is the extent of
// its points: while it is in hand (the ghost, the redraw and the picks read
// it) and once it is put down.
TEST_F(SelectionTest, APlaneTurnedMirroredOrMovedKeepsItsBoxOnItsPoints) {
  const std::int32_t b = kBase;
  // cos 45 degrees is 0.70710678, and times 16,777,216 this gives 11,863,283. With this turn the
  // sides of the plane are no longer parallel to the axes. The box then has to be taken from the
  // turned points, since turning the two stored box corners would not give their extent.
  constexpr std::int32_t k = 11863283;  // cos 45 degrees in the transform's fixed point
  const pl3::Transform eighth{k, k, -k, k, 0, 0};
  enum class Edit { Turn, Mirror, Eighth, Move, Corner };
  const struct Case {
    Edit edit;
    const char* name;
  } cases[] = {{Edit::Turn, "a quarter turn"},
               {Edit::Mirror, "a mirror"},
               {Edit::Eighth, "a turn by a typed angle"},
               {Edit::Move, "a move"},
               {Edit::Corner, "a corner moved out"}};
  std::size_t done = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A wide plane to the right of and above the block origin, each case's
    // apart from the others'.
    const std::int32_t o = b + static_cast<std::int32_t>(done) * 100000;
    const pl3::Box before{o + 1000, o + 1000, o + 9000, o + 3000};
    Tower* plane = StorePolygon(
        {{o + 1000, o + 1000}, {o + 9000, o + 1000}, {o + 9000, o + 3000}, {o + 1000, o + 3000}}, Type_Plane);
    w->UndoStep = NewUndoStepNumber();
    SelectionInfo* s = Select(plane, c.edit == Edit::Corner ? kGrabVertexMove : kGrabWhole);
    ASSERT_NE(s, nullptr);
    StartBlockMove(w->SelectionList);
    // The block origin is set after the move has been started, which itself would take it from the
    // grab point. Turning about a corner outside the plane moves the plane as well as turning it,
    // so a box that was left behind would be found by the comparison.
    w->BlockOrigin = {o, o};
    switch (c.edit) {
      case Edit::Turn: TransformSelectionArray(&pl3::R90); break;
      case Edit::Mirror: TransformSelectionArray(&kMirrorTransform); break;
      case Edit::Eighth: TransformSelectionArray(&eighth); break;
      case Edit::Move: MoveSelectionArray(w->SelectionList, 5000, -700); break;
      case Edit::Corner:
        // Corner 2 is the upper end of the right side, at (o + 9000, o + 3000). Moved by (4000,
        // 6000) it comes to (o + 13000, o + 9000) and lies outside the old box. That is the case
        // in which a box that is not renewed would cut off part of the plane.
        reinterpret_cast<pl3::PolygonLayout*>(TowerPayload(s->workingCopy))->editIndex = 2;
        MoveSelectionArray(w->SelectionList, 4000, 6000);
        break;
    }
    const auto [held, heldExtent] = StoredBoxAndExtent(TowerEntity(s->workingCopy));
    EXPECT_EQ(BoxText(held), BoxText(heldExtent)) << "in hand";
    AcceptSelectionArray(view);
    const std::vector<Entity*> planes = Items(Type_Plane);
    // The planes of earlier cases stay in the design, so their number grows by one for each case
    // and the loop below checks all of them again. The offset of 100,000 for each case keeps them
    // from lying on one another.
    ASSERT_EQ(planes.size(), ++done);
    for (const Entity* e : planes) {
      const auto [stored, extent] = StoredBoxAndExtent(e);
      EXPECT_EQ(BoxText(stored), BoxText(extent)) << "put down";
      EXPECT_NE(BoxText(extent), BoxText(before)) << "the edit moved the plane";
    }
  }
}

TEST_F(SelectionTest, AViaDroppedOnAnotherHoleGoesAndUndoBringsItBack) {
  // Outside a board window the design's own holes stand in the way.
  w->editorKind = kEditorPcbSymbol;
  StoreVia(kBase, kBase);
  StoreVia(kBase + 3000, kBase);
  std::vector<std::string> before = Payloads(Type_Hole, sizeof(HolePayload));
  w->UndoStep = NewUndoStepNumber();
  Select(owned[0]);
  MoveTo({kBase + 3000, kBase});
  AcceptSelectionArray(view);
  // The via left is the one that stood at kBase + 3000 from the start; two holes in one place
  // would be a drill hitting the same spot twice. The dropped via disappears with the accept, so
  // its removal has to be part of the step, and Undo must bring back both vias at their own
  // places.
  ASSERT_EQ(Items(Type_Hole).size(), 1u) << "the dropped via went";
  EXPECT_EQ(reinterpret_cast<const HolePayload*>(EntityPayload(Items(Type_Hole)[0]))->hole.centreX, kBase + 3000);
  UndoLastStep();
  std::vector<std::string> after = Payloads(Type_Hole, sizeof(HolePayload));
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

TEST_F(SelectionTest, AViaMovedOrLeftWhereItWasStaysWhereNothingElseStands) {
  // Neither its own original nor its working copy is in its way.
  w->editorKind = kEditorPcbSymbol;
  // A step of 0 tests the original, which still stands at the place where the via is put down. The
  // step of 3,000 tests the working copy, which is already at the target. Either could be mistaken
  // for another hole in the way, and the via would then be removed by its own shadow.
  for (std::int32_t dx : {0, 3000}) {
    Tower* via = StoreVia(kBase, kBase);
    w->UndoStep = NewUndoStepNumber();
    Select(via);
    MoveTo({kBase + dx, kBase});
    AcceptSelectionArray(view);
    ASSERT_EQ(Items(Type_Hole).size(), 1u) << "moved by " << dx;
    EXPECT_EQ(reinterpret_cast<const HolePayload*>(EntityPayload(Items(Type_Hole)[0]))->hole.centreX, kBase + dx);
    DeleteChildEntities(design, Type_Hole);
  }
}

TEST_F(SelectionTest, RevertCarriesTheWordAt76OnlyWhereBothPayloadsHoldIt) {
  StoreTrack({kBase, kBase, kBase + 1000, kBase});
  StoreVia(kBase, kBase);
  SelectionInfo* track = Select(owned[0]);
  SelectionInfo* via = Select(owned[1]);
  w->BlockOrigin = {kBase, kBase};
  StartBlockMove(w->SelectionList);
  MoveSelectionArray(w->SelectionList, 5000, 5000);
  // Byte 76 is among the bytes that StoreVia fills with 0x5A. The word is wiped in the copy so
  // that the revert has something to bring back. A track's record ends after 68 bytes and has no
  // such word, which is why the size of both payloads has to be looked at before it is copied.
  std::memset(TowerPayload(via->workingCopy) + 76, 0, 4);
  // What lies past a track's 68 bytes must stay as it is.
  std::memset(TowerPayload(track->workingCopy) + 68, 0x33, 12);
  std::memset(TowerPayload(track->original) + 68, 0x44, 12);
  ASSERT_EQ(RevertSelectionArray(w->SelectionList), 1);
  EXPECT_EQ(w->BlockOrigin.x, w->OriginalBlockOrigin->x);
  EXPECT_EQ(reinterpret_cast<const LinePayload*>(TowerPayload(track->workingCopy))->x1, kBase);
  EXPECT_EQ(TowerPayload(via->workingCopy)[76], 0x5A) << "the via's word came back from its original";
  EXPECT_EQ(TowerPayload(track->workingCopy)[76], 0x33) << "nothing is read or written past a track";
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(SelectionTest, RevertEditPutsTheSelectionBackHeldWholeAndStartsTheMoveAgain) {
  SelectionInfo* track = Select(StoreTrack({kBase, kBase, kBase + 1000, kBase}), kGrabFirstEnd, {kBase, kBase});
  // Selected later, this track heads the list, and it is then made a secondary. The block origin
  // must still come from the first primary record further down. A follower is held by the end that
  // touches, and the revert may not change that, as it would no longer follow correctly.
  SelectionInfo* follower = Select(StoreTrack({kBase, kBase, kBase, kBase + 3000}), kGrabFirstEnd, {kBase, kBase});
  follower->flags &= static_cast<std::uint8_t>(~kSelectionPrimary);
  MoveTo({kBase + 20000, kBase + 10000});
  ASSERT_EQ(reinterpret_cast<const LinePayload*>(TowerPayload(track->workingCopy))->x1, kBase + 20000);
  // Unlike the plain revert, this one also prepares for going on: the primary record is held whole
  // from here and the block origin starts again at its grab point. The move below by 5,000 shows
  // this, as the second end goes from kBase + 1000 to kBase + 6000 where it would have stayed
  // before.
  RevertSelectionEdit(w->SelectionList);
  const auto* line = reinterpret_cast<const LinePayload*>(TowerPayload(track->workingCopy));
  EXPECT_EQ((Segment{line->x1, line->y1, line->x2, line->y2}), (Segment{kBase, kBase, kBase + 1000, kBase}));
  EXPECT_EQ(track->grabbedPart, kGrabWhole);
  EXPECT_EQ(follower->grabbedPart, kGrabFirstEnd) << "a secondary keeps the end it follows by";
  ASSERT_NE(w->OriginalBlockOrigin, nullptr);
  EXPECT_EQ(w->OriginalBlockOrigin->x, track->currentPoint.x);
  EXPECT_EQ(w->BlockOrigin.x, kBase);
  EXPECT_EQ(w->BlockOrigin.y, kBase);
  MoveSelectionToPoint(view, w->SelectionList, {kBase + 5000, kBase}, 0);
  line = reinterpret_cast<const LinePayload*>(TowerPayload(track->workingCopy));
  EXPECT_EQ(line->x2, kBase + 6000) << "held whole now: both ends move";
}

TEST_F(SelectionTest, AVertexEditRevertsOnlyWhileItsPolygonIsStillOne) {
  const std::int32_t b = kBase;
  struct Case {
    std::vector<pl3::Point> points;
    int reverted;
  } const cases[] = {
      {{{b, b}, {b + 4000, b}, {b + 4000, b + 4000}, {b, b + 4000}}, 1},
      {{{b, b}, {b + 4000, b + 4000}, {b + 4000, b}, {b, b + 4000}}, 0},  // crossing edges
      {{{b, b}, {b + 2000, b}, {b + 4000, b}}, 0},                        // collinear: cleaned to two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reverted);
    Select(StorePolygon(c.points), kGrabVertexMove);
    StartBlockMove(w->SelectionList);
    // The origin is set 50 units off so that the two outcomes can be told apart. A revert that is
    // carried out puts it back to b, and one that is refused leaves b + 50, which also shows that
    // a refusal is decided before anything is changed.
    w->BlockOrigin = {b + 50, b + 50};
    pl3::ClearResponderRecords();
    EXPECT_EQ(RevertSelectionArray(w->SelectionList), c.reverted);
    EXPECT_EQ(w->BlockOrigin.x, c.reverted ? b : b + 50);
    ClearSelectionArray(view);
  }
}

TEST_F(SelectionTest, AGhostOfAnUnknownTypeIsReported) {
  SelectionInfo* s = NewSelectionInfo(&w->SelectionList);
  s->workingCopy = InsertEmptyEntity(design, Type_Designator);  // the record owns it
  s->flags = kSelectionPrimary;
  HDC dc = GetDC(view);
  GhostSelectionInfo(dc, s);
  ReleaseDC(view, dc);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"GhostSelectionInfo: Internal error - unknown type in selection array"}));
}

// ---- Delete and copy ----------------------------------------------------------------

TEST_F(SelectionTest, DroppingWhatCannotBeCopiedLeavesThoseItemsAsTheyWereAndKeepsTheRest) {
  Tower* track = StoreTrack({kBase, kBase, kBase + 1000, kBase});
  CentroidPayload centroid{};
  centroid.head.transform = pl3::kIdentityTransform;
  centroid.position = {kBase, kBase};
  centroid.direction = {1000, 0};
  Tower* marker = Own(InsertEntity(design, sizeof centroid, Type_Centroid, &centroid));
  Tower* symbol = StoreSymbol("U1");  // placed: its definition is not being edited
  Select(marker);
  SelectSymbol(symbol);
  SelectionInfo* kept = Select(track);
  Select(StoreTrack({kBase, kBase + 5000, kBase + 1000, kBase + 5000}));
  // The list from its head was the second track, the first track, the symbol and the centroid. The
  // two tracks remain in their order. For the others the record goes with its copy while the
  // original is kept and unmarked, so a copy of the rest does not cost the user the items that
  // cannot take part.
  DropUncopyableItems(view, &w->SelectionList);
  ASSERT_EQ(CountSelections(w->SelectionList, 0), 2);
  EXPECT_EQ(w->SelectionList->next, kept);
  EXPECT_EQ(Items(Type_Centroid).size(), 1u) << "the centroid's working copy is gone";
  EXPECT_EQ(TowerEntity(marker)->flags & kEntitySelected, 0);
  EXPECT_EQ(Items(Type_SymbolInstance).size(), 1u);
  EXPECT_EQ(TowerEntity(symbol)->flags & kEntitySelected, 0);
}

TEST_F(SelectionTest, AnOlderEntryNamingAnItemDeletedWithoutUndoIsNeverAppliedToItsSuccessor) {
  w->UndoStep = NewUndoStepNumber();
  Tower* placed = StoreTrack({kBase, kBase, kBase + 1000, kBase});
  RecordUndoInsert(NodeRefOf(TowerEntity(placed)), w->UndoStep);
  CloseUndoStep(*w, "Insert Track");
  // A delete that writes no undo entry of its own, as the info-box road does.
  SelectionInfo* s = Select(placed);
  // This deletes the track without writing to the history, while the entry of its insertion still
  // names the node. The record is removed afterwards, and the returned box is of no interest here
  // and is freed.
  pl3::Box* box = ApplySelectionInfo(s, kApplyDelete);
  std::free(box);
  RemoveSelectionInfo(&w->SelectionList, s);
  // A new track, which may take the freed place.
  StoreTrack({kBase + 7000, kBase, kBase + 9000, kBase});
  // The step to undo is the insertion of a track that no longer exists. Its node may have been
  // given to the new track by now, so an Undo that trusted the node reference alone would delete
  // the wrong item. The entry must be seen to be out of date and passed over.
  UndoLastStep();
  EXPECT_EQ(Tracks(), (std::vector<Segment>{{kBase + 7000, kBase, kBase + 9000, kBase}}))
      << "the stale entry is skipped";
}

TEST_F(SelectionTest, DeleteAsksFromTheThresholdOn) {
  struct Case {
    std::uint32_t threshold;
    bool asks;
  };
  for (const Case c : {Case{3, true}, Case{4, false}, Case{0, false}}) {
    for (int i = 0; i < 3; ++i) Select(StoreTrack({kBase, kBase + 1000 * i, kBase + 500, kBase + 1000 * i}));
    // Three items are selected in each round. A threshold of 3 is reached and the question comes,
    // a threshold of 4 is not, and 0 turns the question off instead of asking at once. A No has to
    // leave the three records as they were.
    DeleteConfirmCount = c.threshold;
    pl3::ClearResponderRecords();
    pl3::PushButtonAnswer(IDNO);
    const int deleted = DeleteSelectionArray(view, 1);
    EXPECT_EQ(deleted, c.asks ? 0 : 1) << "threshold " << c.threshold;
    if (c.asks) {
      EXPECT_EQ(Boxes(), (std::vector<std::string>{"Delete Selection: Are you sure you wish to delete this selection?"}));
      EXPECT_EQ(CountSelections(w->SelectionList, 1), 3) << "a declined delete leaves the selection";
      ClearSelectionArray(view);
    } else {
      EXPECT_TRUE(Items(Type_Track).empty());
    }
    pl3::ClearResponderRecords();
  }
}

TEST_F(SelectionTest, TheMasterDatumSurvivesADeleteWithItsMessageAndUndoRestoresTheRest) {
  StoreDatum("master", kBase, kBase);
  StoreDatum("D7", kBase, kBase);
  StoreTrack({kBase, kBase, kBase + 1000, kBase});
  const std::vector<std::string> tracksBefore = Payloads(Type_Track, sizeof(LinePayload));
  w->UndoStep = NewUndoStepNumber();
  // The list owned holds the two datums and the track in the order they were stored. The two
  // datums differ only in their names, and it is the name that protects the first. The refusal
  // holds for that item alone: the rest of the selection is still deleted, and the message comes
  // once.
  for (Tower* t : owned) Select(t);
  ASSERT_EQ(DeleteSelectionArray(view, 0), 1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Pelmora3: You cannot delete the master datum"}));
  ASSERT_EQ(Items(Type_Datum).size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const DatumPayload*>(EntityPayload(Items(Type_Datum)[0]))->name, "master");
  EXPECT_EQ(Items(Type_Datum)[0]->flags & kEntitySelected, 0);
  EXPECT_TRUE(Items(Type_Track).empty());
  EXPECT_EQ(w->SelectionList, nullptr);
  UndoLastStep();
  EXPECT_EQ(Items(Type_Datum).size(), 2u);
  EXPECT_EQ(Payloads(Type_Track, sizeof(LinePayload)), tracksBefore);
}

TEST_F(SelectionTest, ADeletedNetNameLocatorAndItsAttributeComeBackOnceOnUndo) {
  w->editorKind = kEditorSchematic;
  Tower* item = StoreNetNameLocator("N7", 42);
  const std::vector<std::string> before = Payloads(Type_AttributeLocator, sizeof(LocatorPayload));
  w->UndoStep = NewUndoStepNumber();
  Select(item);
  ASSERT_EQ(DeleteSelectionArray(view, 0), 1);
  EXPECT_TRUE(Items(Type_AttributeLocator).empty());
  Tower* gone = FindDesignAttributeById(42);
  EXPECT_EQ(gone, nullptr) << "the attribute the locator stands for goes with it";
  ReleaseTower(&gone);
  UndoLastStep();
  EXPECT_EQ(Payloads(Type_AttributeLocator, sizeof(LocatorPayload)), before) << "one locator, as it was";
  Tower* back = FindDesignAttributeById(42);
  EXPECT_NE(back, nullptr);
  ReleaseTower(&back);
  // The locator and its attribute are two items, and both have to be in the step. Counting them
  // after the Undo catches the opposite fault as well, that of restoring the attribute both for
  // itself and together with its locator.
  EXPECT_EQ(Items(Type_Attribute).size(), 1u);
}

TEST_F(SelectionTest, ADeletedSymbolIsUnplacedAndReturnsOnUndo) {
  Tower* symbol = StoreSymbol("U3");
  w->UndoStep = NewUndoStepNumber();
  SelectSymbol(symbol);
  enginefakes::calls.clear();
  ASSERT_EQ(DeleteSelectionArray(view, 0), 1);
  EXPECT_TRUE(Items(Type_SymbolInstance).empty());
  // The component bin is told once that the symbol has lost its place, and the Undo below must
  // tell it once that the symbol is placed again. If one of the two were missing or came twice,
  // the bin and the board would disagree.
  EXPECT_EQ(enginefakes::CallsStartingWith("bin unplaced").size(), 1u);
  EXPECT_EQ(enginefakes::CallsStartingWith("moving points dropped").size(), 1u);
  UndoLastStep();
  ASSERT_EQ(Items(Type_SymbolInstance).size(), 1u);
  EXPECT_EQ(enginefakes::CallsStartingWith("bin placed").size(), 1u) << "placed again in the component bin";
  // A new tower is made from the entity found in the design, since the handle from before the
  // deletion does not lead to the restored symbol. The designator is read through it to show that
  // the children came back as well as the symbol itself.
  Tower* back = EntityToTower(design, Items(Type_SymbolInstance)[0], -1);
  Tower* group = OpenChildTower(back, Type_Designator);
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(GetDesignatorText(group), "U3");
  ReleaseTower(&group);
  ReleaseTower(&back);
}

TEST_F(SelectionTest, CopySelectionThenAcceptAddsTheCopiesInOneStep) {
  StoreTrack({kBase, kBase, kBase + 1000, kBase});
  StoreVia(kBase + 5000, kBase);
  w->UndoStep = NewUndoStepNumber();
  Select(owned[0]);
  Select(owned[1]);
  // Copying in place gives up the originals: they stay in the design, and the records keep only
  // the working copies. A record without an original is what tells the accept to add an item
  // instead of replacing one, so the move and the accept below can be the same as for a plain
  // move.
  CopySelectionInPlace(view);
  for (const SelectionInfo* s = w->SelectionList; s; s = s->next) {
    EXPECT_EQ(s->original, nullptr);
    EXPECT_EQ(s->grabbedPart, kGrabWhole);
  }
  MoveTo({kBase + 1000, kBase + 7000});
  AcceptSelectionArray(view);
  EXPECT_EQ(Tracks().size(), 2u);
  EXPECT_EQ(Items(Type_Hole).size(), 2u);
  EXPECT_NE(std::find(Tracks().begin(), Tracks().end(), Segment{kBase, kBase, kBase + 1000, kBase}), Tracks().end());
  UndoLastStep();
  EXPECT_EQ(Tracks(), (std::vector<Segment>{{kBase, kBase, kBase + 1000, kBase}}));
  EXPECT_EQ(Items(Type_Hole).size(), 1u) << "one Undo takes both copies";
}

TEST_F(SelectionTest, ANetNameOrPortCopiedInPlaceGetsAnAttributeOfItsOwn) {
  w->editorKind = kEditorSchematic;
  StoreNetNameLocator("N7", 42);
  Tower* portAttribute = InsertAttributeWithId(design, kLocatorIOPort, "P1", 0, 43);
  ReleaseTower(&portAttribute);
  Tower* port = StoreLocator(kLocatorIOPort, kBase + 5000, kBase);
  reinterpret_cast<LocatorPayload*>(TowerPayload(port))->attributeId = 43;
  w->UndoStep = NewUndoStepNumber();
  Select(owned[0]);
  Select(port);
  CopySelectionInPlace(view);
  MoveTo({kBase + 1000, kBase + 7000});
  AcceptSelectionArray(view);
  std::vector<std::pair<std::uint16_t, std::string>> shown;  // kind and the text of its attribute
  std::vector<std::uint32_t> ids;
  for (Entity* e : Items(Type_AttributeLocator)) {
    const auto* l = reinterpret_cast<const LocatorPayload*>(EntityPayload(e));
    // The ids are collected beside the texts because equal texts prove nothing here. A copy that
    // still pointed to the attribute of its original would read "N7" just the same, and a later
    // change of one name would then change the other.
    ids.push_back(l->attributeId);
    Tower* a = FindDesignAttributeById(l->attributeId);
    Tower* value = a ? OpenChildTower(a, Type_AttributeValue) : nullptr;
    shown.emplace_back(l->kind, value ? reinterpret_cast<const char*>(TowerPayload(value)) : "(none)");
    ReleaseTower(&value);
    ReleaseTower(&a);
  }
  std::sort(shown.begin(), shown.end());
  // The accept refreshes the IO ports' texts: a port that no wire reaches reads "NULL".
  EXPECT_EQ(shown, (std::vector<std::pair<std::uint16_t, std::string>>{
                       {kLocatorNetName, "N7"}, {kLocatorNetName, "N7"}, {kLocatorIOPort, "NULL"}, {kLocatorIOPort, "NULL"}}));
  std::sort(ids.begin(), ids.end());
  // On a sorted list std::unique returns the end only if no value occurs twice. Four locators must
  // therefore have four attributes. After the Undo there are two of each, so the attributes made
  // for the copies may not be left behind when their locators go.
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "no two locators share an attribute";
  UndoLastStep();
  EXPECT_EQ(Items(Type_AttributeLocator).size(), 2u);
  EXPECT_EQ(Items(Type_Attribute).size(), 2u) << "the copies' attributes go with them";
}

TEST_F(SelectionTest, CopySelectionRefusesDatums) {
  StoreDatum("D1", kBase, kBase);
  Select(owned[0]);
  // The datum is found before any original is given up. The record still holds its original after
  // the refusal, so the user can go on moving or deleting the same selection as if nothing had
  // been asked.
  CopySelectionInPlace(view);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Copy Selection: Can't copy datums."}));
  EXPECT_NE(w->SelectionList->original, nullptr) << "the selection is left as it was";
}

// ---- Symbols --------------------------------------------------------------------

TEST_F(SelectionTest, ASelectedSymbolGhostsThroughItsInstanceCopies) {
  Tower* symbol = StoreSymbol("U1");
  SelectionInfo* s = SelectSymbol(symbol);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->flags & kSelectionHasInstanceInfo);
  EXPECT_EQ(selectionfakes::log, (std::vector<std::string>{"ghost copy 106", "ghost copy 106"}))
      << "one from the working copy, one from the original";
  // The block origin gets odd offsets of its own, 5 and 7, so that the logged place can come from
  // nowhere else. A symbol is drawn through its instance ghost at that point, and not at the
  // coordinates of the working copy.
  w->BlockOrigin = {kBase + 5, kBase + 7};
  HDC dc = GetDC(view);
  GhostSelectionArray(dc, w->SelectionList);
  ReleaseDC(view, dc);
  EXPECT_EQ(selectionfakes::log.back(), "instance ghost 106 at " + std::to_string(kBase + 5) + "," + std::to_string(kBase + 7));
}

TEST_F(SelectionTest, AcceptingAMovedSymbolRedrawsItsOldAndNewPlaceAndItsRatsnestAfterTheRebuild) {
  const PaddedSymbol placed = StorePaddedSymbol(design, {1}, {kBase, kBase});
  Own(placed.definition);
  Own(placed.instance);
  // The symbol is drawn from 2,000 left to 3,000 right and from 1,000 above to 1,500 below its
  // point. Moved by (20000, 10000), it covers both places from kBase - 2000 to kBase + 23000 in x
  // and from kBase - 1000 to kBase + 11500 in y. The left edge is then taken over by the ratsnest
  // lines at kBase - 50000.
  const pl3::Box drawn{-2000, -1000, 3000, 1500};  // the definition's stored box
  Own(InsertEntity(placed.definition, sizeof drawn, Type_BoundingBox, &drawn));
  int list = 0;  // the fakes only pass the display list on
  w->Display = &list;
  SelectSymbol(placed.instance);
  MoveTo({kBase + 20000, kBase + 10000});
  // The rebuilt nets' old and new lines reach far left of both places.
  enginefakes::ratsnestLines = {kBase - 50000, kBase, kBase - 40000, kBase + 500};
  enginefakes::calls.clear();
  AcceptSelectionArray(view);
  w->Display = nullptr;
  const std::vector<std::string>& calls = enginefakes::calls;
  const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  const auto put = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("put 106", 0) == 0; });
  ASSERT_NE(put, calls.end());
  EXPECT_LT(put - calls.begin(), at("redraw view")) << "the view is redrawn once the symbol is drawn at its new place";
  const std::vector<std::string> boxes = enginefakes::CallsStartingWith("redraw box");
  ASSERT_EQ(boxes.size(), 1u);
  // The lines between the pads are known only after the nets have been rebuilt. A box redrawn
  // earlier would be too small and would leave old lines on the screen. For that reason the order
  // of the two calls is checked as well as the box itself.
  EXPECT_LT(at("nets updated"), at(boxes[0])) << "the box is redrawn after the ratsnest is rebuilt";
  // The old place, the new place (20,000 right, 10,000 down) and the lines.
  EXPECT_EQ(boxes[0], "redraw box " + std::to_string(kBase - 50000) + " " + std::to_string(kBase - 1000) + " " +
                          std::to_string(kBase + 23000) + " " + std::to_string(kBase + 11500));
}

TEST_F(SelectionTest, ADesignatorChangedOnlyInCaseIsNoRename) {
  Tower* symbol = StoreSymbol("r1");
  SelectionInfo* s = SelectSymbol(symbol);
  // The designator is changed in the working copy only, so the accept can compare it with the one
  // in the original. The comparison for a rename takes no notice of case; this differs from the
  // test of a copied symbol further down, where u1 and U1 are two components.
  Redesignate(s->workingCopy, "R1");
  StartBlockMove(w->SelectionList);
  AcceptSelectionArray(view);
  EXPECT_TRUE(selectionfakes::console.empty());
  EXPECT_EQ(Items(Type_SymbolInstance).size(), 1u);
}

TEST_F(SelectionTest, ARenamedDesignatorIsWrittenToTheConsoleAndRenamedInTheNetlist) {
  Tower* netlist = Own(InsertEmptyEntity(design, Type_NetHierGroup));
  AddImported(netlist, Type_ImportedSymbol, "R1");
  AddImported(netlist, Type_ImportedSymbol, "C3");
  Tower* net = Own(InsertEmptyEntity(design, Type_Net));
  Tower* hier = InsertEmptyEntity(net, Type_SubNetHier);
  // The node is stored with a small letter on purpose. The rename has to reach the component "R1"
  // as well as the net's node "r1", which gives "R2" twice in the sorted result, while the
  // unrelated "C3" must stay. Missing the node would cut the symbol off from its net.
  AddImported(hier, Type_ImportedNetNodeHier, "r1");
  ReleaseTower(&hier);
  Tower* symbol = StoreSymbol("R1");
  SelectionInfo* s = SelectSymbol(symbol);
  Redesignate(s->workingCopy, "R2");
  StartBlockMove(w->SelectionList);
  AcceptSelectionArray(view);
  EXPECT_EQ(selectionfakes::console, (std::vector<std::string>{"\"R1\" has been renamed to \"R2\"."}));
  EXPECT_EQ(ImportedTexts(), (std::vector<std::string>{"C3", "R2", "R2"}));
}

TEST_F(SelectionTest, ACopiedSymbolNewToTheNetlistIsAddedOnce) {
  Tower* netlist = Own(InsertEmptyEntity(design, Type_NetHierGroup));
  AddImported(netlist, Type_ImportedSymbol, "U1");
  for (const char* designator : {"U9", "u1"}) {
    SelectSymbol(StoreSymbol(designator));
    // Without its original the selected symbol is treated as a new one, as after a copy or a
    // paste. The accept then has to look for its designator in the netlist and add the component
    // that is missing. With the original still held, this would be an ordinary move and the
    // netlist would not be touched.
    DeleteSelectionOriginals();
    StartBlockMove(w->SelectionList);
    AcceptSelectionArray(view);
  }
  // The netlist tells designators apart by case: u1 is not U1.
  EXPECT_EQ(selectionfakes::console, (std::vector<std::string>{"\"U9\" has been added to the diagram.",
                                                               "\"u1\" has been added to the diagram."}));
  EXPECT_EQ(ImportedTexts(), (std::vector<std::string>{"U1", "U9", "u1"}));
}

// Undo takes the copy off the board and the component it brought out of the
// netlist; Redo brings both back.
TEST_F(SelectionTest, UndoOfACopiedSymbolTakesItsNewComponentOutOfTheNetlist) {
  Tower* netlist = Own(InsertEmptyEntity(design, Type_NetHierGroup));
  AddImported(netlist, Type_ImportedSymbol, "U1");
  // The netlist's components (the history keeps copies of its own).
  auto components = [&] {
    std::vector<std::string> out;
    // Only the symbols directly below the netlist are read, and not all texts below the design,
    // because the copies kept by the history would otherwise be counted too. The list is sorted,
    // so it does not matter where Redo puts the component back.
    Tower* all = GetChildTower(netlist, Type_ImportedSymbol);
    while (all && FindNextEntity(all)) out.emplace_back(GetNewestChildText(all, Type_ImportedDesignator));
    ReleaseTower(&all);
    std::sort(out.begin(), out.end());
    return out;
  };
  w->UndoStep = NewUndoStepNumber();
  SelectSymbol(StoreSymbol("U9"));
  DeleteSelectionOriginals();
  StartBlockMove(w->SelectionList);
  AcceptSelectionArray(view);
  ASSERT_EQ(components(), (std::vector<std::string>{"U1", "U9"}));
  UndoLastStep();
  EXPECT_TRUE(Items(Type_SymbolInstance).empty());
  EXPECT_EQ(components(), std::vector<std::string>{"U1"});
  RedoNextStep();
  EXPECT_EQ(Items(Type_SymbolInstance).size(), 1u);
  EXPECT_EQ(components(), (std::vector<std::string>{"U1", "U9"}));
}

// ---- Copying placed symbols with their tracks ------------------------------------

// A placed symbol at the point, of a definition of its own whose options
// word says whether it is mechanical (no part of the netlist).
Tower* StorePlacedSymbolAt(const Tower* design, const char* designator, pl3::Point at, bool mechanical) {
  Tower* definition = InsertEmptyEntity(design, Type_SymbolDefinition);
  // The options word says whether the symbol is mechanical, and it belongs to the definition, so
  // each symbol made here gets a definition of its own. The instance refers to it by the node
  // reference in the second word of its info. The caller receives the instance only and has to
  // give it to Own.
  const std::uint32_t options = mechanical ? 1 : 0;
  Tower* o = InsertEntity(definition, sizeof options, Type_SymbolOptions, &options);
  ReleaseTower(&o);
  Tower* symbol = InsertEmptyEntity(design, Type_SymbolInstance);
  const std::uint32_t info[2] = {0, NodeRefOf(TowerEntity(definition))};
  Tower* i = InsertEntity(symbol, sizeof info, Type_SymbolInstanceInfo, info);
  ReleaseTower(&i);
  pl3::Transform placed = pl3::kIdentityTransform;
  placed.tx = at.x;
  placed.ty = at.y;
  Tower* p = InsertEntity(symbol, sizeof placed, Type_Transform, &placed);
  ReleaseTower(&p);
  Tower* group = InsertEmptyEntity(symbol, Type_Designator);
  Tower* text =
      InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_DesignatorString, designator);
  ReleaseTower(&text);
  ReleaseTower(&group);
  ReleaseTower(&definition);
  return symbol;
}

// Every placed symbol's designator with the place its Transform gives it.
struct Placed {
  std::string designator;
  pl3::Point at;
  // Symbols are ordered by designator alone, so that a test can address them by position, R1
  // before R2 before R3. A symbol without a designator is listed as "-" and one without a usable
  // Transform at (0, 0), which keeps the walk going and lets the comparison show what is missing.
  bool operator<(const Placed& o) const { return designator < o.designator; }
};
std::vector<Placed> PlacedSymbols(const Tower* design) {
  std::vector<Placed> out;
  Tower* symbols = GetChildTower(design, Type_SymbolInstance);
  while (symbols && FindNextEntity(symbols)) {
    Tower* group = OpenChildTower(symbols, Type_Designator);
    const char* text = group ? GetDesignatorText(group) : nullptr;
    ReleaseTower(&group);
    const std::uint8_t* t = ChildPayloadOfAtLeast(symbols, Type_Transform, sizeof(pl3::Transform));
    const auto* placed = reinterpret_cast<const pl3::Transform*>(t);
    out.push_back({text ? text : "-", placed ? pl3::Point{placed->tx, placed->ty} : pl3::Point{}});
  }
  ReleaseTower(&symbols);
  std::sort(out.begin(), out.end());
  return out;
}

// Copy Selection of a placed symbol with the track that leaves its pad, moved
// and put down: the copy takes the next free designator, whether the copy
// itself renumbers it (an electrical symbol in manual placement) or the
// commit does (a mechanical symbol, whose copy keeps its designator until
// then); the copied track stands where the copied symbol puts it.
TEST_F(SelectionTest, ACopiedSymbolTakesTheNextFreeDesignatorAndItsTrackKeepsItsPlaceBesideIt) {
  for (const bool mechanical : {false, true}) {
    SCOPED_TRACE(mechanical ? "a mechanical symbol" : "an electrical symbol in manual placement");
    selectionfakes::manualPlacement = mechanical ? 0 : 1;
    // Each round clears the symbols, their definitions and the tracks of the round before.
    // Otherwise the R3 made for the electrical symbol would still be there, and the mechanical one
    // would have to become R4.
    DeleteChildEntities(design, Type_SymbolInstance);
    DeleteChildEntities(design, Type_SymbolDefinition);
    DeleteChildEntities(design, Type_Track);
    Tower* r1 = Own(StorePlacedSymbolAt(design, "R1", {kBase, kBase}, mechanical));
    Own(StorePlacedSymbolAt(design, "R2", {kBase + 8000, kBase}, mechanical));
    Tower* track = StoreTrack({kBase, kBase, kBase + 3000, kBase + 3000});
    w->UndoStep = NewUndoStepNumber();
    SelectSymbol(r1);
    Select(track);
    CopySelectionInPlace(view);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    MoveTo({kBase + 1000, kBase + 7000});
    int displayStandIn = 0;
    w->Display = &displayStandIn;
    enginefakes::calls.clear();
    AcceptSelectionArray(view);
    w->Display = nullptr;
    // Its pads reach past its box: the view is drawn whole once it is listed.
    const std::vector<std::string>& calls = enginefakes::calls;
    const auto put = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("put 106", 0) == 0; });
    // The search starts at the entry where the symbol went on the display list, so a view redrawn
    // before that does not count. If the symbol was never listed, the search starts at the end,
    // finds nothing and the check fails as well.
    EXPECT_NE(std::find(put, calls.end(), "redraw view"), calls.end()) << "the view is redrawn after the copy is listed";

    const std::vector<Placed> placed = PlacedSymbols(design);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].designator, "R1");
    EXPECT_EQ(placed[1].designator, "R2");
    EXPECT_EQ(placed[2].designator, "R3") << "a designator no placed symbol has";
    EXPECT_EQ(placed[0].at, (pl3::Point{kBase, kBase})) << "the original stays";
    // How far the symbol went is read from the copy itself. The copied track is then expected at
    // its original place plus the same step, which fixes the two to each other and leaves the
    // snapping of the cursor out of the test.
    const pl3::Point moved{placed[2].at.x - kBase, placed[2].at.y - kBase};
    EXPECT_NE(moved, (pl3::Point{0, 0}));
    std::vector<Segment> tracks = Tracks();
    std::sort(tracks.begin(), tracks.end(), [](const Segment& a, const Segment& b) { return a.x1 < b.x1; });
    EXPECT_EQ(tracks, (std::vector<Segment>{{kBase, kBase, kBase + 3000, kBase + 3000},
                                            {kBase + moved.x, kBase + moved.y, kBase + 3000 + moved.x,
                                             kBase + 3000 + moved.y}}))
        << "the copied track leaves the copied symbol as the original leaves the original";
    EXPECT_EQ(w->SelectionList, nullptr);
    EXPECT_EQ(w->EditMode, Mode_Idle);
    pl3::ClearResponderRecords();
  }
}

// Cancelled, a copy adds nothing: the design is written as it was before.
TEST_F(SelectionTest, ACopyOfASymbolAndItsTrackCancelledLeavesTheDesignAsItWas) {
  selectionfakes::manualPlacement = 1;
  Tower* r1 = Own(StorePlacedSymbolAt(design, "R1", {kBase, kBase}, false));
  Tower* track = StoreTrack({kBase, kBase, kBase + 3000, kBase + 3000});
  // The whole design is written out as a stream of records before anything is picked. Comparing
  // that with the stream after the cancel covers flags, children and order at once, so a selected
  // bit left behind or a designator changed by the copy would be found without naming it here.
  const std::vector<std::uint8_t> before = WriteRecordStream(TowerEntity(design));
  SelectSymbol(r1);
  Select(track);
  CopySelectionInPlace(view);
  MoveTo({kBase + 1000, kBase + 7000});
  CancelSelectionArray(view);
  EXPECT_EQ(w->SelectionList, nullptr);
  EXPECT_EQ(WriteRecordStream(TowerEntity(design)), before);
}

// A pasted or copied track is drawn straight on the cursor and put down as
// drawn, whatever the angle assist; a moved track bends
// (AMovedTrackWithAngleAssistIsSplitAtItsBendInOneStep).
TEST_F(SelectionTest, APastedTrackKeepsItsShapeUnderAngleAssist) {
  StoreTrack({kBase, kBase, kBase + 4000, kBase + 1000});
  w->SelectionAngleAssist = 2;
  w->UndoStep = NewUndoStepNumber();
  Select(owned[0]);
  // Giving up the original makes this a pasted track. The slope of 4,000 by 1,000 would get a bend
  // under angle assist 2, but the track is expected in one piece, shifted by (1000, 2000). The
  // shape is what the user copied, and there is no fixed end from which a bend could be made.
  DeleteSelectionOriginals();
  MoveTo({kBase + 1000, kBase + 2000});
  AcceptSelectionArray(view);
  EXPECT_EQ(Tracks(), (std::vector<Segment>{{kBase + 1000, kBase + 2000, kBase + 5000, kBase + 3000}}));
}

// A moved placed symbol reverts through its placement records: no word to
// carry, and no error.
TEST_F(SelectionTest, APlacedSymbolRevertsWithoutAnError) {
  SelectSymbol(Own(StorePlacedSymbolAt(design, "R1", {kBase, kBase}, false)));
  MoveTo({kBase + 5000, kBase + 6000});
  // A symbol's place is in the Transform below it and not in its own payload, so the revert has to
  // restore that record. Taking the road for simple graphics would find nothing to copy and would
  // report it, and therefore the absence of message boxes is checked as well.
  ASSERT_EQ(RevertSelectionArray(w->SelectionList), 1);
  const auto* placed = reinterpret_cast<const pl3::Transform*>(
      ChildPayloadOfAtLeast(w->SelectionList->workingCopy, Type_Transform, sizeof(pl3::Transform)));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ((pl3::Point{placed->tx, placed->ty}), (pl3::Point{kBase, kBase}));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

}  // namespace

// ---- Rotate, mirror, flip ---------------------------------------------------------

namespace {
constexpr std::int32_t kOne = pl3::kFixedOne;
// The first payload of the child of `code` under the item, as an array of words.
std::int32_t* ChildWords(const Tower* item, std::uint16_t code) {
  // The pointer is returned after the handle has been released, because it leads to the words
  // stored in the design. It stays usable only as long as the child is not deleted or replaced,
  // and so the tests fetch it again after a step that changes the item.
  Tower* child = OpenChildTower(item, code);
  if (!child) return nullptr;
  auto* words = reinterpret_cast<std::int32_t*>(TowerPayload(child));
  ReleaseTower(&child);
  return words;
}
}  // namespace

TEST_F(SelectionTest, RotatingTurnsTheCopiesAboutTheBlockOriginAndReleasesTheSecondaries) {
  Tower* track = StoreTrack({kBase + 1000, kBase, kBase + 3000, kBase + 500});
  Tower* other = StoreTrack({kBase + 3000, kBase + 500, kBase + 9000, kBase + 500});
  Select(track);
  ASSERT_NE(AppendSecondarySelection(other, &w->SelectionList, kGrabFirstEnd, kBase + 3000, kBase + 500), nullptr);
  w->BlockOrigin = {kBase, kBase};
  // A follower cannot keep its joint through a turn, so the secondaries are put back and leave the
  // list. Three tracks remain in the design: the turned item's original, its working copy and the
  // released one, without a copy.
  const pl3::Box released = TransformSelectionArray(&pl3::R90);
  EXPECT_EQ(CountSelections(w->SelectionList, 0), 1) << "the secondary record is gone";
  EXPECT_LE(released.xmin, kBase + 3000);
  EXPECT_GE(released.xmax, kBase + 9000) << "the caller redraws where the secondary was";
  const auto* copy = reinterpret_cast<const LinePayload*>(TowerPayload(w->SelectionList->workingCopy));
  // (1000, 0) turns to (0, 1000) and (3000, 500) to (-500, 3000) about the origin.
  EXPECT_EQ((Segment{copy->x1, copy->y1, copy->x2, copy->y2}),
            (Segment{kBase, kBase + 1000, kBase - 500, kBase + 3000}));
  const auto* original = reinterpret_cast<const LinePayload*>(TowerPayload(w->SelectionList->original));
  EXPECT_EQ(original->x1, kBase + 1000) << "the original stays";
  EXPECT_EQ(Tracks().size(), 3u) << "the released secondary put back unchanged, no copy of it left";
}

TEST_F(SelectionTest, ASymbolTurnsItsPlacementAndDesignatorOffsetAboutTheBlockOrigin) {
  Tower* symbol = StoreSymbol("U1");
  const pl3::Transform placed = {kOne, 0, 0, kOne, kBase + 2000, kBase};
  Own(InsertEntity(symbol, sizeof placed, Type_Transform, &placed));
  const std::int32_t offset[2] = {100, 0};
  Own(InsertEntity(symbol, sizeof offset, Type_Offset, offset));
  std::uint32_t info[4] = {0, 0, 0, 0};
  Own(InsertEntity(symbol, sizeof info, Type_SymbolInstanceInfo, info));
  SelectionInfo* s = SelectSymbol(symbol);
  ASSERT_NE(s, nullptr);
  w->BlockOrigin = {kBase, kBase};
  // The symbol stands 2,000 to the right of the block origin, and the turn takes it 2,000 down and
  // turns its own axes with it. The designator's offset is relative to the symbol, so it is only
  // turned, from (100, 0) to (0, 100), and does not depend on the block origin.
  ASSERT_EQ(TransformSelectionInfo(s, &pl3::R90), 1);
  const auto* t = reinterpret_cast<const pl3::Transform*>(ChildWords(s->workingCopy, Type_Transform));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ((std::vector<std::int32_t>{t->a, t->b, t->c, t->d, t->tx, t->ty}),
            (std::vector<std::int32_t>{0, kOne, -kOne, 0, kBase, kBase + 2000}));
  const std::int32_t* moved = ChildWords(s->workingCopy, Type_Offset);
  EXPECT_EQ(moved[0], 0);
  EXPECT_EQ(moved[1], 100);
  const auto* kept = reinterpret_cast<const pl3::Transform*>(ChildWords(s->original, Type_Transform));
  EXPECT_EQ(kept->tx, kBase + 2000) << "the original keeps its place";

  // Flipping toggles the other-side bit and mirrors about the block origin.
  ASSERT_EQ(FlipSelectionInfoSide(s), 1);
  EXPECT_EQ(ChildWords(s->workingCopy, Type_SymbolInstanceInfo)[0], 2);
  t = reinterpret_cast<const pl3::Transform*>(ChildWords(s->workingCopy, Type_Transform));
  EXPECT_EQ(t->tx, kBase) << "a point on the mirror line stays";
  EXPECT_EQ(t->ty, kBase + 2000);
  EXPECT_EQ(t->c, kOne) << "the placement's linear part is mirrored in x";
  ASSERT_EQ(FlipSelectionInfoSide(s), 1);
  EXPECT_EQ(ChildWords(s->workingCopy, Type_SymbolInstanceInfo)[0], 0) << "a second flip brings it back";
  EXPECT_EQ(reinterpret_cast<const pl3::Transform*>(ChildWords(s->workingCopy, Type_Transform))->c, -kOne);
}

TEST_F(SelectionTest, APadStackWithoutItsInfoIsReportedAndLeftAlone) {
  Tower* pad = Own(InsertEmptyEntity(design, 141));
  SelectionInfo* s = SelectSymbol(pad);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TransformSelectionInfoOrigin(s, &pl3::R90, 1), 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"TransformSelectionInfoOrigin: Error - PadStackInfo not found"}));
}

TEST_F(SelectionTest, DesignatorOffsetsMoveWhereTheyExistAndAreCreatedWhereNot) {
  Tower* with = StoreSymbol("U1");
  Tower* without = StoreSymbol("U2");
  SelectionInfo* a = SelectSymbol(with);
  SelectionInfo* b = SelectSymbol(without);
  ASSERT_TRUE(a && b);
  // The ghost copies the insertion array would build.
  a->copyInstanceInfo = InsertEmptyEntity(design, 4000);
  b->copyInstanceInfo = InsertEmptyEntity(design, 4000);
  const std::int32_t offset[2] = {10, 20};
  Own(InsertEntity(a->copyInstanceInfo, sizeof offset, Type_Offset, offset));
  // The existing offset goes from (10, 20) to (15, 13). The ghost without one is given a record
  // holding the shift itself. The returned number counts only offsets that were moved, so it is 1
  // although both ghosts have changed.
  EXPECT_EQ(ShiftDesignatorOffsets(w->SelectionList, {5, -7}), 1) << "only the moved offset counts";
  const std::int32_t* moved = ChildWords(a->copyInstanceInfo, Type_Offset);
  EXPECT_EQ(moved[0], 15);
  EXPECT_EQ(moved[1], 13);
  const std::int32_t* made = ChildWords(b->copyInstanceInfo, Type_Offset);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made[0], 5);
  EXPECT_EQ(made[1], -7);
  for (SelectionInfo* s : {a, b}) {
    // The fake that frees a ghost only releases its tower. The entities made above would therefore
    // stay in the design after the records are gone, so they are deleted here and the pointers
    // emptied before the records are removed.
    DeleteEntity(s->copyInstanceInfo);
    ReleaseTower(&s->copyInstanceInfo);
  }
}

TEST_F(SelectionTest, CopyWithAStepLeavesTheOriginalAndGivesTheCopyANewSteppedAttribute) {
  for (const int action : {kApplyCopyIncrement, kApplyCopyDecrement}) {
    SCOPED_TRACE(action);
    Tower* item = StoreNetNameLocator("N7", 42);
    SelectionInfo* s = Select(item);
    ASSERT_NE(s, nullptr);
    // The step belongs to the copy. The original keeps its id 42 and loses its marks, while the
    // working copy gets an attribute of its own, which the checks below look up by the new id. If
    // the id were shared, stepping the copy would rename the original too.
    std::free(ApplySelectionInfo(s, action));
    EXPECT_EQ(s->original, nullptr) << "the original is released";
    EXPECT_EQ(TowerEntity(item)->flags & (kEntitySelected | kEntityWorkingCopy), 0);
    EXPECT_EQ(reinterpret_cast<const LocatorPayload*>(TowerPayload(item))->attributeId, 42u);
    const auto* copy = reinterpret_cast<const LocatorPayload*>(TowerPayload(s->workingCopy));
    ASSERT_NE(copy->attributeId, 42u);
    Tower* fresh = FindDesignAttributeById(copy->attributeId);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(reinterpret_cast<const AttributePayload*>(TowerPayload(fresh))->kind, 3u);
    Tower* value = OpenChildTower(fresh, Type_AttributeValue);
    // The step is written behind the name and not worked into its number: N7 becomes "N7+1" and
    // not N8. The new attribute keeps the kind 3 of a net name, so it is looked up and shown like
    // the one it was made from.
    EXPECT_STREQ(reinterpret_cast<const char*>(TowerPayload(value)),
                 action == kApplyCopyIncrement ? "N7+1" : "N7-1");
    ReleaseTower(&value);
    ReleaseTower(&fresh);
    while (w->SelectionList) RemoveSelectionInfo(&w->SelectionList, w->SelectionList);
  }
}

// ---- The Options menu's actions ---------------------------------------------

// Lines: entries 0, 1 and 3 on, 2 off; Vias: two entries on.
const char kActionSizes[] =
    "[Lines]\r\n"
    "\"0.1\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.2\" \"mm\" \"\" \"D\" \"\"\r\n\"0.3\" \"mm\" \"\" \"N\" \"\"\r\n"
    "\"0.4\" \"mm\" \"\" \"Y\" \"\"\r\n"
    "[Vias]\r\n\"1\" \"1\" \"mm\" \"\" \"Y\" \"\"\r\n\"2\" \"2\" \"mm\" \"\" \"D\" \"\"\r\n";

class SelectionActionTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    w->sizeTable = ParseSizeText(kActionSizes, sizeof kActionSizes - 1).release();
    ASSERT_NE(w->sizeTable, nullptr);
    ASSERT_EQ((*w->sizeTable)[SizeKind_Lines].count(), 4u);
  }
  void TearDown() override {
    SelectionTest::TearDown();
    // The table is freed after the window has been closed, so nothing that runs during the closing
    // meets a table that is gone. The result is written back to the window's pointer, which keeps
    // it from leading to freed memory.
    w->sizeTable = FreeSizeTable(w->sizeTable);
  }
  // A selected track whose size is the entry of the Lines list (custom: an explicit width).
  SelectionInfo* SelectSizedTrack(std::uint32_t index, bool custom = false, std::int32_t y = kBase) {
    Tower* track = StoreTrack({kBase, y, kBase + 10000, y});
    auto* head = reinterpret_cast<GraphicHead*>(TowerPayload(track));
    // The size is written into the stored track before it is selected, so the working copy starts
    // with the same values. For a custom size the second field holds the width itself and not a
    // position in the list, which is why a test may pass 77 although the list has four entries.
    head->sizeFlags = custom ? kSizeCustom : kSizeByIndex;
    head->sizeIndex = index;
    return Select(track);
  }
  static const GraphicHead& CopyHead(const SelectionInfo* s) {
    return *reinterpret_cast<const GraphicHead*>(TowerPayload(s->workingCopy));
  }
};

TEST_F(SelectionActionTest, ASingleItemStepsThroughTheOnEntriesAndAnswersForItself) {
  struct Case {
    std::uint32_t action, from;
    bool custom;
    int result;
    std::uint32_t to;
  } const cases[] = {
      {kSelectionSizeUp, 1, false, kSelectionActionDone, 3},  // entry 2 is off
      {kSelectionSizeUp, 3, false, kSelectionActionAtEnd, 3},
      {kSelectionSizeDown, 3, false, kSelectionActionDone, 1},
      {kSelectionSizeDown, 0, false, kSelectionActionAtEnd, 0},
      {kSelectionSizeFirst, 3, false, kSelectionActionDone, 0},
      {kSelectionSizeLast, 0, false, kSelectionActionDone, 3},
      {kSelectionSizeUp, 1, true, kSelectionActionCustom, 1},
  };
  // Stepping moves between entries that are switched on. Up from 1 goes to 3 and down from 3 goes
  // to 1, as entry 2 is off. At either end the index stays and the answer says so, and a custom
  // size has no neighbours and answers for itself. The original keeps its index until the
  // selection is accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << " from " << c.from);
    SelectionInfo* s = SelectSizedTrack(c.from, c.custom);
    EXPECT_EQ(PerformSelectionArrayAction(c.action, 0), c.result);
    EXPECT_EQ(CopyHead(s).sizeIndex, c.to);
    EXPECT_EQ(reinterpret_cast<const GraphicHead*>(TowerPayload(s->original))->sizeIndex, c.from)
        << "the design's item waits for the accept";
    while (w->SelectionList) RemoveSelectionInfo(&w->SelectionList, w->SelectionList);
  }
}

TEST_F(SelectionActionTest, SeveralItemsStepEachOnItsOwnAndAnswerDone) {
  SelectionInfo* top = SelectSizedTrack(3);  // the last of the list: its "at the end" is not the answer
  SelectionInfo* low = SelectSizedTrack(0, false, kBase + 50000);
  SelectionInfo* follower = SelectSizedTrack(0, false, kBase + 90000);
  follower->flags &= static_cast<std::uint8_t>(~kSelectionPrimary);
  // From the head the list is the follower, then the track at 0 and then the one at 3. The last
  // cannot go up any further, but with several items the answer is the common one, or a single
  // item at its limit would make the whole action look like a failure.
  EXPECT_EQ(PerformSelectionArrayAction(kSelectionSizeUp, 0), kSelectionActionDone);
  EXPECT_EQ(CopyHead(low).sizeIndex, 1u);
  EXPECT_EQ(CopyHead(top).sizeIndex, 3u);
  EXPECT_EQ(CopyHead(follower).sizeIndex, 0u) << "secondaries keep their size";
}

TEST_F(SelectionActionTest, SetSizeAsksOnceAndGivesEveryItemTheChosenIndexedSize) {
  SelectionInfo* custom = SelectSizedTrack(77, true);
  SelectionInfo* indexed = SelectSizedTrack(1, false, kBase + 50000);
  selectionfakes::sizeChoice = 3;
  EXPECT_EQ(PerformSelectionArrayAction(kSelectionSetSize, 0), kSelectionActionDone);
  EXPECT_EQ(std::count_if(selectionfakes::log.begin(), selectionfakes::log.end(),
                          [](const std::string& l) { return l.rfind("choose size", 0) == 0; }),
            1);
  // The list starts with the item selected last, which has index 1, so the chooser opens there and
  // not at the custom item's 77. The first number is the kind of size asked for. The chosen entry
  // then replaces the custom width as well, and its flag changes to that of an indexed size.
  EXPECT_EQ(selectionfakes::log.back(), "choose size 0 from 1") << "preset from the first item of the list";
  for (const SelectionInfo* s : {custom, indexed}) {
    EXPECT_EQ(CopyHead(s).sizeIndex, 3u);
    EXPECT_EQ(CopyHead(s).sizeFlags & (kSizeByIndex | kSizeCustom), kSizeByIndex);
  }
  selectionfakes::sizeChoice = -1;  // cancelled: nothing changes
  EXPECT_EQ(PerformSelectionArrayAction(kSelectionSetSize, 0), kSelectionActionDone);
  EXPECT_EQ(CopyHead(custom).sizeIndex, 3u);
}

TEST_F(SelectionActionTest, SetSizeStopsAtATypeWithoutSizes) {
  Tower* track = StoreTrack({kBase, kBase, kBase + 10000, kBase});
  SelectionInfo* s = Select(track);
  // The pointer leads into the working copy, where a change of size would appear. The polygon is
  // selected after the track and so comes first in the list. The action meets it before any item
  // has been changed and stops, leaving the track at index 0.
  auto* head = reinterpret_cast<GraphicHead*>(TowerPayload(s->workingCopy));
  head->sizeFlags = kSizeByIndex;
  std::vector<std::uint8_t> polygon(sizeof(pl3::PolygonLayout) + 4 * sizeof(pl3::Point));
  reinterpret_cast<pl3::PolygonLayout*>(polygon.data())->head.transform = pl3::kIdentityTransform;
  Select(Own(InsertEntity(design, static_cast<std::uint32_t>(polygon.size()), Type_Polygon, polygon.data())));
  selectionfakes::sizeChoice = 3;
  PerformSelectionArrayAction(kSelectionSetSize, 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"PerformSelectionArrayAction: Error - Unknown type"}));
  EXPECT_EQ(head->sizeIndex, 0u) << "the polygon, newest, comes first and stops the action";
}

TEST_F(SelectionActionTest, LayerAndColourActionsChangeEachPrimaryCopy) {
  // The next layer is the first selectable one along the links: 2 is passed over.
  w->layerTable.layers[1].nextLayer = 2;
  w->layerTable.layers[2].nextLayer = 4;
  // Layer 1 leads to 2 and 2 leads to 4, and only layer 4 is marked as selectable. The step
  // therefore has to follow two links. Setting a layer by number, as the next action does with 7,
  // does not go along these links.
  w->layerTable.layers[4].flags |= kLayerSelectable;
  SelectionInfo* a = SelectSizedTrack(0);
  SelectionInfo* b = SelectSizedTrack(0, false, kBase + 50000);
  PerformSelectionArrayAction(kSelectionNextLayer, 0);
  EXPECT_EQ(CopyHead(a).layer, 4);
  EXPECT_EQ(CopyHead(b).layer, 4);
  EXPECT_EQ(reinterpret_cast<const GraphicHead*>(TowerPayload(a->original))->layer, 1);
  PerformSelectionArrayAction(kSelectionSetLayer, 7);
  EXPECT_EQ(CopyHead(a).layer, 7);
  EXPECT_EQ(CopyHead(b).layer, 7);
  RemoveSelectionInfo(&w->SelectionList, b);
  selectionfakes::colourChoice = 12;
  PerformSelectionArrayAction(kSelectionSetColour, 0);
  EXPECT_EQ(TowerPayload(a->workingCopy)[0], 12);
  // The preset 7 is the layer set a few steps earlier: in this record the first byte holds the
  // value that both actions change. After the choice it is 12, and a cancelled chooser leaves that
  // in place.
  EXPECT_EQ(selectionfakes::log.back(), "choose colour from 7") << "preset with the item's colour";
  selectionfakes::colourChoice = -1;
  PerformSelectionArrayAction(kSelectionSetColour, 0);
  EXPECT_EQ(TowerPayload(a->workingCopy)[0], 12);
}

TEST_F(SelectionActionTest, TheSizeIndexIsSharedOrSaysWhyNot) {
  std::vector<std::uint8_t> polygon(sizeof(pl3::PolygonLayout) + 4 * sizeof(pl3::Point));
  reinterpret_cast<pl3::PolygonLayout*>(polygon.data())->head.transform = pl3::kIdentityTransform;
  CirclePayload circle{};
  circle.head.transform = pl3::kIdentityTransform;
  circle.head.sizeFlags = kSizeByIndex;
  circle.head.sizeIndex = 1;
  struct Item {
    char kind;  // 't' indexed track, 'c' custom track, 'p' polygon, 'o' circle
    std::uint32_t index;
  };
  struct Case {
    std::vector<Item> items;  // selected in order; the last is the head of the list
    std::int32_t expected;
  } const cases[] = {
      {{}, kSizeIndexNone},
      {{{'t', 3}}, 3},
      {{{'t', 1}, {'t', 1}}, 1},
      {{{'t', 1}, {'t', 3}}, kSizeIndexNone},
      {{{'t', 1}, {'c', 1}}, kSizeIndexNotIndexed},
      {{{'p', 0}, {'t', 1}}, kSizeIndexIncompatible},
      {{{'t', 1}, {'p', 0}}, kSizeIndexNoSizes},
      {{{'p', 0}}, kSizeIndexNoSizes},
      {{{'o', 1}, {'t', 1}}, kSizeIndexIncompatible},
      {{{'t', 1}, {'t', 3}, {'c', 0}}, kSizeIndexNotIndexed},
  };
  // The item at the head decides how the others are judged. A polygon at the head gives "no
  // sizes", but behind a track it gives "incompatible". A custom track at the head ends the
  // question as "not indexed" even if the others differ. A circle and a track do not share a size
  // although both have index 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case with " << c.items.size() << " items, expected " << c.expected);
    std::int32_t y = kBase;
    for (const Item& item : c.items) {
      y += 50000;
      if (item.kind == 't' || item.kind == 'c') SelectSizedTrack(item.index, item.kind == 'c', y);
      else if (item.kind == 'p')
        Select(Own(InsertEntity(design, static_cast<std::uint32_t>(polygon.size()), Type_Polygon, polygon.data())));
      else Select(Own(InsertEntity(design, sizeof circle, Type_Circle, &circle)));
    }
    EXPECT_EQ(GetSelectionSizeIndex(w->SelectionList), c.expected);
    while (w->SelectionList) RemoveSelectionInfo(&w->SelectionList, w->SelectionList);
  }
  // Secondary records do not count.
  SelectSizedTrack(1);
  SelectSizedTrack(3, false, kBase + 50000)->flags = 0;
  EXPECT_EQ(GetSelectionSizeIndex(w->SelectionList), 1);
}

TEST_F(SelectionActionTest, SetLayerKeepsPlacedSymbolsOnSurfaceCopperAndPlanesOnCopper) {
  // Layers 1 to 4 are made copper, so 1 and 4 are the surfaces and 2 lies inside. Layer 34 is
  // present but is not copper. The number 300 is no layer of the board and has to be refused as
  // not copper, without being used to read from the table.
  for (std::uint8_t layer = 1; layer <= 4; ++layer) {
    w->layerTable.layers[layer].flags = kLayerPresent;
    w->layerTable.layers[layer].kind = LayerKind_Copper;
  }
  w->layerTable.layers[34].flags = kLayerPresent;
  w->layerTable.layers[34].kind = LayerKind_SolderResist;
  std::vector<std::uint8_t> polygon(PolygonStoredSize(3));
  reinterpret_cast<pl3::PolygonLayout*>(polygon.data())->head.transform = pl3::kIdentityTransform;
  const char* const kCopper = "Specify Layer: Can only place symbols and pads on copper layers";
  const char* const kSurface = "Specify Layer: Can only place symbols and pads on surface layers";
  const char* const kPlanes = "Specify Layer: Poly planes and cuts can only be placed on copper layers";
  struct Case {
    char first;  // the head of the list: 's' placed symbol, 'p' plane, 't' track
    std::uint32_t layer;
    const char* refusal;  // null: allowed
  } const cases[] = {
      {'s', 1, nullptr}, {'s', 4, nullptr}, {'s', 2, kSurface}, {'s', 34, kCopper}, {'s', 300, kCopper},
      {'p', 2, nullptr}, {'p', 34, kPlanes}, {'t', 34, nullptr}, {'t', 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " to layer " << c.layer);
    pl3::ClearResponderRecords();
    // A track is selected first in every case and lies behind the item under test. It shows that
    // the rule comes from the head of the list: the same track may go to layer 34 when it stands
    // there itself, but not along with a symbol or a plane.
    Select(StoreTrack({kBase, kBase, kBase + 4000, kBase}));
    if (c.first == 's') SelectSymbol(StoreSymbol("U1"));
    else if (c.first == 'p')
      Select(Own(InsertEntity(design, static_cast<std::uint32_t>(polygon.size()), Type_Plane, polygon.data())));
    EXPECT_EQ(ValidateSelectionForAction(kSelectionSetLayer, c.layer), c.refusal ? 0 : 1);
    EXPECT_EQ(Boxes(), c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
    while (w->SelectionList) RemoveSelectionInfo(&w->SelectionList, w->SelectionList);
  }
}

TEST_F(SelectionActionTest, AcceptingOneItemMakesItsIndexedSizeTheOneNewItemsTake) {
  SelectionInfo* s = SelectSizedTrack(3);
  MoveTo({kBase + 1000, kBase});
  AcceptSelectionArray(view);
  // The size of a single item put down is taken over for the next new one, here index 3. The
  // checks after it expect the 3 to stay, once because a custom size is no entry of the list and
  // once because two items do not name one size.
  EXPECT_EQ((*w->sizeTable)[SizeKind_Lines].defaultIndex, 3u);

  SelectionInfo* custom = SelectSizedTrack(0, true);
  MoveTo({kBase + 1000, kBase});
  AcceptSelectionArray(view);
  EXPECT_EQ((*w->sizeTable)[SizeKind_Lines].defaultIndex, 3u) << "a custom size is not adopted";
  (void)custom;

  SelectSizedTrack(0);
  SelectSizedTrack(0, false, kBase + 50000);
  MoveTo({kBase + 1000, kBase});
  AcceptSelectionArray(view);
  EXPECT_EQ((*w->sizeTable)[SizeKind_Lines].defaultIndex, 3u) << "only a single item is adopted";

  Tower* via = StoreVia(kBase, kBase);
  reinterpret_cast<GraphicHead*>(TowerPayload(via))->sizeFlags = kSizeByIndex;
  // The Vias list has two entries, so 5 is a value it cannot supply. The 0 found afterwards must
  // come from the accepted via, whose index was never set. The list's default and the window's own
  // current size are both checked, because new vias depend on the two agreeing.
  w->CurrentViaSize = 5;
  Select(via);
  MoveTo({kBase + 1000, kBase});
  AcceptSelectionArray(view);
  EXPECT_EQ((*w->sizeTable)[SizeKind_Vias].defaultIndex, 0u);
  EXPECT_EQ(w->CurrentViaSize, 0u);
  (void)s;
}

// The value of a placed schematic symbol turned a quarter: its working copy
// stands beside it in the symbol, follows the cursor turned back into the
// symbol's drawing, stops one inch from the body, and is put down as one
// modification of the symbol, which Undo and Redo give back whole.
TEST_F(SelectionTest, ATextOfAPlacedSymbolMovesInItsSymbolWithinAnInchAndUndoRedoGiveItBack) {
  w->editorKind = kEditorSchematic;
  pl3::Transform turned = pl3::R90;
  turned.tx = kBase;
  turned.ty = kBase;
  // The pins give the symbol a body from which the distance of the text can be measured. The turn
  // sends (x, y) to (-y, x), so the text at (2000, -2000) in the drawing is seen at (kBase + 2000,
  // kBase + 2000) on the page, and the two systems cannot be mistaken for each other.
  Tower* symbol = StorePlacedSymbol({{0, 0}, {3000, 0}}, turned);
  LocatorPayload value{};
  value.head.transform = pl3::kIdentityTransform;
  value.kind = kLocatorValue;
  value.x = 2000;
  value.y = -2000;
  Tower* text = Own(InsertEntity(symbol, sizeof value, Type_AttributeLocator, &value));
  const auto textsOf = [&](const Tower* parent) {
    std::vector<LocatorPayload> found;
    Tower* all = GetChildTower(parent, Type_AttributeLocator);
    while (all && FindNextEntity(all))
      found.push_back(*reinterpret_cast<const LocatorPayload*>(EntityPayload(TowerEntity(all))));
    ReleaseTower(&all);
    return found;
  };
  w->UndoStep = NewUndoStepNumber();
  // R90 places (x, y) at (-y, x): the text's point on the page.
  const pl3::Point at{kBase + 2000, kBase + 2000};
  SelectionInfo* s = Select(text, kGrabWhole, at);
  ASSERT_NE(s, nullptr);
  // The level above the working copy must be the symbol. If the copy stood on the page instead,
  // its coordinates would be read in the wrong system, and the accept would put the text down
  // beside the symbol and not in it.
  EXPECT_EQ(LevelEntity(s->workingCopy->levels[s->workingCopy->lastLevel - 1]), TowerEntity(symbol))
      << "the working copy stands in the symbol";
  MoveTo({at.x + 1000, at.y});
  const auto copy = [&] { return *reinterpret_cast<const LocatorPayload*>(EntityPayload(TowerEntity(s->workingCopy))); };
  EXPECT_EQ(copy().x, 2000);
  EXPECT_EQ(copy().y, -3000) << "a move right on the page is a move of -y in the turned drawing";
  // An inch is 36,576,000 units, so this point is twice the distance allowed. The move is not cut
  // off at the limit; the text stays at its last good place. The next cursor is 3,000 to the right
  // of the start and gives -2000 - 3000 = -5000, so the refused step has left nothing behind.
  MoveSelectionToPoint(view, w->SelectionList, {at.x + 1000, at.y + 2 * 36576000}, 0);
  EXPECT_EQ(copy().y, -3000) << "two inches below the body the text does not follow";
  MoveSelectionToPoint(view, w->SelectionList, {at.x + 3000, at.y}, 0);
  EXPECT_EQ(copy().y, -5000) << "back within an inch it follows again";

  AcceptSelectionArray(view);
  const std::vector<LocatorPayload> after = textsOf(symbol);
  ASSERT_EQ(after.size(), 1u) << "the text was put down in its symbol, once";
  EXPECT_EQ(after[0].y, -5000);
  EXPECT_TRUE(Items(Type_AttributeLocator).empty()) << "nothing stands on the page itself";
  const auto symbolTexts = [&] {
    const std::vector<Entity*> symbols = Items(30);
    EXPECT_EQ(symbols.size(), 1u);
    // The symbol is fetched from the design again for each look, because Undo and Redo restore it
    // whole and may put it in another node. The text is then read below that symbol, which also
    // shows that there is one symbol and not a second one beside the old.
    Tower* t = symbols.empty() ? nullptr : EntityToTower(design, symbols[0], -1);
    std::vector<LocatorPayload> texts = t ? textsOf(t) : std::vector<LocatorPayload>{};
    ReleaseTower(&t);
    return texts;
  };
  UndoLastStep();
  std::vector<LocatorPayload> undone = symbolTexts();
  ASSERT_EQ(undone.size(), 1u);
  EXPECT_EQ(undone[0].x, 2000);
  EXPECT_EQ(undone[0].y, -2000) << "Undo gives the symbol back with its text where it stood";
  EXPECT_EQ(undone[0].head.layer, value.head.layer);
  RedoNextStep();
  std::vector<LocatorPayload> redone = symbolTexts();
  ASSERT_EQ(redone.size(), 1u);
  EXPECT_EQ(redone[0].y, -5000);
}

// A text of a placed symbol deleted goes from its symbol alone, and Undo
// gives the symbol back with it.
TEST_F(SelectionTest, ADeletedTextOfAPlacedSymbolComesBackInItOnUndo) {
  w->editorKind = kEditorSchematic;
  Tower* symbol = StorePlacedSymbol({{0, 0}, {3000, 0}}, {pl3::kFixedOne, 0, 0, pl3::kFixedOne, kBase, kBase});
  LocatorPayload designator{};
  designator.head.transform = pl3::kIdentityTransform;
  designator.kind = kLocatorDesignator;
  designator.x = 1500;
  designator.y = 2000;
  Tower* text = Own(InsertEntity(symbol, sizeof designator, Type_AttributeLocator, &designator));
  w->UndoStep = NewUndoStepNumber();
  Select(text, kGrabWhole, {kBase + 1500, kBase + 2000});
  ASSERT_EQ(DeleteSelectionArray(view, 0), 1);
  // The symbol has lost its only locator but is still there, and the page has none either. What is
  // recorded is a change of the symbol, since the text has no place of its own in the design, and
  // for that reason the Undo is checked through the symbol.
  EXPECT_EQ(GetEntityData(symbol, Type_AttributeLocator), nullptr);
  EXPECT_TRUE(Items(Type_AttributeLocator).empty());
  UndoLastStep();
  const std::vector<Entity*> symbols = Items(30);
  ASSERT_EQ(symbols.size(), 1u);
  // A tower for the restored symbol is made from the entity, as the one from before may lead to
  // the replaced node. The text must be found below it with its coordinates in the drawing, 1500
  // in x, and not with those of the page.
  Tower* back = EntityToTower(design, symbols[0], -1);
  const auto* restored = static_cast<const LocatorPayload*>(GetEntityData(back, Type_AttributeLocator));
  ASSERT_NE(restored, nullptr) << "the symbol comes back with its designator";
  EXPECT_EQ(restored->x, 1500);
  EXPECT_EQ(restored->kind, kLocatorDesignator);
  ReleaseTower(&back);
  EXPECT_TRUE(Items(Type_AttributeLocator).empty());
}
