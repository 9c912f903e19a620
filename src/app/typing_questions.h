// Question files of the typing game: a compiled-script container ("--SCR--",
// a version byte; the table at 48 for version 2, else at 20) whose table
// lists, per question, where its reading and its display text stand in a
// text area of NUL-terminated Shift-JIS texts. Big-endian throughout.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zuk {

enum class QuestionFileStatus {
  kOk,
  kBadContent,   // not a question file, or its table lies outside the file
  kBrokenEntry,  // an entry marked broken or pointing outside the texts
  kNoSuchQuestion,
};

struct QuestionTable {
  uint32_t tableStart = 0;
  uint16_t count = 0;
};

// Checks the header and that the whole entry table lies inside the file.
QuestionFileStatus ReadQuestionTable(std::span<const uint8_t> data, QuestionTable* table);

// Question `index` (0-based): its reading and display text (the reading when
// the entry has no display text of its own). Both outputs are emptied first.
QuestionFileStatus ReadQuestion(std::span<const uint8_t> data, const QuestionTable& table, int index,
                                std::string* reading, std::string* display);

}  // namespace zuk
