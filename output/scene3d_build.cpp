// BuildScene3D: the snapshot of a board that a 3D view shows. The images of
// the two sides, the board's thickness and size, one record per placed
// symbol (position, rotation, side, model name, body outlines with heights)
// and the board outline's pieces, in that order, then the header.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/angle_entry.h"
#include "edit/window_data.h"
#include "geometry/length_units.h"
#include "objects/attribute_services.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "output/scene3d.h"
#include "pcb/pcb_command_seams.h"

namespace {

constexpr std::uint16_t kBoardSetupCode = 13200;
constexpr std::uint16_t kBoardValueCode = 13203;

double Mm(double worldUnits) { return worldUnits / kWorldUnitsPerMm; }

// The layer records of the window, put back when the images are done.
struct LayerVisibilitySave {
  CurrentWindowData& w;
  LayerTable table;
  std::int32_t singleLayer;
  explicit LayerVisibilitySave(CurrentWindowData& block)
      : w(block), table(block.layerTable), singleLayer(block.SingleLayer) {}
  ~LayerVisibilitySave() {
    w.layerTable = table;
    w.SingleLayer = singleLayer;
    RecolourDisplayList(static_cast<DisplayList*>(w.Display));
  }
  LayerVisibilitySave(const LayerVisibilitySave&) = delete;
  LayerVisibilitySave& operator=(const LayerVisibilitySave&) = delete;
};

void ShowOnlyLayers(CurrentWindowData& w, std::initializer_list<std::uint8_t> layers) {
  for (LayerRecord& r : w.layerTable.layers) r.flags &= ~kLayerVisible;
  for (std::uint8_t layer : layers) w.layerTable.layers[layer].flags |= kLayerVisible;
  w.SingleLayer = -1;
  RecolourDisplayList(static_cast<DisplayList*>(w.Display));
}

double BoardThicknessMm(const Tower* design) {
  Tower* setup = NewestChildTower(design, kBoardSetupCode);
  const std::uint8_t* value = setup ? ChildPayloadOfAtLeast(setup, kBoardValueCode, sizeof(BoardValue)) : nullptr;
  double mm = kDefaultBoardThicknessMm;
  if (value) {
    BoardValue v;
    std::memcpy(&v, value, sizeof v);
    if (v.word1 < pl3::LengthUnitCount && std::isfinite(v.thickness))
      mm = pl3::LengthToMillimetres(pl3::LengthValue{v.thickness, v.word1});
  }
  ReleaseTower(&setup);
  return mm;
}

// The item's non-empty user attribute, or empty.
std::string UserAttribute(const Tower* item, const char* name) {
  if (!item) return {};
  char* text = GetUserAttributeText(item, name);
  std::string value = text ? text : "";
  std::free(text);
  if (value == std::string("??") + name + "??") value.clear();
  return value;
}

// The rotation the scene stores for an instance transform: the angle with the
// mirroring taken out, turned the other way for a reflected or flipped part.
double PlacementRotation(const pl3::Transform& t, bool otherSide) {
  pl3::Transform mirror{}, rest{};
  MakeAngleTransform(t, &mirror, &rest);
  double rotation = GetTransformAngle(rest);
  const bool reflection = t.a == -t.d && t.b == t.c;
  if (rotation != 0 && (reflection || otherSide)) rotation = 360.0 - rotation;
  return rotation;
}

// The height "IDFHeight" asks for in world units, or false.
bool IdfHeight(const std::string& text, std::uint32_t* height) {
  double value = 0;
  std::uint32_t unit = 0;
  if (text.empty() || !pl3::ParseLengthWithUnits(text, value, unit) || unit >= pl3::LengthUnitCount) return false;
  const double units = value * static_cast<double>(pl3::WorldUnitsPerUnit[unit]);
  if (!(units >= 0) || units > 4294967295.0) return false;
  *height = static_cast<std::uint32_t>(units);
  return true;
}

// The display list's body outlines (45) by the placed symbol that owns them,
// each symbol's in list order: gathered in one walk of the list, so that the
// components of a large board do not each walk it again. Keyed by the
// symbol's node reference, which stays put while the scene grows.
using BodyOutlinesByOwner = std::unordered_map<NodeRef, std::vector<const DisplayItem*>>;

BodyOutlinesByOwner GatherBodyOutlines(const DisplayList* list) {
  BodyOutlinesByOwner byOwner;
  for (const DisplayNode* n = list->lists[DisplayList_General]; n; n = n->next) {
    const DisplayItem* item = n->item;
    if (!item || item->kind != Type_ComponentBodyOutline || !item->entity) continue;
    Tower* owner = GetAncestorTower(item->entity, Type_SymbolInstance);
    if (owner) byOwner[NodeRefOf(TowerEntity(owner))].push_back(item);
    ReleaseTower(&owner);
  }
  return byOwner;
}

// One placed symbol's record as the scene keeps it, worked out before any of
// it is inserted: an insert moves the store's links on, and each look-up of a
// definition after that would index the design's children again.
struct SceneComponent {
  Scene3DPlacement placement;
  std::string model;
  std::vector<std::vector<std::uint8_t>> outlines;
};

// Copies of the instance's body outlines, shifted into the box frame,
// counter-clockwise, with the height asked for.
std::vector<std::vector<std::uint8_t>> BodyOutlineCopies(const std::vector<const DisplayItem*>& outlines,
                                                         const pl3::Box& box, const std::string& idfHeight) {
  std::vector<std::vector<std::uint8_t>> copies;
  std::uint32_t height = 0;
  const bool hasHeight = IdfHeight(idfHeight, &height);
  for (const DisplayItem* item : outlines) {
    const auto* record = reinterpret_cast<const std::uint8_t*>(PolygonItemRecord(reinterpret_cast<const PolygonItem*>(item)));
    const std::uint32_t size = PolygonEntitySize(record);
    if (record[48] < 3 || size > reinterpret_cast<const PolygonItem*>(item)->recordSize) continue;
    std::vector<std::uint8_t> copy(record, record + size);
    if (BodyOutlineAreaNegative(copy.data()) == 0) ReverseBodyOutline(copy.data(), 1);
    for (std::uint32_t i = 0; i < copy[48]; ++i) {
      const std::uint32_t at = 68 + 8 * i;
      WriteI32(copy.data(), at, static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadI32(copy.data(), at)) -
                                                          static_cast<std::uint32_t>(box.xmin)));
      WriteI32(copy.data(), at + 4, static_cast<std::int32_t>(static_cast<std::uint32_t>(box.ymax) -
                                                              static_cast<std::uint32_t>(ReadI32(copy.data(), at + 4))));
    }
    if (hasHeight) WriteU32(copy.data(), kBodyOutlineHeight, height);
    copies.push_back(std::move(copy));
  }
  return copies;
}

