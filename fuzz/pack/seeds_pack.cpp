// Seeds of the archive and Config.bin fuzz targets, made with the pack writer.
#include "archive/zuk_file.h"
#include "archive/lzss.h"
#include "packtool/config_writer.h"
#include "packtool/game_tree.h"
#include "seeds.h"

namespace {

// The small game behind both the archive and the config seeds. Its files use kinds 1, 2 and 8 and
// mix plain with compressed storage, including a compressed entry of a single byte.
zuk::tools::GameTree SmallGame(bool packBlocks) {
  zuk::tools::GameTree tree;
  tree.config = zuk::tools::NewSystemConfig();
  std::string error;
  zuk::tools::SetConfigField(tree.config, "title", "Seed", &error);
  zuk::tools::SetConfigField(tree.config, "folder2", "graph", &error);
  zuk::tools::SetConfigField(tree.config, "key_text", "key", &error);
  tree.packBlocks = packBlocks;
  tree.startupText = "seed";
  std::vector<uint8_t> text(300);
  // Repeats six letters 50 times to fill the 300 bytes, which gives the compressor matches to
  // find.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>("abcabd"[i % 6]);
  tree.files.push_back({1, "GameInit.bsd", text, zuk::tools::EntryStorage::kCompressed});
  tree.files.push_back({2, "a.lag", {1, 2, 3, 4, 5}, zuk::tools::EntryStorage::kPlain});
  tree.files.push_back({2, "b.lag", {9}, zuk::tools::EntryStorage::kCompressed});
  tree.files.push_back({8, "f.ttf", {7, 7, 7}, zuk::tools::EntryStorage::kPlain});
  return tree;
}

const bool kArchiveSeeds = zuk::fuzz::RegisterSeeds("fuzz_pack_archive", [] {
  std::vector<zuk::fuzz::SeedFile> out;
  // One archive for each setting of packBlocks; a build that fails adds no seed.
  for (bool pack : {false, true}) {
    std::string error;
    if (auto a = zuk::tools::BuildArchive(SmallGame(pack), zuk::DefaultFormatKeys(), &error)) out.push_back(*a);
  }
  return out;
});

const bool kEntrySeeds = zuk::fuzz::RegisterSeeds("fuzz_pack_entry", [] {
  std::vector<uint8_t> plain(60);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i % 7);
  std::vector<zuk::fuzz::SeedFile> out;
  for (uint8_t n : {1, 4, 8}) {
    auto stored = zuk::tools::StoreCompressedEntry(zuk::LzssEncode(plain), n, 0, zuk::DefaultFormatKeys());
    // The target computes the filler position as 1 + first byte % 8, so n - 1 restores n: 8 is
    // stored as 7, and 1 + 7 gives 8 again. The second byte claims an unpacked size of 0 x 97 = 0.
    zuk::fuzz::SeedFile seed = {static_cast<uint8_t>(n - 1), 0};
    seed.insert(seed.end(), stored.begin(), stored.end());
    out.push_back(seed);
  }
  return out;
});

const bool kConfigSeeds = zuk::fuzz::RegisterSeeds("fuzz_config", [] {
  std::string error;
  auto c = SmallGame(false).config;
  // Adds a font name, which SmallGame leaves unset, to the config being written.
  zuk::tools::SetConfigField(c, "font0", "a.ttf", &error);
  auto bytes = zuk::tools::WriteConfigBin(c, zuk::DefaultFormatKeys(), &error);
  return std::vector<zuk::fuzz::SeedFile>{zuk::fuzz::SeedFile(bytes->begin(), bytes->end())};
});

}  // namespace

namespace {

// Loose-tree lookups: the sample's own picture folder and its files, a
// nested name, names in other cases and a name with a folder.
const bool kLooseSeeds = zuk::fuzz::RegisterSeeds("fuzz_loose_tree", [] {
  // In each input the first line names the picture folder and the others are looked up. The target
  // tries three kinds per name and carries on from there, so order matters: in the first input
  // "bg.bmp" meets kinds 0 to 2, "CHARA.BMP" 3 to 5, "chara_m.bmp" 6 to 8 and "GameInit.bsd" 9 to
  // 11.
  const std::string lines[] = {"graph\nbg.bmp\nCHARA.BMP\nchara_m.bmp\nGameInit.bsd\n",
                               "graph\n..\nbg.bmp\\x\n\x83\x5C.bmp\npatterns\n", "GRAPH\\\nBG.BMP\n"};
  std::vector<zuk::fuzz::SeedFile> out;
  for (const auto& l : lines) out.emplace_back(l.begin(), l.end());
  return out;
});

}  // namespace
