#include "app/typing_game.h"

#include <algorithm>

#include "base/cp932.h"
#include "raster/image_button.h"

namespace zuk {

// Line texts, typed kana and texts written through captions all pass through here, so they share
// one length limit.
std::string KeepTypingText(std::string_view text) {
  return std::string(cp932::WholePrefix(text, kTypingTextCapacity));
}

// Null keeps the old text, whereas an empty display text copies the reading. The reading is stored
// first so that the copy is the new one, already cut to length.
void TypingGame::SetTypingLine(int index, const std::string* reading, const std::string* display) {
  if (index < 0 || index >= kTypingLines) return;
  TypingLine& line = lines[static_cast<size_t>(index)];
  if (reading) line.reading = KeepTypingText(*reading);
  if (display) line.display = display->empty() ? line.reading : KeepTypingText(*display);
}

void TypingGame::StartTypingLines(bool makeRomaji) {
  // The spelling table is changed only when the comparison mode differs from the one it was set up
  // for. This has to come before the conversion below, which uses the table.
  if (host_.KanaComparison()) {
    if (!kana_.allAccepted()) kana_.AcceptAllSpellings();
  } else if (kana_.allAccepted()) {
    kana_.LoadKanaSpellings(prefs_);
  }
  if (lineCount <= 0) lineCount = 1;
  lineCount = std::min(lineCount, kTypingLines);
  for (int i = 0; i < kTypingLines; ++i) lineRects[static_cast<size_t>(i)] = host_.TypingLineRect(i);
  matchedLength = 0;
  pendingRomaji.clear();
  misses = 0;
  lastKeyResult = kTypingMiss;
  keystrokes = 0;
  // With several lines none is chosen yet, and KanaKey narrows them down as kana arrive. A single
  // line is decided from the start.
  if (lineCount > 1) {
    selectedLine = -1;
    lineDecided = false;
  } else {
    selectedLine = 0;
    lineDecided = true;
  }
  // Convert before taking the lengths: conversion removes separators from both texts, and a length
  // that still counted them could never equal matchedLength.
  if (makeRomaji) ConvertTypingLines();
  for (int i = 0; i < kTypingLines; ++i) {
    TypingLine& line = lines[static_cast<size_t>(i)];
    line.romajiLength = static_cast<int32_t>(line.romaji.size());
    line.readingLength = static_cast<int32_t>(line.reading.size());
    // Only the lines of this question take part; older texts beyond the
    // count must not be judged or narrowed against.
    candidate[static_cast<size_t>(i)] = i < lineCount;
    line.chunkCounter = 0;
  }
  typedRomaji.clear();
  typedKana.clear();
  active = true;
  finished = false;
  chunkProgress = 0;
  lastAnswerReading.clear();
  lastAnswerDisplay.clear();
  for (int i = 0; i < lineCount; ++i) host_.PresentTypingRect(lineRects[static_cast<size_t>(i)]);
}

void TypingGame::ConvertTypingLines() {
  for (TypingLine& line : lines) {
    // The romaji is made while the reading still has its separators, since BuildChunkTable strips
    // them from both texts.
    line.romaji = kana_.KanaToRomaji(line.reading, kTypingTextCapacity);
    BuildChunkTable(line);
  }
}

// Each entry is the 1-based position, in the cleaned text, of the byte after a run of separators;
// 0 marks an unused entry. If the separator were '/', "ab/cd//e" would become "abcde" with entries
// 3 and 5.
void TypingGame::BuildChunkTable(TypingLine& line) {
  line.chunks.fill(0);
  const uint8_t separator = host_.ChunkSeparator();
  const bool kanaComparison = host_.KanaComparison();
  size_t n = 0;
  // Removes the separators from `text`; where `record`, notes where each run
  // of separators stood. Double-byte characters are stepped over whole.
  auto rewrite = [&](std::string& text, bool record, bool doubleByte) {
    std::string out;
    bool previousSeparator = false;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<uint8_t>(text[i]);
      // The second byte of a CP932 character can have the value of an ASCII character, so testing
      // it alone could mistake half a character for a separator.
      if (doubleByte && cp932::IsLeadByte(b) && i + 1 < text.size()) {
        out += text[i];
        out += text[++i];
        previousSeparator = false;
        continue;
      }
      // A separator of 0 turns the feature off. Once the table is full, further separators are
      // still removed but no longer noted.
      if (separator != 0 && b == separator) {
        if (record && !previousSeparator && n < line.chunks.size())
          line.chunks[n++] = static_cast<int32_t>(out.size()) + 1;
        previousSeparator = true;
        continue;
      }
      out += text[i];
      previousSeparator = false;
    }
    text = std::move(out);
  };
  // Only the text that keys are compared with is recorded, because matchedLength counts bytes of
  // that one. The other is just cleaned.
  rewrite(line.reading, kanaComparison, true);
  rewrite(line.romaji, !kanaComparison, false);
}

