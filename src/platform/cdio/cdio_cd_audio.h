// The machine's optical drives and CUE/BIN images through libcdio. A source
// that names an existing file is taken as a CUE sheet, anything else as a
// drive's device node. libcdio's own messages are kept off the terminal;
// the reason of a failed open comes back as the error text.
#pragma once

#include "platform/cd_audio.h"

namespace zuk::platform {

class CdioCdAudio final : public CdAudio {
 public:
  CdioCdAudio();
  std::vector<std::string> ListDrives() override;
  std::unique_ptr<CdDisc> OpenDisc(const std::string& source, std::string* error) override;
};

}  // namespace zuk::platform
