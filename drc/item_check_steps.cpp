/*
 * Answers two questions about the DRC object list: whether its objects form one touching body, and
 * whether any two pads touch. Both rest on Touching and on a visited flag kept in the entities
 * themselves, so each check clears that flag before it starts. The connection check also uses
 * pin[0] as its reached mark and overwrites what was there. FloodConnectedObjects clears nothing,
 * so objects already visited are passed over.
 */
#include "drc/item_check_steps.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/configuration_options.h"
#include "drc/drc_objects.h"
#include "drc/item_gaps.h"
#include "drc/object_gaps.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kVisited = 0x20;
constexpr std::uint32_t kReached = 1;

// The objects of the list, newest first.
std::vector<Entity*> ListObjects(const Tower* design) {
  // Entities without a DRC object are left out, which is what lets Object dereference its result
  // untested. The pointers are borrowed from the list and last no longer than it does.
  std::vector<Entity*> objects;
  Tower* list = design ? GetChildTower(design, Type_DRCObject) : nullptr;
  while (list && FindNextEntity(list)) {
    if (DRCObjectOf(TowerEntity(list))) objects.push_back(TowerEntity(list));
  }
  ReleaseTower(&list);
  return objects;
}

DRCObject& Object(Entity* e) { return *DRCObjectOf(e); }
bool Visited(const Entity* e) { return (e->flags & kVisited) != 0; }
void MarkVisited(Entity* e) { e->flags |= kVisited; }

void Highlight(const DRCObject& o) {
  if (Entity* source = TowerEntity(DRCObjectTower(o))) source->flags |= kEntityHighlighted;
}

bool Touching(const DRCObject& a, const DRCObject& b) {
  // The box test is a cheap rejection before the exact gap. Identity transforms are passed because
  // the objects carry their own placement.
  return BoxesTouch(a.box, b.box) && GetObjectGap(a, b, &pl3::kIdentityTransform, &pl3::kIdentityTransform) == 0;
}

// The label of the pad an object stands for, or "?".
std::string PadName(const DRCObject& o) {
  const Tower* t = DRCObjectTower(o);
  const Entity* e = TowerEntity(t);
  const char* name = nullptr;
  Tower* hier = nullptr;
  if (e && e->typeCode == Type_PadStackInstanceInfo) hier = FindDefinitionPadStackInstance(t);
  name = GetPadLabelName(hier ? hier : t);
  // The name is copied before hier is released, since it may have been read through it.
  std::string result = name ? name : "?";
  ReleaseTower(&hier);
  return result;
}

// Each frame remembers where its scan stopped, so a popped object returns control to the right
// candidate. If A touches B and B touches C, A reaches B, B's scan skips visited A and reaches C,
// then all three frames run out. The start is not marked here; the caller does that.
void Flood(const std::vector<Entity*>& objects, Entity* start) {
  struct Frame {
    Entity* from;
    std::size_t next;
  };
  std::vector<Frame> stack{{start, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    Entity* reached = nullptr;
    while (!reached && top.next < objects.size()) {
      Entity* candidate = objects[top.next++];
      if (candidate == top.from || Visited(candidate)) continue;
      if (Touching(Object(top.from), Object(candidate))) reached = candidate;
    }
    if (!reached) {
      stack.pop_back();
      continue;
    }
    Object(reached).pin[0] = kReached;
    MarkVisited(reached);
    // This may move the stack's storage, so top must not be used after it.
    stack.push_back({reached, 0});
  }
}

}  // namespace

void FloodConnectedObjects(const Tower* design, Entity* from) {
  if (from && DRCObjectOf(from)) Flood(ListObjects(design), from);
}

bool AreAllObjectsConnected(const Tower* design) {
  const std::vector<Entity*> objects = ListObjects(design);
  if (objects.empty()) return true;
  // Marks from an earlier step (or a pad's net id) must not count as reached.
  for (Entity* e : objects) {
    e->flags &= static_cast<std::uint16_t>(~kVisited);
    Object(e).pin[0] = 0;
  }
  Entity* first = objects.front();
  Object(first).pin[0] = kReached;
  MarkVisited(first);
  Flood(objects, first);
  // Bits 0 and 23 are the two "not all connected" failures. When neither is an error the result is
  // still false, but nothing is highlighted.
  const bool mark = (ItemCheckErrorMask & (0x1u | 0x800000u)) != 0;
  bool all = true;
  for (Entity* e : objects) {
    if (Object(e).pin[0] == kReached) continue;
    all = false;
    if (mark) Highlight(Object(e));
  }
  return all;
}

bool CheckPadContacts(const Tower* design) {
  const std::vector<Entity*> objects = ListObjects(design);
  for (Entity* e : objects) e->flags &= static_cast<std::uint16_t>(~kVisited);
  bool clear = true;
  for (Entity* a : objects) {
    // Marking a before the inner loop makes each pair come up once: pads 1, 2, 3 give 1-2, 1-3 and
    // 2-3.
    MarkVisited(a);
    if (Object(a).kind != kDRCObjectPad) continue;
    for (Entity* b : objects) {
      if (Visited(b)) continue;
      if (Object(b).kind != kDRCObjectPad) {
        // A visited non-pad is skipped by the later passes without looking at its kind again.
        MarkVisited(b);
        continue;
      }
      if (!Touching(Object(a), Object(b))) continue;
      char text[600];
      std::snprintf(text, sizeof text, "Pads %s and %s touch", PadName(Object(a)).c_str(), PadName(Object(b)).c_str());
      MessageBox(nullptr, text, "Perform DRC", MB_OK | MB_ICONEXCLAMATION);
      Highlight(Object(a));
      Highlight(Object(b));
      clear = false;
    }
  }
  return clear;
}
