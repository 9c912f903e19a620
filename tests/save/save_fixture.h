// Shared set-up of the save tests: an interpreter over an in-memory game, a
// host that records its boxes and whose clock the test moves, a private save
// folder and a configuration with a few slots.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scripthost/quiet_script_hosts.h"
#include "archive/system_config.h"
#include "platform/files.h"
#include "save/save_data.h"
#include "script/script_data.h"
#include "script/zuk_script.h"

namespace zuk::save::testing {

class SaveHost : public scripthost::QuietScriptHosts {
 public:
  std::vector<std::string> boxes;
  uint32_t now = 0;
  LocalDateTime time{2026, 12, 31, 13, 45, 7};
  void ShowMessageBox(int, std::string_view text) override { boxes.emplace_back(text); }
  uint32_t NowMs() override { return now; }
  LocalDateTime LocalTime() override { return time; }
};

inline SystemConfig TestConfig(uint8_t slots = 4, uint32_t gameId = 0x12345678) {
  SystemConfig c{};
  std::strcpy(c.shortName, "Game");
  c.gameId = gameId;
  c.saveSlotCount = slots;
  return c;
}

class SaveTest : public ::testing::Test {
 protected:
  files::PrivateTempFolder folder{"zuk-save-test"};
  SaveHost host;
  MemoryScriptData data;
  std::unique_ptr<ZUKScript> script = std::make_unique<ZUKScript>(host.hosts(), data);
  SystemConfig config = TestConfig();
  std::unique_ptr<SaveData> saves;

  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    saves = std::make_unique<SaveData>(*script, config);
    saves->SetSavePath(datPath());
  }
  std::string datPath() const { return folder.path() + "/Game.dat"; }
  std::string dumpPath() const { return folder.path() + "/em_Game.Emd"; }
  std::vector<uint8_t> Read(const std::string& path) const {
    return files::ReadWholeFile(path).value_or(std::vector<uint8_t>{});
  }
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(files::AtomicWriteFile(path, bytes));
  }
};

}  // namespace zuk::save::testing
