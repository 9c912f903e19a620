/*
 * Checks that ApplyFormatKeysSetting takes its keys from a file under XDG_CONFIG_HOME and keeps
 * the active ones when the file is absent or bad. The variable and the active keys belong to the
 * whole process, so the test puts both back.
 */
#include "app/format_keys_setting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "archive/format_keys.h"
#include "platform/files.h"

namespace zuk {
namespace {

TEST(FormatKeysSetting, TheSettingsFileReplacesTheDefaults) {
  files::PrivateTempFolder dir("zukkeyset");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because setenv may invalidate the pointer from getenv.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  std::string error;
  EXPECT_TRUE(ApplyFormatKeysSetting(&error));  // no file: the defaults stay
  EXPECT_EQ(ActiveFormatKeys().checkConstant, DefaultFormatKeys().checkConstant);
  mkdir((dir.path() + "/zukengine").c_str(), 0700);
  // The unnamed stream closes at the end of the statement, so the text is on disk before the next
  // call reads it.
  std::ofstream(dir.path() + "/zukengine/format_keys.txt") << "check_constant = 77\n";
  EXPECT_TRUE(ApplyFormatKeysSetting(&error)) << error;
  EXPECT_EQ(ActiveFormatKeys().checkConstant, 77u);
  std::ofstream(dir.path() + "/zukengine/format_keys.txt") << "check_constant = x\n";
  EXPECT_FALSE(ApplyFormatKeysSetting(&error));
  EXPECT_EQ(ActiveFormatKeys().checkConstant, 77u);  // a bad file changes nothing
  SetActiveFormatKeys(DefaultFormatKeys());
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace zuk
