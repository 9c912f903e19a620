#include "demo/demo_music.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cdimage/cd_image_writer.h"
#include "platform/files.h"

namespace zuk::tools::demo {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;

// Sixteen notes of a quarter second each (MIDI numbers), every note a
// decaying tone with its octave, as 44.1 kHz 16-bit stereo PCM. Four
// seconds exactly, so a loop goes on without a seam.
std::vector<uint8_t> Arpeggio(const std::vector<int>& notes, double brightness) {
  const int perNote = kRate / 4;
  std::vector<uint8_t> pcm;
  pcm.reserve(notes.size() * perNote * 4);
  for (const int note : notes) {
    const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    for (int i = 0; i < perNote; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double envelope = std::exp(-5 * t) * std::min(1.0, t * 200) * std::min(1.0, (perNote - i) / 200.0);
      const double s = (std::sin(2 * kPi * hz * t) + brightness * std::sin(4 * kPi * hz * t)) * envelope * 7000;
      const uint16_t v = static_cast<uint16_t>(static_cast<int16_t>(s));
      for (int channel = 0; channel < 2; ++channel) {
        pcm.push_back(static_cast<uint8_t>(v));
        pcm.push_back(static_cast<uint8_t>(v >> 8));
      }
    }
  }
  return pcm;
}

// C major, F major, G major, C major, each rising.
const std::vector<int> kBgmNotes = {60, 64, 67, 72, 65, 69, 72, 77, 67, 71, 74, 79, 72, 67, 64, 60};
// The CD's track: the same chords an octave down, brighter.
const std::vector<int> kCdNotes = {48, 52, 55, 60, 53, 57, 60, 65, 55, 59, 62, 67, 60, 55, 52, 48};

DemoSound EncodeBgm() {
  const std::vector<uint8_t> pcm = Arpeggio(kBgmNotes, 0.3);
  files::PrivateTempFolder dir("zukdemobgm");
  if (dir.ok()) {
    const std::string raw = dir.path() + "/title.raw", ogg = dir.path() + "/title.ogg";
    // A fixed stream serial: the same game bytes on every run.
    const std::string cmd = "oggenc -Q -r -B 16 -C 2 -R 44100 --raw-endianness 0 -s 1 -q 2 -o '" + ogg + "' '" +
                            raw + "' >/dev/null 2>&1";
    if (files::AtomicWriteFile(raw, pcm) && std::system(cmd.c_str()) == 0)
      if (auto bytes = files::ReadWholeFile(ogg)) return {"title.ogg", std::move(*bytes)};
  }
  return {"title.wav", cdimage::CdWav(pcm)};
}

}  // namespace

const DemoSound& TitleBgm() {
  static const DemoSound bgm = EncodeBgm();
  return bgm;
}

bool WriteDemoCd(const std::string& root, const std::string& markerName, std::string* error) {
  const cdimage::CdImage image =
      cdimage::BuildCdImage("ZUKDEMO", {{"G_" + markerName + ".DAT", {'z'}}}, {Arpeggio(kCdNotes, 0.6)});
  std::string cue;
  if (cdimage::WriteCdImage(image, root, "zukdemo", &cue)) return true;
  if (error) *error = "cannot write the disc image into " + root;
  return false;
}

}  // namespace zuk::tools::demo
