#include "app/typing_commands.h"

#include "base/byte_order.h"
#include "base/cp932.h"
#include "commands/layout_tables.h"

namespace zuk {
namespace {

// Wraps a member function in the plain function type the script calls. `self` is the pointer
// handed over in Install, so the TypingCommands object must outlive its registered handlers.
template <int32_t (TypingCommands::*M)(const uint8_t*)>
int32_t Handler(ZUKScript&, const uint8_t* cmd, void* self) {
  return (static_cast<TypingCommands*>(self)->*M)(cmd);
}

// Cuts at the last dot only: "quiz.01.dat" becomes "quiz.01", and a name without a dot is returned
// unchanged.
std::string WithoutExtension(std::string_view name) {
  std::string n(name);
  const size_t dot = n.rfind('.');
  if (dot != std::string::npos) n.resize(dot);
  return n;
}

constexpr size_t kTypingPairLimit = 256;

}  // namespace

// Without a tab the whole text is the reading and the display text is empty, which SetTypingLine
// later replaces with the reading. "a\tb\tc" gives "a" and "b". The outputs are written only on
// success.
bool SplitTypingPair(std::string_view text, std::string* reading, std::string* display) {
  const size_t tab = text.find('\t');
  std::string_view first = text.substr(0, tab), second;
  if (tab != std::string_view::npos) {
    second = text.substr(tab + 1);
    second = second.substr(0, second.find('\t'));
  }
  if (first.size() >= kTypingPairLimit || second.size() >= kTypingPairLimit) return false;
  reading->assign(first);
  display->assign(second);
  return true;
}

void TypingCommands::Install() {
  script_.SetCommandHandler(79, &Handler<&TypingCommands::MultiLineCommand>, this);
  script_.SetCommandHandler(80, &Handler<&TypingCommands::QuestionCommand>, this);
  script_.SetCommandHandler(81, &Handler<&TypingCommands::SoundCommand>, this);
  script_.SetCommandHandler(82, &Handler<&TypingCommands::BindCaptionCommand>, this);
  script_.SetCommandHandler(83, &Handler<&TypingCommands::QuestionTableCommand>, this);
  script_.SetCommandHandler(85, &Handler<&TypingCommands::ResultCommand>, this);
  script_.SetCommandHandler(86, &Handler<&TypingCommands::EndCommand>, this);
  script_.SetCommandHandler(94, &Handler<&TypingCommands::RightClickCommand>, this);
}

// Only the length tells one call from another, so callers must keep the order in which they ask:
// the reading before the display text.
std::string TypingCommands::InlineText(uint32_t length) {
  if (length == 0) return {};
  return script_.GetStringOperand(0, true, length, true);
}

int32_t TypingCommands::Fail(const char* message) {
  script_.ShowScriptError(message);
  return kScriptError;
}

// --- The handlers ------------------------------------------------------------

int32_t TypingCommands::SetTypingQuestion(const std::string* reading, const std::string* display) {
  game_.SetTypingLine(0, reading, display);
  game_.active = true;
  game_.lineCount = 1;
  // With no new reading the romaji must not be rebuilt: the first conversion took the separators
  // out of the reading, so a second one would find none and leave the chunk table empty.
  game_.StartTypingLines(reading != nullptr);
  return kScriptGoOn;
}

int32_t TypingCommands::StartMultiLineTyping(int32_t count, bool makeRomaji) {
  game_.active = true;
  game_.lineCount = count;
  game_.StartTypingLines(makeRomaji);
  return kScriptGoOn;
}

int32_t TypingCommands::BindTypingCaption(uint8_t roleAndLine, int32_t captionId) {
  LayoutObjectTables* layout = host_.TypingLayout();
  if (!layout || layout->FindCaption(captionId) < 0) return Fail(kMsgTypingCaptionMissing);
  const int role = roleAndLine & 15, line = roleAndLine >> 4;
  // The table has four lines; a higher line number binds nothing.
  if (role <= 4 && line < kTypingLines) {
    bindings_[static_cast<size_t>(role)][static_cast<size_t>(line)] = captionId;
    // Role 2 shows the typed romaji and role 3 the typed kana, so binding either one also sets the
    // switch to match.
    if (role == 2) script_.switches().typingSwitch = 0;
    if (role == 3) script_.switches().typingSwitch = 1;
  }
  for (LayoutCaption& caption : layout->captions()) caption.binding = 0;
  for (int l = 0; l < kTypingLines; ++l) {
    for (int r = 0; r <= 4; ++r) {
      const int32_t id = bindings_[static_cast<size_t>(r)][static_cast<size_t>(l)];
      // An id that this layout lacks is skipped but stays in the table, so it can take effect at a
      // later bind.
      const int index = id < 0 ? -1 : layout->FindCaption(id);
      if (index >= 0) layout->captions()[static_cast<size_t>(index)].binding = static_cast<uint8_t>((l << 4) | (r + 1));
    }
  }
  layout->RebuildCaptionBindings();
  return kScriptGoOn;
}

int32_t TypingCommands::LoadTypingSound(int kind, PackFileRef ref, std::string_view name) {
  // Three kinds only: hit, miss, neutral.
  if (kind < 0 || kind > 2) return kScriptGoOn;
  // Hit sounds take buffers 0 and 1 in turn, a miss uses 2 and neutral 3. The third hit sound
  // loaded therefore replaces the first.
  const int buffer = kind == 0 ? hitSoundCount_ % 2 : kind + 1;
  bool loaded = false;
  const int32_t r = host_.LoadTypingSoundBuffer(buffer, ref, name, &loaded);
  // The count moves on only after a successful load, so the next hit sound after a failure goes to
  // the same buffer.
  if (!loaded) return r;
  if (kind == 0) {
    ++hitSoundCount_;
    game_.soundLoaded[0] = true;
    game_.soundLoaded[1] = hitSoundCount_ > 1;
  } else {
    game_.soundLoaded[static_cast<size_t>(buffer)] = true;
  }
  return r;
}

void TypingCommands::ClearQuestionCache() {
  cached_ = false;
  cacheName_.clear();
  cache_.clear();
  cacheTable_ = {};
}

int32_t TypingCommands::LoadTypingQuestion(int32_t index, PackFileRef ref, std::string_view nameIn) {
  // find gives npos when there is no NUL, and min then keeps the whole name.
  const std::string_view name = nameIn.substr(0, std::min(nameIn.find('\0'), nameIn.size()));
  const std::string base = WithoutExtension(name);
  bool fromCache = false, intoCache = false;
  const std::vector<uint8_t>* data = nullptr;
  QuestionTable table;
  // An empty name, "0" or the cached file's own name, compared without case or extension, is
  // served from the cache and reads no file. Asking to cache the same file again (-2) therefore
  // just returns its count.
  if (name.empty() || name == "0" || (cached_ && cp932::EqualsIgnoreCase(cacheName_, base))) {
    // With nothing cached, a count query quietly answers 0, while asking for an actual question is
    // an error.
    if (!cached_) {
      if (index < 0) return 0;
      script_.ShowScriptError(kMsgUncachedQuestions);
      return -1;
    }
    if (index < 0) return cacheTable_.count;
    fromCache = true;
    data = &cache_;
    table = cacheTable_;
  } else {
    std::vector<uint8_t>* target = &scratch_;
    if (index == -2) {
      // The old cache goes before the read, so a failed read leaves no cache rather than a stale
      // one.
      ClearQuestionCache();
      intoCache = true;
      target = &cache_;
    }
    // Question files are read as scripts, whatever kind the reference had.
    ref.bytes[3] = kKindScript;
    int r = data_.ReadDataBytes(kKindScript, &ref, base + ".bsd", kScriptReadLimit, *target);
    // A file that reads well but exceeds the script area is handled as a failed read and gets the
    // general read error message.
    if (r == kReadOk && target->size() > kScriptAreaSize) r = kReadUnpackFailed;
    if (r != kReadOk) {
      target->clear();
      script_.ShowScriptError(r == kReadOpenFailed   ? kMsgQuestionOpenFailed
                              : r == kReadNoBuffer ? kMsgQuestionBufferFailed
                                                   : kMsgQuestionReadFailed);
      return -1;
    }
    // cached_ stays false until the table has been parsed, so the name alone cannot produce a
    // cache hit.
    if (intoCache) cacheName_ = base;
    data = target;
    if (ReadQuestionTable(*data, &table) != QuestionFileStatus::kOk) {
      script_.ShowScriptError(kMsgQuestionBadContent);
      if (intoCache) ClearQuestionCache();
      return -1;
    }
  }
  if (index == -1) return table.count;
  if (index == -2) {
    cached_ = true;
    cacheTable_ = table;
    return table.count;
  }
  // No error box here: QuestionTableCommand shows one for -2. The other failures have shown theirs
  // and return -1.
  if (index >= table.count) return -2;
  TypingLine& line = game_.lines[0];
  const QuestionFileStatus s = ReadQuestion(*data, table, index, &line.reading, &line.display);
  if (s != QuestionFileStatus::kOk) {
    script_.ShowScriptError(kMsgQuestionBrokenEntry);
    // One broken entry discards the whole cache, so the file has to be loaded again before further
    // questions come from it.
    if (fromCache || intoCache) ClearQuestionCache();
    return -1;
  }
  line.reading = KeepTypingText(line.reading);
  line.display = KeepTypingText(line.display);
  if (game_.lineCount == 0) game_.lineCount = 1;
  // The romaji is made now because the command that later starts typing passes no reading and so
  // skips the conversion.
  game_.ConvertTypingLines();
  return index;
}

int32_t TypingCommands::GetTypingResult(uint16_t finishedVariable, int32_t missesVariable) {
  host_.PresentTypingStage();
  // A negative variable number means the script did not ask for the misses. The finished flag is
  // written last, so it wins if both name the same variable.
  if (missesVariable >= 0) script_.SetScriptVariable(static_cast<uint16_t>(missesVariable), game_.misses);
  script_.SetScriptVariable(finishedVariable, game_.finished ? 1 : 0);
  return kScriptEndPass;
}

int32_t TypingCommands::EndTypingMode() {
  // The next hit sound loaded goes to buffer 0 again. The question cache and caption bindings
  // outlive typing mode.
  hitSoundCount_ = 0;
  game_.active = false;
  for (int i = 0; i < 4; ++i) {
    if (!game_.soundLoaded[static_cast<size_t>(i)]) continue;
    host_.ReleaseTypingSoundBuffer(i);
    game_.soundLoaded[static_cast<size_t>(i)] = false;
  }
  return kScriptGoOn;
}

// --- Operand decoding ----------------------------------------------------------

int32_t TypingCommands::MultiLineCommand(const uint8_t* cmd) {
  const uint8_t b6 = Byte(cmd, 6), b7 = Byte(cmd, 7);
  // The high bit selects one string buffer holding all the lines; otherwise byte 6 is the number
  // of lines and each has its own operands.
  if (b6 & 0x80) {
    const uint16_t operand = static_cast<uint16_t>((Byte(cmd, 8) << 8) | Byte(cmd, 12));
    const std::string text = script_.GetStringOperand(operand, (b7 & 1) != 0, 0, false);
    if (script_.waitState() == kScriptError) return kScriptError;
    int count = 0;
    size_t pos = 0;
    // The loop includes pos == size so that the last piece is seen, and size + 1 ends it. "a\nb"
    // is cut at 0 and 2, then pos becomes 4.
    while (pos <= text.size()) {
      const size_t lf = text.find('\n', pos);
      const std::string_view lineText = std::string_view(text).substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
      pos = lf == std::string::npos ? text.size() + 1 : lf + 1;
      std::string reading, display;
      if (!SplitTypingPair(lineText, &reading, &display)) return Fail(kMsgBadMultiBuffer);
      if (reading.empty()) continue;
      if (count >= kTypingLines) return Fail(kMsgTooManyPhrases);
      game_.SetTypingLine(count++, &reading, &display);
    }
    return StartMultiLineTyping(count, count > 0 && !game_.lines[0].reading.empty());
  }
  const int n = b6;
  if (n > kTypingLines) return Fail(kMsgTooManyPhrases);
  for (int i = 0; i < n; ++i) {
    std::string reading, display;
    if (b7 & (0x10 << i)) {
      const uint16_t operand = static_cast<uint16_t>((Byte(cmd, 8 + i) << 8) | Byte(cmd, 12 + i));
      const std::string text = script_.GetStringOperand(operand, (b7 & (1 << i)) != 0, 0, false);
      if (script_.waitState() == kScriptError) return kScriptError;
      if (!SplitTypingPair(text, &reading, &display)) return Fail(kMsgBadQuestionBuffer);
    } else {
      reading = InlineText(Byte(cmd, 8 + i));
      display = InlineText(Byte(cmd, 12 + i));
    }
    game_.SetTypingLine(i, &reading, &display);
  }
  return StartMultiLineTyping(n, !game_.lines[0].reading.empty());
}

int32_t TypingCommands::QuestionCommand(const uint8_t* cmd) {
  const uint8_t b8 = Byte(cmd, 8);
  if (b8 != 0) {
    const uint16_t operand = static_cast<uint16_t>((Byte(cmd, 10) << 8) | Byte(cmd, 11));
    const std::string text = script_.GetStringOperand(operand, (b8 & 1) != 0, 0, false);
    if (script_.waitState() == kScriptError) return kScriptError;
    std::string reading, display;
    if (!SplitTypingPair(text, &reading, &display)) return Fail(kMsgBadQuestionBuffer);
    return SetTypingQuestion(&reading, &display);
  }
  const std::string reading = InlineText(Byte(cmd, 6));
  const std::string display = InlineText(Byte(cmd, 7));
  return SetTypingQuestion(reading.empty() ? nullptr : &reading, display.empty() ? nullptr : &display);
}

int32_t TypingCommands::SoundCommand(const uint8_t* cmd) {
  const PackFileRef ref = PackFileRef::FromBytes(cmd + 8);
  const std::string name = InlineText(Byte(cmd, 7));
  return LoadTypingSound(Byte(cmd, 6), ref, name);
}

int32_t TypingCommands::BindCaptionCommand(const uint8_t* cmd) { return BindTypingCaption(Byte(cmd, 6), Byte(cmd, 7)); }

int32_t TypingCommands::QuestionTableCommand(const uint8_t* cmd) {
  const uint8_t b6 = Byte(cmd, 6);
  // 0x80 starts typing on the loaded question, 0x40 asks for the count, 0x20 caches the file, and
  // otherwise a question is loaded. 0x40 is tested before 0x20, so 0x60 only counts.
  if (b6 & 0x80) {
    if (game_.lines[0].reading.empty()) return Fail(kMsgNoQuestionLoaded);
    return SetTypingQuestion(nullptr, nullptr);
  }
  const PackFileRef ref = PackFileRef{{Byte(cmd, 8), Byte(cmd, 9), Byte(cmd, 10), Byte(cmd, 11)}};
  const std::string name = InlineText(Byte(cmd, 7));
  if (b6 & 0x60) {
    // A failed load reaches the script as -1 in the destination variable.
    const int32_t answer = LoadTypingQuestion((b6 & 0x40) ? -1 : -2, ref, name);
    const uint16_t dest = static_cast<uint16_t>((Byte(cmd, 14) << 8) | Byte(cmd, 15));
    return script_.SetScriptVariable(dest, answer);
  }
  const uint8_t number[4] = {Byte(cmd, 12), Byte(cmd, 13), Byte(cmd, 14), Byte(cmd, 15)};
  const int32_t n = script_.Value32(number, (b6 & 1) != 0);
  // A negative number from a variable is no question number.
  const int32_t answer = n < 0 ? -2 : LoadTypingQuestion(n, ref, name);
  // -2 has had no message yet, while -1 already showed its own, so only the error code is passed
  // on.
  if (answer == -2) return Fail(kMsgQuestionNotFound);
  return answer < 0 ? kScriptError : kScriptGoOn;
}

int32_t TypingCommands::ResultCommand(const uint8_t* cmd) {
  const uint16_t dest = static_cast<uint16_t>((Byte(cmd, 6) << 8) | Byte(cmd, 7));
  // Only the value 1 in byte 9 requests the misses; -1 tells GetTypingResult to leave them out.
  const int32_t misses = Byte(cmd, 9) == 1 ? (Byte(cmd, 10) << 8) | Byte(cmd, 11) : -1;
  return GetTypingResult(dest, misses);
}

int32_t TypingCommands::EndCommand(const uint8_t* cmd) {
  // The two forms are independent: nonzero drops just the question cache, zero ends typing mode
  // and keeps the cache.
  if (Byte(cmd, 6) != 0) {
    ClearQuestionCache();
    return kScriptGoOn;
  }
  return EndTypingMode();
}

int32_t TypingCommands::RightClickCommand(const uint8_t* cmd) {
  if (Byte(cmd, 5) != 0) return kScriptGoOn;
  const uint8_t v[2] = {Byte(cmd, 8), Byte(cmd, 9)};
  int32_t value = script_.Value16(v, (Byte(cmd, 7) & 1) != 0);
  // With the flag set the low 16 bits are read as signed, so 0xFFFF becomes -1; without it the
  // value is left as it came.
  if (Byte(cmd, 7) & 1) value = static_cast<int16_t>(value);
  host_.SetRightClickButton(value);
  return kScriptGoOn;
}

}  // namespace zuk
