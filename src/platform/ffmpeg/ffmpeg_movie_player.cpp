/*
 * Plays a movie with one decoding thread per opened movie. Start builds a Decoder over the
 * MovieBytes and launches Run, which reads packets, queues timed BGRA pictures in frames and feeds
 * converted sound into a ring buffer in the mixer. The window thread polls TakeFrame and
 * TakeEndNotice against a steady clock that Play and Pause control. The mutex guards frames,
 * decodedAll and lastEndMs; the decoder and the ring counts belong to the thread while it runs, so
 * it must be joined before they are reset or freed.
 */
#include "platform/ffmpeg/ffmpeg_movie_player.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/ffmpeg/ffmpeg_library.h"

namespace zuk::platform {
namespace {

constexpr int kIoBufferSize = 32 * 1024;
// Bounds the memory held by waiting pictures; at 25 pictures a second, six of them are 240 ms of
// lead.
constexpr size_t kMaxQueuedFrames = 6;
// Pictures beyond this are refused: damaged headers must not make the
// player allocate without bound.
constexpr int kMaxPictureSide = 4096;
constexpr uint32_t kRingSeconds = 2;

std::string AvError(const FfmpegApi& ff, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ff.av_strerror(code, text, sizeof text);
  return text;
}

// The bytes of one movie: a window of a file or bytes in memory. Reads and
// seeks never leave the window; positions are counted from its start.
class MovieBytes {
 public:
  ~MovieBytes() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool OpenFile(const std::string& path, int64_t offset, int64_t size, std::string* error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return Fail(error, "cannot open " + path);
    const off_t length = ::lseek(fd_, 0, SEEK_END);
    if (length < 0 || offset < 0 || size < 0 || offset > length) return Fail(error, "no such bytes in " + path);
    // Size 0 means up to the end of the file: offset 200 in a file of 1000 bytes gives 800.
    if (size == 0) size = length - offset;
    // Compared by subtraction, since offset + size could overflow.
    if (size > length - offset) return Fail(error, "the movie runs past the end of " + path);
    start_ = offset;
    size_ = size;
    return true;
  }
  void UseBytes(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    size_ = static_cast<int64_t>(bytes_.size());
  }
  int64_t size() const { return size_; }
  void Rewind() { position_ = 0; }

  int Read(uint8_t* out, int n) {
    const int64_t left = size_ - position_;
    const int64_t want = std::min<int64_t>(n, left);
    // The end is reported as AVERROR_EOF, because FFmpeg's read callbacks must not return 0 for
    // it.
    if (want <= 0) return AVERROR_EOF;
    int64_t got = want;
    if (fd_ >= 0) {
      // pread takes an explicit position, so position_ is the only cursor and memory and file
      // sources behave alike. A short read is fine: the caller gets the count and asks again.
      const ssize_t r = ::pread(fd_, out, static_cast<size_t>(want), start_ + position_);
      if (r < 0) return AVERROR(EIO);
      if (r == 0) return AVERROR_EOF;
      got = r;
    } else {
      std::memcpy(out, bytes_.data() + position_, static_cast<size_t>(want));
    }
    position_ += got;
    return static_cast<int>(got);
  }
  int64_t Seek(int64_t offset, int whence) {
    // FFmpeg uses this flag to ask for the size; the position must not move.
    if (whence & AVSEEK_SIZE) return size_;
    whence &= ~AVSEEK_FORCE;
    int64_t p = 0;
    switch (whence) {
      case SEEK_SET: p = offset; break;
      case SEEK_CUR: p = position_ + offset; break;
      case SEEK_END: p = size_ + offset; break;
      default: return AVERROR(EINVAL);
    }
    // The position just past the last byte is allowed, and the next Read there reports the end.
    if (p < 0 || p > size_) return AVERROR(EINVAL);
    position_ = p;
    return p;
  }

  // FFmpeg calls back through plain C pointers; opaque is the MovieBytes given to
  // avio_alloc_context, which therefore has to outlive the decoder.
  static int ReadThunk(void* opaque, uint8_t* buf, int n) { return static_cast<MovieBytes*>(opaque)->Read(buf, n); }
  static int64_t SeekThunk(void* opaque, int64_t offset, int whence) {
    return static_cast<MovieBytes*>(opaque)->Seek(offset, whence);
  }

