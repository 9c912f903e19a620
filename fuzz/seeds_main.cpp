// zukfuzzseeds OUTDIR: writes OUTDIR/<target>/seed_N for every fuzz target.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zukfuzzseeds OUTDIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  for (const auto& [target, writer] : zuk::fuzz::AllSeeds()) {
    fs::path dir = fs::path(argv[1]) / target;
    // An existing folder is no error; a rerun overwrites files of the same number and leaves
    // higher-numbered ones.
    fs::create_directories(dir);
    // Numbering restarts for each registration, so fuzz_save_file gets seed_0 to seed_3;
    // registering a target twice would overwrite its first files.
    int n = 0;
    for (const auto& seed : writer()) {
      std::ofstream out(dir / ("seed_" + std::to_string(n++)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
      if (!out) {
        std::fprintf(stderr, "zukfuzzseeds: cannot write %s\n", dir.c_str());
        return 1;
      }
    }
  }
  return 0;
}
