// Opens arbitrary bytes as a movie through the player's own I/O callbacks:
// from bytes in memory, or (first byte odd) from a window in the middle of
// a larger file, so the callbacks must keep every read and seek inside it.
// An opened movie plays briefly, is rewound and closed.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_files.h"
#include "platform/ffmpeg/ffmpeg_movie_player.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static zuk::files::PrivateTempFolder dir("zukfuzzmovie");
  zuk::platform::FfmpegMoviePlayer player;
  std::string error;
  bool open;
  if (data[0] & 1) {
    // 16 bytes of other data on each side of the movie's window.
    std::vector<uint8_t> file(16, 0xEE);
    file.insert(file.end(), data + 1, data + size);
    file.insert(file.end(), 16, 0xEE);
    const std::string path = dir.path() + "/pack.bin";
    if (!zuk::fuzz::WritePlainFile(path, file.data(), file.size())) return 0;
    open = player.Open(path, 16, static_cast<int64_t>(size - 1), &error);
  } else {
    open = player.OpenBytes(std::vector<uint8_t>(data + 1, data + size), &error);
  }
  if (!open) return 0;
  player.VideoSize();
  player.Play();
  zuk::platform::MovieFrame frame;
  for (int i = 0; i < 5; ++i) {
    player.TakeFrame(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  player.Rewind();
  player.TakeFrame(frame);
  player.Close();
  return 0;
}
