#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cstring>

// fontconfig keeps a small block from loading its configuration that it
// never frees; every program that registers fonts carries this, so that the
// sanitizer builds report only our own leaks. Unused outside those builds.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace zuk::platform {

namespace {

// How many faces of the application set come from `path`.
int FacesFrom(FcConfig* config, const std::string& path) {
  FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
  if (!set) return 0;
  int n = 0;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(file), path.c_str()) == 0)
      ++n;
  }
  return n;
}

std::atomic<int> applicationFontChanges{0};

FcConfig* Config() {
  // FcConfigGetCurrent loads the configuration on first use.
  return FcConfigGetCurrent();
}

}  // namespace

int ApplicationFontChanges() { return applicationFontChanges.load(); }

FontconfigRegistry::~FontconfigRegistry() {
  if (!added_.empty()) FcConfigAppFontClear(Config());
}

bool FontconfigRegistry::AddFontFile(const std::string& path) {
  if (auto it = added_.find(path); it != added_.end()) {
    ++it->second;
    return true;
  }
  FcConfig* config = Config();
  if (!config) return false;
  // fontconfig accepts a readable file that holds no font without complaint,
  // so success is judged by the faces that arrived.
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) ||
      FacesFrom(config, path) == 0) {
    // Put the set back to exactly the other registrations.
    FcConfigAppFontClear(config);
    for (const auto& [other, count] : added_)
      FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(other.c_str()));
    return false;
  }
  added_[path] = 1;
  ++applicationFontChanges;
  return true;
}

bool FontconfigRegistry::RemoveFontFile(const std::string& path) {
  auto it = added_.find(path);
  if (it == added_.end()) return false;
  if (--it->second > 0) return true;
  added_.erase(it);
  ++applicationFontChanges;
  // fontconfig can only clear the whole application set: clear it and add
  // back the files that stay.
  FcConfig* config = Config();
  FcConfigAppFontClear(config);
  for (const auto& [other, count] : added_)
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(other.c_str()));
  return true;
}

std::vector<std::string> FontconfigRegistry::ApplicationFamilies() const {
  std::vector<std::string> out;
  FcFontSet* set = FcConfigGetFonts(Config(), FcSetApplication);
  if (!set) return out;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
      out.emplace_back(reinterpret_cast<const char*>(family));
  }
  return out;
}

bool FakeFontRegistry::AddFontFile(const std::string& path) {
  log_.push_back("add " + path);
  if (failing_.count(path)) return false;
  registered_.push_back(path);
  return true;
}

bool FakeFontRegistry::RemoveFontFile(const std::string& path) {
  log_.push_back("remove " + path);
  auto it = std::find(registered_.begin(), registered_.end(), path);
  if (it == registered_.end()) return false;
  registered_.erase(it);
  return true;
}

}  // namespace zuk::platform