 private:
  static bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
  }
  int fd_ = -1;
  std::vector<uint8_t> bytes_;
  int64_t start_ = 0;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

// Demuxer and decoders over one MovieBytes; freed together.
struct Decoder {
  explicit Decoder(const FfmpegApi& api) : ff(api) {}
  const FfmpegApi& ff;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  int videoStream = -1;
  int audioStream = -1;
  AVRational videoTimeBase{1, 1000};
  int64_t videoStart = 0;
  int64_t nextTimeMs = 0;
  // Used when the stream names no frame rate: 40 ms is 25 pictures a second.
  int64_t frameMs = 40;

  // Also cleans up after an Open that failed halfway, so members may still be null. The demuxer
  // goes before the I/O context it reads through. With custom I/O, closing the format leaves that
  // context to its owner, and its buffer is freed through io->buffer because FFmpeg may have
  // replaced the one first allocated.
  ~Decoder() {
    ff.sws_freeContext(scaler);
    ff.swr_free(&resampler);
    ff.avcodec_free_context(&video);
    ff.avcodec_free_context(&audio);
    if (format) ff.avformat_close_input(&format);
    if (io) {
      ff.av_freep(&io->buffer);
      ff.avio_context_free(&io);
    }
  }

  AVCodecContext* OpenCodec(AVStream* s, std::string* error) {
    const AVCodec* codec = ff.avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec) {
      if (error) *error = "no decoder for the movie's stream";
      return nullptr;
    }
    AVCodecContext* c = ff.avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    int r = ff.avcodec_parameters_to_context(c, s->codecpar);
    if (r >= 0) r = ff.avcodec_open2(c, codec, nullptr);
    if (r < 0) {
      if (error) *error = "the decoder does not open: " + AvError(ff, r);
      // Sets c to null as well, so the return below reports the failure.
      ff.avcodec_free_context(&c);
    }
    return c;
  }

  // On failure it just returns false; what was already created stays in the members for the
  // destructor. A failing picture stream fails the movie, whereas a failing sound stream only
  // makes it silent.
  bool Open(MovieBytes& bytes, uint32_t audioRate, std::string* error) {
    auto* buffer = static_cast<uint8_t*>(ff.av_malloc(kIoBufferSize));
    if (!buffer) return false;
    io = ff.avio_alloc_context(buffer, kIoBufferSize, 0, &bytes, &MovieBytes::ReadThunk, nullptr,
                            &MovieBytes::SeekThunk);
    if (!io) {
      // Until the context exists nobody else owns the buffer; from then on the destructor frees it
      // through io.
      ff.av_free(buffer);
      return false;
    }
    format = ff.avformat_alloc_context();
    if (!format) return false;
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    int r = ff.avformat_open_input(&format, nullptr, nullptr, nullptr);
    if (r < 0) {
      format = nullptr;  // freed by the failed open
      if (error) *error = "not a movie: " + AvError(ff, r);
      return false;
    }
    r = ff.avformat_find_stream_info(format, nullptr);
    if (r < 0) {
      if (error) *error = "the movie's streams cannot be read: " + AvError(ff, r);
      return false;
    }
    videoStream = ff.av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream < 0) {
      if (error) *error = "the movie has no picture stream";
      return false;
    }
    AVStream* vs = format->streams[videoStream];
    if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0 || vs->codecpar->width > kMaxPictureSide ||
        vs->codecpar->height > kMaxPictureSide) {
      if (error) *error = "the movie's picture size is not usable";
      return false;
    }
    video = OpenCodec(vs, error);
    if (!video) return false;
    videoTimeBase = vs->time_base;
    // Streams may start at a time other than 0; the start is subtracted later so that the first
    // picture falls at about 0 ms.
    videoStart = vs->start_time == AV_NOPTS_VALUE ? 0 : vs->start_time;
    const AVRational rate = ff.av_guess_frame_rate(format, vs, nullptr);
    // The duration of one picture is 1000 * den / num: 25/1 gives 40 ms and 30000/1001 gives 33
    // ms. The lower bound of 1 keeps time moving for extreme rates.
    if (rate.num > 0 && rate.den > 0) frameMs = std::max<int64_t>(1, ff.av_rescale(1000, rate.den, rate.num));

