/*
 * Turns script commands into calls on the movie player and composes its pictures into a
 * stage-sized buffer that the host shows. OpenMovie resolves a name to a disc, a folder or the
 * game data and records the panel; PlayMovie makes the panel visible; ServiceMovie, called
 * repeatedly, then draws new frames and handles the end of play. open_ records what the script
 * opened, while IsMovieOpen also asks the player, and the two differ when the player has dropped
 * the movie. The game-CD path and the movie folder have to be set before the open that uses them.
 */
#include "audio/movies.h"

#include <algorithm>
#include <cmath>

#include "base/cp932.h"
#include "platform/files.h"
#include "platform/mixer.h"
#include "script/command_layout.h"

namespace zuk {
namespace {

// Makes a plain function out of a member function for the interpreter's handler table. The context
// has to be the Movies object that Install passed, so that object must outlive any dispatch of its
// commands.
template <int32_t (Movies::*Method)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* context) {
  return (static_cast<Movies*>(context)->*Method)(cmd);
}

// The first byte of a command is its length, so an operand that a short command leaves out reads
// as 0 instead of as a byte of whatever follows.
uint8_t Byte(const uint8_t* cmd, int at) { return at < cmd[0] ? cmd[at] : 0; }

// Whether the last character (not the second byte of a double-byte one) is
// a '\'.
bool EndsWithSeparator(std::string_view text) {
  bool last = false;
  for (size_t i = 0; i < text.size(); i += cp932::CharLength(text, i))
    last = cp932::CharLength(text, i) == 1 && text[i] == '\\';
  return last;
}

// A movie read whole from a disc's data track (not mounted) is held in
// memory: a larger one is refused.
constexpr uint64_t kDiscMovieLimit = 256u << 20;

// Only the text is folded to upper case, so the prefix has to be given in upper case already.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string StripMovieExtension(std::string_view name) {
  // Walk by characters: a '\' can be the second byte of a double-byte one.
  size_t lastSeparator = std::string_view::npos, lastDot = std::string_view::npos;
  for (size_t i = 0; i < name.size(); i += cp932::CharLength(name, i)) {
    if (cp932::CharLength(name, i) != 1) continue;
    if (name[i] == '\\') lastSeparator = i;
    if (name[i] == '.') lastDot = i;
  }
  // A dot in a folder name is not an extension: "A.B\OP" stays whole, while "A.B\OP.AVI" becomes
  // "A.B\OP".
  if (lastDot != std::string_view::npos && (lastSeparator == std::string_view::npos || lastDot > lastSeparator))
    return std::string(name.substr(0, lastDot));
  return std::string(name);
}

std::optional<DiskMovieName> ResolveCdMovieName(std::string_view name, std::string_view gameCdPath,
                                                std::string_view movieFolder) {
  if (name.size() <= 3 || !StartsWithIgnoreCase(name, "CD:\\")) return std::nullopt;
  // The four characters of the prefix go and the folder comes in front: "cd:\OP" with the folder
  // "MOVIE\" gives the relative path "MOVIE\OP".
  return DiskMovieName{std::string(gameCdPath), std::string(movieFolder) + std::string(name.substr(4))};
}

std::optional<DiskMovieName> ResolveSysMovieName(std::string_view name, std::string_view dataFolder,
                                                 std::string_view movieFolder) {
  if (name.size() <= 4 || !StartsWithIgnoreCase(name, "SYS:\\")) return std::nullopt;
  return DiskMovieName{std::string(dataFolder), std::string(movieFolder) + std::string(name.substr(5))};
}