// The instance's record; false for an instance without its info record.
bool ReadComponent(const BodyOutlinesByOwner& outlines, const Tower* instance, const pl3::Box& box,
                   SceneComponent* component) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
  const std::uint8_t* transform = ChildPayloadOfAtLeast(instance, Type_Transform, sizeof(pl3::Transform));
  if (!info) return false;
  const bool otherSide = (ReadU32(info, 0) & kSymbolInstanceOtherSide) != 0;
  pl3::Transform t = pl3::kIdentityTransform;
  if (transform) std::memcpy(&t, transform, sizeof t);
  std::int32_t X = t.tx, Y = t.ty;
  GetSymbolInstanceOrigin(instance, &X, &Y);

  Scene3DPlacement& placement = component->placement;
  placement.x = static_cast<float>(Mm(static_cast<std::int32_t>(static_cast<std::uint32_t>(X) -
                                                                  static_cast<std::uint32_t>(box.xmin))));
  placement.y = static_cast<float>(Mm(static_cast<std::int32_t>(static_cast<std::uint32_t>(box.ymax) -
                                                                  static_cast<std::uint32_t>(Y))));
  placement.rotation = PlacementRotation(t, otherSide);
  placement.side = otherSide ? kSideBottom : kSideTop;
  component->model = UserAttribute(instance, "3DMODEL");
  if (component->model.empty()) {
    Tower* definition = GetInfoSymbolDef(info);
    component->model = UserAttribute(definition, "3DMODEL");
    ReleaseTower(&definition);
  }
  const auto mine = outlines.find(NodeRefOf(TowerEntity(instance)));
  if (mine != outlines.end()) component->outlines = BodyOutlineCopies(mine->second, box, UserAttribute(instance, "IDFHeight"));
  return true;
}

