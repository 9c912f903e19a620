// The faces names resolved to, remembered between runs. Loading fontconfig's
// configuration (some sixty XML files) takes several milliseconds, the
// largest part of the time before the splash shows; the splash's own face is
// read from this record instead while nothing fontconfig reads has changed.
//
// The record lives in the user's cache folder. It holds the faces and the
// state (modification time and size, or absence) of every configuration
// file and folder fontconfig read, the user configuration places it would
// read if they appeared, every font folder, the environment variables it
// looks at and the engine's own alias rules. Any difference, or a record
// that does not read cleanly, and the record is not used.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fonts/system_fonts.h"

using FcConfig = struct _FcConfig;

namespace zuk::platform {

// (CP932 name, style bits) -> the face.
using FaceRecordFaces = std::map<std::pair<std::string, uint8_t>, ResolvedFace>;

// "$XDG_CACHE_HOME/zukengine/faces" (or under $HOME/.cache); empty when
// neither variable is set.
std::string FaceRecordPath();

// The record's faces when the file reads cleanly and everything it watched
// is as it was; nullopt otherwise.
std::optional<FaceRecordFaces> ReadFaceRecord(const std::string& path, const std::string& rules);

// Writes the faces with the present state of what `config` read (through a
// temporary renamed into place, the folder made when missing).
bool WriteFaceRecord(const std::string& path, const std::string& rules, FcConfig* config,
                     const FaceRecordFaces& faces);

}  // namespace zuk::platform