void ComposeMoviePanel(uint8_t* stage, int stride, platform::Size stageSize, const platform::Rect& panel,
                       const platform::Rect& display, uint32_t colour, const platform::MovieFrame* frame) {
  const platform::Rect whole{0, 0, stageSize.width, stageSize.height};
  const platform::Rect area = platform::Intersect(panel, whole);
  if (area.empty()) return;
  const uint8_t b = static_cast<uint8_t>(colour >> 16), g = static_cast<uint8_t>(colour >> 8),
                r = static_cast<uint8_t>(colour);
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* p = stage + static_cast<ptrdiff_t>(y) * stride + area.left * 4;
    for (int x = area.left; x < area.right; ++x, p += 4) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
      p[3] = 255;
    }
  }
  // The panel is already filled with its colour here, so a missing frame, or one with fewer pixels
  // than its size claims, leaves a plain panel instead of reading past the data.
  if (!frame || frame->width <= 0 || frame->height <= 0 || IsEmptyRect(display) ||
      frame->bgra.size() < static_cast<size_t>(frame->width) * frame->height * 4)
    return;
  // The scaling below is measured from the whole display rectangle, not from this clipped one, so
  // a partly hidden movie is cut off and not squeezed.
  const platform::Rect shown = platform::Intersect(display, area);
  if (shown.empty()) return;
  const int64_t dw = display.width(), dh = display.height();
  for (int y = shown.top; y < shown.bottom; ++y) {
    // A frame 240 high on a display 480 high maps row 479 to 479 * 240 / 480 = 239, the last one.
    // Rows stay below the display's height, so the result stays inside the frame; 64 bits keep the
    // product from overflowing.
    const int sy = static_cast<int>((static_cast<int64_t>(y - display.top) * frame->height) / dh);
    const uint8_t* src = frame->bgra.data() + static_cast<size_t>(sy) * frame->width * 4;
    uint8_t* p = stage + static_cast<ptrdiff_t>(y) * stride + shown.left * 4;
    for (int x = shown.left; x < shown.right; ++x, p += 4) {
      const int sx = static_cast<int>((static_cast<int64_t>(x - display.left) * frame->width) / dw);
      p[0] = src[sx * 4];
      p[1] = src[sx * 4 + 1];
      p[2] = src[sx * 4 + 2];
      p[3] = 255;
    }
  }
}

Movies::Movies(ZUKScript& script, ZUKFile& files, platform::MoviePlayer* player, MoviesHost& host,
               std::string dataFolder)
    : script_(script), files_(files), player_(player), host_(host), dataFolder_(std::move(dataFolder)) {}

Movies::~Movies() {
  // The player is not owned here, so it is only told to let go of a movie that is still open.
  if (player_ && open_) player_->Close();
}

void Movies::Install() {
  script_.SetCommandHandler(55, &Handler<&Movies::MovieCommand>, this);
  script_.SetCommandHandler(72, &Handler<&Movies::CdFolderCommand>, this);
}

std::string Movies::InlineText(const uint8_t* cmd) {
  std::string s = script_.ReadInlineText(cmd);
  // The text ends at its first NUL; without one, find gives npos and substr keeps the whole
  // string.
  return s.substr(0, s.find('\0'));
}

int32_t Movies::MovieCommand(const uint8_t* cmd) {
  switch (Byte(cmd, 5)) {
    case 0: return OpenMovie(cmd);
    case 1: return PlayMovie();
    case 2: return CloseMovie();
    case 3: return RewindMovie();
    case 4: {
      const uint8_t b6 = Byte(cmd, 6);
      auto value = [&](int at, int bit) -> int32_t {
        // A coordinate beyond the command's length is 0, so a command without any gives an empty
        // rectangle, which SetMovieRect takes as the whole stage when a movie is open.
        if (at + 2 > cmd[0]) return 0;
        const bool immediate = (b6 >> bit) & 1;
        const int32_t v = script_.Value16(cmd + at, immediate);
        // Immediate coordinates are signed 16-bit numbers: 0xFFF6 means -10, a rectangle that
        // begins left of or above the stage. Other values pass unchanged.
        return immediate ? static_cast<int16_t>(v) : v;
      };
      return SetMovieRect(platform::Rect{value(8, 0), value(10, 1), value(12, 2), value(14, 3)});
    }
    case 5: return PauseMovie();
    default: return kScriptGoOn;
  }
}

int32_t Movies::CdFolderCommand(const uint8_t* cmd) {
  const uint8_t sub = Byte(cmd, 5);
  // An unknown sub-operation leaves before any text is read.
  if (sub > 1) return kScriptGoOn;
  const std::string text = InlineText(cmd);
  if (sub == 0) {
    SetGameCdPath(text);
  } else {
    movieFolder_ = text;
    // The folder is later joined to the movie name by plain concatenation, so it has to end with a
    // separator.
    if (!EndsWithSeparator(movieFolder_)) movieFolder_ += '\\';
  }
  return kScriptGoOn;
}

void Movies::TakeFoundGameCd() {
  gameCdPath_ = findGameCd_ ? findGameCd_() : std::string();
  // Path and drive are set together, because gameCdOnDisc goes by the drive and OpenMovie cuts the
  // drive's length off the path.
  gameCdDrive_ = std::string(CdDriveOfPath(gameCdPath_));
}

