// A small game for the data-file tests, made with the project's own tree
// builder, so each test can have it loose and packed.
#pragma once

#include <random>
#include <string>

#include "packtool/config_writer.h"
#include "packtool/game_tree.h"

namespace zuk::testing {

inline std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// std::mt19937 gives the same sequence on every platform, so equal arguments give equal bytes in
// each run.
inline std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// The repeated sentence makes data that compresses well. The last copy is cut at n bytes, so the
// text may end inside a word.
inline std::vector<uint8_t> TextLike(size_t n) {
  std::vector<uint8_t> out;
  const std::string words = "the road of one picture goes through the loader and the stage ";
  while (out.size() < n) out.insert(out.end(), words.begin(), words.end());
  out.resize(n);
  return out;
}

// Builds the same tree at each call, so a test may change its copy freely. The first value of a
// file is its kind, and the folderN fields name the loose folder of kind N.
inline tools::GameTree FixtureGame() {
  tools::GameTree tree;
  tree.config = tools::NewSystemConfig();
  std::string error;
  const std::pair<const char*, const char*> fields[] = {
      {"stage_width", "800"}, {"stage_height", "600"}, {"title", "Fixture Game"}, {"short_name", "fixture"},
      {"maker", "ZukTest"},   {"folder1", "script"},   {"folder2", "graph"},      {"folder3", "sound"},
      {"folder5", "anime"},   {"folder6", "movie"},    {"folder7", "alpha"},      {"key_text", "abcdefghijklmnop"},
      {"game_id", "0x12345678"},
  };
  for (auto [name, value] : fields) tools::SetConfigField(tree.config, name, value, &error);
  tree.startupText = "Now loading";
  // Storage is left to the builder unless an entry needs a certain form, as the tiny compressed
  // and the plain font entries do.
  auto add = [&](uint8_t kind, std::string name, std::vector<uint8_t> data,
                 tools::EntryStorage storage = tools::EntryStorage::kAuto) {
    tree.files.push_back({kind, std::move(name), std::move(data), storage});
  };
  // The explicit length keeps the leading zero bytes, which would otherwise end the string. It
  // must stay the first file, because tests with their own table remove files.begin().
  add(0, "dissNames.tbl", Bytes(std::string("\0\0\0\4", 4)));
  add(1, "GameInit.bsd", TextLike(5000));
  add(1, "GameMenu.bsd", TextLike(300));
  add(2, "Back.lag", NoiseBytes(7000, 1));            // noise stays plain
  add(2, "CHARA.bmp", TextLike(20000));               // compresses
  add(2, "\x83\x41\x83\x43.lag", TextLike(900));      // katakana name
  add(2, "tiny.lag", Bytes("abc"), tools::EntryStorage::kCompressed);  // stream under 16 bytes
  add(2, "empty.bmp", {});
  add(2, std::string(39, 'n'), TextLike(100));        // the longest name an entry holds
  add(3, "se01.wav", NoiseBytes(3000, 2));
  add(5, "walk.PAN", TextLike(70000));
  add(5, "run.pan", TextLike(1000));
  add(7, "fade.afb", TextLike(4000));
  add(8, "font.ttf", NoiseBytes(2500, 3), tools::EntryStorage::kPlain);
  tree.scrambleBase = {0, 3, 5, 1, 0, 2, 0, 7, 0};
  return tree;
}

}  // namespace zuk::testing
