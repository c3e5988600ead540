/*
 * Checks that CycleIOPortType moves a port locator one type on, wrapping from 2 to 0, and leaves
 * other items alone. Tests put a record in the window's pending slot or pass a working copy, then
 * read the payload back and count the ghost-mode calls recorded by the engine fakes.
 */
#include "edit/io_port_type.h"

#include <gtest/gtest.h>

#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "view_fixture.h"

namespace {

class IOPortType : public viewtest::DesignView {
 protected:
  // release() leaves the window holding the entity, and the returned reference points into it, so
  // a test sees changes made there.
  LocatorPayload& Placing(std::uint16_t kind, std::uint32_t portType) {
    window->PendingRecord = NewEntityRecord().release();
    window->PendingRecord->header.recordType = Type_AttributeLocator;
    auto& p = window->PendingRecord->as<LocatorPayload>();
    p.kind = kind;
    p.portType = portType;
    return p;
  }
  int Ghosts() { return static_cast<int>(enginefakes::CallsStartingWith("ghost mode").size()); }
};

TEST_F(IOPortType, ThePortBeingPlacedStepsWithItsGhostErasedAndRedrawn) {
  LocatorPayload& p = Placing(15, 0);
  for (std::uint32_t expected : {1u, 2u, 0u}) {
    CycleIOPortType(view, nullptr);
    EXPECT_EQ(p.portType, expected);
  }
  // Three steps at two ghost-mode calls each, one to erase and one to redraw.
  EXPECT_EQ(Ghosts(), 6);
}

TEST_F(IOPortType, TheSelectedPortsWorkingCopySteps) {
  LocatorPayload l{};
  l.kind = 9;
  l.portType = 2;
  Tower* copy = InsertEntity(design, sizeof l, Type_AttributeLocator, &l);
  CycleIOPortType(view, copy);
  EXPECT_EQ(reinterpret_cast<const LocatorPayload*>(TowerPayload(copy))->portType, 0u);
  EXPECT_EQ(Ghosts(), 2);
  ReleaseTower(&copy);
}

TEST_F(IOPortType, AnythingElseIsLeftAlone) {
  LocatorPayload& text = Placing(3, 1);  // not a port
  CycleIOPortType(view, nullptr);
  EXPECT_EQ(text.portType, 1u);
  // Kind 9 is a port's, so here only the record type can cause the refusal.
  window->PendingRecord->header.recordType = Type_Track;
  text.kind = 9;
  CycleIOPortType(view, nullptr);
  EXPECT_EQ(text.portType, 1u);
  window->PendingRecord->header.recordType = Type_AttributeLocator;
  CycleIOPortType(nullptr, nullptr);  // another window's command
  EXPECT_EQ(text.portType, 1u);
  LinePayload t = viewtest::Track({0, 0, 10, 10});
  Tower* track = InsertEntity(design, sizeof t, Type_Track, &t);
  CycleIOPortType(view, track);
  EXPECT_EQ(Ghosts(), 0);
  ReleaseTower(&track);
}

}  // namespace