void Movies::SetGameCdPath(std::string_view path) {
  if (path.empty() || files_.archiveMode()) return TakeFoundGameCd();
  const bool drivePrefix = path.size() >= 2 && path[1] == ':' &&
                           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drivePrefix) {
    // The drive named was the game CD's on the machine the game was made
    // for: here it is the game CD found, and the rest lies below its root.
    TakeFoundGameCd();
    // Without a game CD the path and the drive are both empty, and a "CD:\" movie then counts as
    // missing.
    if (gameCdPath_.empty()) return;
    std::string_view rest = path.substr(2);
    while (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
    // A rest that would lead out of the disc is dropped, and the path stays at the root of the CD
    // found.
    if (!rest.empty() && !files::IsSafeRelativePath(rest)) return;
    gameCdPath_ += std::string(rest);
    if (gameCdPath_.back() != '\\') gameCdPath_ += '\\';
    return;
  }
  if (!files::IsSafeRelativePath(path) || path.front() == '/') return TakeFoundGameCd();
  // An empty drive marks the path as a folder below the data folder, which sends OpenMovie to
  // OpenDiskMovie.
  gameCdDrive_.clear();
  gameCdPath_ = std::string(path);
  if (gameCdPath_.back() != '\\') gameCdPath_ += '\\';
}

bool Movies::OpenDiscMovie(const std::string& relative, bool* found) {
  *found = false;
  if (!drives_) return false;
  std::unique_ptr<platform::CdDisc> disc = drives_->OpenDisc(gameCdDrive_);
  if (!disc) return false;
  // The first extension that exists decides: an ".avi" that fails to open is an error, and the
  // ".MPG" beside it is not tried. The same holds in OpenDiskMovie.
  for (const char* extension : {".avi", ".MPG"}) {
    const std::string name = relative + extension;
    std::string error;
    if (const std::optional<std::string> path = disc->MountedPath(name)) {
      *found = true;
      if (player_ && player_->Open(*path, 0, 0, &error)) return true;
    } else if (disc->FileExists(name)) {
      *found = true;
      std::optional<std::vector<uint8_t>> bytes = disc->ReadFile(name, kDiscMovieLimit);
      if (!bytes) error = "the movie does not read from the disc";
      else if (player_ && player_->OpenBytes(std::move(*bytes), &error)) return true;
    } else {
      continue;
    }
    host_.Note(player_ ? error : std::string("no movie player"));
    return false;
  }
  return false;
}

platform::Rect Movies::WholeStage() {
  const platform::Size s = host_.StageSize();
  return platform::Rect{0, 0, s.width, s.height};
}

bool Movies::IsMovieOpen() { return open_ && player_ && player_->IsOpen(); }

int32_t Movies::OpenMovie(const uint8_t* cmd) {
  const std::string name = StripMovieExtension(InlineText(cmd));
  const uint8_t b6 = Byte(cmd, 6);
  const int32_t repeat = cmd[0] >= 12 ? script_.Value16(cmd + 10, b6 & 1) : 0;
  const PackFileRef ref = cmd[0] >= 16 ? PackFileRef::FromBytes(cmd + 12) : PackFileRef{};
  // Checked once the operands are read and before any movie state changes, so a script in its
  // error state leaves the current movie as it was.
  if (script_.waitState() == kScriptError) return kScriptError;

  if (IsEmptyRect(movieRect_)) movieRect_ = WholeStage();
  displayRect_ = movieRect_;
  if (open_) {
    // Opening the movie that is already open only takes the new repeat count and rewinds. The
    // panel's place and colour stay those of the first open.
    if (IsMovieOpen() && cp932::EqualsIgnoreCase(movieName_, name)) {
      repeatCount_ = repeat;
      return RewindMovie();
    }
    // This also clears up after a movie that the player has dropped, whose panel may still be on
    // screen.
    CloseMovie();
  }
  open_ = false;
  movieName_ = name;

  std::optional<DiskMovieName> disk = ResolveCdMovieName(name, gameCdPath_, movieFolder_);
  // Decided before the next step rewrites the name, since a disc movie is looked up through the
  // drive and any other through a folder.
  const bool onDisc = disk && gameCdOnDisc();
  // The game-CD path of a folder lies in the data folder.
  if (disk && !onDisc) disk = DiskMovieName{gameCdPath_.empty() ? std::string() : dataFolder_, gameCdPath_ + disk->relative};
  if (!disk) disk = ResolveSysMovieName(name, dataFolder_, movieFolder_);
  if (disk) {
    bool found = false;
    // With the drive "X:" and the path "X:\GAME\", cutting three characters leaves "GAME\", so the
    // disc gets a path relative to its root.
    const bool opened = onDisc ? OpenDiscMovie(gameCdPath_.substr(gameCdDrive_.size() + 1) + disk->relative, &found)
                               : OpenDiskMovie(*disk, &found);
    // A missing movie is no script error: the script goes on with no movie open.
    if (!found) return kScriptGoOn;
    if (!opened) {
      host_.ShowScriptError(kMsgMovieOpenFailed);
      return kScriptError;
    }
  } else {
    // Names without either prefix come here. Results other than 1 are already the handler's
    // answer, and any error box has been shown.
    const int32_t r = OpenArchiveMovie(ref, name + ".avi");
    if (r != 1) return r;
  }
  open_ = true;
  repeatCount_ = repeat;
  panelRect_ = movieRect_;
  panelColour_ = static_cast<uint32_t>(script_.switches().movieColourBgr);
  // An open shows nothing yet; the panel appears with PlayMovie.
  panelVisible_ = false;
  haveFrame_ = false;
  return kScriptEndPass;
}

