// Tiny test movies made by the ffmpeg program in a separate process: 64 x 48
// pictures at 25 per second, 0.2 s of red and then 0.2 s of blue, with a
// 440 Hz tone.
#pragma once

#include <cstdlib>
#include <string>

namespace zuk::testing {

enum class ClipKind { Avi, Mpeg };

// Writes the clip to `path`; false when ffmpeg fails.
inline bool MakeClip(const std::string& path, ClipKind kind) {
  const std::string pictures =
      "-f lavfi -i 'color=c=red:s=64x48:r=25:d=0.2[a];color=c=blue:s=64x48:r=25:d=0.2[b];[a][b]concat=n=2:v=1:a=0' ";
  const std::string tone = kind == ClipKind::Avi ? "-f lavfi -i 'sine=f=440:sample_rate=22050:d=0.4' "
                                                 : "-f lavfi -i 'sine=f=440:sample_rate=44100:d=0.4' ";
  const std::string codecs = kind == ClipKind::Avi ? "-c:v mpeg4 -q:v 2 -c:a pcm_s16le -f avi "
                                                   : "-c:v mpeg1video -q:v 2 -c:a mp2 -b:a 64k -f mpeg ";
  const std::string cmd = "ffmpeg -nostdin -v error -y " + pictures + tone + codecs + "-shortest '" + path +
                          "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace zuk::testing
