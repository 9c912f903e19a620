// What the settings dialogs show, as plain data: the engine fills a view,
// the dialog backend draws it and edits it in place while the player works,
// and the engine reads the choices back after OK. Texts are UTF-8.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zuk::platform {

// The typing settings: one group of spellings per kana slot and the two
// options.
struct TypingConfigView {
  struct Group {
    std::string caption;             // the slot's kana
    std::vector<std::string> items;  // upper case
    int selected = -1;               // -1: no item selected
  };
  std::vector<Group> groups;
  bool doubledConsonant = true;  // "tt" for a small tsu
  bool singleN = true;           // a single "n" for ン
};

// The sound settings: six rows placed in a 360 x 220 panel, a note under the
// system row, the CD drive list and the DirectX line.
struct SoundConfigView {
  enum Row : int { kSe, kVoice, kSystem, kBgm, kMusic, kDrive, kRowCount };
  struct CheckRow {
    std::string caption;
    bool visible = true;
    int top = 0;  // panel pixels
    bool checked = false;
  };
  std::array<CheckRow, kRowCount> rows;
  // The note under the system row (shown with it).
  std::string note;
  int noteTop = 0;
  // The drive list, usable while the drive row is checked.
  std::vector<std::string> drives;
  int selectedDrive = -1;  // -1: none
  int drivesTop = 0;
  // The DirectX line under the rows.
  std::string directX;
  bool directXVisible = true;

  static constexpr int kWidth = 360, kHeight = 220;
};

}  // namespace zuk::platform
