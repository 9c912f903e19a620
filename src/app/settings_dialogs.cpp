/*
 * Converts between stored settings and the view structs a dialog backend draws. Each dialog has a
 * pair of free functions: one builds a view from the settings, the other takes the edited view on
 * OK and writes into the caller's objects. Nothing is kept between the two calls, so the view
 * itself carries the item lists and selections that the second call needs. Groups and rows are
 * matched by index, so a backend must not reorder them.
 */
#include "app/settings_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/okana.h"
#include "platform/dialogs.h"

namespace zuk {

namespace {

// The size test comes first because std::equal reads as many characters from b as a has. The casts
// matter too: std::tolower is undefined for a negative char.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The configuration's sound-dialog records.
enum Record : int { kRecSe = 0, kRecSystem = 1, kRecNote = 2, kRecVoice = 3, kRecBgm = 4, kRecMusic = 5, kRecDrive = 6,
                    kRecDirectX = 7 };

// Bevel1: the area the visible rows share.
constexpr int kRowsTop = 20, kRowsHeight = 120;

// The one row caption that does not come from the configuration, so it skips the CP932 conversion
// in RecordCaption.
constexpr char kDriveCaption[] = "デフォルトCDドライブ以外のドライブで演奏";

// `record` indexes soundCaptions directly and must be a Record value. strnlen stops at the array's
// size, so a caption that fills its whole field without a terminating zero is still read
// correctly.
std::string RecordCaption(const SystemConfig& config, int record) {
  const char* text = config.soundCaptions[record].caption;
  return platform::Cp932ToUtf8Lossy(std::string_view(text, strnlen(text, sizeof config.soundCaptions[record].caption)));
}

}  // namespace

platform::TypingConfigView ShowTypingDialog(const RomajiPreferences& prefs) {
  platform::TypingConfigView view;
  for (int slot = 0; slot < kSpellingSlots; ++slot) {
    platform::TypingConfigView::Group g;
    g.caption = std::string(SpellingSlotKanaUtf8(slot));
    std::string_view spelling = prefs.spelling(static_cast<size_t>(slot));
    // An empty slot types the built-in spelling: that item is the choice.
    if (spelling.empty()) spelling = SpellingSlotDefault(slot);
    for (const std::string_view item : SpellingSlotChoices(slot)) {
      // The item's index is taken before it is appended, when items.size() is still its own
      // position. Testing for a negative selection keeps the first match when several items are
      // equal.
      if (g.selected < 0 && EqualIgnoringCase(item, spelling)) g.selected = static_cast<int>(g.items.size());
      g.items.emplace_back(item);
    }
    view.groups.push_back(std::move(g));
  }
  view.doubledConsonant = prefs.doubledConsonant != 0;
  view.singleN = prefs.singleN != 0;
  return view;
}

void StoreTypingDialog(const platform::TypingConfigView& view, RomajiPreferences& prefs) {
  // The smaller count bounds the loop, so a view with fewer groups than there are slots leaves the
  // remaining spellings as they were.
  const size_t n = std::min(view.groups.size(), prefs.spellings.size());
  for (size_t slot = 0; slot < n; ++slot) {
    const platform::TypingConfigView::Group& g = view.groups[slot];
    if (g.selected < 0 || static_cast<size_t>(g.selected) >= g.items.size()) continue;
    const std::string& item = g.items[static_cast<size_t>(g.selected)];
    if (item.size() > kSpellingLimit) continue;
    auto& out = prefs.spellings[slot];
    // Clears the old spelling before the new one goes in. Without it, writing "si" over "shi"
    // would leave "sii".
    out.fill(0);
    for (size_t i = 0; i < item.size(); ++i)
      out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(item[i])));
  }
  prefs.doubledConsonant = view.doubledConsonant ? 1 : 0;
  prefs.singleN = view.singleN ? 1 : 0;
}

