/*
 * Keeps texts as entries packed end to end in one fixed buffer, and turns that buffer into file
 * bytes and back. used_ marks the end of the entries and newest_ the start of the last; each head
 * also holds the size of the text area before it, so the log can step back by one. Adding or
 * appending may discard entries from the front, which moves all that remain and makes earlier
 * offsets stale. InitMessageLog must come first: without a buffer, adding, appending and loading
 * give false.
 */
#include "save/message_log.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/cp932.h"
#include "save/user_data.h"

namespace zuk::save {

namespace {

constexpr uint32_t kMaxArea = 0xFFF8;  // the largest text area a u16 holds

// Room for the text, its NUL and the padding: length 7 gives 8, length 8 gives 16.
uint32_t AreaFor(size_t length) { return static_cast<uint32_t>((length + 1 + 7) & ~size_t{7}); }

// The longest prefix of `text` of at most `limit` bytes that does not split
// a double-byte character.
std::string_view CutAtCharacter(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t i = 0;
  while (i < limit) {
    // Characters are stepped from the start because a cp932 trail byte can look like a lead byte.
    // For one single-byte and two double-byte characters with a limit of 4, the cut falls at 3.
    const size_t n = cp932::CharLength(text, i);
    if (i + n > limit) break;
    i += n;
  }
  return text.substr(0, i);
}

}  // namespace

uint32_t ComputeLogDropSize(uint32_t s) {
  if (s <= 0x3FFFF) return s / 16;
  // The cap joins the quarter rule without a jump: 1310723 / 4 is 327680, which is 0x50000.
  if (s > 0xFFFFF) return s > 1310723 ? 0x50000 : s / 4;
  return s / 8;
}

bool MessageLog::InitMessageLog(uint32_t capacity, uint32_t dropSize) {
  capacity &= ~7u;
  if (capacity < 16) {
    FreeMessageLog();
    return false;
  }
  if (buffer_.size() != capacity) buffer_.assign(capacity, 0);
  else std::fill(buffer_.begin(), buffer_.end(), 0);
  used_ = count_ = newest_ = 0;
  SetLogDropSize(dropSize);
  return true;
}

void MessageLog::FreeMessageLog() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  used_ = count_ = newest_ = 0;
}

void MessageLog::SetLogDropSize(uint32_t dropSize) {
  const uint32_t half = capacity() / 2;
  dropSize_ = dropSize == 0 || dropSize > half ? half : dropSize;
}

uint16_t MessageLog::AreaAt(uint32_t offset) const { return LoadLE16(&buffer_[offset]); }

void MessageLog::DropOldestLogEntries() {
  if (count_ == 0) return;
  uint32_t sum = 0, k = 0;
  // Only whole entries go, so more than the drop size may be freed: with entries of 24 bytes and a
  // drop size of 40, two go and free 48.
  while (sum < dropSize_ && k < count_) {
    sum += static_cast<uint32_t>(kLogEntryHead) + AreaAt(sum);
    ++k;
  }
  std::memmove(buffer_.data(), buffer_.data() + sum, used_ - sum);
  // AddLogEntry copies the characters alone and takes the NUL and padding from these zeros.
  std::fill(buffer_.begin() + (used_ - sum), buffer_.begin() + used_, 0);
  used_ -= sum;
  count_ -= k;
  newest_ = count_ == 0 ? 0 : newest_ - sum;
  // The entry now in front has no predecessor, and ChainValid refuses a log whose first back size
  // is not 0.
  if (count_ != 0) StoreLE16(&buffer_[2], 0);
}

bool MessageLog::AddLogEntry(std::string_view text) {
  if (buffer_.empty()) return false;
  // One drop must always make room: a text is cut below the drop size, the
  // largest text area and the buffer.
  const size_t limit = std::min<size_t>({dropSize_ > 0 ? dropSize_ - 1 : 0, kMaxArea - 1, capacity() - kLogEntryHead - 1});
  text = CutAtCharacter(text, limit);
  const uint32_t area = AreaFor(text.size());
  while (used_ + kLogEntryHead + area > capacity() && count_ > 0) DropOldestLogEntries();
  if (used_ + kLogEntryHead + area > capacity()) return false;
  // Read after the drops, which may have moved newest_ or emptied the log.
  const uint16_t back = count_ == 0 ? 0 : AreaAt(newest_);
  newest_ = used_;
  uint8_t* p = buffer_.data() + used_;
  StoreLE16(p, static_cast<uint16_t>(area));
  StoreLE16(p + 2, back);
  StoreLE16(p + 4, 0);
  StoreLE16(p + 6, 0);
  std::memcpy(p + kLogEntryHead, text.data(), text.size());
  used_ += static_cast<uint32_t>(kLogEntryHead) + area;
  ++count_;
  return true;
}

