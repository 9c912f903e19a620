// Variables, variable references and the system variables.
#include "script/zuk_script.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/byte_order.h"
#include "base/cp932.h"
#include "base/safe_format.h"
#include "script/command_layout.h"
#include "script/journal.h"
#include "script/script_internal.h"

namespace zuk {

using namespace script_detail;

// ---------------------------------------------------------------------------
// Variables

void ZUKScript::MarkVariableFault() {
  fault_ = true;
  faultText_ = kErrVariable;
}

int32_t ZUKScript::GetSystemVariable(uint16_t code) {
  const ScriptSwitches& s = switches_;
  switch (code) {
    case 0xC000: return 1;
    case 0xC001: return 129;
    case 0xC002: {
      const LocalDateTime t = hosts_.system->LocalTime();
      return t.hour * 3600 + t.minute * 60 + t.second;
    }
    case 0xC003: return static_cast<int32_t>(hosts_.system->ElapsedMs() / 1000);
    case 0xC004: return static_cast<int32_t>(hosts_.system->ElapsedMs() / 10);
    case 0xC005: return static_cast<int32_t>(hosts_.system->ElapsedMs() / 100);
    case 0xC006: {
      const LocalDateTime t = hosts_.system->LocalTime();
      const uint32_t year = static_cast<uint32_t>(t.year - 2001) & 127;
      return static_cast<int32_t>((year << 25) | (uint32_t(t.month & 15) << 21) | (uint32_t(t.day & 31) << 16) |
                                  (uint32_t(t.hour & 31) << 11) | (uint32_t(t.minute & 63) << 5) |
                                  uint32_t((t.second / 2) & 31));
    }
    case 0xC00B: return 1;
    case 0xC00C: return -1;
    case 0xC00D: case 0xC00E: case 0xC00F: case 0xC010: case 0xC011:
      return s.muteFlags[code - 0xC00D];
    case 0xC017: return params_.live.argumentCount;
    case 0xC018: case 0xC019: case 0xC01A: case 0xC01B: case 0xC01C: case 0xC01D: case 0xC01E: case 0xC01F: {
      const int i = code - 0xC018;
      return i < kScriptArgumentSlots ? params_.live.arguments[i] : 0;
    }
    case 0xC02E: return 0;
    case 0xC02F: return static_cast<int32_t>((engineVersion_ >> 24) * 1000 + ((engineVersion_ >> 16) & 0xFF));
    case 0xC030: return static_cast<int32_t>(((engineVersion_ >> 8) & 0xFF) * 1000 + (engineVersion_ & 0xFF));
    case 0xC033: return 1;
    case 0xC035: return presentation_.infoPlateAutoRedraw;
    case 0xC037: {
      const uint32_t elapsed = hosts_.system->NowMs() - playSecondsBase_;
      params_.live.playSeconds += elapsed / 1000;
      playSecondsBase_ += (elapsed / 1000) * 1000;
      return static_cast<int32_t>(params_.live.playSeconds);
    }
    case 0xC03B: return messageReadCount_;
    case 0xC03C: {
      const int32_t number = FindNextMessageNumber(current_->commandStart);
      if (number < 0 || params_.handlerNesting != 0) return 256;
      return hosts_.userData->GetReadCount(number);
    }
    case 0xC03D: return readThreshold_;

    case 0xE000: return s.fullScreen;
    case 0xE001: return hosts_.text->MessageWindowShown() ? 1 : 0;
    case 0xE002: return s.objectLayerStageMode;
    case 0xE003: return s.cdLoopDefault;
    case 0xE004: return layoutValue_;
    case 0xE005: case 0xE006: case 0xE007: case 0xE008:
      return params_.live.textSwitches[code - 0xE005];
    case 0xE009: return s.backlogAntiAliased;
    case 0xE00A: return s.logPickedChoices;
    case 0xE00B: return s.typingLogKind;
    case 0xE00C: return s.backlogWheel;
    case 0xE00D: return s.typingSwitch;
    case 0xE00E: return s.typingCharacter;
    case 0xE00F: return s.animationTicksInWaits;
    case 0xE010: return s.animationDepth;
    case 0xE011: return s.charInterval;
    case 0xE012: return s.scrollInterval;
    case 0xE013: return readSkipActive_ ? savedSkipMode_ : s.skipMode;
    case 0xE014: return s.soundSkipMask;
    case 0xE015: return (readSkipActive_ ? savedTypeWhileSkipping_ : s.typeWhileSkipping) == 0 ? 1 : 0;
    case 0xE016: return s.effectsOff;
    case 0xE017: return s.transitionSkipEnabled;
    case 0xE018: return s.waitKeyRelease;
    case 0xE019: return s.waitButtonRelease;
    case 0xE01A: return s.autoModeWait;
    case 0xE01B: return s.hiddenBits;
    case 0xE01C: return s.choiceWindowFlags;
    case 0xE01D: return s.inputWhileHidden;
    case 0xE01E: return s.imageLoading;
    case 0xE01F: return s.typeWhenIntervalsZero;
    case 0xE020: return s.instantIgnoresScroll;
    case 0xE021: return s.windowEnabled ? 0 : 1;
    case 0xE022: return s.mouseOption;
    case 0xE023: return s.referenceHeight;
    case 0xE024: return s.pictureOffset;
    case 0xE037: case 0xE038: case 0xE039: return s.userVolume[code - 0xE037];
    case 0xE03A: {
      const uint32_t v = static_cast<uint32_t>(s.movieColourBgr);
      return static_cast<int32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
    }
    case 0xE03B: case 0xE03C: return s.waitIconTiming[code - 0xE03B];
    case 0xE03D: return s.choiceSideMargin;
    case 0xE03E: return s.choiceGap;
    case 0xE03F: return s.choiceLeftAligned;
    case 0xE040: return s.windowButtonSwitch;
    case 0xE041: return s.wipeEdgeColour;
    case 0xE042: return s.chipChoiceMode;
    case 0xE043: return s.chipTextAlign;
    case 0xE044: return s.chipMaxGap;
    case 0xE045: return s.chipVerticalAlign;
    case 0xE046: return s.chipFillAfter;
    case 0xE047: return s.namePlateAlign;
    case 0xE048: return s.namePlateDoubleSize;
    case 0xE049: return s.nameSeparator;
    case 0xE04A: return s.keepNamePlate;
    case 0xE04B: return s.alwaysNameLine;
    case 0xE04C: return s.infoLabelsAntiAliased;
    case 0xE04D: return s.infoPlatePage;
    case 0xE04E: return s.snapshotScaleMode;
    case 0xE04F: return s.saveOption;
    case 0xE050: return s.backdrop;
    case 0xE051: case 0xE052: return s.backdropColours[code - 0xE051];
    case 0xE053: return s.rippleDirection;
    case 0xE054: return s.morphColumns;
    case 0xE055: return s.morphRows;
    case 0xE056: return s.readSkipTypeWhileSkipping == 0 ? 1 : 0;
    case 0xE057: return s.skipTransitionsAfterRead;
    case 0xE058: return s.skipTransitionsBeforeRead;
    case 0xE059: return s.faceplateFollowsName;
    case 0xE05A: return s.faceplateFollowRedraw;
    case 0xE05B: return s.closeItemEnabled;
    case 0xE05C: return s.clickOption;
    case 0xE05D: return s.paramsSaveOption;
    case 0xE05E: return s.discardMemorySaveOnInput;
    case 0xE05F: return s.restoredValue;
    case 0xE060: return s.soundVolumeOption;
    case 0xE061: return s.telopInterval;
    case 0xE062: return s.skipKey;
    case 0xE063: {
      int32_t v = 0;
      for (int i = 0; i < 5; ++i) v |= (s.inputOptions[i] ? 1 : 0) << i;
      return v;
    }
    default:
      break;
  }
  if ((code >= 0xE025 && code <= 0xE030)) return s.layerPosition[code - 0xE025];
  // Codes whose state lives in the main window, the typing game, the stage,
  // sound or the telop strip.
  if ((code >= 0xC007 && code <= 0xC00A) || code == 0xC012 || (code >= 0xC013 && code <= 0xC016) ||
      (code >= 0xC020 && code <= 0xC02D) || code == 0xC031 || code == 0xC032 || (code >= 0xC034 && code <= 0xC036) ||
      (code >= 0xC038 && code <= 0xC03A) || (code >= 0xC03E && code <= 0xC040) || (code >= 0xE031 && code <= 0xE036))
    return hosts_.run->ReadHostVariable(code);
  return -1;
}

int32_t ZUKScript::SetSystemVariable(uint16_t code, int32_t value) { return WriteSystemVariable(code, value); }

int32_t ZUKScript::WriteSystemVariable(uint16_t code, int32_t v) {
  ScriptSwitches& s = switches_;
  auto flag = [v](uint8_t& field) { field = v != 0; };
  auto one = [v](uint8_t& field) { field = v == 1; };
  auto sign3 = [v](int32_t& field) { field = (v >= -1 && v <= 1) ? v : (v > 0 ? 1 : -1); };
  auto notify = [&](int32_t stored) { return hosts_.run->SystemVariableWritten(code, stored); };
  switch (code) {
    case 0xE000:
      s.fullScreen = v != 0;
      notify(s.fullScreen);
      return 1;
    case 0xE001:
      s.messageWindowShown = v != 0;
      return notify(s.messageWindowShown);
    case 0xE002: {
      const bool changed = s.objectLayerStageMode != v;
      s.objectLayerStageMode = v;
      if (changed) notify(v);
      return 0;
    }
    case 0xE003:
      s.cdLoopDefault = v != 0;
      if (params_.handlerNesting == 0 && params_.live.cdTrack != 0) params_.live.cdLoopMode = s.cdLoopDefault ? 2 : 0;
      notify(s.cdLoopDefault);
      return 0;
    case 0xE004:
      layoutValue_ = static_cast<uint16_t>(v);
      params_.live.layoutValue = layoutValue_ - 10000;
      notify(layoutValue_);
      return 0;
    case 0xE005: case 0xE006: case 0xE007: case 0xE008:
      params_.live.textSwitches[code - 0xE005] = v != 0;
      notify(v != 0);
      return 0;
    case 0xE009: flag(s.backlogAntiAliased); return 0;
    case 0xE00A: flag(s.logPickedChoices); return 0;
    case 0xE00B: s.typingLogKind = (v < 0 || v > 3) ? 0 : v; return 0;
    case 0xE00C: s.backlogWheel = v < 0 ? 255 : (v > 0 ? 1 : 0); return 0;
    case 0xE00D: flag(s.typingSwitch); return 0;
    case 0xE00E:
      if (v >= 0 && v <= 127 && !cp932::IsLeadByte(static_cast<uint8_t>(v))) s.typingCharacter = static_cast<uint8_t>(v);
      return 0;
    case 0xE00F: flag(s.animationTicksInWaits); return 0;
    case 0xE010: s.animationDepth = (v == 0 || v == 4 || v == 16) ? v : 4; return 0;
    case 0xE011: s.charInterval = Clamp(v, 0, 255); return 0;
    case 0xE012: s.scrollInterval = Clamp(v, 0, 255); return 0;
    case 0xE013:
      if (readSkipActive_)
        savedSkipMode_ = v != 0;
      else
        s.skipMode = v != 0;
      return 0;
    case 0xE014: s.soundSkipMask = v; return 0;
    case 0xE015:
      if (readSkipActive_)
        savedTypeWhileSkipping_ = v != 1;
      else
        s.typeWhileSkipping = v != 1;
      return 0;
    case 0xE016: one(s.effectsOff); return 0;
    case 0xE017: one(s.transitionSkipEnabled); return 0;
    case 0xE018: one(s.waitKeyRelease); return 0;
    case 0xE019: one(s.waitButtonRelease); return 0;
    case 0xE01A: s.autoModeWait = v; return 0;
    case 0xE01B: s.hiddenBits = v & 3; notify(s.hiddenBits); return 0;
    case 0xE01C: s.choiceWindowFlags = v & 0x83; notify(s.choiceWindowFlags); return 0;
    case 0xE01D: flag(s.inputWhileHidden); return 0;
    case 0xE01E: flag(s.imageLoading); return 0;
    case 0xE01F: one(s.typeWhenIntervalsZero); return 0;
    case 0xE020: flag(s.instantIgnoresScroll); return 0;
    case 0xE021: {
      const uint8_t enabled = v == 0;
      const bool changed = enabled != s.windowEnabled;
      s.windowEnabled = enabled;
      if (changed) notify(v != 0);
      return 0;
    }
    case 0xE022: flag(s.mouseOption); return 0;
    case 0xE023: s.referenceHeight = v < 0 ? hosts_.run->ReadHostVariable(0xC008) : v; return 0;
    case 0xE024: s.pictureOffset = Clamp(v, -10000, 10000); return 0;
    case 0xE037: case 0xE038: case 0xE039: {
      int32_t vol = v & 0xFFFF;
      if (vol & 0x8000) vol = 0;
      s.userVolume[code - 0xE037] = std::min(vol, 100);
      notify(s.userVolume[code - 0xE037]);
      return 0;
    }
    case 0xE03A: {
      const uint32_t u = static_cast<uint32_t>(v);
      s.movieColourBgr = static_cast<int32_t>(((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF));
      return 0;
    }
    case 0xE03B: case 0xE03C: s.waitIconTiming[code - 0xE03B] = Clamp(v, 0, 16000); return 0;
    case 0xE03D: s.choiceSideMargin = Clamp(v, 0, std::max(0, hosts_.run->ReadHostVariable(0xC007) / 2)); return 0;
    case 0xE03E: s.choiceGap = Clamp(v, -400, 400); return 0;
    case 0xE03F: flag(s.choiceLeftAligned); return 0;
    case 0xE040: one(s.windowButtonSwitch); return 0;
    case 0xE041: s.wipeEdgeColour = v & 0xFFFFFF; return 0;
    case 0xE042:
      if (v == 1 && hosts_.choices->ChipStateHasGlyphs()) s.chipChoiceMode = 1;
      else if (v != 1) s.chipChoiceMode = 0;
      return 0;
    case 0xE043: sign3(s.chipTextAlign); return 0;
    case 0xE044: s.chipMaxGap = Clamp(v, -1000, 10000); return 0;
    case 0xE045: s.chipVerticalAlign = (v == 0 || v == 2 || v == -2) ? v : (v > 0 ? 2 : -2); return 0;
    case 0xE046: one(s.chipFillAfter); return 0;
    case 0xE047: sign3(s.namePlateAlign); return 0;
    case 0xE048: flag(s.namePlateDoubleSize); return 0;
    case 0xE049: s.nameSeparator = v & 0x7F; return 0;
    case 0xE04A: flag(s.keepNamePlate); return 0;
    case 0xE04B: flag(s.alwaysNameLine); return 0;
    case 0xE04C: flag(s.infoLabelsAntiAliased); return 0;
    case 0xE04D: s.infoPlatePage = v; notify(v); return 0;
    case 0xE04E: s.snapshotScaleMode = Clamp(v, 0, 1); return 0;
    case 0xE04F: flag(s.saveOption); return 0;
    case 0xE050: s.backdrop = v & 0xF; notify(s.backdrop); return 0;
    case 0xE051: case 0xE052: s.backdropColours[code - 0xE051] = v; return 0;
    case 0xE053: s.rippleDirection = v & 3; return 0;
    case 0xE054: s.morphColumns = v & 0xFFF; return 0;
    case 0xE055: s.morphRows = v & 0xFFF; return 0;
    case 0xE056: s.readSkipTypeWhileSkipping = v != 1; return 0;
    case 0xE057: one(s.skipTransitionsAfterRead); return 0;
    case 0xE058: one(s.skipTransitionsBeforeRead); return 0;
    case 0xE059: one(s.faceplateFollowsName); return 0;
    case 0xE05A: one(s.faceplateFollowRedraw); return 0;
    case 0xE05B: flag(s.closeItemEnabled); notify(s.closeItemEnabled); return 0;
    case 0xE05C: flag(s.clickOption); return 0;
    case 0xE05D: flag(s.paramsSaveOption); return 0;
    case 0xE05E: flag(s.discardMemorySaveOnInput); return 0;
    case 0xE05F: s.restoredValue = v; return 0;
    case 0xE060: flag(s.soundVolumeOption); return 0;
    case 0xE061: s.telopInterval = Clamp(v, 10, 1000); return 0;
    case 0xE062:
      s.skipKey = ((v == 1 || v == 2) && hosts_.input->MouseButtonsSwapped()) ? 3 - v : v;
      return 0;
    case 0xE063:
      for (int i = 0; i < 5; ++i) s.inputOptions[i] = (v >> i) & 1;
      return 0;
    default:
      break;
  }
  if (code >= 0xE025 && code <= 0xE030) {
    // Per layer: centre x, centre y (layer 0) or the bottom edge's height
    // above the reference height (layers 1, 2), then left and top.
    const int index = code - 0xE025, layer = index / 4, field = index % 4;
    s.layerPosition[index] = v;
    const LayerGeometry g = hosts_.layers->OverlayLayer(layer);
    const int32_t w = hosts_.run->ReadHostVariable(0xC007), h = hosts_.run->ReadHostVariable(0xC008);
    const int32_t reference = s.referenceHeight < 0 ? h : s.referenceHeight;
    const bool outside = v < -19999 || v > 19999;
    int32_t left = g.left, top = g.top;
    switch (field) {
      case 0: left = outside ? (w - g.width) >> 1 : v - (g.width >> 1); break;
      case 1:
        if (layer == 0)
          top = outside ? (h - g.height) >> 1 : v - (g.height >> 1);
        else
          top = outside ? reference - g.height : reference - v - g.height;
        break;
      case 2:
        if (outside) return 0;
        left = v;
        break;
      default:
        if (outside) return 0;
        top = v;
        break;
    }
    hosts_.layers->MoveOverlayLayer(layer, left, top);
  }
  return 0;
}

}  // namespace zuk