bool Movies::OpenDiskMovie(const DiskMovieName& name, bool* found) {
  *found = false;
  if (name.root.empty()) return false;
  for (const char* extension : {".avi", ".MPG"}) {
    const std::optional<std::string> path = files::ResolveUnder(name.root, name.relative + extension);
    // A name that does not resolve below the root is treated like a file that is not there.
    if (!path || !files::IsRegularFile(*path)) continue;
    *found = true;
    std::string error;
    if (player_ && player_->Open(*path, 0, 0, &error)) return true;
    host_.Note(player_ ? error : std::string("no movie player"));
    return false;
  }
  return false;
}

int32_t Movies::OpenArchiveMovie(PackFileRef ref, const std::string& file) {
  const uint8_t kind = ref.kind();
  int32_t index = -1;
  PackFileRef found = ref;
  if (!files_.DataFileExists(kind, &ref, &index, &found, file)) return kScriptGoOn;
  std::string error;
  bool opened = false;
  const auto& tables = files_.directory().tables;
  // The index is checked against the table before its flags are read, as it may still be -1 or lie
  // outside the directory.
  const bool compressed = files_.archiveMode() && kind < tables.size() && index >= 0 &&
                          static_cast<size_t>(index) < tables[kind].entries.size() &&
                          tables[kind].entries[static_cast<size_t>(index)].flags != 0;
  if (compressed) {
    // A packed entry has no bytes to read in place: it plays from memory.
    std::optional<std::vector<uint8_t>> bytes = files_.ReadWholeDataFile(kind, &found, file);
    if (!bytes) {
      host_.ShowScriptError(kMsgMovieReadFailed);
      return kScriptError;
    }
    opened = player_ && player_->OpenBytes(std::move(*bytes), &error);
  } else {
    std::string path = file;
    int64_t size = 0;
    const int64_t offset = files_.LocateDataFile(kind, &found, &size, path);
    if (offset < 0 || size < 0 || !files::IsRegularFile(path)) {
      host_.ShowScriptError(kMsgMovieReadFailed);
      return kScriptError;
    }
    // Size 0 asks the player for the whole file, which for an entry would mean the archive around
    // it, so an empty entry is refused.
    if (files_.archiveMode() && size == 0) {
      error = "empty movie entry";
    } else {
      // A loose file is the whole file (size 0); an entry is its window.
      opened = player_ && player_->Open(path, offset, size, &error);
    }
  }
  if (!opened) {
    host_.Note(player_ ? error : std::string("no movie player"));
    host_.ShowScriptError(kMsgMovieOpenFailed);
    return kScriptError;
  }
  return 1;
}

void Movies::DrawPanel() {
  const platform::Size s = host_.StageSize();
  if (s.width <= 0 || s.height <= 0) return;
  // The buffer is made anew only when the stage changes size. Pixels outside the panel may be old,
  // but just the panel's rectangle is presented.
  if (!(pictureSize_ == s)) {
    picture_.assign(static_cast<size_t>(s.width) * s.height * 4, 0);
    pictureSize_ = s;
  }
  ComposeMoviePanel(picture_.data(), s.width * 4, s, panelRect_, displayRect_, panelColour_,
                    haveFrame_ ? &frame_ : nullptr);
  host_.PresentMoviePicture(platform::PixelView{picture_.data(), s.width, s.height, s.width * 4}, panelRect_);
}

