#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace zol::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// The entry functions linked into the seed replay, by fuzzer name.
inline std::map<std::string, Entry>& Targets() {
  static std::map<std::string, Entry> targets;
  return targets;
}

inline bool Register(const char* name, Entry entry) {
  Targets()[name] = entry;
  return true;
}

}  // namespace zol::fuzz

#ifdef ZOL_LIBFUZZER
#define ZOL_FUZZ_LIBFUZZER_ENTRY(function)                                               \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return function(data, size);                                                       \
  }
#else
#define ZOL_FUZZ_LIBFUZZER_ENTRY(function)
#endif

// Defines one fuzzer's entry function: libFuzzer's entry point in a fuzzing build, and the
// function the seed replay finds by name in every build.
#define ZOL_FUZZ_TARGET(name)                                                                         \
  static int zolFuzz_##name(const std::uint8_t* data, std::size_t size);                            \
  ZOL_FUZZ_LIBFUZZER_ENTRY(zolFuzz_##name)                                                          \
  [[maybe_unused]] static const bool zolFuzzRegistered_##name = zol::fuzz::Register(#name, &zolFuzz_##name); \
  static int zolFuzz_##name(const std::uint8_t* data, std::size_t size)
