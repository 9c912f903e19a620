// Seeds of the start-up and typing-game readers: question files laid out as
// the typing tests make them, format-key files, and the sample game's
// "Splash.msg" and a logo made by the picture writer.
#include <cstring>
#include <string>

#include "lagtool/bmp_writer.h"
#include "seeds.h"

namespace {

// Lays out a header (48 bytes for version 2, else 20), a 12-byte block with the question count,
// one 4-byte entry per question, then the NUL-terminated texts. Count, offset and length get one
// byte each, so a question whose texts start past byte 255 would have its offset wrapped.
zuk::fuzz::SeedFile QuestionFile(const std::vector<std::pair<std::string, std::string>>& qs, uint8_t version) {
  std::vector<uint8_t> f(version == 2 ? 48 : 20, 0);
  std::memcpy(f.data(), "--SCR--", 7);
  f[7] = version;
  const size_t t = f.size();
  f.resize(t + 12 + 4 * qs.size(), 0);
  f[t + 7] = static_cast<uint8_t>(qs.size());
  std::string texts;
  for (size_t i = 0; i < qs.size(); ++i) {
    const size_t e = t + 12 + 4 * i;
    // Offsets count from the start of the texts: "abc" with "ABC", "x" alone, then a two-byte
    // reading give offsets 0, 8, 10 and lengths 4, 2, 3, NUL included.
    f[e + 1] = static_cast<uint8_t>(texts.size());
    f[e + 2] = static_cast<uint8_t>(qs[i].first.size() + 1);
    f[e + 3] = qs[i].second.empty() ? 0 : 1;
    texts += qs[i].first + '\0';
    if (!qs[i].second.empty()) texts += qs[i].second + '\0';
  }
  f.insert(f.end(), texts.begin(), texts.end());
  return f;
}

zuk::fuzz::SeedFile Text(const std::string& s) { return zuk::fuzz::SeedFile(s.begin(), s.end()); }

const bool kQuestions = zuk::fuzz::RegisterSeeds("fuzz_typing_questions", [] {
  return std::vector<zuk::fuzz::SeedFile>{
      QuestionFile({{"\x83\x4A", "Ka"}, {"\x83\x4C", ""}}, 1),
      QuestionFile({{"abc", "ABC"}, {"x", ""}, {"\x82\xA0", "a"}}, 2),
  };
});

// The second file writes check_constant in decimal: 305419896 equals the first file's 0x12345678.
const bool kKeys = zuk::fuzz::RegisterSeeds("fuzz_format_keys", [] {
  return std::vector<zuk::fuzz::SeedFile>{
      Text("# game keys\ncheck_order = 1 0 3 2\ncheck_constant = 0x12345678\nentry_key = 0a0b0c0d\n"
           "config_key_text = Some Key Text\n"),
      Text("check_constant = 305419896\n"),
  };
});

const bool kSplash = zuk::fuzz::RegisterSeeds("fuzz_splash", [] {
  std::vector<zuk::fuzz::SeedFile> out;
  // The leading zero byte makes the target write the rest as "Splash.msg"; 1 and 2 below pick the
  // logo and its mask.
  out.push_back(Text(std::string(1, '\0') + "Sample"));
  out.push_back(Text(std::string(1, '\0') + "\x83\x56\x83\x58\x83\x65\x83\x80"));
  zuk::Picture logo;
  logo.width = 8;
  logo.height = 4;
  logo.bitsPerPixel = 24;
  // 8 pixels of 3 bytes, already a multiple of 4.
  logo.stride = 24;
  logo.pixels.assign(logo.stride * 4, 0x80);
  for (uint8_t which : {1, 2}) {
    zuk::fuzz::SeedFile seed = {which};
    const auto bmp = zuk::lagtool::WriteBmp(logo);
    seed.insert(seed.end(), bmp.begin(), bmp.end());
    out.push_back(seed);
  }
  return out;
});

const bool kPatch = zuk::fuzz::RegisterSeeds("fuzz_patch_file", [] {
  std::vector<uint8_t> patch(80, 0);
  patch[59] = 80;  // the big-endian total size at 56
  std::vector<uint8_t> shortOne(64, 0);
  // Claims 90 bytes while holding 64, unlike the first, whose size field matches its length.
  shortOne[59] = 90;
  return std::vector<zuk::fuzz::SeedFile>{patch, shortOne};
});

const bool kVariableList = zuk::fuzz::RegisterSeeds("fuzz_variable_list", [] {
  // Byte 0 odd: a value table; even: a script with 5 locals, 2 named.
  zuk::fuzz::SeedFile table = Text(std::string(1, '\1') + "hp\r\nmp\r\n\r\nscore\r\n");
  zuk::fuzz::SeedFile script(1 + 20 + 4, 0);
  std::memcpy(script.data() + 1, "--SCR--", 7);
  script[1 + 7] = 1;
  script[1 + 15] = 5;  // locals
  // The explicit length keeps the embedded NULs; without it the string would end after "hp".
  const std::string names("hp\0mp\0", 6);
  script[1 + 23] = static_cast<uint8_t>(names.size());
  script.insert(script.end(), names.begin(), names.end());
  return std::vector<zuk::fuzz::SeedFile>{table, script};
});

}  // namespace