int32_t MovieSoundVolume(int32_t musicVolume, bool musicMuted) {
  const int32_t v = std::clamp(musicVolume, 0, 100);
  // Zero is handled apart because its logarithm is minus infinity. Otherwise 100 gives 0, 50 gives
  // -602 and 10 gives -2000.
  if (musicMuted || v == 0) return platform::kVolumeSilent;
  return static_cast<int32_t>(std::lround(2000.0 * std::log10(v / 100.0)));
}

void Movies::ApplySoundVolume() {
  // Music volume and mute: the BGM ones (muting everything mutes them too).
  const ScriptSwitches& sw = script_.switches();
  const int32_t v = MovieSoundVolume(sw.userVolume[1], sw.muteFlags[1] != 0);
  // ServiceMovie comes here on each pass, so the player is called only for a change. The callers
  // have checked that a movie is open, hence that player_ is not null.
  if (v == appliedVolume_) return;
  appliedVolume_ = v;
  player_->SetSoundVolume(v);
}

int32_t Movies::PlayMovie() {
  if (!IsMovieOpen()) return kScriptEndPass;
  ApplySoundVolume();
  panelVisible_ = true;
  player_->Play();
  // A frame that is ready now is drawn at once; with none, the panel shows the last frame taken or
  // just its colour.
  if (player_->TakeFrame(frame_)) haveFrame_ = true;
  DrawPanel();
  return kScriptEndPass;
}

int32_t Movies::PauseMovie() {
  if (IsMovieOpen()) player_->Pause();
  return kScriptEndPass;
}

int32_t Movies::RewindMovie() {
  if (IsMovieOpen()) player_->Rewind();
  return kScriptEndPass;
}

int32_t Movies::CloseMovie() {
  if (!open_) return kScriptEndPass;
  // Also when the player lost the movie by itself (a rewind that failed):
  // the panel still has to go.
  if (player_) player_->Close();
  // Cleared before the host is asked to present the stage, so the movie already counts as closed
  // by then.
  open_ = false;
  const bool wasShown = panelVisible_;
  panelVisible_ = false;
  haveFrame_ = false;
  // The panel's place shows the stage again (and the movie rectangle, when
  // a later rectangle command moved it).
  if (wasShown) host_.PresentStage(panelRect_);
  if (!(movieRect_ == panelRect_)) host_.PresentStage(movieRect_);
  return kScriptEndPass;
}

int32_t Movies::SetMovieRect(const platform::Rect& rect) {
  // Kept even without an open movie, since the next OpenMovie takes its panel from it. With one
  // open, only the display rectangle moves: panelRect_ stays, and the picture is clipped to it.
  movieRect_ = rect;
  if (!IsMovieOpen()) return kScriptGoOn;
  if (IsEmptyRect(movieRect_)) movieRect_ = WholeStage();
  displayRect_ = movieRect_;
  if (panelVisible_) DrawPanel();
  return kScriptEndPass;
}

void Movies::MediaPlayer1Notify() {
  // The count includes the first play: with 2, the first end notice leaves 1 and plays again, and
  // the second reaches 0 and closes. A count that starts at 0 is never lowered, so the movie
  // repeats until it is closed.
  if (repeatCount_ != 0) {
    --repeatCount_;
    if (repeatCount_ == 0) {
      CloseMovie();
      return;
    }
  }
  // If the rewind loses the movie, PlayMovie does nothing and the next ServiceMovie closes the
  // panel.
  RewindMovie();
  PlayMovie();
}

bool Movies::ServiceMovie() {
  if (open_ && !IsMovieOpen()) CloseMovie();
  if (!IsMovieOpen()) return false;
  // The player may change the volume or mute the music while it plays.
  ApplySoundVolume();
  if (player_->TakeFrame(frame_)) {
    haveFrame_ = true;
    if (panelVisible_) DrawPanel();
  }
  // Taken after the frame, so that a last picture is drawn before the movie closes or starts
  // again.
  if (player_->TakeEndNotice()) MediaPlayer1Notify();
  // Asked again because the end notice may just have closed the movie.
  return IsMovieOpen() && player_->IsPlaying();
}

}  // namespace zuk
