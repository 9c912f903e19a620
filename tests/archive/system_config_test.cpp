/*
 * Builds configuration records by field name, writes them out as a big-endian file and loads them
 * back, then checks the helpers that read values from a record. Writing and loading have to use
 * the same format keys, because the key text is scrambled with them. The tests share no state, so
 * each can run alone.
 */
#include "archive/system_config.h"

#include <gtest/gtest.h>

#include <cstring>

#include "packtool/config_writer.h"

namespace zuk {
namespace {

TEST(SystemConfig, FileFormIsBigEndianWithTheKeyScrambled) {
  SystemConfig c = tools::NewSystemConfig();
  std::string error;
  for (auto [name, value] : {std::pair{"stage_width", "640"}, {"stage_height", "0x1E0"}, {"game_id", "0xA1B2C3D4"},
                             {"stream_line_buffer", "-2"}, {"key_text", "secret"}, {"font0", "a.ttf"},
                             {"font2", "c.ttf"}, {"sound_hide4", "1"}})
    ASSERT_TRUE(tools::SetConfigField(c, name, value, &error)) << error;
  const auto file = tools::WriteConfigBin(c, DefaultFormatKeys(), &error);
  ASSERT_TRUE(file) << error;
  // After the four-byte mark come two 16-bit values, high byte first: 640 is 0x0280 and 480 is
  // 0x01E0.
  EXPECT_EQ(std::vector<uint8_t>(file->begin(), file->begin() + 8),
            (std::vector<uint8_t>{'C', 's', 'y', 'S', 0x02, 0x80, 0x01, 0xE0}));
  EXPECT_EQ(std::vector<uint8_t>(file->begin() + 248, file->begin() + 252),
            (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(std::vector<uint8_t>(file->begin() + 2056, file->begin() + 2060),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}));
  EXPECT_NE(std::memcmp(file->data() + 512, "secret", 6), 0);
  SystemConfig back;
  ASSERT_TRUE(LoadConfigRecord(*file, back, DefaultFormatKeys()));
  EXPECT_EQ(back.stageWidth, 640);
  EXPECT_EQ(back.stageHeight, 480);
  EXPECT_EQ(back.streamLineBufferSize, -2);
  const auto key = ConfigKeyText(back);
  EXPECT_EQ(std::string(key.begin(), key.end()), "secret");
  // Only slots 0 and 2 have a name, yet the count is 3: it runs up to the last used slot.
  EXPECT_EQ(GameFontCount(back), 3u);
  EXPECT_EQ(back.soundCaptions[4].hide, 1);
  // Every byte survives the trip.
  EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0);
}

TEST(SystemConfig, LoadingRefusesWrongSizeAndMark) {
  std::vector<uint8_t> bytes(4096, 0);
  std::memcpy(bytes.data(), "CsyS", 4);
  SystemConfig c;
  EXPECT_TRUE(LoadConfigRecord(bytes, c, DefaultFormatKeys()));
  bytes[0] = 'c';
  EXPECT_FALSE(LoadConfigRecord(bytes, c, DefaultFormatKeys()));
  bytes[0] = 'C';
  // The mark is restored first, so only the missing byte can cause this refusal.
  bytes.pop_back();
  EXPECT_FALSE(LoadConfigRecord(bytes, c, DefaultFormatKeys()));
}

TEST(SystemConfig, KeyUnscramblingStopsAtTheFirstZeroByte) {
  FormatKeys keys = DefaultFormatKeys();
  uint8_t field[16] = {1, 2, 0, 4};
  UnscrambleConfigKey(field, keys);
  EXPECT_EQ(field[0], 1 ^ keys.configKeyText[0]);
  EXPECT_EQ(field[1], 2 ^ keys.configKeyText[1]);
  EXPECT_EQ(field[2], 0);
  EXPECT_EQ(field[3], 4);  // after the stop: left alone
  // A key byte equal to the format key's would scramble to 0: refused.
  SystemConfig c = tools::NewSystemConfig();
  std::string error;
  const std::string bad(1, static_cast<char>(keys.configKeyText[0]));
  // Setting the field succeeds, since the clash depends on the format keys, which only
  // WriteConfigBin receives.
  ASSERT_TRUE(tools::SetConfigField(c, "key_text", bad, &error));
  EXPECT_FALSE(tools::WriteConfigBin(c, keys, &error));
}

TEST(SystemConfig, MessageLogDropSizes) {
  // Below 262144 the drop is a sixteenth of the size (16000 gives 1000), from there an eighth, and
  // from 1048576 a quarter, rounded down and capped at 327680. The cap first bites at 1310724,
  // whose quarter is 327681.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {16000, 1000},      {262143, 16383},     {262144, 32768},     {1048575, 131071},
      {1048576, 262144},  {1310723, 327680},   {1310724, 327680},   {2000000, 327680},
  };
  for (auto [size, drop] : cases) EXPECT_EQ(MessageLogDropSize(size), drop) << size;
}

TEST(SystemConfig, FieldWriterRejectsBadNamesAndValues) {
  SystemConfig c = tools::NewSystemConfig();
  std::string error;
  // 70000 is above 65535, the 16-bit limit. The title of 48 characters is one too long, as the 47
  // accepted below show.
  const std::pair<const char*, std::string> bad[] = {
      {"stage_width", "70000"}, {"stage_width", "abc"}, {"title", std::string(48, 'x')},
      {"font25", "x.ttf"},      {"colour", "red"},      {"key_text", std::string(17, 'k')},
  };
  for (const auto& [name, value] : bad) EXPECT_FALSE(tools::SetConfigField(c, name, value, &error)) << name;
  EXPECT_TRUE(tools::SetConfigField(c, "title", std::string(47, 'x'), &error));
  // The font count byte is capped to the names the record can hold.
  c.fontCount = 200;
  EXPECT_EQ(GameFontCount(c), kMaxGameFonts);
}

}  // namespace
}  // namespace zuk
