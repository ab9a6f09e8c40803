// Replays a fuzz target over committed inputs, so that the normal builds
// check every target without the fuzzing compiler:
//   <target>_replay FILE_OR_FOLDER...   runs every file (folders: every file
//                                       in them, in name order); 0 when all
//                                       ran, a promise that fails aborts.
//   <target>_replay --write-seeds DIR   writes the seed corpus with the
//                                       program's own writers.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"

int main(int argc, char** argv) {
  fuzz::init_toolkit();
  if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
    fuzz_write_seeds(argv[2]);
    return 0;
  }
  std::vector<fuzz::fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fuzz::fs::path p(argv[i]);
    if (fuzz::fs::is_directory(p)) {
      for (const auto& e : fuzz::fs::recursive_directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
    } else if (fuzz::fs::is_regular_file(p)) {
      files.push_back(p);
    } else {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      return 2;
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no inputs\n");
    return 2;
  }
  for (const auto& f : files) {
    const fuzz::bytes b = fuzz::get(f);
    std::fprintf(stderr, "replay %s (%zu bytes)\n", f.string().c_str(), b.size());
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  std::fprintf(stderr, "replayed %zu inputs\n", files.size());
  return 0;
}
