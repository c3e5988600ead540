// The ticks of long work: the handler hears one call per 1,024 ticks with
// the last tick's share, never from inside itself, and a hook set inside
// other work puts the outer one back.
#include "platform/long_work.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct LongWorkCalls {
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  int inner = 0;
};

void RecordLongWork(void* context, std::size_t done, std::size_t total) {
  auto* heard = static_cast<LongWorkCalls*>(context);
  heard->calls.emplace_back(done, total);
  // A tick from inside the handler (work it starts) does not call it again.
  for (std::uint32_t k = 0; k < 2 * pl3::kLongWorkTicksPerCall; ++k) pl3::LongWorkTick();
}

void CountLongWork(void* context, std::size_t, std::size_t) { ++static_cast<LongWorkCalls*>(context)->inner; }

TEST(LongWork, TheHandlerHearsEveryThousandTwentyFourthTickWithItsShare) {
  LongWorkCalls heard;
  const pl3::LongWorkHook before = pl3::SetLongWorkHook({&RecordLongWork, &heard});
  for (std::size_t k = 1; k <= 3 * pl3::kLongWorkTicksPerCall + 5; ++k) pl3::LongWorkTick(k, 9999);
  ASSERT_EQ(heard.calls.size(), 3u);
  // Ticks before the hook was set count towards the first call: each call
  // carries the share of the tick that made it.
  for (const auto& [done, total] : heard.calls) {
    EXPECT_GT(done, 0u);
    EXPECT_EQ(total, 9999u);
  }
  EXPECT_LT(heard.calls[0].first, heard.calls[1].first);
  EXPECT_EQ(heard.calls[2].first - heard.calls[1].first, pl3::kLongWorkTicksPerCall);
  pl3::SetLongWorkHook(before);
}

TEST(LongWork, AHookSetInsideOtherWorkPutsTheOuterOneBack) {
  LongWorkCalls outer, inner;
  const pl3::LongWorkHook before = pl3::SetLongWorkHook({&CountLongWork, &outer});
  const pl3::LongWorkHook saved = pl3::SetLongWorkHook({&CountLongWork, &inner});
  EXPECT_EQ(saved.context, &outer);
  for (std::uint32_t k = 0; k < pl3::kLongWorkTicksPerCall; ++k) pl3::LongWorkTick();
  pl3::SetLongWorkHook(saved);
  for (std::uint32_t k = 0; k < pl3::kLongWorkTicksPerCall; ++k) pl3::LongWorkTick();
  EXPECT_EQ(inner.inner, 1);
  EXPECT_EQ(outer.inner, 1);
  pl3::SetLongWorkHook({});
  for (std::uint32_t k = 0; k < 2 * pl3::kLongWorkTicksPerCall; ++k) pl3::LongWorkTick();
  EXPECT_EQ(outer.inner, 1) << "no handler, no call";
  pl3::SetLongWorkHook(before);
}

// Work done in blocks counts a block as its units: bytes a unit a kilobyte,
// so that the handler runs about once a megabyte, however the blocks fall.
TEST(LongWork, BlocksCountAsTheirUnits) {
  LongWorkCalls heard;
  const pl3::LongWorkHook before = pl3::SetLongWorkHook({&CountLongWork, &heard});
  pl3::LongWorkTicks(pl3::kLongWorkTicksPerCall);  // a call, whatever was counted before
  heard.inner = 0;
  pl3::LongWorkTicks(pl3::kLongWorkTicksPerCall - 1);
  EXPECT_EQ(heard.inner, 0);
  pl3::LongWorkTick();
  EXPECT_EQ(heard.inner, 1) << "a block and a tick make up the count";
  for (int k = 0; k < 8; ++k) pl3::LongWorkBytes(std::size_t{1} << 19);
  EXPECT_EQ(heard.inner, 5) << "four megabytes in half-megabyte blocks: four calls";
  pl3::LongWorkBytes(std::size_t{64} << 20);
  EXPECT_EQ(heard.inner, 6) << "one block, however large, is one call";
  pl3::SetLongWorkHook(before);
}

}  // namespace
