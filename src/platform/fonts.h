// Private game fonts: font files registered for this process only, so that
// the glyph renderer finds them by face name, and removed again at exit.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zuk::platform {

class FontRegistry {
 public:
  virtual ~FontRegistry() = default;
  // Registers the font file at `path` for this process. False when the file
  // cannot be read or holds no font; nothing is registered then. Adding a
  // file twice counts twice (it stays until removed as often).
  virtual bool AddFontFile(const std::string& path) = 0;
  // Undoes one AddFontFile of `path`; false when it was not registered.
  virtual bool RemoveFontFile(const std::string& path) = 0;
};

// How many times this process's fontconfig application font set has been
// changed (files registered or removed): answers remembered from an earlier
// run hold only while it is 0.
int ApplicationFontChanges();

// Over fontconfig's application font set of the current configuration. Only
// one should exist at a time: fontconfig's set is process-wide.
class FontconfigRegistry final : public FontRegistry {
 public:
  FontconfigRegistry() = default;
  // Removes whatever is still registered.
  ~FontconfigRegistry() override;
  FontconfigRegistry(const FontconfigRegistry&) = delete;
  FontconfigRegistry& operator=(const FontconfigRegistry&) = delete;

  bool AddFontFile(const std::string& path) override;
  bool RemoveFontFile(const std::string& path) override;
  // Family names fontconfig now reports for the application fonts, for
  // checks and diagnostics.
  std::vector<std::string> ApplicationFamilies() const;

 private:
  std::map<std::string, int> added_;
};

// A registry for tests: accepts every path except those told to fail, and
// records the calls.
class FakeFontRegistry final : public FontRegistry {
 public:
  void FailOn(const std::string& path) { failing_.insert(path); }
  bool AddFontFile(const std::string& path) override;
  bool RemoveFontFile(const std::string& path) override;
  // Currently registered paths (with repeats), in the order added.
  const std::vector<std::string>& registered() const { return registered_; }
  const std::vector<std::string>& log() const { return log_; }  // "add PATH", "remove PATH"

 private:
  std::set<std::string> failing_;
  std::vector<std::string> registered_;
  std::vector<std::string> log_;
};

}  // namespace zuk::platform