    // Rate 0 means there is no open sound device, so the sound stream is not even looked for.
    if (audioRate != 0) {
      audioStream = ff.av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoStream, nullptr, 0);
      if (audioStream >= 0) audio = OpenCodec(format->streams[audioStream], nullptr);
      if (audio) {
        AVChannelLayout in{};
        // A missing or invalid channel layout is replaced by the default one for the channel
        // count, since the resampler needs a definite input layout.
        if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || ff.av_channel_layout_check(&audio->ch_layout) == 0)
          ff.av_channel_layout_default(&in, std::max(1, audio->ch_layout.nb_channels));
        else
          ff.av_channel_layout_copy(&in, &audio->ch_layout);
        // Output is 16-bit stereo at the device rate, 4 bytes per sample frame; the ring's format
        // and the byte arithmetic in Impl rely on this.
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        if (ff.swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, static_cast<int>(audioRate), &in,
                                audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
            ff.swr_init(resampler) < 0) {
          ff.swr_free(&resampler);
          ff.avcodec_free_context(&audio);
        }
        ff.av_channel_layout_uninit(&in);
      }
      // Stream indices start at 0, so -1 makes Run skip sound packets.
      if (!audio) audioStream = -1;
    }
    return true;
  }
};

}  // namespace

struct FfmpegMoviePlayer::Impl {
  Mixer* mixer = nullptr;
  FfmpegLoader load = &InstalledFfmpeg;
  const FfmpegApi* ff = nullptr;  // from the first open on
  std::unique_ptr<MovieBytes> bytes;
  std::unique_ptr<Decoder> decoder;
  bool open = false;
  Size size{};

  // Shared with the decoding thread.
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<MovieFrame> frames;
  bool decodedAll = false;
  // When the last queued picture has been shown for its full duration; the movie does not end
  // before this.
  int64_t lastEndMs = 0;
  std::atomic<bool> stop{false};
  std::thread thread;

  // Window thread: the play clock.
  bool playing = false;
  bool paused = false;
  bool endNotice = false;
  // Movie time gathered up to the last pause or stop; while playing, the time since startedAt is
  // added to it.
  int64_t baseMs = 0;
  std::chrono::steady_clock::time_point startedAt{};

  // Sound: the ring in the mixer; the counts are the thread's.
  SoundBufferId ring = 0;
  uint32_t ringBytes = 0;
  int32_t volume = 0;  // the ring's volume, kept for the next movie
  // Byte counts since the last reset that do not wrap; the place in the ring is the count modulo
  // ringBytes. Sound is valid up to written and silence from there up to silencedTo.
  uint64_t written = 0, played = 0, silencedTo = 0;
  uint32_t lastCursor = 0;
  std::vector<uint8_t> pendingPcm;