void TypingGame::AdvanceChunks() {
  for (int i = 0; i < kTypingLines; ++i) {
    if (!candidate[static_cast<size_t>(i)]) continue;
    TypingLine& line = lines[static_cast<size_t>(i)];
    if (line.chunkCounter < 0 || line.chunkCounter >= kChunkEntries) continue;
    // An entry matches once the text before it is typed: entry 3 when matchedLength is 2. Unused
    // entries are 0 and never match, since the right side is at least 1.
    if (line.chunks[static_cast<size_t>(line.chunkCounter)] == matchedLength + 1) {
      ++line.chunkCounter;
      // Bit i stays set until the script reads 0xC02C or a new question starts, so progress
      // between two reads is not lost.
      chunkProgress |= 1u << i;
    }
  }
}

void TypingGame::PlaySound(int buffer) {
  if (host_.SystemSoundMuted() || !soundLoaded[static_cast<size_t>(buffer)]) return;
  host_.PlayTypingSound(buffer);
}

// With two hit sounds loaded, the parity of matchedLength picks the buffer, so successive romaji
// hits alternate. Call it after matchedLength has been updated.
void TypingGame::HitSound() { PlaySound(soundLoaded[1] ? matchedLength % 2 : 0); }

void TypingGame::FinishTypingLine(int index) {
  if (index < 0 || index >= kTypingLines) return;
  const TypingLine& line = lines[static_cast<size_t>(index)];
  // Copies are kept because the line may receive a new text before the answer is looked at;
  // StartTypingLines clears them.
  lastAnswerReading = line.reading;
  lastAnswerDisplay = line.display;
  const int32_t kind = host_.TypingLogKind();
  if (kind != 0) host_.LogTypingAnswer(kind, line);
}

uint8_t TypingGame::ProcessTypingKey(uint8_t ch) { return host_.KanaComparison() ? KanaKey(ch) : RomajiKey(ch); }

uint8_t TypingGame::RomajiKey(uint8_t ch) {
  // A key outside printable ASCII is handed back unchanged and not counted. A return of 0 means
  // the key was used, whether hit or miss.
  if (ch < 32 || ch > 126) return ch;
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<uint8_t>(ch - 'A' + 'a');
  ++keystrokes;
  const std::string& guide = lines[0].romaji;
  if (static_cast<size_t>(matchedLength) < guide.size() && static_cast<uint8_t>(guide[static_cast<size_t>(matchedLength)]) == ch) {
    if (typedRomaji.size() < static_cast<size_t>(kTypingTextCapacity)) typedRomaji += static_cast<char>(ch);
    ++matchedLength;
    if (matchedLength == lines[0].romajiLength) {
      active = false;
      finished = true;
      FinishTypingLine(0);
    }
    AdvanceChunks();
    HitSound();
    lastKeyResult = kTypingHit;
  } else {
    PlaySound(2);
    ++misses;
    lastKeyResult = kTypingMiss;
  }
  host_.PresentTypingStage();
  return 0;
}