bool MessageLog::AppendLogText(std::string_view text) {
  if (buffer_.empty() || count_ == 0) return false;
  auto oldText = [&] {
    const char* t = reinterpret_cast<const char*>(&buffer_[newest_ + kLogEntryHead]);
    return strnlen(t, AreaAt(newest_));
  };
  const size_t limit = std::min<size_t>({kMaxArea - 1, capacity() - kLogEntryHead - 1});
  size_t length = oldText();
  text = CutAtCharacter(text, limit - std::min(limit, length));
  uint32_t grow = AreaFor(length + text.size()) - AreaAt(newest_);
  // Older entries make room; the newest one itself stays.
  while (used_ + grow > capacity() && count_ > 1) {
    const uint32_t keep = dropSize_;
    // Never reach the newest entry: drop at most up to it.
    dropSize_ = std::min(dropSize_, newest_);
    DropOldestLogEntries();
    dropSize_ = keep;
  }
  if (used_ + grow > capacity()) {
    text = CutAtCharacter(text, capacity() - newest_ - kLogEntryHead - 1 - length);
    grow = AreaFor(length + text.size()) - AreaAt(newest_);
  }
  uint8_t* p = buffer_.data() + newest_;
  std::memcpy(p + kLogEntryHead + length, text.data(), text.size());
  length += text.size();
  StoreLE16(p, static_cast<uint16_t>(AreaFor(length)));
  used_ += grow;
  return true;
}

void MessageLog::DropLastLogEntry() {
  if (count_ < 2) return;
  const uint32_t p = newest_;
  const uint16_t back = LoadLE16(&buffer_[p + 2]);
  std::fill(buffer_.begin() + p, buffer_.begin() + used_, 0);
  used_ = p;
  --count_;
  // With areas of 16 and 8, newest_ is 24 and back is 16, so this steps to 24 - 8 - 16 = 0.
  newest_ = p - static_cast<uint32_t>(kLogEntryHead) - back;
}

std::optional<uint32_t> MessageLog::GetLogEntryOffset(uint32_t i) const {
  if (i >= count_) return std::nullopt;
  uint32_t at = 0;
  for (uint32_t k = 0; k < i; ++k) {
    at += static_cast<uint32_t>(kLogEntryHead) + AreaAt(at);
    if (at + kLogEntryHead > capacity()) return std::nullopt;
  }
  return at;
}

std::optional<std::string> MessageLog::GetLogEntryText(uint32_t i) const {
  const auto at = GetLogEntryOffset(i);
  if (!at) return std::nullopt;
  const uint32_t area = std::min<uint32_t>(AreaAt(*at), capacity() - *at - static_cast<uint32_t>(kLogEntryHead));
  const char* t = reinterpret_cast<const char*>(&buffer_[*at + kLogEntryHead]);
  return std::string(t, strnlen(t, area));
}

std::vector<uint32_t> MessageLog::GetLogEntryOffsets(uint32_t n) const {
  n = std::min(n, count_);
  std::vector<uint32_t> out;
  uint32_t at = 0;
  for (uint32_t k = 0; k < n; ++k) {
    if (at + kLogEntryHead > capacity()) break;
    out.push_back(at);
    at += static_cast<uint32_t>(kLogEntryHead) + AreaAt(at);
  }
  return out;
}

std::vector<uint8_t> MessageLog::FileBytes(uint32_t seed) const {
  std::vector<uint8_t> out(kLogFileHead + buffer_.size(), 0);
  StoreLE32(&out[0], used_);
  StoreLE32(&out[4], capacity());
  StoreLE32(&out[8], count_);
  StoreLE32(&out[12], dropSize_);
  StoreLE32(&out[16], newest_);
  std::copy(buffer_.begin(), buffer_.end(), out.begin() + kLogFileHead);
  ScrambleUserData(out.data() + kLogFileHead, used_, seed);
  return out;
}

// Takes the fields as arguments because it runs before they are stored. An area reaching past used
// is caught by the next head test or the final comparison; a count of 0 passes only when used and
// newest are 0 too.
bool MessageLog::ChainValid(uint32_t used, uint32_t count, uint32_t newest) const {
  uint32_t at = 0, previous = 0, last = 0;
  for (uint32_t k = 0; k < count; ++k) {
    if (at + kLogEntryHead > used) return false;
    const uint32_t area = AreaAt(at);
    if (area == 0 || area % 8 != 0 || LoadLE16(&buffer_[at + 2]) != previous) return false;
    last = at;
    previous = area;
    at += static_cast<uint32_t>(kLogEntryHead) + area;
  }
  return at == used && newest == last;
}

bool MessageLog::LoadFileBytes(std::span<const uint8_t> file, uint32_t seed) {
  if (buffer_.empty()) return false;
  // Clears the buffer as well, since a late refusal comes after file bytes were copied in;
  // capacity and drop size stay.
  auto reject = [&] {
    InitMessageLog(capacity(), dropSize_);
    return false;
  };
  if (file.size() < kLogFileHead) return reject();
  const uint32_t used = LoadLE32(&file[0]);
  const uint32_t c = LoadLE32(&file[4]);
  const uint32_t count = LoadLE32(&file[8]);
  const uint32_t newest = LoadLE32(&file[16]);
  // The 64-bit sum keeps a huge c from wrapping to match a short file. A smaller saved capacity is
  // accepted, and the log keeps its own capacity and drop size.
  if (uint64_t{c} + kLogFileHead != file.size() || c > capacity() || used > c || used % 8 != 0) return reject();
  std::fill(buffer_.begin(), buffer_.end(), 0);
  std::copy_n(file.begin() + kLogFileHead, used, buffer_.begin());
  // Relies on a second pass with the same seed undoing the one in FileBytes, and must precede
  // ChainValid, which reads the heads.
  ScrambleUserData(buffer_.data(), used, seed);
  if (!ChainValid(used, count, newest)) return reject();
  used_ = used;
  count_ = count;
  newest_ = newest;
  return true;
}

}  // namespace zuk::save
