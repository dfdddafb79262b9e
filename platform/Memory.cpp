#include "platform/Memory.h"

#include "platform/Sanitizer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zol::platform {

bool roomFor(std::size_t bytes) {
  // A mapping that is never touched costs no memory, but counts against the address space.
  void* probe = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, bytes);
  return true;
}

std::size_t freeInsideHeap() {
  // Its top, which grows and shrinks by itself, not counted.
  const struct mallinfo2 heap = mallinfo2();
  return heap.fordblks > heap.keepcost ? heap.fordblks - heap.keepcost : 0;
}

void giveBackFreeMemory(std::size_t freeBefore) {
  // Giving pages back splits the large pages they lie in, and the next batch faults them in
  // again one small page at a time. Blocks that lay free before stay counted as free once
  // given back: counting them again, every short batch would give them back anew, and the
  // heap's top with them, which the next batch would grow into again.
  const std::size_t free = freeInsideHeap();
  if (free > freeBefore && free - freeBefore > kHeapStep) malloc_trim(0);
}

namespace {
constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
}  // namespace

void preferLargePages(const void* data, std::size_t bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t to = (start + bytes) & ~(kLargePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

#ifdef ZOL_ADDRESS_SANITIZER
bool preferLargeHeapPages() {
  // The sanitizer's own allocator has no heap of this kind.
  return false;
}

void preferLargePagesForGrowth(std::uintptr_t&) {}
#else
namespace {
// The process's heap, as the kernel maps it.
bool heapRange(std::uintptr_t& from, std::uintptr_t& to) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, maps)) {
    if (!std::strstr(line, "[heap]")) continue;
    unsigned long start = 0, end = 0;
    if (std::sscanf(line, "%lx-%lx", &start, &end) == 2) {
      from = start;
      to = end;
      found = true;
    }
    break;
  }
  std::fclose(maps);
  return found;
}
}  // namespace

bool preferLargeHeapPages() {
  // Grown in large steps and never given back in small ones. Blocks up to half a step come
  // from the heap rather than from mappings of their own: the one below that makes it grow,
  // and later big ones (a long batch's rows), which then lie in the large pages too.
  if (!mallopt(M_TOP_PAD, int(kHeapStep)) || !mallopt(M_TRIM_THRESHOLD, int(2 * kHeapStep)) ||
      !mallopt(M_MMAP_THRESHOLD, int(kHeapStep / 2)))
    return false;
  // One block just past what the heap's top holds makes it grow by a step now.
  void* grow = std::malloc(mallinfo2().keepcost + 4096);
  // Kept from the compiler, which may drop a block that is freed unused.
  asm volatile("" : : "r"(grow) : "memory");
  std::uintptr_t from = 0, to = 0;
  const bool found = heapRange(from, to);
  std::free(grow);
  if (!found) return false;
  from = (from + kLargePage - 1) & ~(kLargePage - 1);
  to &= ~(kLargePage - 1);
  if (to <= from) return false;
  return madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
}

void preferLargePagesForGrowth(std::uintptr_t& markedTo) {
  // The heap's end as the allocator last moved it; reading it costs no call to the kernel.
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  if (markedTo == 0 || end < markedTo) {
    markedTo = end;
    return;
  }
  // Whole large pages only: the one that holds the old end is in use already. The kernel
  // keeps what it was asked for an area apart from the heap's growth, which brk adds as an
  // area of its own.
  const std::uintptr_t from = (markedTo + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t to = end & ~(kLargePage - 1);
  if (to <= from) return;
  // Refused where the system has no large pages: then there is nothing to ask again for.
  madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  markedTo = to;
}
#endif

}  // namespace zol::platform