  int64_t NowMs() const {
    if (!playing || paused) return baseMs;
    return baseMs +
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startedAt).count();
  }

  // Joins the thread, after which the decoder and the ring counts may be touched. The thread's
  // waits are timed, so it notices stop even if it misses the notification. The flag is cleared at
  // the end so that the next thread can run.
  void StopThread() {
    stop = true;
    wake.notify_all();
    if (thread.joinable()) thread.join();
    stop = false;
  }

  void ResetRing() {
    written = played = silencedTo = 0;
    lastCursor = 0;
    pendingPcm.clear();
    if (!ring) return;
    mixer->Stop(ring);
    mixer->SetPosition(ring, 0);
    // Old sound would otherwise be heard when the ring plays again from position 0.
    mixer->Fill(ring, 0, 0, ringBytes);
  }

  // Builds the decoder from the start of the bytes and starts the thread;
  // the libraries are loaded at the first movie.
  bool Start(std::string* error) {
    // The previous thread must be joined by now. The old decoder goes before the bytes are
    // rewound, because it reads through them.
    decoder.reset();
    if (!ff) ff = load(error);
    if (!ff) return false;
    bytes->Rewind();
    auto d = std::make_unique<Decoder>(*ff);
    const uint32_t rate = mixer && mixer->IsOpen() ? mixer->deviceRate() : 0;
    if (!d->Open(*bytes, rate, error)) return false;
    decoder = std::move(d);
    {
      std::lock_guard<std::mutex> lock(mutex);
      frames.clear();
      decodedAll = false;
      lastEndMs = 0;
    }
    ResetRing();
    // A ring left from before a Rewind is reused. At 44100 Hz it holds 44100 * 4 * 2 = 352800
    // bytes, two seconds.
    if (decoder->audio && !ring && rate != 0) {
      ringBytes = rate * 4 * kRingSeconds;
      ring = mixer->CreateBuffer(PcmFormat(2, rate, 16), ringBytes);
      if (ring) mixer->SetVolume(ring, volume);
    }
    playing = paused = endNotice = false;
    baseMs = 0;
    // Started last, when all shared state is reset. Decoding begins here and not at Play, so the
    // first pictures and sound are ready in advance.
    thread = std::thread([this] { Run(); });
    return true;
  }

  void Shutdown() {
    // First, since the thread uses both the decoder and the ring.
    StopThread();
    decoder.reset();
    if (ring) mixer->DestroyBuffer(ring);
    ring = 0;
    std::lock_guard<std::mutex> lock(mutex);
    frames.clear();
  }

  // --- The decoding thread ------------------------------------------------

  void PumpSound() {
    if (!ring) return;
    uint32_t cursor = 0;
    if (!mixer->GetPosition(ring, &cursor, nullptr)) return;
    // The cursor wraps, so the advance is taken modulo the ring: with 352800 bytes, going from
    // 352000 to 400 means 1200 bytes played. This holds only if less than a whole ring plays
    // between two calls, which is why the thread's waits are short.
    played += (cursor + ringBytes - lastCursor) % ringBytes;
    lastCursor = cursor;
    // Behind the cursor (the thread was late): what was missed is skipped.
    if (written < played) written = played;
    silencedTo = std::max(silencedTo, written);
    // Stopping one sample frame short of a full lap keeps a full ring distinct from an empty one.
    const uint64_t limit = played + ringBytes - 4;  // never reach the cursor itself
    uint64_t n = std::min<uint64_t>(limit - written, pendingPcm.size());
    // Whole sample frames only, so left and right samples stay paired; a remainder waits for the
    // next call.
    n -= n % 4;
    uint64_t done = 0;
    while (done < n) {
      const uint32_t at = static_cast<uint32_t>((written + done) % ringBytes);
      // A piece ends at the ring's end and the rest continues at 0: 2000 bytes at 352000 become
      // 800 there and 1200 at the start.
      const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(n - done, ringBytes - at));
      mixer->Write(ring, at, pendingPcm.data() + done, piece);
      done += piece;
    }
    pendingPcm.erase(pendingPcm.begin(), pendingPcm.begin() + static_cast<std::ptrdiff_t>(n));
    written += n;
    // What lies ahead of the sound is silence, so a late thread or the end
    // of the movie never replays old sound.
    silencedTo = std::max(silencedTo, written);
    // Only the part not yet silenced is filled. The next call writes new sound over this silence,
    // starting at written.
    while (silencedTo < limit) {
      const uint32_t at = static_cast<uint32_t>(silencedTo % ringBytes);
      const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(limit - silencedTo, ringBytes - at));
      mixer->Fill(ring, at, 0, piece);
      silencedTo += piece;
    }
  }

  void TakeAudioFrame(AVFrame* f) {
    Decoder& d = *decoder;
    // An upper bound that includes samples held back inside the resampler; the conversion may
    // return fewer.
    const int outSamples = ff->swr_get_out_samples(d.resampler, f->nb_samples);
    if (outSamples <= 0) return;
    std::vector<uint8_t> out(static_cast<size_t>(outSamples) * 4);
    uint8_t* planes[1] = {out.data()};
    const int got = ff->swr_convert(d.resampler, planes, outSamples, const_cast<const uint8_t**>(f->extended_data),
                                f->nb_samples);
    if (got > 0) pendingPcm.insert(pendingPcm.end(), out.begin(), out.begin() + got * 4);
  }

  void TakeVideoFrame(AVFrame* f) {
    Decoder& d = *decoder;
    // The size can change in mid-stream, so the check on the header is not enough.
    if (f->width <= 0 || f->height <= 0 || f->width > kMaxPictureSide || f->height > kMaxPictureSide) return;
    // Returns the same scaler while size and format stay the same and makes a new one when they
    // change.
    d.scaler = ff->sws_getCachedContext(d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                    f->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) return;
    MovieFrame m;
    m.width = f->width;
    m.height = f->height;
    m.bgra.resize(static_cast<size_t>(f->width) * f->height * 4);
    uint8_t* dst[4] = {m.bgra.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {f->width * 4, 0, 0, 0};
    if (ff->sws_scale(d.scaler, f->data, f->linesize, 0, f->height, dst, dstStride) != f->height) return;
    const int64_t pts = f->best_effort_timestamp;
    // Ticks of the stream become milliseconds from its start: with a time base of 1/90000 and a
    // start of 9000, a timestamp of 18000 gives 100 ms. A picture without a timestamp follows
    // directly on the one before.
    m.timeMs = pts == AV_NOPTS_VALUE ? d.nextTimeMs
                                     : ff->av_rescale_q(pts - d.videoStart, d.videoTimeBase, AVRational{1, 1000});
    m.timeMs = std::max<int64_t>(0, m.timeMs);
    d.nextTimeMs = m.timeMs + d.frameMs;
    std::unique_lock<std::mutex> lock(mutex);
    // The queue is short: wait for the window thread, feeding the sound.
    while (frames.size() >= kMaxQueuedFrames && !stop) {
      // Released during the mixer calls so that TakeFrame is not held up by them.
      lock.unlock();
      PumpSound();
      lock.lock();
      // Timed, so the sound is still fed when no picture is taken, as during a pause.
      wake.wait_for(lock, std::chrono::milliseconds(5));
    }
    lastEndMs = std::max(lastEndMs, d.nextTimeMs);
    // When stop ends the wait, the picture is queued beyond the limit; Start or Shutdown clears
    // the queue after the join.
    frames.push_back(std::move(m));
  }

  void Drain(AVCodecContext* c, AVFrame* f, bool video) {
    // One packet may give no picture, one or several. A negative result covers needing more input,
    // the end and errors alike, and ends the loop in each case.
    while (!stop && ff->avcodec_receive_frame(c, f) >= 0) {
      if (video) TakeVideoFrame(f);
      else TakeAudioFrame(f);
      ff->av_frame_unref(f);
    }
  }

  void Run() {
    Decoder& d = *decoder;
    AVPacket* packet = ff->av_packet_alloc();
    AVFrame* frame = ff->av_frame_alloc();
    if (packet && frame) {
      while (!stop) {
        PumpSound();
        // Holds back reading while more than a ring of sound is pending, so that sound does not
        // pile up in memory. A movie without a sound stream has nothing pending and does not wait
        // here.
        if (pendingPcm.size() > static_cast<size_t>(ringBytes)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          continue;
        }
        const int r = ff->av_read_frame(d.format, packet);
        if (r < 0) break;  // the end, or bytes that cannot be read: play what was decoded
        if (packet->stream_index == d.videoStream) {
          // A packet the decoder refuses is skipped, and decoding goes on with the next one.
          if (ff->avcodec_send_packet(d.video, packet) >= 0) Drain(d.video, frame, true);
        } else if (packet->stream_index == d.audioStream) {
          if (ff->avcodec_send_packet(d.audio, packet) >= 0) Drain(d.audio, frame, false);
        }
        ff->av_packet_unref(packet);
      }
      if (!stop) {
        // A null packet tells the decoder that the input is over, so it gives out the pictures it
        // still holds for reordering.
        ff->avcodec_send_packet(d.video, nullptr);
        Drain(d.video, frame, true);
        if (d.audio) {
          ff->avcodec_send_packet(d.audio, nullptr);
          Drain(d.audio, frame, false);
        }
      }
    }
    ff->av_packet_free(&packet);
    ff->av_frame_free(&frame);
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Also reached when the packet or frame could not be allocated; the queue is then empty and
      // the movie ends as soon as it plays.
      decodedAll = true;
    }
    // Keep the sound fed (and silence ahead of it) until the player stops.
    while (!stop) {
      PumpSound();
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait_for(lock, std::chrono::milliseconds(10));
    }
  }
};