std::optional<platform::SoundConfigView> ShowSoundDialog(const SystemConfig& config, const SoundDialogState& state) {
  using V = platform::SoundConfigView;
  V view;
  const bool cdUsed = (config.flags & 1) != 0;
  auto hidden = [&config](int record) { return config.soundCaptions[record].hide != 0; };
  view.rows[V::kSe].visible = !hidden(kRecSe);
  view.rows[V::kVoice].visible = !hidden(kRecVoice);
  view.rows[V::kSystem].visible = !hidden(kRecSystem);
  view.rows[V::kBgm].visible = !hidden(kRecBgm);
  // The music and drive rows need both their own record shown and bit 0 of the configuration's
  // flags set.
  view.rows[V::kMusic].visible = !hidden(kRecMusic) && cdUsed;
  view.rows[V::kDrive].visible = !hidden(kRecDrive) && cdUsed;
  // The DirectX line is not one of the rows: it is not counted below, so it cannot keep the dialog
  // open by itself.
  view.directXVisible = !hidden(kRecDirectX);

  int shown = 0;
  for (const V::CheckRow& r : view.rows) shown += r.visible ? 1 : 0;
  // Leaving here also keeps the division below from having a zero divisor.
  if (shown == 0) return std::nullopt;
  // The rows share the area evenly, in hundredths of a pixel.
  const int pitch = kRowsHeight * 100 / shown;
  // k counts visible rows only, so a hidden row leaves no gap. With five shown, pitch is 2400 and
  // the tops are 20, 44, 68, 92 and 116.
  int k = 0;
  for (V::CheckRow& r : view.rows) {
    if (!r.visible) continue;
    r.top = kRowsTop + pitch * k / 100;
    ++k;
  }
  // Both positions hang on row tops, so they must be worked out after the loop has placed the
  // rows.
  view.noteTop = view.rows[V::kSystem].top + 4;
  view.drivesTop = view.rows[V::kDrive].top - 2;

  view.rows[V::kMusic].caption = RecordCaption(config, kRecMusic);
  view.rows[V::kBgm].caption = RecordCaption(config, kRecBgm);
  view.rows[V::kVoice].caption = RecordCaption(config, kRecVoice);
  view.rows[V::kSe].caption = RecordCaption(config, kRecSe);
  view.rows[V::kSystem].caption = RecordCaption(config, kRecSystem);
  view.rows[V::kDrive].caption = kDriveCaption;
  view.note = RecordCaption(config, kRecNote);

  // Hidden rows get their ticks as well: StoreSoundDialog does not look at visibility, so a tick
  // left out here would clear that mute on OK.
  view.rows[V::kMusic].checked = state.mutes.music != 0;
  view.rows[V::kBgm].checked = state.mutes.bgm != 0;
  view.rows[V::kVoice].checked = state.mutes.voice != 0;
  view.rows[V::kSe].checked = state.mutes.se != 0;
  view.rows[V::kSystem].checked = state.mutes.system != 0;
  view.directX = state.directX;

  view.drives = state.drives;
  // The tick follows the alias alone. If no listed drive equals it, the row is still ticked and
  // selectedDrive keeps its initial value.
  view.rows[V::kDrive].checked = !state.cdAlias.empty();
  for (size_t i = 0; i < view.drives.size(); ++i) {
    if (view.drives[i] == state.cdAlias) {
      view.selectedDrive = static_cast<int>(i);
      break;
    }
  }
  return view;
}

void StoreSoundDialog(const platform::SoundConfigView& view, PlayerSettings::Mutes& mutes, std::string& cdAlias) {
  using V = platform::SoundConfigView;
  mutes.music = view.rows[V::kMusic].checked ? 1 : 0;
  mutes.bgm = view.rows[V::kBgm].checked ? 1 : 0;
  mutes.voice = view.rows[V::kVoice].checked ? 1 : 0;
  mutes.se = view.rows[V::kSe].checked ? 1 : 0;
  mutes.system = view.rows[V::kSystem].checked ? 1 : 0;
  // An unticked row, no selection and an index past the list all give an empty alias, which
  // ShowSoundDialog later shows as an unticked drive row.
  const bool picked = view.rows[V::kDrive].checked && view.selectedDrive >= 0 &&
                      static_cast<size_t>(view.selectedDrive) < view.drives.size();
  cdAlias = picked ? view.drives[static_cast<size_t>(view.selectedDrive)] : std::string();
}

}  // namespace zuk
