// The demo's title music, in two forms: an audio track of the demo's game
// CD (written beside the game as the disc image "zukdemo.cue" and
// "zukdemo.bin": a data track with the game's marker, then the music as
// track 2) and an Ogg Vorbis BGM that plays when no CD track does. A player
// plays from the image by setting the game's "CD_Alias" to "zukdemo.cue".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuk::tools::demo {

// The disc image's CUE sheet, relative to the game folder.
inline constexpr char kDemoCdCue[] = "zukdemo.cue";

struct DemoSound {
  std::string file;  // "title.ogg", or "title.wav" when no Ogg encoder runs
  std::vector<uint8_t> bytes;
};

// The BGM "title": a rising arpeggio of four seconds that loops. Encoded
// once per process by the Ogg encoder of vorbis-tools ("oggenc"); without
// it the same music as a WAVE file.
const DemoSound& TitleBgm();

// Writes the disc image into `root`; false with a reason in *error.
bool WriteDemoCd(const std::string& root, const std::string& markerName, std::string* error);

}  // namespace zuk::tools::demo
