/*
 * Turns name files into two grids of rows and maps each row to a script variable. The two readers
 * decode CP932 names from raw bytes, the List methods wrap the result in a Grid, and RefOf is the
 * gate through which ValueOf and Edit both pass. Only names are stored here: values are fetched
 * from the script at each call, so the grids need listing again only when their source changes.
 */
#include "app/variable_list.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/dialogs.h"
#include "script/zuk_script.h"

namespace zuk {

namespace {

constexpr char kGenericGlobal[] = "グローバル";
constexpr char kUnnamedLocal[] = "@ローカル";
constexpr char kNone[] = "無し";

uint32_t BE32(std::span<const uint8_t> b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// A single row of text in a disabled grid: it can be shown, but RefOf gives no reference for it,
// so it can be neither read nor edited.
VariableListModel::Grid NoneGrid() { return VariableListModel::Grid{false, {kNone}}; }

}  // namespace

std::vector<std::string> ReadValueTableNames(std::span<const uint8_t> file) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at < file.size() && names.size() < kVarListGlobalRows) {
    const auto lf = std::find(file.begin() + static_cast<ptrdiff_t>(at), file.end(), uint8_t{'\n'});
    // Without a further LF the search stops at the file's end, so the last line still counts; a
    // file that ends in LF gets no extra row.
    const size_t end = static_cast<size_t>(lf - file.begin());
    // The cut comes before the trailing bytes are stripped and may split a two-byte character,
    // which is left to the lossy conversion.
    std::string line(reinterpret_cast<const char*>(file.data() + at), std::min(end - at, kValueTableLineLimit));
    while (!line.empty() && static_cast<uint8_t>(line.back()) < 32) line.pop_back();
    names.push_back(platform::Cp932ToUtf8Lossy(line));
    at = end + 1;
  }
  return names;
}

// The count and the names may disagree: a script can declare more locals than it names. The count
// is returned even when the name block is absent or cut short, and ListLocals fills the gap.
ScriptLocalNames ReadScriptLocalNames(std::span<const uint8_t> file) {
  ScriptLocalNames out;
  if (file.size() < 20) return out;
  const uint32_t codeSize = BE32(file, 8);
  out.count = std::min<uint32_t>(BE32(file, 12), kVarListLocalRows);
  if (out.count == 0) return out;
  const uint64_t codeAt = file[7] == 2 ? 48 : 20;
  // Added in 64 bits, so a huge code size from the header cannot wrap round to a position inside
  // the file.
  const uint64_t blockAt = codeAt + codeSize;
  if (blockAt + 4 > file.size()) return out;
  const uint64_t claimed = BE32(file, static_cast<size_t>(blockAt));
  // A block longer than the file ends with the file.
  const uint64_t length = std::min<uint64_t>(claimed, file.size() - blockAt - 4);
  std::span<const uint8_t> block = file.subspan(static_cast<size_t>(blockAt + 4), static_cast<size_t>(length));
  while (!block.empty() && out.names.size() < out.count) {
    const auto nul = std::find(block.begin(), block.end(), uint8_t{0});
    const size_t n = static_cast<size_t>(nul - block.begin());
    if (n == 0) break;  // an empty name ends them
    out.names.push_back(platform::Cp932ToUtf8Lossy(std::string_view(reinterpret_cast<const char*>(block.data()), n)));
    // The last name may lack its terminator; the limit keeps the step from going past the block.
    block = block.subspan(std::min(n + 1, block.size()));
  }
  return out;
}

std::optional<int32_t> ParseVariableValue(std::string_view text) {
  int32_t v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (text.empty()) return std::nullopt;
  // The whole text must be consumed, so "12a" fails, as do a leading space or plus sign;
  // 2147483648 fails as out of range.
  const auto [end, ec] = std::from_chars(first, last, v, 10);
  if (ec != std::errc() || end != last) return std::nullopt;
  return v;
}

void VariableListModel::ListGlobalVariables(const std::optional<std::vector<uint8_t>>& file) {
  // A missing file still gives 512 editable rows under one generic name, whereas a file that is
  // there but empty gives the disabled row.
  if (!file) {
    globals_ = Grid{true, std::vector<std::string>(kVarListGlobalRows, kGenericGlobal)};
    return;
  }
  std::vector<std::string> names = ReadValueTableNames(*file);
  globals_ = names.empty() ? NoneGrid() : Grid{true, std::move(names)};
}

void VariableListModel::ListLocals(std::string_view scriptName, const std::optional<std::vector<uint8_t>>& file) {
  // Stored before the file is looked at, so ScriptChanged stops asking for a script whose file
  // could not be opened.
  scriptName_ = std::string(scriptName);
  locals_ = Grid{};
  if (!file) return;
  ScriptLocalNames read = ReadScriptLocalNames(*file);
  if (read.count == 0) {
    locals_ = NoneGrid();
    return;
  }
  locals_.enabled = true;
  locals_.names = std::move(read.names);
  // Only ever lengthens the list, as the reader stops at the count: 5 locals with 2 names get 3
  // generic rows.
  locals_.names.resize(read.count, kUnnamedLocal);
}

std::optional<uint16_t> VariableListModel::RefOf(Which w, size_t row) const {
  const Grid& g = grid(w);
  if (!g.enabled || row >= g.names.size()) return std::nullopt;
  // Row 3 is 0x6003 among the locals and plain 3 among the globals.
  return static_cast<uint16_t>(w == Which::Locals ? 0x6000 + row : row);
}

std::optional<int32_t> VariableListModel::ValueOf(ZUKScript& script, Which w, size_t row) const {
  const std::optional<uint16_t> ref = RefOf(w, row);
  if (!ref) return std::nullopt;
  if (w == Which::Globals) return script.params().live.globals[*ref];
  const ScriptContext* context = script.currentContext();
  if (!context || !context->locals) return std::nullopt;
  return context->locals[row];
}

bool VariableListModel::Edit(ZUKScript& script, Which w, size_t row, std::string_view text) const {
  const std::optional<uint16_t> ref = RefOf(w, row);
  const std::optional<int32_t> value = ParseVariableValue(text);
  if (!ref || !value) return false;
  if (w == Which::Locals) {
    // The same condition as in ValueOf: a local can be set only while the running context has
    // locals.
    const ScriptContext* context = script.currentContext();
    if (!context || !context->locals) return false;
  }
  script.SetScriptVariable(*ref, *value);
  return true;
}

}  // namespace zuk
