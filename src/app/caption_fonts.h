// The fonts of the main form's four hidden caption labels: the default
// faces of the script's captions and of the Infoplate's labels (CP932
// names, 16 pixels = 12 points).
#pragma once

namespace zuk {

inline constexpr const char* kCaptionFaces[4] = {
    "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E",          // ＭＳ ゴシック
    "\x82\x6C\x82\x72 \x96\xBE\x92\xA9",                          // ＭＳ 明朝
    "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",  // ＭＳ Ｐゴシック
    "\x82\x6C\x82\x72 \x82\x6F\x96\xBE\x92\xA9",                  // ＭＳ Ｐ明朝
};
inline constexpr int kCaptionPoints = 12;

}  // namespace zuk
