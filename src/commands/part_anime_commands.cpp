/*
 * Runs the script's part-animation commands by keeping two tables in step with the player:
 * bindings_ ties each player slot to a script number and a cache entry, and cache_ describes what
 * each part of the interpreter's animation buffer holds. A load goes from Load to LoadPanFile,
 * which finds or fills a cache entry and starts a slot on it; Load then writes the script's number
 * into the binding. The other sub-ops look the number up with FindAnimeSlot and work on the slots
 * that Targets returns. Unloading stops the player's slot first and then frees the cache entry
 * once no binding names it. Install must run before the script or the player can reach this code.
 */
#include "commands/part_anime_commands.h"

#include <algorithm>

#include "base/byte_order.h"
#include "base/cp932.h"
#include "script/command_layout.h"

namespace zuk {
namespace {

constexpr char kPanExtension[] = ".PAN";
// While this bit is set in the script's use-count suppression, LoadPanFile leaves the access count
// alone.
constexpr uint32_t kUseCountAnimationBit = 1u << 5;

// cmd[0] is the command's length in bytes, so a flag byte that a short command lacks reads 0, with
// all its flags clear.
uint8_t Byte(const uint8_t* cmd, int at) { return at < cmd[0] ? cmd[at] : 0; }

// The name without its extension (the last dot after the last folder
// separator).
std::string Stem(std::string_view name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.find_last_of('.');
  // A dot inside a folder name is not an extension: in "a.b\c" the dot is at 1 and the separator
  // at 3, so the name is returned whole.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string WithoutFolder(std::string_view name) {
  const size_t slash = name.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

}  // namespace

PartAnimeCommands::PartAnimeCommands(ZUKScript& script, oFrameAnimation& player, PanFileSource& files)
    : script_(script), player_(player), files_(files) {}

// The handlers get this object back through the context pointer and the end callback captures it,
// so it must stay alive for as long as the script or the player may call them.
void PartAnimeCommands::Install() {
  script_.SetCommandHandler(46, [](ZUKScript&, const uint8_t* c, void* x) {
    return static_cast<PartAnimeCommands*>(x)->PartAnimeCommand(c);
  }, this);
  script_.SetCommandHandler(47, [](ZUKScript&, const uint8_t* c, void* x) {
    return static_cast<PartAnimeCommands*>(x)->GetPartAnimeStateCommand(c);
  }, this);
  player_.end = [this](int slot) { UnloadFinishedPartAnime(slot); };
}

int32_t PartAnimeCommands::Operand(const uint8_t* cmd, int offset, int bit) {
  // An operand beyond a short command reads 0 rather than the next command.
  if (offset + 2 > cmd[0]) return 0;
  // Each operand has its own bit in byte 6 that tells a literal from a variable. A literal is
  // sign-extended, so the word 0xFFFF becomes -1, the number for "all animations"; a variable's
  // value passes at its full width.
  const bool immediate = (Byte(cmd, 6) >> bit) & 1;
  const int32_t v = script_.Value16(cmd + offset, immediate);
  return immediate ? static_cast<int16_t>(v) : v;
}

// Runs before each use of the cache in a load. The unloading comes before the entries are
// rewritten, because the bindings and player slots still refer to the old ones.
void PartAnimeCommands::SyncCacheLayout() {
  const size_t size = script_.animationBufferSize();
  if (size == syncedBufferSize_) return;
  // A new buffer: whatever the old one held is gone.
  UnloadAllPartAnimes();
  syncedBufferSize_ = size;
  for (int n = 0; n < 4; ++n) {
    AnimeCacheEntry& e = cache_[static_cast<size_t>(n)];
    e = AnimeCacheEntry{};
    // Clamping to the buffer gives a part that starts at or beyond its end no capacity, and
    // LoadPanFile then passes over it. With size 1000 and offsets 0, 400, 400 and 2000 the
    // capacities are 400, 0, 600 and 0.
    const size_t begin = std::min<size_t>(script_.animationPartOffset(n), size);
    const size_t end = n < 3 ? std::min<size_t>(script_.animationPartOffset(n + 1), size) : size;
    e.offset = static_cast<uint32_t>(begin);
    e.capacity = static_cast<uint32_t>(end > begin ? end - begin : 0);
  }
}

// A slot that is not loaded is left out even when it was named, so the list can be empty; the
// loops of the sub-ops then change nothing.
std::vector<int> PartAnimeCommands::Targets(int found) const {
  std::vector<int> out;
  for (int i = 0; i < kAnimeSlotCount; ++i)
    if ((found == kAnimeAllSlots || found == i) && player_.slots[static_cast<size_t>(i)].loaded) out.push_back(i);
  return out;
}

int PartAnimeCommands::FindAnimeSlot(int32_t number, bool report) {
  // With nothing loaded even -1 fails, so a caller that gets kAnimeAllSlots knows that the
  // player's mask was not empty.
  if (player_.loadedMask == 0) {
    if (report) script_.ShowScriptError(kMsgNoAnimeLoaded);
    return kAnimeLookupFailed;
  }
  // Free bindings hold -1 too. Answering here keeps the search below from taking a free slot for a
  // match.
  if (number == -1) return kAnimeAllSlots;
  for (int i = 0; i < kAnimeSlotCount; ++i)
    if (bindings_[static_cast<size_t>(i)].number == number) return i;
  if (report) script_.ShowScriptError(kMsgAnimeNumberNotFound);
  return kAnimeLookupFailed;
}

// Clears the slot's binding first, so that the search for other users does not count it. If slots
// 0 and 2 share entry 3, releasing slot 0 keeps cache_[2] because slot 2 still names it; releasing
// slot 2 then empties it.
void PartAnimeCommands::ReleaseAnimeBinding(int slot) {
  AnimeSlotBinding& b = bindings_[static_cast<size_t>(slot)];
  const int32_t entry = b.entry;
  b = AnimeSlotBinding{};
  if (entry < 1 || entry > 4) return;
  for (const AnimeSlotBinding& other : bindings_)
    if (other.entry == entry) return;
  // Offset and capacity stay as they are: they describe the part of the buffer, not the file that
  // was in it.
  AnimeCacheEntry& e = cache_[static_cast<size_t>(entry - 1)];
  e.inUse = false;
  e.fileKey = 0;
  e.name.clear();
  e.size = 0;
  e.data = PanData{};
}

// The player lets go first, because the release may empty the PanData that the slot was started
// with.
void PartAnimeCommands::UnloadAnimeSlot(int slot) {
  player_.UnloadSlot(slot);
  ReleaseAnimeBinding(slot);
}

void PartAnimeCommands::UnloadAllPartAnimes() {
  // Either table can mark a slot as taken. Load may set a stale binding's number to -1 while the
  // player still has the slot loaded, so the number alone would not find it.
  for (int i = 0; i < kAnimeSlotCount; ++i)
    if (bindings_[static_cast<size_t>(i)].number != -1 || player_.slots[static_cast<size_t>(i)].loaded)
      UnloadAnimeSlot(i);
}

void PartAnimeCommands::UnloadFinishedPartAnime(int slot) {
  // The slot number comes from the player, so its range is checked before it indexes bindings_.
  if (slot >= 0 && slot < kAnimeSlotCount && bindings_[static_cast<size_t>(slot)].unloadAtEnd) UnloadAnimeSlot(slot);
}

// Lets the current frame begin at the player's present tick with a newly drawn duration, so that
// time spent paused or hidden is not held against it. A caller that changes the frame does so
// before this call.
void PartAnimeCommands::RestartTiming(int i) {
  AnimeSlot& s = player_.slots[static_cast<size_t>(i)];
  const PanFrame& f = player_.CurrentFrame(i);
  s.startTick = player_.tickCount;
  s.duration = player_.RandomFrameDuration(f.shortest, f.longest);
}

// Works in three steps: find the file in the cache, else read it into a free part, then start a
// player slot on it. On success the binding's number is still -2, and Load replaces it.
int PartAnimeCommands::LoadPanFile(PackFileRef ref, std::string_view name, bool unloadAtEnd, int32_t x, int32_t y) {
  SyncCacheLayout();
  const std::string stem = Stem(name);
  const std::string fileName = stem + kPanExtension;
  const int64_t size = files_.PanFileSize(ref, fileName);
  if (size < 0) return -5;
  // Taken after PanFileSize, which caches the directory index it finds into ref; earlier the key
  // could be out of date.
  const uint32_t key = ref.cachedIndex();

  int entry = -1;
  for (int n = 0; n < 4 && entry < 0; ++n) {
    const AnimeCacheEntry& e = cache_[static_cast<size_t>(n)];
    // The key alone is not enough, because loose files all have key 0; the name tells them apart.
    if (e.inUse && e.fileKey == key && cp932::EqualsIgnoreCase(e.name, stem)) entry = n;
  }
  bool fresh = false;
  if (entry < 0) {
    // Searches from the last part to the first: if parts 1 and 3 are both free and large enough,
    // part 3 is taken. The test for a capacity above 0 keeps an empty file out of a part that has
    // no room at all.
    for (int n = 3; n >= 0 && entry < 0; --n) {
      const AnimeCacheEntry& e = cache_[static_cast<size_t>(n)];
      if (!e.inUse && e.capacity >= size && e.capacity > 0) entry = n;
    }
    if (entry < 0) return -2;
    std::vector<uint8_t> bytes;
    const int read = files_.ReadPanFile(ref, fileName, bytes);
    // A damaged packed entry keeps its own code -4, though Load shows the same text for it as for
    // a short read.
    if (read != 0) return read == -1 ? -1 : read == -4 ? -4 : -3;
    AnimeCacheEntry& e = cache_[static_cast<size_t>(entry)];
    // The size said beforehand may differ from what was read (a packed
    // archive entry): the part must hold what is really there.
    if (bytes.size() > e.capacity) return -2;
    uint8_t* place = script_.animationBuffer() + e.offset;
    std::copy(bytes.begin(), bytes.end(), place);
    // Parsed from the copy in the buffer, since the image offsets count from there. The entry is
    // marked in use after this succeeds, so a rejected file leaves the part free for the next
    // load.
    if (!ParsePanData(std::span<const uint8_t>(place, bytes.size()), e.data)) return -7;
    e.inUse = true;
    e.fileKey = key;
    e.name = stem;
    e.size = static_cast<uint32_t>(bytes.size());
    fresh = true;
  }
  AnimeCacheEntry& e = cache_[static_cast<size_t>(entry)];
  const std::span<const uint8_t> bytes(script_.animationBuffer() + e.offset, e.size);
  const int slot = player_.StartAnimeSlot(0, e.data, bytes, x, y, false);
  if (slot < 0) {
    // Undoes just what this call filled. An entry found in the cache is left alone, because
    // another slot may be playing from it.
    if (fresh) {
      e.inUse = false;
      e.fileKey = 0;
      e.name.clear();
      e.data = PanData{};
    }
    return -6;
  }
  // Counted once the slot has started, also when the file was already in the cache; a failed load
  // adds no use.
  if (!(script_.useCountSuppression() & kUseCountAnimationBit)) script_.hosts().userData->UpdateAccessCount(&ref, fileName, 0);
  bindings_[static_cast<size_t>(slot)] = AnimeSlotBinding{-2, entry + 1, unloadAtEnd};
  return slot;
}

int32_t PartAnimeCommands::Load(const uint8_t* cmd) {
  const std::string name = script_.ReadInlineText(cmd);
  const int32_t number = Operand(cmd, 8, 0);
  int32_t x = Operand(cmd, 10, 1);
  int32_t y = Operand(cmd, 12, 2);
  const bool unloadAtEnd = Byte(cmd, 14) == 1;
  const PackFileRef ref = cmd[0] >= 20 ? PackFileRef::FromBytes(cmd + 16) : PackFileRef::OfKind(kKindAnimation);
  // All operands are read by now, so this one test covers an error state left by any of them.
  if (script_.waitState() == kScriptError) return kScriptError;

  if (script_.animationBufferSize() == 0) {
    script_.ShowScriptError(kMsgNoAnimeBuffer);
    return kScriptError;
  }
  SyncCacheLayout();
  // Bit 15 is set in a negative literal after sign extension, such as -1, and also in 32768 from a
  // variable.
  if (number & 0x8000) {
    script_.ShowScriptError(kMsgAnimeNumberNegative);
    return kScriptError;
  }
  const std::string stem = Stem(name);

  // A number that is already bound has three outcomes: a stale binding is given up and the load
  // goes on, the same file is reset in place without a new read, and a different file is unloaded
  // to make room for the new one.
  for (int i = 0; i < kAnimeSlotCount; ++i) {
    AnimeSlotBinding& b = bindings_[static_cast<size_t>(i)];
    if (b.number != number) continue;
    const bool validEntry = b.entry >= 1 && b.entry <= 4 && cache_[static_cast<size_t>(b.entry - 1)].inUse &&
                            player_.slots[static_cast<size_t>(i)].loaded;
    if (!validEntry) {
      b.number = -1;
      break;
    }
    const AnimeCacheEntry& e = cache_[static_cast<size_t>(b.entry - 1)];
    bool sameFile = cp932::EqualsIgnoreCase(e.name, stem);
    if (sameFile) {
      // The key is the directory index the lookup finds, whatever the
      // command had cached.
      PackFileRef probe = ref;
      sameFile = files_.PanFileSize(probe, stem + kPanExtension) >= 0 && probe.cachedIndex() == e.fileKey;
    }
    if (sameFile) {
      // The same file again: back to part 0, frame 0, stopped, and moved.
      if (!player_.SelectAnimePart(i, 0, kAnimeFirstFrame, false)) {
        script_.ShowScriptError(kMsgPartSelectFailed);
        return kScriptError;
      }
      // Resolved after part 0 has been selected, so that a position relative to the part uses the
      // new part.
      player_.PlaceSlot(i, player_.ResolvePosition(i, 0, x), player_.ResolvePosition(i, 1, y));
      b.unloadAtEnd = unloadAtEnd;
      return kScriptEndPass;
    }
    UnloadAnimeSlot(i);
    break;
  }

  // A new slot has no previous position.
  if (x == kAnimePosKeep) x = kAnimePosBaseAndPart;
  if (y == kAnimePosKeep) y = kAnimePosBaseAndPart;
  const int slot = LoadPanFile(ref, name, unloadAtEnd, x, y);
  if (slot >= 0) {
    bindings_[static_cast<size_t>(slot)].number = number;
    return kScriptEndPass;
  }
  const std::string shown = WithoutFolder(stem + kPanExtension);
  // A file that is not there is what material checking lists, whether the
  // size lookup or the opening found it missing.
  if ((slot == -1 || slot == -5) && files_.ReportMissing(shown)) return kScriptGoOn;
  const char* suffix = slot == -7   ? kMsgAnimeBadContent
                       : slot == -6 ? kMsgAnimeInitFailed
                       : slot == -5 ? kMsgAnimeNotFound
                       : slot == -2 ? kMsgAnimeNoStore
                       : slot == -1 ? kMsgAnimeOpenFailed
                                    : kMsgAnimeReadFailed;
  script_.ShowScriptError(std::string(kMsgAnimeDataPrefix) + shown + suffix);
  return kScriptError;
}

// Sub-op 0 goes to Load and numbers above 14 are ignored. Sub-ops 1 to 11 act on the targets and
// return inside the first switch; 12 to 14 fall out of it to the queries, which write two script
// variables.
int32_t PartAnimeCommands::PartAnimeCommand(const uint8_t* cmd) {
  const uint8_t sub = Byte(cmd, 5);
  if (sub == 0) return Load(cmd);
  if (sub > 14) return kScriptGoOn;
  const int32_t number = Operand(cmd, 8, 0);
  if (script_.waitState() == kScriptError) return kScriptError;
  // Hiding or unloading an animation that is not there shows no error box, and the script goes on.
  const bool quiet = sub == 9 || sub == 10;
  const int found = FindAnimeSlot(number, !quiet);
  if (found == kAnimeLookupFailed) return quiet ? kScriptGoOn : kScriptError;
  const std::vector<int> targets = Targets(found);
  oFrameAnimation& p = player_;
  auto slot = [&p](int i) -> AnimeSlot& { return p.slots[static_cast<size_t>(i)]; };

  switch (sub) {
    case 1:  // play
      for (int i : targets) {
        AnimeSlot& s = slot(i);
        RestartTiming(i);
        s.changed = 1;
        const uint32_t image = p.CurrentFrame(i).image;
        if (s.imageIndex != image) {
          s.imageIndex = image;
          // The prepared image belongs to the old index, so it has to be made again when the image
          // changes.
          s.prepared = 0;
        }
        p.AddDirty(s.rect);
        s.playing = s.loaded;
      }
      p.running = 1;
      return kScriptEndPass;
    case 2:  // rewind
      for (int i : targets) {
        AnimeSlot& s = slot(i);
        s.frame = 0;
        RestartTiming(i);
        s.changed = 1;
        const uint32_t image = s.part->frames[0].image;
        if (s.imageIndex != image) s.prepared = 0;
        s.imageIndex = image;
        s.endNotice = 0;
        // Takes back a count set by sub-op 3 or 4. The playing flag is not touched, so a running
        // animation carries on from frame 0.
        s.loopCount = s.part->loopCount;
      }
      return kScriptEndPass;
    case 3:  // finish
      for (int i : targets) {
        AnimeSlot& s = slot(i);
        p.MarkChanged();
        s.loopCount = 1;
        s.playing = 0;
        // ParsePanData rejects a part without frames, so size() - 1 cannot wrap.
        s.frame = static_cast<uint16_t>(s.part->frames.size() - 1);
        s.changed = 1;
        s.endNotice = 1;
        const uint32_t image = s.part->frames.back().image;
        if (image != s.imageIndex) {
          s.prepared = 0;
          p.AddDirty(s.rect);
        }
        s.imageIndex = image;
      }
      return kScriptEndPass;
    case 4: {  // loop count
      const int32_t value = Operand(cmd, 10, 1);
      for (int i : targets) {
        AnimeSlot& s = slot(i);
        // kAnimePosBase serves here as the value for "the part's own count".
        s.loopCount = value == kAnimePosBase ? static_cast<int16_t>(s.part->loopCount) : static_cast<int16_t>(value);
      }
      return kScriptGoOn;
    }
    case 5: {  // part
      const int32_t part = std::max(0, Operand(cmd, 10, 1));
      // Bit 7 of byte 6 tells that a frame operand is present. It is held within 32000 either way,
      // so 40000 from a variable becomes 32000.
      const int32_t frame =
          (Byte(cmd, 6) & 0x80) ? std::clamp(Operand(cmd, 12, 2), -32000, 32000) : kAnimeFirstFrame;
      for (int i : targets) {
        // A failure stops at this slot; those before it in the list already have the new part.
        if (!p.SelectAnimePart(i, part, frame, false)) {
          script_.ShowScriptError(kMsgPartSelectFailed);
          return kScriptError;
        }
      }
      return kScriptGoOn;
    }
    case 6:  // pause
      for (int i : targets) slot(i).playing = 0;
      // Pausing one slot does not clear the player's running flag, since the other slots depend on
      // it too.
      if (found == kAnimeAllSlots) p.running = 0;
      else if (p.AnySlotPlaying(found)) p.running = 1;
      return kScriptEndPass;
    case 7: {  // frame
      const int32_t wanted = std::max(0, Operand(cmd, 10, 1));
      for (int i : targets) {
        AnimeSlot& s = slot(i);
        p.MarkChanged();
        // A frame beyond the end gives the last one: with 5 frames, a wanted 9 becomes 4.
        s.frame = static_cast<uint16_t>(std::min<int32_t>(wanted, static_cast<int32_t>(s.part->frames.size()) - 1));
        s.changed = 1;
        s.endNotice = 0;
        const uint32_t image = s.part->frames[s.frame].image;
        if (image != s.imageIndex) {
          s.prepared = 0;
          p.AddDirty(s.rect);
        }
        s.imageIndex = image;
      }
      return kScriptEndPass;
    }
    case 8:
    case 9:  // show, hide
      for (int i : targets) {
        AnimeSlot& s = slot(i);
        p.MarkChanged();
        s.hidden = sub == 9;
        s.changed = 1;
        p.AddDirty(s.rect);
        RestartTiming(i);
      }
      return kScriptEndPass;
    case 10:  // unload
      // The full unload also reaches slots that are bound but not loaded, which Targets leaves
      // out.
      if (found == kAnimeAllSlots) UnloadAllPartAnimes();
      else UnloadAnimeSlot(found);
      return kScriptEndPass;
    case 11: {  // move
      const int32_t x = Operand(cmd, 12, 1);
      const int32_t y = Operand(cmd, 14, 2);
      for (int i : targets) {
        AnimeSlot& s = slot(i);
        // The old place is presented too, so the animation leaves no trace.
        p.AddDirty(s.rect);
        // Both coordinates are resolved before PlaceSlot runs, so a value that refers to the old
        // position still finds it.
        p.PlaceSlot(i, p.ResolvePosition(i, 0, x), p.ResolvePosition(i, 1, y));
        RestartTiming(i);
        p.AddDirty(s.rect);
      }
      return kScriptEndPass;
    }
    default: break;
  }

  // The queries name one animation.
  if (found == kAnimeAllSlots) {
    script_.ShowScriptError(kMsgBadStockNumber);
    return kScriptError;
  }
  const AnimeSlot& s = slot(found);
  int32_t first = 0, second = 0;
  switch (sub) {
    case 12:
      first = s.x;
      second = s.y;
      break;
    case 13: {
      if (!s.data || !s.part) {
        script_.ShowScriptError(kMsgAnimeInfoFailed);
        return kScriptError;
      }
      // Bit 7 adds the part's offset and bit 6 the file's base. With offset (10, -4), base (100,
      // 50) and both bits set the answer is (110, 46); with neither it is (0, 0).
      const uint8_t flags = Byte(cmd, 6);
      if (flags & 0x80) {
        first += s.part->xOffset;
        second += s.part->yOffset;
      }
      if (flags & 0x40) {
        first += s.data->baseX;
        second += s.data->baseY;
      }
      break;
    }
    default:  // 14
      first = s.partIndex;
      second = s.frame;
      break;
  }
  // A command too short for a variable writes nothing there.
  if (cmd[0] >= 14) script_.SetScriptVariable(LoadBE16(cmd + 12), first);
  if (cmd[0] >= 16) script_.SetScriptVariable(LoadBE16(cmd + 14), second);
  return kScriptGoOn;
}

// Answers -2 when nothing is loaded or the number is not bound, 1 while it plays and 0 when it is
// stopped. A negative number answers 1 as soon as anything is loaded, playing or not. The literal
// flag is in byte 7 here, so Operand, which reads byte 6, cannot be used.
int32_t PartAnimeCommands::GetPartAnimeStateCommand(const uint8_t* cmd) {
  if (cmd[0] < 12) return kScriptGoOn;
  const bool immediate = Byte(cmd, 7) & 1;
  const int32_t raw = script_.Value16(cmd + 8, immediate);
  const int32_t number = immediate ? static_cast<int16_t>(raw) : raw;
  int32_t state = -2;
  if (player_.loadedMask != 0) {
    if (number < 0) {
      state = 1;
    } else {
      for (int i = 0; i < kAnimeSlotCount; ++i)
        if (bindings_[static_cast<size_t>(i)].number == number) state = player_.slots[static_cast<size_t>(i)].playing ? 1 : 0;
    }
  }
  script_.SetScriptVariable(LoadBE16(cmd + 10), state);
  return kScriptGoOn;
}

}  // namespace zuk
