#include "platform/Memory.h"
#include "platform/Sanitizer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

#ifdef ZOL_ADDRESS_SANITIZER
TEST(Memory, TheHeapGrowsInStepsAndLaterBlocksLieInIt) {
  GTEST_SKIP() << "the sanitizer's allocator keeps no heap of this kind";
}
#else
struct Area {
  std::uintptr_t from = 0, to = 0;
  bool heap = false;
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
      if (a && b) found.push_back({from, to, line.trimmed().endsWith("[heap]"), false});
    } else if (line.startsWith("VmFlags:") && !found.empty()) {
      found.back().largePages = line.split(' ').contains("hg");
    }
  }
  return found;
}

// The heap whole: the kernel splits it where a part of it was asked for in large pages.
Area heapArea() {
  Area heap;
  for (const Area& area : areas()) {
    if (!area.heap) continue;
    if (heap.to == 0 || area.from < heap.from) heap.from = area.from;
    if (area.to > heap.to) heap.to = area.to;
    heap.largePages = heap.largePages || area.largePages;
    heap.heap = true;
  }
  return heap;
}

// A kernel with transparent huge pages takes the request for them whatever its setting
// ("always", "madvise" or "never") then makes of it; one without them refuses it.
bool kernelHasLargePages() { return QFile::exists("/sys/kernel/mm/transparent_hugepage/enabled"); }

TEST(Memory, TheHeapGrowsInStepsAndLaterBlocksLieInIt) {
  // The heap as a running program leaves it: blocks freed back into its top, which then holds
  // more than the size above which a block would otherwise get a mapping of its own.
  std::vector<void*> blocks;
  for (int i = 0; i < 16; ++i) {
    blocks.push_back(std::malloc(std::size_t(64) << 10));
    // Kept from the compiler, which may drop blocks that are freed unused.
    asm volatile("" : : "r"(blocks.back()) : "memory");
  }
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);

  // Large pages are asked for where the kernel has them; granted or not, that is its affair.
  EXPECT_EQ(zol::platform::preferLargeHeapPages(), kernelHasLargePages());
  const Area heap = heapArea();
  ASSERT_GT(heap.to, heap.from) << "no heap";
  EXPECT_GE(heap.to - heap.from, zol::platform::kHeapStep) << "the heap grew by a step";
  if (kernelHasLargePages()) {
    EXPECT_TRUE(heap.largePages) << "the step was asked for in large pages";
  }

  // A big block made afterwards (a long batch's rows), which would otherwise have had a
  // mapping of its own, comes from the heap, in large pages or not.
  constexpr std::size_t kBlock = std::size_t(4) << 20;
  void* block = std::malloc(kBlock);
  ASSERT_NE(block, nullptr);
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const Area grown = heapArea();
  std::free(block);
  EXPECT_TRUE(start >= grown.from && start + kBlock <= grown.to);
}

TEST(Memory, WhatTheHeapGrowsByLaterIsAskedForInLargePages) {
  std::uintptr_t marked = 0;
  zol::platform::preferLargePagesForGrowth(marked);
  const std::uintptr_t start = marked;
  ASSERT_NE(start, 0u);
  // Blocks, as a long batch's rows, until the heap has grown by a few large pages.
  std::vector<void*> blocks;
  const auto end = [] { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); };
  while (end() < start + (std::uintptr_t(8) << 20) && blocks.size() < 65536) {
    blocks.push_back(std::malloc(4096));
    asm volatile("" : : "r"(blocks.back()) : "memory");
  }
  zol::platform::preferLargePagesForGrowth(marked);
  const std::uintptr_t grownTo = end();
  bool largePages = false;
  for (const Area& area : areas()) {
    if (area.from <= marked - 4096 && marked <= area.to) largePages = area.largePages;
  }
  for (void* block : blocks) std::free(block);
  ASSERT_GE(grownTo, start + (std::uintptr_t(8) << 20)) << "the heap did not grow";
  EXPECT_GT(marked, start + (std::uintptr_t(4) << 20));
  EXPECT_LE(marked, grownTo);
  if (kernelHasLargePages()) {
    EXPECT_TRUE(largePages) << "the growth was asked for in large pages";
  }
}

// The process's resident memory, in bytes.
std::size_t residentBytes() {
  QFile statm("/proc/self/statm");
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? std::size_t(fields[1].toULongLong()) * std::size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

// Frees kFreed bytes of small blocks, as a batch's addresses are, below one that stays (its
// rows), which the caller frees: the heap cannot shrink from its top past it.
constexpr std::size_t kFreed = std::size_t(96) << 20;
void* freeBelowOneKept() {
  constexpr std::size_t kBlock = 256;
  std::vector<void*> blocks;
  blocks.reserve(kFreed / kBlock);
  for (std::size_t i = 0; i < kFreed / kBlock; ++i) {
    blocks.push_back(std::malloc(kBlock));
    std::memset(blocks.back(), 1, kBlock);
  }
  void* kept = std::malloc(kBlock);
  asm volatile("" : : "r"(kept) : "memory");
  for (void* block : blocks) std::free(block);
  return kept;
}

TEST(Memory, WhatALongBatchFreedGoesBackToTheSystem) {
  // Many small blocks, as a batch's addresses are, freed below one that stays (its rows): the
  // heap cannot shrink from its top, and their pages stay resident until given back.
  void* kept = freeBelowOneKept();
  const std::size_t before = residentBytes();
  zol::platform::giveBackFreeMemory();
  const std::size_t after = residentBytes();
  std::free(kept);
  EXPECT_GE(before, after + kFreed / 2) << "given back: " << ((before - after) >> 20) << " MB";
}

TEST(Memory, WhatLayFreeBeforeABatchStaysWithTheHeap) {
  // Free blocks below one that stays, left by earlier work; then a batch that frees next to
  // nothing: its end gives back none of them, nor the heap's top.
  void* kept = freeBelowOneKept();
  const std::size_t freeBefore = zol::platform::freeInsideHeap();
  ASSERT_GT(freeBefore, zol::platform::kHeapStep);
  void* batch = std::malloc(4096);
  std::memset(batch, 1, 4096);
  std::free(batch);
  const std::size_t before = residentBytes();
  const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  zol::platform::giveBackFreeMemory(freeBefore);
  const std::size_t after = residentBytes();
  const auto endAfter = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  std::free(kept);
  EXPECT_LT(before, after + kFreed / 2) << "given back: " << ((before - after) >> 20) << " MB";
  EXPECT_EQ(end, endAfter) << "the heap's top was given back";
}
#endif

}  // namespace
