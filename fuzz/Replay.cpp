#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

// Runs every seed of a fuzzer through its entry function, as the fuzzer would, so that the
// normal build checks the seeds without libFuzzer. A seed that crashes ends the run.
// Usage: zol_fuzz_replay <fuzzer> <folder or file>...
int main(int argc, char** argv) {
  const auto& targets = zol::fuzz::Targets();
  const auto target = argc >= 3 ? targets.find(argv[1]) : targets.end();
  if (target == targets.end()) {
    std::fprintf(stderr, "usage: %s <fuzzer> <folder or file>...\nfuzzers:", argv[0]);
    for (const auto& [name, entry] : targets) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::vector<fs::path> files;
  for (int i = 2; i < argc; ++i) {
    std::error_code error;
    if (fs::is_directory(argv[i], error)) {
      for (const auto& item : fs::directory_iterator(argv[i], error))
        if (item.is_regular_file()) files.push_back(item.path());
    } else if (fs::is_regular_file(argv[i], error)) {
      files.emplace_back(argv[i]);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no seeds found\n");
    return 1;
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    // A buffer of exactly the seed's size, so that a read past its end is caught.
    std::vector<std::uint8_t> data(content.begin(), content.end());
    std::printf("%s (%zu bytes)\n", file.filename().c_str(), data.size());
    std::fflush(stdout);
    target->second(data.data(), data.size());
  }
  std::printf("%zu seeds of %s replayed\n", files.size(), argv[1]);
  return 0;
}