FfmpegMoviePlayer::FfmpegMoviePlayer(Mixer* mixer, FfmpegLoader load) : impl_(std::make_unique<Impl>()) {
  impl_->mixer = mixer;
  // Only stored here; the first Start calls it, so creating a player loads no library.
  impl_->load = load;
}

FfmpegMoviePlayer::~FfmpegMoviePlayer() { Close(); }

bool FfmpegMoviePlayer::Open(const std::string& path, int64_t offset, int64_t size, std::string* error) {
  // A player holds one movie at a time, so the old thread and decoder must be gone before bytes is
  // replaced.
  Close();
  impl_->bytes = std::make_unique<MovieBytes>();
  if (!impl_->bytes->OpenFile(path, offset, size, error)) {
    impl_->bytes.reset();
    return false;
  }
  if (!impl_->Start(error)) {
    Close();
    return false;
  }
  impl_->open = true;
  impl_->size = Size{impl_->decoder->video->width, impl_->decoder->video->height};
  return true;
}

bool FfmpegMoviePlayer::OpenBytes(std::vector<uint8_t> bytes, std::string* error) {
  Close();
  impl_->bytes = std::make_unique<MovieBytes>();
  impl_->bytes->UseBytes(std::move(bytes));
  if (!impl_->Start(error)) {
    Close();
    return false;
  }
  impl_->open = true;
  impl_->size = Size{impl_->decoder->video->width, impl_->decoder->video->height};
  return true;
}

