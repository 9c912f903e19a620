// The typing game's state and keystroke processing. The script sets up to
// four phrases (typing lines); each key the player types is judged against
// them, either letter by letter against the romaji guide of line 0, or
// through kana conversion against every line's reading until one is singled
// out. Sound, presenting and the message log are the host's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/okana.h"
#include "raster/types.h"

namespace zuk {

inline constexpr int kTypingLines = 4;
inline constexpr int kTypingTextCapacity = 511;
inline constexpr int kChunkEntries = 128;
inline constexpr int kMaxPendingRomaji = 15;

// A typing text as it is kept: at most kTypingTextCapacity bytes, cut after
// the last whole character.
std::string KeepTypingText(std::string_view text);

// Last key result as the script reads it (0xC014): 1 hit, 0 miss, 5 none.
enum TypingKeyResult : int32_t { kTypingMiss = 0, kTypingHit = 1, kTypingNone = 5 };

struct TypingLine {
  std::string display;  // shown by role-0 captions, never compared
  std::string romaji;   // the guide, made from the reading
  std::string reading;  // the kana that are compared
  int32_t romajiLength = 0;
  int32_t readingLength = 0;
  // Chunk boundaries: byte positions plus one in the compared text; 0 ends.
  std::array<int32_t, kChunkEntries> chunks{};
  int32_t chunkCounter = 0;
};

class TypingHost {
 public:
  virtual ~TypingHost() = default;
  virtual bool KanaComparison() = 0;           // system variable 0xE00D
  virtual uint8_t ChunkSeparator() = 0;         // system variable 0xE00E
  virtual int32_t TypingLogKind() = 0;  // system variable 0xE00B
  virtual bool SystemSoundMuted() = 0;
  // Rewinds and plays typing sound buffer 0-3.
  virtual void PlayTypingSound(int buffer) = 0;
  virtual void PresentTypingStage() = 0;
  virtual void PresentTypingRect(const TRect& rect) = 0;
  // Screen area of the captions bound to a line (empty when none).
  virtual TRect TypingLineRect(int line) = 0;
  virtual void LogTypingAnswer(int32_t kind, const TypingLine& line) = 0;
};

class TypingGame {
 public:
  TypingGame(TypingHost& host, OKana& kana, const RomajiPreferences& prefs) : host_(host), kana_(kana), prefs_(prefs) {}

  void StartTypingLines(bool makeRomaji);
  void ConvertTypingLines();
  void BuildChunkTable(TypingLine& line);
  // The character typed; what comes back replaces it (0 = consumed).
  uint8_t ProcessTypingKey(uint8_t ch);
  void FinishTypingLine(int line);
  // Sets line `index`'s texts as a question command does: a given reading
  // replaces the reading; a given display text replaces the display text, or
  // becomes the reading when empty.
  void SetTypingLine(int index, const std::string* reading, const std::string* display);
  // The system variables of the game: true when `code` is one of them.
  bool ReadVariable(uint16_t code, int32_t* value);
  // The text a caption bound with `binding` ((line << 4) | (role + 1))
  // shows: role 0 the display text, 1 the romaji guide, 2 the typed romaji,
  // 3 the typed kana and the pending letters while the line is a candidate,
  // 4 the reading.
  std::string TypingCaptionText(uint8_t binding) const;
  // A script setting such a caption's text: the line's text of that role;
  // for the typed texts (roles 2 and 3) they are emptied.
  void SetTypingCaptionText(uint8_t binding, std::string_view text);

  // State (the form's typing fields).
  bool active = false;
  bool finished = false;
  int32_t lineCount = 0;
  std::array<bool, kTypingLines> candidate{};
  bool lineDecided = false;
  int32_t selectedLine = -1;
  int32_t keystrokes = 0;
  int32_t matchedLength = 0;
  int32_t misses = 0;
  int32_t lastKeyResult = kTypingMiss;
  uint32_t chunkProgress = 0;
  std::string typedRomaji;
  std::string typedKana;
  std::string pendingRomaji;
  std::string conversionOutput;
  std::array<TypingLine, kTypingLines> lines;
  std::array<TRect, kTypingLines> lineRects{};
  std::array<bool, kTypingLines> soundLoaded{};  // 0, 1 hit, 2 miss, 3 neutral
  std::string lastAnswerReading;
  std::string lastAnswerDisplay;

 private:
  uint8_t RomajiKey(uint8_t ch);
  uint8_t KanaKey(uint8_t ch);
  void Backspace();
  void ReopenCandidates();
  void DecideAmongIdenticalLines();
  void AdvanceChunks();
  void PlaySound(int buffer);
  void HitSound();

  TypingHost& host_;
  OKana& kana_;
  const RomajiPreferences& prefs_;
};

}  // namespace zuk
