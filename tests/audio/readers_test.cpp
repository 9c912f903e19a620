// The WAV reader and the Ogg Vorbis decoder: WAV headers of every form the
// reader takes or refuses (with a clear error and no read outside the file),
// the looping and play-once reads, and an oggenc-made file decoded from a
// window inside a larger file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/ogg_stream.h"
#include "audio/sound_source.h"
#include "audio/wave_file.h"
#include "sound_fixtures.h"

namespace zuk::testing {
namespace {

std::unique_ptr<SoundSource> Source(std::vector<uint8_t> bytes) { return SoundSource::FromBytes(std::move(bytes)); }

TEST(WaveReader, HeaderTable) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool ok;
    const char* errorPart;  // in the error text when refused
    uint16_t channels, bits;
    uint32_t dataSize;
  };
  const std::vector<uint8_t> data = Ramp(40);
  auto chunks = [](std::initializer_list<std::pair<std::string_view, std::vector<uint8_t>>> list) {
    std::vector<uint8_t> v;
    for (const auto& [id, body] : list) PutChunk(v, id, body);
    return v;
  };
  std::vector<uint8_t> extensible = FmtBody(0xFFFE, 2, 22050, 16);
  PutLe16(extensible, 22);      // extra bytes
  PutLe16(extensible, 16);      // valid bits
  PutLe32(extensible, 3);       // channel mask
  PutLe16(extensible, 1);       // sub-format: PCM
  extensible.resize(40, 0x11);  // the rest of the GUID
  std::vector<uint8_t> extensibleFloat = extensible;
  extensibleFloat[24] = 3;
  std::vector<uint8_t> fmt14 = FmtBody(1, 1, 8000, 8);
  fmt14.resize(14);
  std::vector<uint8_t> cutData;
  PutChunk(cutData, "fmt ", FmtBody(1, 2, 44100, 16));
  PutChunk(cutData, "data", Ramp(8), 4000);  // claims more than the file holds
  // The RIFF size counts a whole "fmt " chunk that the file does not hold.
  std::vector<uint8_t> cutFmt = Riff({'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0}, 4 + 8 + 16);
  std::vector<uint8_t> hugeRiff = WavFile(1, 8000, 8, data);
  hugeRiff[4] = hugeRiff[5] = hugeRiff[6] = hugeRiff[7] = 0xFF;
  std::vector<uint8_t> oddChunk =
      Riff(chunks({{"LIST", Ramp(3)}, {"fmt ", FmtBody(1, 1, 11025, 16)}, {"data", data}}));
  const Case cases[] = {
      {"8-bit mono", WavFile(1, 8000, 8, data), true, "", 1, 8, 40},
      {"16-bit stereo", WavFile(2, 44100, 16, data), true, "", 2, 16, 40},
      {"16-bit mono, odd chunk before fmt", oddChunk, true, "", 1, 16, 40},
      {"extensible PCM", Riff(chunks({{"fmt ", extensible}, {"data", data}})), true, "", 2, 16, 40},
      {"data cut to the file, whole frames", Riff(cutData), true, "", 2, 16, 8},
      {"RIFF size past the end of the file", hugeRiff, true, "", 1, 8, 40},
      {"empty file", {}, false, "shorter than a RIFF header", 0, 0, 0},
      {"eleven bytes", std::vector<uint8_t>(11, 'R'), false, "shorter than a RIFF header", 0, 0, 0},
      {"not RIFF", std::vector<uint8_t>{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, "not a RIFF", 0, 0, 0},
      {"not WAVE", std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, false, "not WAVE", 0, 0, 0},
      {"fmt of 14 bytes", Riff(chunks({{"fmt ", fmt14}, {"data", data}})), false, "shorter than 16", 0, 0, 0},
      {"fmt cut by the end of the file", cutFmt, false, "cut short", 0, 0, 0},
      {"no fmt", Riff(chunks({{"LIST", data}})), false, "no \"fmt \"", 0, 0, 0},
      {"data before fmt", Riff(chunks({{"data", data}, {"fmt ", FmtBody(1, 1, 8000, 8)}})), false, "before", 0, 0, 0},
      {"no data", Riff(chunks({{"fmt ", FmtBody(1, 1, 8000, 8)}})), false, "no \"data\"", 0, 0, 0},
      {"24-bit", WavFile(2, 44100, 24, data), false, "format not played", 0, 0, 0},
      {"ADPCM", Riff(chunks({{"fmt ", FmtBody(2, 1, 22050, 4)}, {"data", data}})), false, "format not played", 0, 0, 0},
      {"six channels", WavFile(6, 44100, 16, data), false, "format not played", 0, 0, 0},
      {"extensible float", Riff(chunks({{"fmt ", extensibleFloat}, {"data", data}})), false, "format not played", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWaveFile wave;
    std::string error;
    ASSERT_EQ(wave.OpenWaveFile(Source(c.file), &error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
      EXPECT_FALSE(wave.isOpen());
      continue;
    }
    EXPECT_EQ(wave.format().channels, c.channels);
    EXPECT_EQ(wave.format().bitsPerSample, c.bits);
    EXPECT_EQ(wave.dataSize(), c.dataSize);
    EXPECT_EQ(wave.silenceByte(), c.bits == 8 ? 128 : 0);
    ASSERT_TRUE(wave.SeekWaveData());
    std::vector<uint8_t> got(c.dataSize);
    ASSERT_TRUE(wave.ReadWaveData(c.dataSize, got.data()));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), Ramp(c.dataSize).begin()));
    // Nothing past the data is handed out.
    uint8_t one = 0;
    EXPECT_FALSE(wave.ReadWaveData(1, &one));
  }
}

TEST(WaveReader, EveryTruncationIsRefusedOrReadsInsideTheFile) {
  // Each prefix of a good file either fails cleanly or gives only the data
  // bytes that the prefix holds.
  const std::vector<uint8_t> full = WavFile(2, 22050, 16, Ramp(64));
  for (size_t n = 0; n <= full.size(); ++n) {
    CWaveFile wave;
    std::string error;
    if (!wave.OpenWaveFile(Source(std::vector<uint8_t>(full.begin(), full.begin() + n)), &error)) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    ASSERT_TRUE(wave.SeekWaveData());
    EXPECT_LE(44 + wave.dataSize(), n);
    std::vector<uint8_t> got(wave.dataSize());
    EXPECT_TRUE(wave.ReadWaveData(wave.dataSize(), got.data()));
  }
}

TEST(WaveReader, LoopedReadsWrapOrEndInSilence) {
  // 8-bit mono, 10 data bytes.
  const std::vector<uint8_t> file = WavFile(1, 8000, 8, Ramp(10));
  {
    // Play once: a refill of 13 holds the 10 bytes and then silence (128),
    // and the at-end flag is set by that refill.
    CWaveFile wave;
    ASSERT_TRUE(wave.OpenWaveFile(Source(file)));
    ASSERT_TRUE(wave.SeekWaveData());
    wave.playOnce = true;
    std::vector<uint8_t> got(13, 0x55);
    ASSERT_TRUE(wave.ReadWaveLooped(13, got.data()));
    EXPECT_EQ(got, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 128, 128, 128}));
    EXPECT_TRUE(wave.atEnd);
    ASSERT_TRUE(wave.ReadWaveLooped(4, got.data()));
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 4), std::vector<uint8_t>(4, 128));
  }
  {
    // Looping: the data's end falls inside a read, which goes on with the
    // first bytes; a read longer than the data wraps more than once.
    CWaveFile wave;
    ASSERT_TRUE(wave.OpenWaveFile(Source(file)));
    ASSERT_TRUE(wave.SeekWaveData());
    std::vector<uint8_t> got(7);
    ASSERT_TRUE(wave.ReadWaveLooped(7, got.data()));
    ASSERT_TRUE(wave.ReadWaveLooped(7, got.data()));
    EXPECT_EQ(got, (std::vector<uint8_t>{7, 8, 9, 0, 1, 2, 3}));
    EXPECT_FALSE(wave.atEnd);
    std::vector<uint8_t> longer(25);
    ASSERT_TRUE(wave.ReadWaveLooped(25, longer.data()));
    EXPECT_EQ(longer[0], 4);
    EXPECT_EQ(longer[6], 0);
    EXPECT_EQ(longer[16], 0);
    EXPECT_EQ(longer[24], 8);
  }
}

class OggReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    ogg_ = dir_.path() + "/tone.ogg";
    ASSERT_TRUE(EncodeOgg(dir_.path(), ogg_, 2, 22050, 22050)) << "oggenc failed";
    auto bytes = files::ReadWholeFile(ogg_);
    ASSERT_TRUE(bytes);
    oggBytes_ = *bytes;
  }
  files::PrivateTempFolder dir_{"oggtest"};
  std::string ogg_;
  std::vector<uint8_t> oggBytes_;
};

TEST_F(OggReader, DecodesAnOggencFileFromAWindowOfALargerFile) {
  // The stream lies between other bytes, as an entry of the pack does; a
  // copy of the same stream follows it, which the decoder must never see.
  std::vector<uint8_t> pack(777, 0xAB);
  pack.insert(pack.end(), oggBytes_.begin(), oggBytes_.end());
  pack.insert(pack.end(), oggBytes_.begin(), oggBytes_.end());
  const std::string packPath = dir_.path() + "/pack.bin";
  ASSERT_TRUE(files::AtomicWriteFile(packPath, pack));
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form == 0 ? "window of a file" : "whole file");
    auto source = form == 0 ? SoundSource::OpenFileWindow(packPath, 777, static_cast<int64_t>(oggBytes_.size()))
                            : SoundSource::OpenFileWindow(ogg_, 0, 0);
    ASSERT_TRUE(source);
    cOggStream ogg;
    ASSERT_EQ(ogg.OpenOggStream(std::move(source)), 0);
    platform::WaveFormat f;
    ASSERT_EQ(ogg.GetOggFormat(&f), 0);
    EXPECT_EQ(f, platform::PcmFormat(2, 22050, 16));
    // One second of audio, exactly as many samples as were encoded.
    EXPECT_EQ(ogg.totalSamples(), 22050);
    EXPECT_EQ(ogg.totalPcmBytes(), 22050u * 4);
    std::vector<uint8_t> pcm(ogg.totalPcmBytes() + 100, 0x77);
    ogg.playOnce = true;
    ASSERT_TRUE(ogg.FillOggLooped(static_cast<uint32_t>(pcm.size()), pcm.data()));
    EXPECT_TRUE(ogg.atEnd);
    // A 440 Hz tone at about 12000: the decoded peak is near it, and the
    // bytes after the end are silence.
    int peak = 0;
    for (size_t i = 0; i + 1 < ogg.totalPcmBytes(); i += 2)
      peak = std::max(peak, std::abs(static_cast<int16_t>(pcm[i] | (pcm[i + 1] << 8))));
    EXPECT_GT(peak, 9000);
    EXPECT_LT(peak, 16000);
    EXPECT_TRUE(std::all_of(pcm.end() - 100, pcm.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST_F(OggReader, LoopingWrapsAndSeeksStayInRange) {
  cOggStream ogg;
  ASSERT_EQ(ogg.OpenOggStream(SoundSource::FromBytes(oggBytes_)), 0);
  std::vector<uint8_t> first(4000), again(4000);
  ASSERT_TRUE(ogg.DecodeOggInto(4000, first.data()));
  // Reading over the end of a looping stream starts it again.
  std::vector<uint8_t> rest(static_cast<size_t>(ogg.bytesLeft()) + 4000);
  ASSERT_TRUE(ogg.FillOggLooped(static_cast<uint32_t>(rest.size()), rest.data()));
  EXPECT_FALSE(ogg.atEnd);
  EXPECT_EQ(std::vector<uint8_t>(rest.end() - 4000, rest.end()), first);
  EXPECT_EQ(ogg.SeekOggPcm(22050), -5);
  EXPECT_EQ(ogg.SeekOggPcm(-1), -5);
  EXPECT_EQ(ogg.SeekOggPcm(0), 0);
  ASSERT_TRUE(ogg.DecodeOggInto(4000, again.data()));
  EXPECT_EQ(again, first);
  EXPECT_EQ(ogg.CloseOggStream(), 0);
  EXPECT_EQ(ogg.CloseOggStream(), -3);
  EXPECT_FALSE(ogg.DecodeOggInto(4, again.data()));
}

TEST_F(OggReader, RefusesWhatIsNotOggVorbis) {
  cOggStream ogg;
  EXPECT_EQ(ogg.OpenOggStream(nullptr), -1);
  EXPECT_EQ(ogg.OpenOggStream(SoundSource::FromBytes(WavFile(1, 8000, 8, Ramp(100)))), -2);
  // A stream cut in half is refused or decodes only what is there.
  std::vector<uint8_t> half(oggBytes_.begin(), oggBytes_.begin() + static_cast<long>(oggBytes_.size() / 2));
  if (ogg.OpenOggStream(SoundSource::FromBytes(half)) == 0) {
    std::vector<uint8_t> pcm(200000);
    ogg.DecodeOggInto(static_cast<uint32_t>(pcm.size()), pcm.data());
  }
  EXPECT_EQ(ogg.OpenOggStream(SoundSource::FromBytes({})), -2);
  platform::WaveFormat f;
  EXPECT_EQ(ogg.GetOggFormat(&f), -3);
}

}  // namespace
}  // namespace zuk::testing
