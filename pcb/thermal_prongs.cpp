// The thermal settings record and the choice of prong angles: which angles
// a pad's prongs take once the run knows which of the 24 directions are
// allowed (clear of other copper and landing on the plane).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "objects/payload_access.h"
#include "pcb/thermal_breaks.h"
#include "store/tower.h"

namespace {

bool IsStep(std::uint32_t v) { return v == 1 || v == 3 || v == 6; }

bool Allowed(const bool allowed[kProngAngles], int k) { return k >= 0 && k < kProngAngles && allowed[k]; }

// Depth first from the angle recorded last: count angles are recorded.
int ExtendProngSet(const bool allowed[kProngAngles], const ProngRules& rules, int count, int n, bool anyStep,
                   std::uint8_t angles[4]) {
  if (count == n) return 1;
  const int m = rules.minimumAngle;
  const int current = angles[count - 1];
  const int last = std::min(kProngAngles - 1, angles[0] + kProngAngles - m);
  const auto tryNext = [&](int next) {
    if (next > last || !Allowed(allowed, next)) return false;
    angles[count] = static_cast<std::uint8_t>(next);
    return ExtendProngSet(allowed, rules, count + 1, n, anyStep, angles) != 0;
  };
  if (tryNext(current + std::max(rules.preferred, m))) return 1;
  if (!anyStep) return 0;
  for (int u = kProngAngles - (n - 1) * m; u >= m; --u)
    if (tryNext(current + u)) return 1;
  return 0;
}

}  // namespace

ThermalSettings* GetThermalSettingsRecord(const Tower* design) {
  if (!design) return nullptr;
  if (auto* stored = ChildPayloadOfAtLeast(design, Type_ThermalSettings, sizeof(ThermalSettings)))
    return reinterpret_cast<ThermalSettings*>(stored);
  Tower* made = InsertEntity(design, sizeof kDefaultThermalSettings, Type_ThermalSettings, &kDefaultThermalSettings);
  auto* settings = reinterpret_cast<ThermalSettings*>(PayloadOfAtLeast(TowerEntity(made), sizeof(ThermalSettings)));
  ReleaseTower(&made);
  return settings;
}

ThermalSettings CheckedThermalSettings(const ThermalSettings& stored) {
  ThermalSettings s = stored;
  const ThermalSettings& d = kDefaultThermalSettings;
  if (!IsStep(s.preferredStep)) s.preferredStep = d.preferredStep;
  if (!IsStep(s.acceptableStep)) s.acceptableStep = d.acceptableStep;
  if (s.minimumAngle < 3 || s.minimumAngle > 6) s.minimumAngle = d.minimumAngle;
  if (s.minimumProngs < 2 || s.minimumProngs > 4) s.minimumProngs = d.minimumProngs;
  return s;
}

int FindProngSet(const bool allowed[kProngAngles], const ProngRules& rules, int start, int n, bool anyStep,
                 std::uint8_t angles[4]) {
  if (n < 1 || n > 4 || rules.minimumAngle < 1 || !Allowed(allowed, start)) return 0;
  angles[0] = static_cast<std::uint8_t>(start);
  return ExtendProngSet(allowed, rules, 1, n, anyStep, angles);
}

int ChooseProngAngles(const bool allowed[kProngAngles], const ProngRules& rules, std::uint8_t angles[4]) {
  const int allowedCount = static_cast<int>(std::count(allowed, allowed + kProngAngles, true));
  if (allowedCount < rules.minimumProngs || rules.preferred < 1) return 0;
  const int p = rules.preferred;
  for (int n = 4; n >= std::max(2, rules.minimumProngs); --n) {
    const auto found = [&](int start, bool anyStep) {
      return FindProngSet(allowed, rules, start, n, anyStep, angles) != 0;
    };
    // The preferred step alone: its own starts, each also three steps on.
    for (int s = 0; s <= kProngAngles - p * n; s += p)
      if (found(s, false) || found(s + 3, false)) return n;
    for (int s = 1; s <= 17; ++s)
      if (s != 3 && found(s, false)) return n;
    // Any step.
    if (found(0, true) || found(3, true)) return n;
    for (int s = 1; s <= 17; ++s)
      if (s != 3 && found(s, true)) return n;
  }
  return 0;
}

Prong MakeProng(const ThermalLayerEntry& entry, std::int32_t clearance, std::int32_t halfWidth, int k) {
  Prong prong;
  prong.layer = entry.layer;
  prong.halfWidth = halfWidth;
  prong.from = {entry.x, entry.y};
  const double length = static_cast<double>(entry.radius) + clearance;
  const double angle = k * M_PI / 12;
  const auto end = [](std::int32_t from, double offset) {
    const double v = static_cast<double>(static_cast<std::uint32_t>(from)) + offset;
    if (!(v > 0)) return std::int32_t{0};
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::min(v, 4294967295.0)));
  };
  prong.to = {end(entry.x, length * std::cos(angle)), end(entry.y, length * std::sin(angle))};
  const auto grow = [halfWidth](std::int32_t v, int sign) {
    const std::int64_t g = static_cast<std::int64_t>(static_cast<std::uint32_t>(v)) + sign * std::int64_t{halfWidth};
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::clamp<std::int64_t>(g, 0, 0xFFFFFFFF)));
  };
  const auto lo = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b) ? a : b;
  };
  const auto hi = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) > static_cast<std::uint32_t>(b) ? a : b;
  };
  prong.box = {grow(lo(prong.from.x, prong.to.x), -1), grow(lo(prong.from.y, prong.to.y), -1),
               grow(hi(prong.from.x, prong.to.x), 1), grow(hi(prong.from.y, prong.to.y), 1)};
  return prong;
}
