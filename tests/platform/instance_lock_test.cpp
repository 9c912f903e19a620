/*
 * Takes and releases named locks in a temporary folder and checks who is refused, first between
 * objects of one process and then between a parent and a forked child. The later tests cover the
 * lock's file name, folders and links that must be refused, and the permissions of the default
 * folder.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"

namespace zuk::platform {
namespace {

using R = InstanceLock::Result;

TEST(InstanceLock, HeldRefusedAndReleasedWithinOneProcess) {
  files::PrivateTempFolder dir("zuklock");
  ASSERT_TRUE(dir.ok());
  InstanceLock first, second;
  EXPECT_EQ(first.Acquire("Maker_Game", dir.path()), R::Acquired);
  EXPECT_TRUE(first.held());
  // Both objects live in one process, so a lock owned by the process as a whole, such as a classic
  // fcntl record lock, would let the second one in.
  EXPECT_EQ(second.Acquire("Maker_Game", dir.path()), R::HeldElsewhere);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(second.Acquire("Maker_Other", dir.path()), R::Acquired);  // other games are free
  first.Release();
  EXPECT_FALSE(first.held());
  // The temporary dies at the end of this statement and frees the name for the block below.
  EXPECT_EQ(InstanceLock().Acquire("Maker_Game", dir.path()), R::Acquired);
  {
    InstanceLock scoped;
    ASSERT_EQ(scoped.Acquire("Maker_Game", dir.path()), R::Acquired);
    InstanceLock moved = std::move(scoped);  // the lock travels with the move
    EXPECT_FALSE(scoped.held());
    EXPECT_EQ(first.Acquire("Maker_Game", dir.path()), R::HeldElsewhere);
  }
  EXPECT_EQ(first.Acquire("Maker_Game", dir.path()), R::Acquired);  // destruction released it
}

// The child's exit code: 0 acquired, 1 held elsewhere, 2 failed.
int AcquireInChild(const std::string& folder, const char* name) {
  const pid_t pid = fork();
  if (pid == 0) {
    InstanceLock lock;
    const R r = lock.Acquire(name, folder);
    // _exit skips the destructor of lock and the exit handlers inherited from the parent, so the
    // lock goes away through the end of the process alone.
    _exit(r == R::Acquired ? 0 : r == R::HeldElsewhere ? 1 : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives -1, which no exit code above can be mistaken for.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceLock, SecondProcessIsRefusedUntilTheFirstReleases) {
  files::PrivateTempFolder dir("zuklock");
  ASSERT_TRUE(dir.ok());
  InstanceLock lock;
  ASSERT_EQ(lock.Acquire("Maker_Game", dir.path()), R::Acquired);
  EXPECT_EQ(AcquireInChild(dir.path(), "Maker_Game"), 1);
  lock.Release();
  EXPECT_EQ(AcquireInChild(dir.path(), "Maker_Game"), 0);
  // A process that ends holding the lock leaves no stale lock behind.
  EXPECT_EQ(lock.Acquire("Maker_Game", dir.path()), R::Acquired);
}

TEST(InstanceLock, NamesBecomeSafeDistinctFileNames) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"Maker_Game", "zuk-Maker_Game.lock"},
      {"../etc/passwd", "zuk-..%2Fetc%2Fpasswd.lock"},
      {"a b\\c", "zuk-a%20b%5Cc.lock"},
      {"%41", "zuk-%2541.lock"},  // differs from "A"
      {"\x83\x5C", "zuk-%83%5C.lock"},
      {"", "zuk-.lock"},
  };
  for (const auto& c : cases) EXPECT_EQ(InstanceLock::FileNameFor(c.name), c.file) << c.name;
  // Escaped in full, 300 bytes would take 900 characters, beyond the usual limit of 255 for a file
  // name. The name must be shortened, yet two names that differ in their last byte must stay
  // apart.
  const std::string longA = InstanceLock::FileNameFor(std::string(300, '\x82'));
  const std::string longB = InstanceLock::FileNameFor(std::string(299, '\x82') + "x");
  EXPECT_LE(longA.size(), 205u);
  EXPECT_NE(longA, longB);
  EXPECT_EQ(longA.find('/'), std::string::npos);
}

TEST(InstanceLock, RefusesAFolderThatIsMissingOrALink) {
  files::PrivateTempFolder dir("zuklock");
  ASSERT_TRUE(dir.ok());
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire("x", dir.path() + "/missing"), R::Failed);
  // A planted link in place of the lock file is not followed.
  ASSERT_EQ(symlink("/dev/null", (dir.path() + "/" + InstanceLock::FileNameFor("y")).c_str()), 0);
  EXPECT_EQ(lock.Acquire("y", dir.path()), R::Failed);
}

TEST(InstanceLock, DefaultFolderIsPrivateToTheUser) {
  const std::string folder = InstanceLock::DefaultFolder();
  ASSERT_FALSE(folder.empty());
  struct stat st;
  // lstat looks at the entry itself, so a link to a folder would fail the S_ISDIR check.
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, getuid());
  // 022 is the write bit of group and others: 0755 passes, 0775 does not.
  EXPECT_EQ(st.st_mode & 022, 0u);
}

}  // namespace
}  // namespace zuk::platform