// May be called at any time, also with nothing open. The bytes go last, after Shutdown has freed
// the decoder that points at them.
void FfmpegMoviePlayer::Close() {
  impl_->Shutdown();
  impl_->open = impl_->playing = impl_->paused = impl_->endNotice = false;
  impl_->size = {};
  impl_->bytes.reset();
}

bool FfmpegMoviePlayer::IsOpen() const { return impl_->open; }
Size FfmpegMoviePlayer::VideoSize() const { return impl_->size; }
bool FfmpegMoviePlayer::IsPlaying() const { return impl_->playing && !impl_->paused; }
bool FfmpegMoviePlayer::HasSound() const { return impl_->open && impl_->ring != 0; }

void FfmpegMoviePlayer::Play() {
  Impl& m = *impl_;
  // Does not resume a paused movie; Pause does that. After the end the clock still stands at the
  // end time, so a replay needs Rewind first.
  if (!m.open || m.playing) return;
  m.playing = true;
  m.paused = false;
  m.startedAt = std::chrono::steady_clock::now();
  if (m.ring) m.mixer->Play(m.ring, true);
}

void FfmpegMoviePlayer::SetSoundVolume(int32_t hundredthsDb) {
  Impl& m = *impl_;
  m.volume = hundredthsDb;
  if (m.ring) m.mixer->SetVolume(m.ring, hundredthsDb);
}

// Toggles between pausing and resuming. The decoding thread keeps running meanwhile, held back by
// the full picture queue.
void FfmpegMoviePlayer::Pause() {
  Impl& m = *impl_;
  if (!m.open || !m.playing) return;
  if (!m.paused) {
    // Must be read before paused is set, since NowMs then returns baseMs. Paused after 3 s, baseMs
    // is 3000; 2 s after resuming, NowMs gives 5000.
    m.baseMs = m.NowMs();
    m.paused = true;
    if (m.ring) m.mixer->Stop(m.ring);
  } else {
    m.paused = false;
    m.startedAt = std::chrono::steady_clock::now();
    if (m.ring) m.mixer->Play(m.ring, true);
  }
}

// Leaves the movie stopped at time 0, so Play has to follow. If it cannot be started again, the
// player ends up closed.
void FfmpegMoviePlayer::Rewind() {
  Impl& m = *impl_;
  if (!m.open) return;
  m.StopThread();
  // The demuxer is built again from the first byte: it works for every
  // container, whether or not it can seek.
  std::string error;
  if (!m.Start(&error)) {
    Close();
  }
}

bool FfmpegMoviePlayer::TakeFrame(MovieFrame& out) {
  Impl& m = *impl_;
  if (!m.open) return false;
  const int64_t now = m.NowMs();
  bool got = false;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    // Takes all due pictures and keeps the latest, so a slow caller skips pictures and does not
    // fall behind: with 0, 40 and 80 ms queued and the clock at 90, it gets the one of 80. Before
    // Play the clock is 0, so a picture at 0 ms can already be taken.
    while (!m.frames.empty() && m.frames.front().timeMs <= now) {
      out = std::move(m.frames.front());
      m.frames.pop_front();
      got = true;
    }
  }
  // Room in the queue: wakes the thread waiting in TakeVideoFrame.
  if (got) m.wake.notify_all();
  return got;
}

bool FfmpegMoviePlayer::TakeEndNotice() {
  Impl& m = *impl_;
  if (m.open && m.playing && !m.paused) {
    const int64_t now = m.NowMs();
    std::lock_guard<std::mutex> lock(m.mutex);
    // An empty queue is not enough, as the decoder may just be late. A last picture at 960 ms
    // lasting 40 ms ends the movie at 1000.
    if (m.decodedAll && m.frames.empty() && now >= m.lastEndMs) {
      // Freezes the clock at the end time, because NowMs returns baseMs once playing is false.
      m.baseMs = now;
      m.playing = false;
      if (m.ring) m.mixer->Stop(m.ring);
      m.endNotice = true;
    }
  }
  // Each end is reported once; the flag is cleared as it is read.
  const bool n = m.endNotice;
  m.endNotice = false;
  return n;
}

}  // namespace zuk::platform
