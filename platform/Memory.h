#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

namespace zol::platform {

// The heap grows in steps of this much and lies in large pages where the system gives them
// (transparent huge pages on request): a batch of a thousand records then meets a handful of
// fresh pages instead of hundreds, each of which costs the kernel a fault.
inline constexpr std::size_t kHeapStep = std::size_t(32) << 20;

// Asks for the above; harmless where the system has no large pages. True when the heap was
// grown and marked.
bool preferLargeHeapPages();

// Asks for large pages for what the heap has grown by since `markedTo`, where the last call
// left it (0: from now on), and moves `markedTo` to the heap's end. A heap that grows past
// its first step gets ordinary pages otherwise, each a fault of its own; called now and then
// while a batch runs, it gets its later steps in large pages before they are touched.
void preferLargePagesForGrowth(std::uintptr_t& markedTo);

// Asks for large pages for the whole large pages inside [data, data + bytes), before they are
// first written: a block of many megabytes is otherwise faulted in a small page at a time.
// Harmless where the system has none.
void preferLargePages(const void* data, std::size_t bytes);

// Moves the values out of their holders and never frees them: at the program's end the
// process gives their pages back whole, where freeing a million blocks one by one takes seconds.
template <typename... T>
void leaveToProcessEnd(T&... held) {
  new std::tuple<T...>(std::exchange(held, {})...);
}

// The bytes of the free blocks inside the heap, its top not counted.
std::size_t freeInsideHeap();

// Gives the free pages inside the heap back to the system once more than a step of it lies
// free beyond `freeBefore` (what freeInsideHeap said before the batch): what a long batch freed
// would otherwise stay resident, since the heap shrinks only from its top. Less stays for the
// next batch, in the large pages it was given; a short batch keeps the heap as it is.
void giveBackFreeMemory(std::size_t freeBefore = 0);

// Whether the process could still map this many bytes more: false when a limit on its address
// space, or the system, leaves less. Nothing is kept or touched.
bool roomFor(std::size_t bytes);

}  // namespace zol::platform
