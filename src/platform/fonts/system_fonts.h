// The system's fonts for the engine's text: faces found through fontconfig,
// drawn by FreeType in monochrome with hinting on. The Windows Japanese face
// names that games ask for ("ＭＳ ゴシック", "ＭＳ Ｐゴシック", "MS UI Gothic",
// ...) are mapped to the IPA Gothic faces by rules this service adds to the
// process's fontconfig configuration; every lookup asks for Japanese
// coverage. Game fonts registered for the process (FontconfigRegistry in
// platform/fonts.h, over the same configuration) are found by their family
// names like any other face.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/font_service.h"

namespace zuk::platform {

// The face a name resolved to.
struct ResolvedFace {
  enum class How {
    kFamily,    // a face of that family name exists
    kAlias,     // a Windows name mapped to a local face
    kFallback,  // unknown name: the default Japanese face
  };
  std::string family;  // UTF-8 family name of the face found
  std::string file;    // font file path
  int index = 0;       // face index inside the file
  How how = How::kFallback;
};

// Face used for names that are not found.
inline constexpr const char* kFallbackFamily = "IPAPGothic";

class SystemFonts final : public Fonts {
 public:
  // Starts FreeType. The alias rules are loaded into the current fontconfig
  // configuration (once per configuration) at the first lookup. When either
  // fails, ok() is false and Open hands out FakeFont boxes so that text still
  // takes its space.
  SystemFonts();
  ~SystemFonts() override;
  SystemFonts(const SystemFonts&) = delete;
  SystemFonts& operator=(const SystemFonts&) = delete;

  bool ok() const;

  std::shared_ptr<Font> Open(const FontRequest& request) override;
  bool HasFamily(std::string_view cp932_name) override;

  // The face a CP932 name (up to its first NUL) resolves to for the given
  // FontStyle bits (only bold and italic matter); nullopt when fontconfig
  // has no face at all.
  // Fonts added to or removed from the application set later are noticed.
  std::optional<ResolvedFace> Resolve(std::string_view cp932_name, uint8_t style);

  // While on, names the last run's face record knows resolve from it without
  // loading fontconfig's configuration, as long as nothing the record
  // watches has changed (platform/fonts/face_record.h), this service has not
  // loaded the configuration itself and no game font has been registered.
  // Turning it off writes the record anew when a face was looked up through
  // fontconfig meanwhile.
  void RememberFaces(bool on);

  // The file of the Japanese face for the engine's own UI (the menu bar):
  // from the record while it answers (see RememberFaces), else what
  // `lookUp` finds through fontconfig, remembered for the next run.
  std::string JapaneseUiFaceFile(const std::function<std::string()>& lookUp);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zuk::platform
