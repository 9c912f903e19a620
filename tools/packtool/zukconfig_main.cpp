// zukconfig: writes a "Config.bin" from field settings.
//
//   zukconfig [--keys FILE] [--from CONFIG.BIN] OUT name=value ...
//
// Texts are given in UTF-8 and stored as Shift-JIS. Field names are those of
// SetConfigField (stage_width, title, folder2, key_text, font0, ...).
#include <cstdio>
#include <string>
#include <vector>

#include "archive/format_keys.h"
#include "base/cp932.h"
#include "cli/tool_args.h"
#include "packtool/config_writer.h"
#include "platform/files.h"

namespace {

constexpr char kUsage[] =
    "usage: zukconfig [--keys FILE] [--from CONFIG.BIN] OUT name=value ...\n"
    "  writes OUT, a Config.bin: the defaults (or --from's fields) with the named fields set;\n"
    "  texts are UTF-8 and stored as Shift-JIS; numbers are checked against their field's range\n";

}  // namespace

// Returns 2 when the arguments can't be used and 1 when keys, the base record, a value or the
// output fails. OUT is written only after every setting has been accepted, so a bad name=value
// leaves an existing file as it was.
int main(int argc, char** argv) {
  if (zuk::tools::WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  zuk::FormatKeys keys = zuk::DefaultFormatKeys();
  zuk::SystemConfig config = zuk::tools::NewSystemConfig();
  std::string error;
  // Options are taken off the front until the first other argument, which becomes OUT. Their order
  // matters: --from is read with the keys known at that moment, while the output uses the last
  // ones loaded, so "--from A --keys K" reads A with the default keys and writes with K.
  while (args.size() >= 2 && (args[0] == "--keys" || args[0] == "--from")) {
    if (args[0] == "--keys") {
      auto loaded = zuk::LoadFormatKeys(args[1], &error);
      if (!loaded) {
        std::fprintf(stderr, "zukconfig: %s\n", error.c_str());
        return 1;
      }
      keys = *loaded;
    } else {
      auto bytes = zuk::files::ReadWholeFile(args[1]);
      if (!bytes || !zuk::LoadConfigRecord(*bytes, config, keys)) {
        std::fprintf(stderr, "zukconfig: %s is not a Config.bin\n", args[1].c_str());
        return 1;
      }
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Settings are applied from left to right. With none given, the base record is written out
  // unchanged.
  for (size_t i = 1; i < args.size(); ++i) {
    // Only the first '=' splits, so "title=a=b" sets title to "a=b", and "title=" passes an empty
    // value.
    const size_t eq = args[i].find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "zukconfig: expected name=value, got \"%s\"\n", args[i].c_str());
      return 2;
    }
    const auto value = zuk::cp932::FromUtf8(args[i].substr(eq + 1));
    if (!value) {
      std::fprintf(stderr, "zukconfig: %s has no Shift-JIS form\n", args[i].c_str());
      return 1;
    }
    if (!zuk::tools::SetConfigField(config, args[i].substr(0, eq), *value, &error)) {
      std::fprintf(stderr, "zukconfig: %s\n", error.c_str());
      return 1;
    }
  }
  const auto bytes = zuk::tools::WriteConfigBin(config, keys, &error);
  if (!bytes) {
    std::fprintf(stderr, "zukconfig: %s\n", error.c_str());
    return 1;
  }
  if (!zuk::files::AtomicWriteFile(args[0], *bytes)) {
    std::fprintf(stderr, "zukconfig: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}