void TypingGame::DecideAmongIdenticalLines() {
  // Lines with the same reading can never be told apart by more keys: once
  // the typed kana are the whole reading of every candidate left, the lowest
  // of them is the line typed. A reading that is only a prefix of another
  // candidate's does not end the question.
  int lowest = -1;
  for (int i = 0; i < lineCount; ++i) {
    if (!candidate[static_cast<size_t>(i)]) continue;
    // Comparing lengths is enough: each candidate left has matched all the typed kana, so those
    // whose length equals matchedLength have the same reading.
    if (lines[static_cast<size_t>(i)].readingLength != matchedLength) return;
    if (lowest < 0) lowest = i;
  }
  if (lowest < 0) return;
  selectedLine = lowest;
  lineDecided = true;
}

void TypingGame::ReopenCandidates() {
  selectedLine = -1;
  lineDecided = false;
  for (int i = 0; i < kTypingLines; ++i) candidate[static_cast<size_t>(i)] = i < lineCount;
}

void TypingGame::Backspace() {
  // Letters not yet turned into kana go first, one per key press, and the accepted kana stay as
  // they are.
  if (!pendingRomaji.empty()) {
    pendingRomaji.pop_back();
    return;
  }
  size_t drop = 0;
  if (matchedLength >= 2) {
    // The byte before the last one tells whether the text ends in a double-byte character. For 82
    // A0 82 A2 the length is 4, byte 2 is the lead byte 0x82, and two bytes are dropped.
    drop = cp932::IsLeadByte(static_cast<uint8_t>(typedKana[static_cast<size_t>(matchedLength - 2)])) ? 2 : 1;
  } else if (matchedLength == 1) {
    drop = 1;
  }
  typedKana.resize(typedKana.size() - std::min(drop, typedKana.size()));
  matchedLength = static_cast<int32_t>(typedKana.size());
  if (matchedLength == 0) {
    // With nothing typed, a single line is decided again at once, while several lines all return
    // to play.
    if (lineCount <= 1) {
      selectedLine = 0;
      lineDecided = true;
      candidate[0] = true;
      lineCount = 1;
    } else {
      ReopenCandidates();
    }
    return;
  }
  if (lineCount < 2) return;
  // Lines ruled out by the deleted kana may fit again, so every line is reopened and the remaining
  // kana are replayed. With "ab" and "ac", going back from "ab" to "a" leaves both open.
  ReopenCandidates();
  for (int32_t j = 0; j < matchedLength; ++j) {
    int left = 0, last = -1;
    for (int i = 0; i < lineCount; ++i) {
      if (!candidate[static_cast<size_t>(i)]) continue;
      const std::string& reading = lines[static_cast<size_t>(i)].reading;
      if (reading.size() <= static_cast<size_t>(j) || reading[static_cast<size_t>(j)] != typedKana[static_cast<size_t>(j)])
        candidate[static_cast<size_t>(i)] = false;
      else
        ++left, last = i;
    }
    if (left == 1) {
      selectedLine = last;
      lineDecided = true;
      break;
    }
  }
}

