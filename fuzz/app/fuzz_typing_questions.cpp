// Reads arbitrary bytes as a typing-game question file: the table, then
// every question it lists and a few past its end.
#include <cstdint>
#include <span>
#include <string>

#include "app/typing_questions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  zuk::QuestionTable table;
  if (zuk::ReadQuestionTable(bytes, &table) != zuk::QuestionFileStatus::kOk) return 0;
  std::string reading, display;
  for (int i = -1; i <= table.count + 1 && i < 4096; ++i) zuk::ReadQuestion(bytes, table, i, &reading, &display);
  return 0;
}
