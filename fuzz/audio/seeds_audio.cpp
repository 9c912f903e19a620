// Seeds of the sound readers: the demo game's own WAVE chime, shorter and
// 8-bit stereo forms of it, and Ogg Vorbis files made from the same kind of
// tone by the oggenc program in a separate process (as the audio tests make
// theirs).
#include <cstdlib>
#include <string>

#include "demo/demo_game.h"
#include "platform/files.h"
#include "seeds.h"

namespace {

std::vector<uint8_t> Chime() {
  for (const auto& f : zuk::tools::DemoGame().files)
    if (f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".wav") == 0) return f.data;
  return {};
}

// Sets a little-endian field of a WAVE header.
void PutLe(std::vector<uint8_t>& v, size_t at, uint32_t x, int n) {
  for (int i = 0; i < n && at + i < v.size(); ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// The chime's first `frames` frames as a complete file.
std::vector<uint8_t> Shortened(std::vector<uint8_t> wav, uint32_t frames) {
  if (wav.size() < 44) return wav;
  wav.resize(44 + 2 * frames);
  PutLe(wav, 4, static_cast<uint32_t>(wav.size() - 8), 4);
  PutLe(wav, 40, 2 * frames, 4);
  return wav;
}

const bool kWave = zuk::fuzz::RegisterSeeds("fuzz_wave_file", [] {
  std::vector<zuk::fuzz::SeedFile> out;
  const std::vector<uint8_t> chime = Chime();
  if (chime.empty()) return out;
  out.push_back(Shortened(chime, 600));
  // The same bytes read as 8-bit stereo: channels 2, block align 2, 8 bits.
  std::vector<uint8_t> stereo = Shortened(chime, 300);
  PutLe(stereo, 22, 2, 2);
  PutLe(stereo, 32, 2, 2);
  PutLe(stereo, 34, 8, 2);
  out.push_back(stereo);
  // A data chunk that claims more than the file holds.
  std::vector<uint8_t> cut = Shortened(chime, 200);
  cut.resize(cut.size() - 100);
  out.push_back(cut);
  return out;
});

const bool kOgg = zuk::fuzz::RegisterSeeds("fuzz_ogg_stream", [] {
  std::vector<zuk::fuzz::SeedFile> out;
  zuk::files::PrivateTempFolder dir("zukoggseeds");
  const std::vector<uint8_t> chime = Chime();
  if (!dir.ok() || chime.size() < 44) return out;
  // The chime's samples as raw PCM, encoded mono and as a stereo stream.
  const std::string raw = dir.path() + "/in.raw";
  const std::vector<uint8_t> pcm(chime.begin() + 44, chime.begin() + 44 + std::min<size_t>(chime.size() - 44, 8000));
  if (!zuk::files::AtomicWriteFile(raw, pcm)) return out;
  for (int channels : {1, 2}) {
    const std::string ogg = dir.path() + "/tone" + std::to_string(channels) + ".ogg";
    const std::string cmd = "oggenc -Q -r -B 16 -C " + std::to_string(channels) +
                            " -R 22050 --raw-endianness 0 -o '" + ogg + "' '" + raw + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) continue;
    if (auto bytes = zuk::files::ReadWholeFile(ogg)) out.push_back(*bytes);
  }
  return out;
});

}  // namespace
