/*
 * Finds and extracts single questions from a question file that is wholly in memory.
 * ReadQuestionTable comes first: it checks the signature and yields the table's position and entry
 * count, and ReadQuestion trusts both when it locates an entry and the text area behind the last
 * one. No state is kept here, so a table is only valid with the bytes it was read from.
 */
#include "app/typing_questions.h"

#include <cstring>

#include "base/byte_reader.h"

namespace zuk {
namespace {

// The NUL-terminated text at `pos`; false when no terminator follows inside
// the file.
bool TextAt(std::span<const uint8_t> data, size_t pos, std::string* out) {
  if (pos >= data.size()) return false;
  const auto* begin = data.data() + pos;
  const void* end = std::memchr(begin, 0, data.size() - pos);
  if (!end) return false;
  out->assign(reinterpret_cast<const char*>(begin), static_cast<size_t>(static_cast<const uint8_t*>(end) - begin));
  return true;
}

}  // namespace

QuestionFileStatus ReadQuestionTable(std::span<const uint8_t> data, QuestionTable* table) {
  if (data.size() < 8 || std::memcmp(data.data(), "--SCR--", 7) != 0) return QuestionFileStatus::kBadContent;
  // For version 2 with 3 entries the count stands at 54, the entries at 60, 64 and 68, and the
  // texts begin at 72.
  const uint32_t start = data[7] == 2 ? 48 : 20;
  ByteReader r(data);
  r.seek(start + 6);
  const uint16_t count = r.be16();
  // The entries and the start of the text area must lie inside the file.
  if (!r.ok() || start + 12 + 4ull * count > data.size()) return QuestionFileStatus::kBadContent;
  table->tableStart = start;
  table->count = count;
  return QuestionFileStatus::kOk;
}

QuestionFileStatus ReadQuestion(std::span<const uint8_t> data, const QuestionTable& table, int index,
                                std::string* reading, std::string* display) {
  reading->clear();
  display->clear();
  if (index < 0 || index >= table.count) return QuestionFileStatus::kNoSuchQuestion;
  ByteReader r(data);
  r.seek(table.tableStart + 12 + 4u * static_cast<uint32_t>(index));
  const uint16_t offset = r.be16();
  const uint8_t distance = r.u8();
  const uint8_t hasDisplay = r.u8();
  // One check after the three reads covers them all; a distance of 0 marks the entry itself as
  // broken.
  if (!r.ok() || distance == 0) return QuestionFileStatus::kBrokenEntry;
  const size_t texts = table.tableStart + 12 + 4u * table.count;
  // Held in locals until both texts are found, so a failure leaves both outputs empty, not half
  // filled.
  std::string first, second;
  if (!TextAt(data, texts + offset, &first)) return QuestionFileStatus::kBrokenEntry;
  if (hasDisplay) {
    // The distance counts from the first byte of the reading, its terminator included: a 6-byte
    // reading directly followed by its display text has distance 7.
    if (!TextAt(data, texts + offset + distance, &second)) return QuestionFileStatus::kBrokenEntry;
  } else {
    second = first;
  }
  *reading = std::move(first);
  *display = std::move(second);
  return QuestionFileStatus::kOk;
}

}  // namespace zuk
