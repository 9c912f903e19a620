/*
 * Checks the folder of the running test program, changes of the current folder, and that the
 * processor flags agree with each other.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include "platform/cpu.h"
#include "platform/files.h"

namespace zuk::platform {
namespace {

TEST(Process, ExecutableFolderAndCurrentFolder) {
  const std::string exe = ExecutableFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(files::IsDirectory(exe));
  EXPECT_TRUE(files::IsRegularFile(exe + "/test_platform"));

  const std::string before = CurrentFolder();
  files::PrivateTempFolder dir("zukcwd");
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(SetCurrentFolder(dir.path()));
  EXPECT_TRUE(files::IsDirectory("."));
  EXPECT_FALSE(SetCurrentFolder(dir.path() + "/missing"));
  EXPECT_FALSE(SetCurrentFolder(""));
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  ASSERT_TRUE(SetCurrentFolder(before));
  EXPECT_EQ(CurrentFolder(), before);
}

TEST(Cpu, AnswersAreConsistent) {
  const CpuFeatures f = DetectCpu();
#if defined(__x86_64__)
  EXPECT_TRUE(f.sse2);  // every x86-64 processor has it
  EXPECT_TRUE(HasMmx());
#endif
  // AVX2 may be absent, but where it is reported SSE2 must be too.
  if (f.avx2) {
    EXPECT_TRUE(f.sse2);
  }
  EXPECT_EQ(HasMmx(), f.HasMmxEquivalent());
}

}  // namespace
}  // namespace zuk::platform
