/*
 * Stores wildcard masks in fixed records and tests names against them through a separate list
 * sorted by id. Registering a new id or deleting one rebuilds that list, while replacing a mask
 * keeps its record and its place. A test compares both texts character by character, so a
 * double-byte character counts as one.
 */
#include "commands/match_masks.h"

#include <algorithm>
#include <cstring>

#include "base/cp932.h"

namespace zuk {
namespace {

// The text up to its first NUL.
std::string_view UpToNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

SjisChar GetSjisCharNoCase(std::string_view text, size_t at) {
  if (at >= text.size()) return {0, 1};
  const uint8_t b = static_cast<uint8_t>(text[at]);
  // The bytes 0x83 0x58 give 0x8358; the trail byte is not lower-cased although 0x58 alone is "X".
  // Such codes exceed 255, so they cannot be taken for "*", "?" or the end.
  if (cp932::IsLeadByte(b) && at + 1 < text.size())
    return {uint32_t{b} * 256 + static_cast<uint8_t>(text[at + 1]), 2};
  return {(b >= 'A' && b <= 'Z') ? uint32_t{b} + 32 : uint32_t{b}, 1};
}

bool MatchName(std::string_view name, std::string_view mask) {
  name = UpToNul(name);
  mask = UpToNul(mask);
  if (name.empty()) return false;
  if (mask.empty() || mask == "*") return true;
  size_t ni = 0, mi = 0;
  bool skipping = false;
  for (;;) {
    const SjisChar n = GetSjisCharNoCase(name, ni);
    const SjisChar m = GetSjisCharNoCase(mask, mi);
    if (!skipping) {
      if (m.code == 0) return n.code == 0;
      if (m.code == '*') {
        if (n.code == 0) return true;
        // The name character under the "*" is consumed below, before skipping begins. For "a*c"
        // and "abcc" the star takes "b", the first "c" ends the skip, and the second "c" meets the
        // end of the mask, so there is no match.
        skipping = true;
      } else if (m.code == '?') {
        if (n.code == 0) return false;
      } else if (m.code != n.code) {
        return false;
      }
      ni += n.length;
      mi += m.length;
    } else {
      // A mask that ends in a wildcard accepts whatever is left of the name.
      if (m.code == 0) return true;
      // Further wildcards after a "*" take no character of their own, so "a*?c" acts like "a*c".
      if (m.code == '*' || m.code == '?') {
        if (n.code == 0) return true;
        mi += m.length;
      } else if (m.code == n.code) {
        skipping = false;
        ni += n.length;
        mi += m.length;
      } else {
        if (n.code == 0) return false;
        ni += n.length;
      }
    }
  }
}

std::string_view MatchMask::view() const { return std::string_view(text.data(), strnlen(text.data(), text.size())); }

void MatchMaskTable::ResetMatchMasks() { *this = MatchMaskTable{}; }

int32_t MatchMaskTable::TestMatchMasks(int kind, std::string_view name) {
  if (kind != 0) return kMatchBadKind;
  if (!matching || count == 0) {
    // A test with a bad kind returns earlier and leaves the last match unchanged.
    lastMatch = kMatchingOff;
    return kMatchingOff;
  }
  for (int i = 0; i < count && i < kMatchMaskCount; ++i) {
    const MatchMask& m = masks[static_cast<size_t>(order[static_cast<size_t>(i)].record) % kMatchMaskCount];
    if (m.inUse() && m.enabled() && MatchName(name, m.view())) {
      lastMatch = m.id;
      return m.result;
    }
  }
  lastMatch = -1;
  return defaultResult;
}

MatchMask* MatchMaskTable::Find(int16_t id) {
  for (MatchMask& m : masks)
    if (m.inUse() && m.id == id) return &m;
  return nullptr;
}

MatchMaskTable::Registered MatchMaskTable::RegisterMatchMask(int16_t id, std::string_view text) {
  text = UpToNul(text);
  // At most 31 bytes are stored, so the cleared record always keeps a closing NUL.
  if (text.empty() || text.size() >= kMatchMaskTextSize) return Registered::kIgnored;
  MatchMask* m = Find(id);
  const bool fresh = m == nullptr;
  if (fresh) {
    for (MatchMask& r : masks)
      if (!r.inUse()) {
        m = &r;
        break;
      }
    if (!m) return Registered::kFull;
  }
  *m = MatchMask{};
  // Replacing an id also enables it again and puts its result back to 1.
  m->id = id;
  m->state = 3;
  m->result = 1;
  std::memcpy(m->text.data(), text.data(), text.size());
  if (fresh) RebuildOrder();
  return Registered::kStored;
}

// Matching, the default result and the last match are kept. With the count at 0, tests report
// kMatchingOff.
void MatchMaskTable::DeleteAllMatchMasks() {
  masks = {};
  order = {};
  count = 0;
}

void MatchMaskTable::DeleteMatchMask(int16_t id) {
  if (MatchMask* m = Find(id)) *m = MatchMask{};
  RebuildOrder();
}

void MatchMaskTable::RebuildOrder() {
  order = {};
  int n = 0;
  for (int i = 0; i < kMatchMaskCount; ++i)
    if (masks[static_cast<size_t>(i)].inUse())
      order[static_cast<size_t>(n++)] = MatchOrderEntry{masks[static_cast<size_t>(i)].id, static_cast<int16_t>(i)};
  count = n;
  // Only the first n entries are sorted, so the zeroed rest stays behind them. Id 7 in record 0
  // and id 3 in record 2 give {3, 2}, {7, 0}.
  std::stable_sort(order.begin(), order.begin() + n,
                   [](const MatchOrderEntry& a, const MatchOrderEntry& b) { return a.id < b.id; });
}

}  // namespace zuk
