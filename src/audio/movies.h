// Movies: the script plays ".avi" and ".MPG" movies in a rectangle of the
// stage (opcode 55) and names the game-CD path and the movie folder (opcode
// 72). A movie is a file on disk, named "CD:\..." (on the game CD) or
// "SYS:\..." (in the game's data folder), or an ".avi" entry of the game
// data, which plays in place from the pack archive. It repeats a given
// number of times (0: until closed); each end notice of the player rewinds
// and plays it again or, after the last repeat, closes it.
//
// The pictures are drawn into the movie panel: a rectangle of the stage in
// the movie background colour, set at the open, with the picture stretched
// over the display rectangle inside it. Everything here runs on the window
// thread; the player decodes on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zuk_file.h"
#include "audio/cd_drives.h"
#include "platform/geometry.h"
#include "platform/movie_player.h"
#include "script/zuk_script.h"

namespace zuk {

// "動画ファイルの読み込みに失敗しました"
inline constexpr char kMsgMovieReadFailed[] =
    "\x93\xAE\x89\xE6\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94"
    "\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "動画ファイルのオープンに失敗しました"
inline constexpr char kMsgMovieOpenFailed[] =
    "\x93\xAE\x89\xE6\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC9\x8E\xB8\x94"
    "\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// True when left is not below right or top is not below bottom.
inline bool IsEmptyRect(const platform::Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// The name without its extension (the last '.' after the last '\').
std::string StripMovieExtension(std::string_view cp932Name);

// A movie on disk: a folder and a CP932 path with '\' separators below it.
struct DiskMovieName {
  std::string root;
  std::string relative;
  friend bool operator==(const DiskMovieName&, const DiskMovieName&) = default;
};
// "CD:\" + rest (letters in either case, the name longer than 3): the game
// CD path, with the movie folder and the rest below it; nullopt otherwise.
std::optional<DiskMovieName> ResolveCdMovieName(std::string_view name, std::string_view gameCdPath,
                                                std::string_view movieFolder);
// "SYS:\" + rest (the name longer than 4): the data folder, with the movie
// folder and the rest below it.
std::optional<DiskMovieName> ResolveSysMovieName(std::string_view name, std::string_view dataFolder,
                                                 std::string_view movieFolder);

// Draws the movie panel into a stage-sized B,G,R,A picture: `panel` in
// `colour` (a Windows colour, red in the low byte), then `frame` (if any)
// stretched over `display`, nearest pixel, clipped to the panel and the
// stage.
void ComposeMoviePanel(uint8_t* stage, int stride, platform::Size stageSize, const platform::Rect& panel,
                       const platform::Rect& display, uint32_t colour, const platform::MovieFrame* frame);

// The volume of a movie's sound in hundredths of a decibel: the player's
// music volume (0 to 100) scales its amplitude, as a player's volume control
// does (50 gives half); 0 and a muted music are silent.
int32_t MovieSoundVolume(int32_t musicVolume, bool musicMuted);

// What the movies need of the main window.
class MoviesHost {
 public:
  virtual ~MoviesHost() = default;
  // The client size of the main window.
  virtual platform::Size StageSize() = 0;
  // Shows `rect` of the stage again (the panel's place after a close).
  virtual void PresentStage(const platform::Rect& rect) = 0;
  // Shows `rect` of a stage-sized picture that holds the movie panel.
  virtual void PresentMoviePicture(const platform::PixelView& picture, const platform::Rect& rect) = 0;
  virtual void ShowScriptError(std::string_view cp932Text) = 0;
  // Notes a reason for the journal (an open that failed).
  virtual void Note(std::string_view text) = 0;
};

// The movies answer the interpreter's movie query and the movie wait.
class Movies final : public ScriptMovieHost {
 public:
  // `player` may be null: every movie then fails to open. `dataFolder` is
  // the game's data folder (what "SYS:\" names).
  Movies(ZUKScript& script, ZUKFile& files, platform::MoviePlayer* player, MoviesHost& host, std::string dataFolder);
  ~Movies() override;
  Movies(const Movies&) = delete;
  Movies& operator=(const Movies&) = delete;

  // Installs the handlers of opcodes 55 and 72.
  void Install();
  int32_t MovieCommand(const uint8_t* cmd);      // 55
  int32_t CdFolderCommand(const uint8_t* cmd);   // 72

  // 0 (missing movie), 1 (open) or 3 (error, after the error box).
  int32_t OpenMovie(const uint8_t* cmd);
  // Each does nothing without an open movie; the result is 1.
  int32_t PlayMovie();
  int32_t CloseMovie();
  int32_t RewindMovie();
  int32_t PauseMovie();
  // 0 without an open movie, else 1.
  int32_t SetMovieRect(const platform::Rect& rect);
  bool IsMovieOpen() override;
  // The form's idle pass ends the wait once the movie has closed.
  int32_t WaitMovieEnd() override { return WaitMovie; }
  // The end of play: the next repeat or, after the last one, the close.
  void MediaPlayer1Notify();
  // One pass of the window thread: shows the picture that is due and takes
  // the end notice. True while a movie plays.
  bool ServiceMovie();

  const platform::Rect& movieRect() const { return movieRect_; }
  const platform::Rect& displayRect() const { return displayRect_; }
  const platform::Rect& panelRect() const { return panelRect_; }
  bool panelVisible() const { return panelVisible_; }
  const std::string& movieName() const { return movieName_; }
  int32_t repeatCount() const { return repeatCount_; }
  const std::string& gameCdPath() const { return gameCdPath_; }
  const std::string& movieFolder() const { return movieFolder_; }
  // The script's game-CD path (opcode 72 sub-op 0): empty, or any path in
  // a packed game, is the game CD found; a drive prefix ("Q:\") stands for
  // the found game CD's root, with the rest below it; another relative path
  // is a folder of the data folder; ".." or an absolute path is the game CD
  // found.
  void SetGameCdPath(std::string_view path);
  // Where the game CD is looked for (without it none is ever found).
  void SetGameCdFinder(CdDriveTable* drives, std::function<std::string()> findGameCd) {
    drives_ = drives;
    findGameCd_ = std::move(findGameCd);
  }
  // Whether the game-CD path lies on a disc (else in the data folder).
  bool gameCdOnDisc() const { return !gameCdDrive_.empty(); }
  // The movie panel as last drawn (stage-sized; empty before a play).
  const std::vector<uint8_t>& panelPicture() const { return picture_; }

 private:
  std::string InlineText(const uint8_t* cmd);
  bool OpenDiskMovie(const DiskMovieName& name, bool* found);
  // A movie below the game CD's root (`relative` without extension): read
  // in place from the mounted disc, else from the disc's data track.
  bool OpenDiscMovie(const std::string& relative, bool* found);
  void TakeFoundGameCd();
  // 1 open, 0 missing, 3 failed.
  int32_t OpenArchiveMovie(PackFileRef ref, const std::string& name);
  void DrawPanel();
  // Gives the player the volume the player's settings ask for now.
  void ApplySoundVolume();
  platform::Rect WholeStage();

  ZUKScript& script_;
  ZUKFile& files_;
  platform::MoviePlayer* player_;
  MoviesHost& host_;
  std::string dataFolder_;
  bool open_ = false;
  platform::Rect movieRect_{};
  platform::Rect displayRect_{};
  platform::Rect panelRect_{};
  uint32_t panelColour_ = 0;
  // The volume last given to the player (it starts at full).
  int32_t appliedVolume_ = 0;
  bool panelVisible_ = false;
  std::string movieName_;
  int32_t repeatCount_ = 0;
  std::string gameCdPath_;
  std::string gameCdDrive_;  // the drive text when the path lies on a disc
  std::string movieFolder_;
  CdDriveTable* drives_ = nullptr;
  std::function<std::string()> findGameCd_;
  platform::MovieFrame frame_;
  bool haveFrame_ = false;
  std::vector<uint8_t> picture_;
  platform::Size pictureSize_{};
};

}  // namespace zuk
