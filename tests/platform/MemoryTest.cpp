#include "platform/Memory.h"
#include "platform/Sanitizer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

#ifdef ZOL_ADDRESS_SANITIZER
TEST(Memory, TheHeapGrowsInLargePagesAndLaterBlocksLieInThem) {
  GTEST_SKIP() << "the sanitizer's allocator keeps no heap of this kind";
}
#else
struct Area {
  std::uintptr_t from = 0, to = 0;
  bool largePages = false;  // the kernel was asked for large pages here
};

// The process's memory areas as the kernel keeps them.
std::vector<Area> areas() {
  std::vector<Area> found;
  QFile smaps("/proc/self/smaps");
  if (!smaps.open(QIODevice::ReadOnly)) return found;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    const int dash = line.indexOf('-');
    const int space = line.indexOf(' ');
    if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
      bool a = false, b = false;
      const std::uintptr_t from = line.left(dash).toULongLong(&a, 16);
      const std::uintptr_t to = line.mid(dash + 1, space - dash - 1).toULongLong(&b, 16);
      if (a && b) found.push_back({from, to, false});
    } else if (line.startsWith("VmFlags:") && !found.empty()) {
      found.back().largePages = line.split(' ').contains("hg");
    }
  }
  return found;
}

TEST(Memory, TheHeapGrowsInLargePagesAndLaterBlocksLieInThem) {
  // The heap as a running program leaves it: blocks freed back into its top, which then holds
  // more than the size above which a block would otherwise get a mapping of its own.
  std::vector<void*> blocks;
  for (int i = 0; i < 16; ++i) {
    blocks.push_back(std::malloc(std::size_t(64) << 10));
    // Kept from the compiler, which may drop blocks that are freed unused.
    asm volatile("" : : "r"(blocks.back()) : "memory");
  }
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);

  ASSERT_TRUE(zol::platform::preferLargeHeapPages());
  std::uintptr_t marked = 0;
  for (const Area& area : areas()) {
    if (area.largePages) marked += area.to - area.from;
  }
  EXPECT_GE(marked, zol::platform::kHeapStep / 2) << "a step of the heap was asked for in large pages";

  // A big block made afterwards (a long batch's rows), which would otherwise have had a
  // mapping of its own, comes from the heap and lies in the marked memory past its first
  // large page.
  constexpr std::size_t kBlock = std::size_t(4) << 20;
  void* block = std::malloc(kBlock);
  ASSERT_NE(block, nullptr);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(block) + kBlock;
  bool inside = false;
  for (const Area& area : areas()) {
    if (area.largePages && end - (std::uintptr_t(2) << 20) >= area.from && end <= area.to) inside = true;
  }
  std::free(block);
  EXPECT_TRUE(inside);
}
#endif

}  // namespace
