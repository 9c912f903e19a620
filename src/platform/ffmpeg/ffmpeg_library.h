// FFmpeg's libraries, opened with dlopen when the first movie opens rather
// than linked into the engine: they pull in over a hundred shared objects
// whose loading and relocation would otherwise be paid at every start. The
// functions the movie player calls are resolved once into a table; a
// machine without the FFmpeg runtime gets an error at the movie, not a
// failed start. Only this folder's sources and their tests include this
// header (it brings in FFmpeg's headers).
#pragma once

#include <memory>
#include <span>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace zuk::platform {

// Every FFmpeg function the player calls, with the library (index into the
// library list) that defines it.
#define ZUK_FFMPEG_FUNCTIONS(X)                                                                          \
  X(0, av_channel_layout_check) X(0, av_channel_layout_copy) X(0, av_channel_layout_default)             \
  X(0, av_channel_layout_uninit) X(0, av_frame_alloc) X(0, av_frame_free) X(0, av_frame_unref)            \
  X(0, av_free) X(0, av_freep) X(0, av_log_set_level) X(0, av_malloc) X(0, av_rescale) X(0, av_rescale_q) \
  X(0, av_strerror) X(1, swr_alloc_set_opts2) X(1, swr_convert) X(1, swr_free) X(1, swr_get_out_samples) \
  X(1, swr_init) X(2, sws_freeContext) X(2, sws_getCachedContext) X(2, sws_scale)                         \
  X(3, av_packet_alloc) X(3, av_packet_free) X(3, av_packet_unref) X(3, avcodec_alloc_context3)           \
  X(3, avcodec_find_decoder) X(3, avcodec_free_context) X(3, avcodec_open2)                               \
  X(3, avcodec_parameters_to_context) X(3, avcodec_receive_frame) X(3, avcodec_send_packet)               \
  X(4, av_find_best_stream) X(4, av_guess_frame_rate) X(4, av_read_frame) X(4, avformat_alloc_context)    \
  X(4, avformat_close_input) X(4, avformat_find_stream_info) X(4, avformat_open_input)                    \
  X(4, avio_alloc_context) X(4, avio_context_free)

struct FfmpegApi {
#define ZUK_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
  ZUK_FFMPEG_FUNCTIONS(ZUK_FFMPEG_POINTER)
#undef ZUK_FFMPEG_POINTER
};

// The file names of the installed libraries, in the order the table counts
// them (avutil, swresample, swscale, avcodec, avformat), of the major
// versions the engine was built against.
std::span<const std::string> InstalledFfmpegLibraries();

// Opens the five libraries (each by file name, through the loader's search)
// and resolves every function. Null, with the library or function that is
// missing in *error, when one cannot be had; the libraries stay loaded for
// the life of the process.
std::unique_ptr<FfmpegApi> LoadFfmpegApi(std::span<const std::string> libraries, std::string* error);

// The installed libraries, loaded at the first call; every later call
// gives the same table, or the same error.
const FfmpegApi* InstalledFfmpeg(std::string* error);

}  // namespace zuk::platform
