// zukpack: packs a loose game tree into an archive, lists an archive, and
// unpacks one back into a loose tree.
//
//   zukpack [--keys FILE] create TOPDIR ARCHIVE
//   zukpack [--keys FILE] list ARCHIVE
//   zukpack [--keys FILE] extract ARCHIVE OUTDIR   (writes OUTDIR/Top, OUTDIR/Ex_data)
#include <cstdio>
#include <string>
#include <vector>

#include "archive/format_keys.h"
#include "archive/pack_archive.h"
#include "base/cp932.h"
#include "packtool/game_tree.h"
#include "platform/files.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zukpack [--keys FILE] create TOPDIR ARCHIVE\n"
               "       zukpack [--keys FILE] list ARCHIVE\n"
               "       zukpack [--keys FILE] extract ARCHIVE OUTDIR\n"
               "extract writes OUTDIR/Top (and OUTDIR/Ex_data for kind-8 files).\n");
  return 2;
}

// Archive names are Shift-JIS. One that does not convert is shown with its raw bytes, so the
// listing still has a row for it.
std::string Shown(const std::string& cp932) {
  auto utf8 = zuk::cp932::ToUtf8(cp932);
  return utf8 ? *utf8 : cp932;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  zuk::FormatKeys keys = zuk::DefaultFormatKeys();
  // Accepted only as the first argument. Removing the pair puts the verb at args[0], so the
  // argument counts tested below are the same with and without --keys.
  if (args.size() >= 2 && args[0] == "--keys") {
    std::string error;
    auto loaded = zuk::LoadFormatKeys(args[1], &error);
    if (!loaded) {
      std::fprintf(stderr, "zukpack: %s\n", error.c_str());
      return 1;
    }
    keys = *loaded;
    args.erase(args.begin(), args.begin() + 2);
  }
  // Has to come before args[0] is bound to a reference, as "--keys FILE" alone leaves the list
  // empty.
  if (args.empty()) return Usage();
  std::string error;
  const std::string& verb = args[0];
  // Each verb is matched together with its argument count. A known verb with the wrong count, such
  // as "create" with one path, falls through every case to the Usage() at the end and returns 2.
  if (verb == "create" && args.size() == 3) {
    // The files are listed, then read, packed and written one at a time.
    auto tree = zuk::tools::ReadLooseTree(args[1], keys, &error, true);
    // Writing starts only if the tree was read, so `error` holds the reason of whichever step
    // failed.
    if (!tree || !zuk::tools::WriteArchiveFile(*tree, keys, args[2], &error)) {
      std::fprintf(stderr, "zukpack: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %zu files, %lld bytes\n", args[2].c_str(), tree->files.size(),
                static_cast<long long>(zuk::files::FileSize(args[2])));
    return 0;
  }
  if (verb == "list" && args.size() == 2) {
    const auto dir = zuk::ReadPackDirectory(args[1], keys);
    if (!dir) {
      std::fprintf(stderr, "zukpack: %s: not a readable archive (damaged, or written with other format keys)\n",
                   args[1].c_str());
      return 1;
    }
    // A kind without a table is skipped, while a table that is present but empty is still listed,
    // as "0 entries".
    for (int kind = 0; kind < zuk::kPackKinds; ++kind) {
      const auto& t = dir->tables[kind];
      if (!t.present) continue;
      std::printf("kind %d: %zu entries\n", kind, t.entries.size());
      // Any nonzero flags value counts as compressed. The sizes are those in the directory; no
      // entry is unpacked to list it.
      for (const auto& e : t.entries)
        std::printf("  %-40s %10u stored %10u unpacked  %s\n", Shown(e.name).c_str(), e.storedSize, e.unpackedSize,
                    e.flags ? "compressed" : "plain");
    }
    return 0;
  }
  if (verb == "extract" && args.size() == 3) {
    size_t count = 0;
    if (!zuk::tools::ExtractArchive(args[1], args[2], keys, &count, &error)) {
      std::fprintf(stderr, "zukpack: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %zu files\n", args[2].c_str(), count);
    return 0;
  }
  return Usage();
}