void InsertComponent(Tower* scene, const SceneComponent& record) {
  Tower* component = InsertEmptyEntity(scene, Type_Scene3DComponent);
  if (!component) return;
  Tower* p = InsertEntity(component, sizeof record.placement, Type_Scene3DPlacement, &record.placement);
  ReleaseTower(&p);
  if (!record.model.empty()) {
    Tower* name = InsertEntity(component, static_cast<std::uint32_t>(record.model.size() + 1), Type_Scene3DModelName,
                               record.model.c_str());
    ReleaseTower(&name);
  }
  for (const std::vector<std::uint8_t>& copy : record.outlines) {
    Tower* t = InsertEntity(component, static_cast<std::uint32_t>(copy.size()), Type_ComponentBodyOutline, copy.data());
    ReleaseTower(&t);
  }
  ReleaseTower(&component);
}

// Every placed symbol's record, read in one pass over the design while its
// links stand still, then inserted in the same order.
void AddComponents(Tower* design, Tower* scene, const DisplayList* list, const pl3::Box& box) {
  const BodyOutlinesByOwner outlines = GatherBodyOutlines(list);
  std::vector<SceneComponent> components;
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    LastLevel(instances).flags |= kLevelPositioned;
    SceneComponent record;
    if (ReadComponent(outlines, instances, box, &record)) components.push_back(std::move(record));
  }
  ReleaseTower(&instances);
  for (const SceneComponent& record : components) InsertComponent(scene, record);
}

}  // namespace

bool ReadScene3DHeader(const Tower* scene, Scene3DHeader* header) {
  const std::uint8_t* p = scene ? ChildPayloadOfAtLeast(scene, Type_Scene3DHeader, sizeof(Scene3DHeader)) : nullptr;
  if (!p) return false;
  std::memcpy(header, p, sizeof *header);
  return true;
}

void WriteScene3DHeader(const Tower* scene, const Scene3DHeader& header) {
  std::uint8_t* p = scene ? ChildPayloadOfAtLeast(scene, Type_Scene3DHeader, sizeof(Scene3DHeader)) : nullptr;
  if (p) std::memcpy(p, &header, sizeof header);
}

bool BuildScene3D(Tower* design, Tower* scene) {
  CurrentWindowData* w = ActiveWindowData;
  if (!design || !scene || !w || !w->Display) return true;
  auto* list = static_cast<DisplayList*>(w->Display);
  pl3::Box box = pl3::kEmptyBox;
  if (!GetBoardOutlineBox(list, &box)) GetDisplayListBox(list, &box);

  Scene3DHeader header;
  ForgetBuiltTiles();
  {
    const LayerVisibilitySave save(*w);
    ShowOnlyLayers(*w, {Layer_TopSilkscreen, Layer_Top, Layer_TopSolderResist});
    bool going = RenderBoardImageTiles(static_cast<HWND>(w->Window), design, box, scene, kSceneTilesPerSide,
                                       &header.imageWidth, &header.imageHeight, kSideTop);
    std::uint32_t bottomW = 0, bottomH = 0;
    ShowOnlyLayers(*w, {Layer_Bottom, Layer_BottomSilkscreen, Layer_BottomSolderResist});
    going = going && RenderBoardImageTiles(static_cast<HWND>(w->Window), design, box, scene, kSceneTilesPerSide,
                                           &bottomW, &bottomH, kSideBottom);
    if (!going) {
      ForgetBuiltTiles();
      return false;
    }
  }
  header.thicknessMm = BoardThicknessMm(design);
  const bool empty = static_cast<std::uint32_t>(box.xmax) < static_cast<std::uint32_t>(box.xmin) ||
                     static_cast<std::uint32_t>(box.ymax) < static_cast<std::uint32_t>(box.ymin);
  if (!empty) {
    header.widthMm = Mm(static_cast<std::uint32_t>(box.xmax) - static_cast<std::uint32_t>(box.xmin));
    header.heightMm = Mm(static_cast<std::uint32_t>(box.ymax) - static_cast<std::uint32_t>(box.ymin));
  }

  AddComponents(design, scene, list, box);

  Tower* polygon = BuildBoardOutlinePolygon(design, list);
  if (polygon) {
    AddBoardToScene(scene, TowerPayload(polygon));
    DeleteEntity(polygon);
    ReleaseTower(&polygon);
  }
  header.tiles = kSceneTilesPerSide;
  Tower* h = InsertEntity(scene, sizeof header, Type_Scene3DHeader, &header);
  ReleaseTower(&h);
  return true;
}