// Letters gather in pendingRomaji until the conversion yields kana, and only then is there a hit
// or a miss. Until that point the judgement stays kTypingNone, which plays the neutral sound and
// costs nothing.
uint8_t TypingGame::KanaKey(uint8_t ch) {
  int judgement = kTypingNone;
  uint8_t result = ch;
  if (ch >= 32 && ch <= 126) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<uint8_t>(ch - 'A' + 'a');
    ++keystrokes;
    pendingRomaji += static_cast<char>(ch);
    result = 0;
  } else if (ch == 8) {
    ++keystrokes;
    result = 0;
    Backspace();
  }
  if (!pendingRomaji.empty()) {
    // Letters that never form kana are cut back to the limit, and each key beyond it counts as a
    // miss.
    if (pendingRomaji.size() > static_cast<size_t>(kMaxPendingRomaji)) {
      pendingRomaji.resize(kMaxPendingRomaji);
      judgement = kTypingMiss;
    } else {
      kana_.RomajiToKana(pendingRomaji, 63, conversionOutput);
      const std::string& k = conversionOutput;
      if (!k.empty()) {
        bool right = false;
        const size_t at = static_cast<size_t>(matchedLength);
        auto matches = [&](int i) {
          const std::string& reading = lines[static_cast<size_t>(i)].reading;
          // The offset test must come first, because std::string::compare throws when the start
          // lies past the end.
          return at <= reading.size() && reading.compare(at, k.size(), k) == 0 && reading.size() - at >= k.size();
        };
        if (lineDecided) {
          right = selectedLine >= 0 && selectedLine < kTypingLines && matches(selectedLine);
        } else {
          const auto saved = candidate;
          int left = 0, last = -1;
          for (int i = 0; i < lineCount; ++i) {
            if (!candidate[static_cast<size_t>(i)]) continue;
            if (!matches(i))
              candidate[static_cast<size_t>(i)] = false;
            else
              ++left, last = i;
          }
          if (left == 0) {
            candidate = saved;
          } else {
            right = true;
            if (left == 1) {
              selectedLine = last;
              lineDecided = true;
            }
          }
        }
        if (right) {
          // Only matching kana are appended, so typedKana remains a correct beginning of every
          // candidate, which DecideAmongIdenticalLines depends on.
          typedKana += k;
          typedKana = KeepTypingText(typedKana);
          matchedLength = static_cast<int32_t>(typedKana.size());
          judgement = kTypingHit;
        } else {
          judgement = kTypingMiss;
        }
      }
    }
  }
  lastKeyResult = judgement;
  if (judgement == kTypingNone) {
    PlaySound(3);
  } else if (judgement == kTypingMiss) {
    PlaySound(2);
    ++misses;
  } else {
    // This must precede the finish test, which needs a selected line; otherwise lines with
    // identical readings would never finish.
    if (!lineDecided) DecideAmongIdenticalLines();
    if (lineDecided && selectedLine >= 0 && selectedLine < kTypingLines &&
        lines[static_cast<size_t>(selectedLine)].readingLength == matchedLength) {
      active = false;
      finished = true;
      FinishTypingLine(selectedLine);
    }
    AdvanceChunks();
    HitSound();
  }
  host_.PresentTypingStage();
  return result;
}

std::string TypingGame::TypingCaptionText(uint8_t binding) const {
  const int role = (binding & 15) - 1, line = binding >> 4;
  if (role < 0 || role > 4 || line >= kTypingLines) return {};
  const TypingLine& l = lines[static_cast<size_t>(line)];
  switch (role) {
    case 0: return l.display;
    case 1: return l.romaji;
    case 2: return typedRomaji;
    // A line already ruled out shows nothing; the others show the accepted kana followed by the
    // letters still waiting.
    case 3: return candidate[static_cast<size_t>(line)] ? typedKana + pendingRomaji : std::string();
    default: return l.reading;
  }
}

void TypingGame::SetTypingCaptionText(uint8_t binding, std::string_view text) {
  const int role = (binding & 15) - 1, line = binding >> 4;
  if (role < 0 || role > 4 || line >= kTypingLines) return;
  TypingLine& l = lines[static_cast<size_t>(line)];
  const std::string kept = KeepTypingText(text);
  switch (role) {
    case 0: l.display = kept; break;
    case 1: l.romaji = kept; break;
    // For the two typed texts the given text is ignored and a write of any kind just clears them.
    case 2: typedRomaji.clear(); break;
    case 3:
      typedKana.clear();
      pendingRomaji.clear();
      break;
    default: l.reading = kept; break;
  }
}

// Returns false for a code it does not know and leaves *value untouched.
bool TypingGame::ReadVariable(uint16_t code, int32_t* value) {
  switch (code) {
    case 0xC013: *value = matchedLength; return true;
    case 0xC014: *value = lastKeyResult; return true;
    case 0xC015: *value = misses; return true;
    case 0xC016: *value = keystrokes; return true;
    case 0xC020: case 0xC021: case 0xC022: case 0xC023:
      *value = lines[static_cast<size_t>(code - 0xC020)].chunkCounter;
      return true;
    case 0xC024: *value = static_cast<int32_t>(chunkProgress); return true;
    case 0xC02C:
      *value = static_cast<int32_t>(chunkProgress);
      // Reading through this code also clears the progress bits; 0xC024 returns the same bits and
      // keeps them.
      chunkProgress = 0;
      return true;
    // This is -1 while several lines are still possible.
    case 0xC02D: *value = selectedLine; return true;
    default: return false;
  }
}

}  // namespace zuk
