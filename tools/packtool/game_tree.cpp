/*
 * Converts game data between three forms: a loose folder tree, a packed archive, and an in-memory
 * tree of files plus the system config, start-up picture and pattern block. Reading fills the
 * tree; writing either lays it out on disk or turns it into writer input, with buffer sizes
 * measured from the files on the way. The config has to be loaded before any file is placed or
 * found, since it holds most folder names. Names are CP932 in memory and UTF-8 on disk, converted
 * at the point where a path is built or listed. Direct extraction skips the tree and streams each
 * entry from archive to file.
 */
#include "packtool/game_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "archive/bmp_reader.h"
#include "archive/dissolve_patterns.h"
#include "archive/lzss.h"
#include "archive/pack_archive.h"
#include "archive/picture.h"
#include "archive/zuk_file.h"
#include "base/byte_order.h"
#include "base/cp932.h"
#include "lagtool/pattern_writer.h"
#include "packtool/config_writer.h"
#include "platform/files.h"

namespace zuk::tools {

namespace {

// Falls back to the unchanged bytes when the name does not convert, so a file still gets a name;
// FromDiskName falls back the same way in the other direction.
std::string ToDiskName(std::string_view cp932) {
  auto utf8 = cp932::ToUtf8(cp932);
  return utf8 ? *utf8 : std::string(cp932);
}

std::string FromDiskName(std::string_view disk) {
  auto name = cp932::FromUtf8(disk);
  return name ? *name : std::string(disk);
}

// Makes every folder of a CP932 relative path ('\' separators) below root.
std::optional<std::string> MakeFolders(const std::string& root, std::string_view rel) {
  // An empty rel runs the loop once with an empty part and returns root itself, which is how files
  // of kind 0 land directly in Top.
  std::string path = root;
  size_t i = 0;
  while (i <= rel.size()) {
    size_t j = i;
    while (j < rel.size() && rel[j] != '\\') j += cp932::CharLength(rel, j);
    const std::string_view part = rel.substr(i, j - i);
    if (!part.empty()) {
      // Drops the last component of the path as text. From "out/Top", the rel "..\Ex_data" first
      // gives "out" and then "out/Ex_data".
      if (part == "..") {
        path = path.substr(0, path.find_last_of('/'));
      } else {
        if (!files::IsSafeComponent(part)) return std::nullopt;
        path += '/';
        path += ToDiskName(part);
        // The result is ignored because the folder may already exist; the directory check that
        // follows decides. That check also catches a plain file standing under the same name.
        mkdir(path.c_str(), 0755);
        if (!files::IsDirectory(path)) return std::nullopt;
      }
    }
    i = j + 1;
  }
  return path;
}

// Regular files directly in a folder, as (CP932 name, bytes).
std::vector<std::pair<std::string, std::string>> ListFiles(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  // A folder that cannot be opened yields an empty list, not an error. unique_ptr calls closedir
  // only for a non-null handle.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return out;
  while (const dirent* e = readdir(dir.get())) {
    std::string path = folder;
    path += '/';
    path += e->d_name;
    if (files::IsRegularFile(path)) out.emplace_back(FromDiskName(e->d_name), path);
  }
  // readdir gives no fixed order. Sorting makes the entry order repeatable, and that order
  // matters: an entry's index in its kind sets both its filler word and the filler's position.
  std::sort(out.begin(), out.end());
  return out;
}

// A file's bytes: held, or read from its source.
std::optional<std::vector<uint8_t>> FileBytes(const GameFile& f) {
  if (f.sourcePath.empty()) return f.data;
  return files::ReadWholeFile(f.sourcePath);
}

// The first `n` bytes of a file (fewer when it is shorter).
std::vector<uint8_t> FilePrefix(const GameFile& f, size_t n) {
  if (f.sourcePath.empty()) return std::vector<uint8_t>(f.data.begin(), f.data.begin() + static_cast<std::ptrdiff_t>(std::min(n, f.data.size())));
  // A failed open or read gives an empty vector and a short file a shortened one, so callers have
  // to check the size before they load a word from the result.
  std::vector<uint8_t> out(n);
  const int fd = open(f.sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t got = pread(fd, out.data(), n, 0);
  close(fd);
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return out;
}

uint64_t FileSizeOf(const GameFile& f) { return f.sourcePath.empty() ? f.data.size() : f.sourceSize; }

bool EndsWith(std::string_view name, std::string_view ext) {
  // The strict comparison means a name that is nothing but the extension does not match: ".PAN"
  // fails and "a.PAN" passes.
  return name.size() > ext.size() && cp932::EqualsIgnoreCase(name.substr(name.size() - ext.size()), ext);
}

// The archive's start-up picture from "ZUKLogo.bmp" and its optional
// "ZUKLogo_m.bmp": blue, green, red bytes a pixel, rows from the top; then a
// grey mask (u16 width, u16 height, big-endian, a byte a pixel, 255 opaque).
bool MakeSplash(const std::string& topFolder, GameTree& tree, std::string* error) {
  const auto logoPath = files::FindInFolder(topFolder, "ZUKLogo.bmp");
  // A missing logo is a success that leaves the splash fields as they were, and the mask is then
  // not looked for at all.
  if (!logoPath) return true;
  std::string why = "cannot be read";
  const auto logoBytes = files::ReadWholeFile(*logoPath);
  const auto logo = logoBytes ? ReadBmpPicture(*logoBytes, &why) : std::nullopt;
  if (!logo || logo->width > 0xFFFF || logo->height > 0xFFFF) {
    if (error) *error = *logoPath + ": " + why;
    return false;
  }
  tree.splashWidth = static_cast<uint16_t>(logo->width);
  tree.splashHeight = static_cast<uint16_t>(logo->height);
  tree.splashData.clear();
  tree.splashData.reserve(static_cast<size_t>(logo->width) * logo->height * 3);
  for (int32_t y = 0; y < logo->height; ++y)
    for (int32_t x = 0; x < logo->width; ++x) {
      const PaletteEntry c = logo->colourAt(x, y);
      tree.splashData.insert(tree.splashData.end(), {c.blue, c.green, c.red});
    }
  const auto maskPath = files::FindInFolder(topFolder, "ZUKLogo_m.bmp");
  if (!maskPath) return true;
  const auto maskBytes = files::ReadWholeFile(*maskPath);
  const auto mask = maskBytes ? ReadBmpPicture(*maskBytes, &why) : std::nullopt;
  if (!mask || mask->width > 0xFFFF || mask->height > 0xFFFF) {
    if (error) *error = *maskPath + ": " + why;
    return false;
  }
  uint8_t head[4];
  StoreBE16(head, static_cast<uint16_t>(mask->width));
  StoreBE16(head + 2, static_cast<uint16_t>(mask->height));
  // The mask goes into the same buffer, straight after width * height * 3 picture bytes. It
  // carries its own size because nothing here requires it to match the logo's.
  tree.splashData.insert(tree.splashData.end(), head, head + 4);
  for (int32_t y = 0; y < mask->height; ++y)
    for (int32_t x = 0; x < mask->width; ++x) {
      const PaletteEntry c = mask->colourAt(x, y);
      // The weights add up to 256, so the shift by 8 keeps the full range: white gives 255 * 256
      // >> 8 = 255 and black gives 0.
      tree.splashData.push_back(static_cast<uint8_t>((c.red * 77 + c.green * 151 + c.blue * 28) >> 8));
    }
  return true;
}

// The archive's pattern block from "dissNames.tbl" and the ".pdat" files of
// the tree, built as the engine builds the table from loose files.
bool MakeDissolveBlock(GameTree& tree, std::string* error) {
  // Points into tree.files, so nothing may be added to that vector while this function runs. The
  // files must also have been listed before it is called.
  const GameFile* names = nullptr;
  for (const GameFile& f : tree.files)
    if (f.kind == kKindTop && cp932::EqualsIgnoreCase(f.name, "dissNames.tbl")) names = &f;
  if (!names) return true;  // no table: the engine has no patterns either
  // Looks a pattern up by name without regard to case. FileBytes makes this work for files held in
  // memory and for those known only by path.
  auto readPattern = [&](const std::string& fileName) -> std::optional<std::vector<uint8_t>> {
    for (const GameFile& f : tree.files)
      if (f.kind == kKindPattern && cp932::EqualsIgnoreCase(f.name, fileName)) return FileBytes(f);
    return std::nullopt;
  };
  const auto namesBytes = FileBytes(*names);
  if (!namesBytes) {
    if (error) *error = "dissNames.tbl cannot be read";
    return false;
  }
  const auto table = BuildDissolveTableFromLoose(*namesBytes, readPattern, error);
  if (!table) return false;
  std::vector<std::vector<uint8_t>> pdats;
  for (uint32_t i = 0; i < table->count(); ++i) {
    const auto bytes = table->pattern(i).bytes;
    pdats.emplace_back(bytes.begin(), bytes.end());
  }
  tree.dissolveTable = lagtool::WriteDissolveBlock(pdats);
  return true;
}

// Size in 64 KiB units, rounded up and capped at 16 bits: 0 gives 0, 65536 gives 1 and 65537 gives
// 2.
uint16_t Units(uint64_t bytes) { return static_cast<uint16_t>(std::min<uint64_t>((bytes + 0xFFFF) >> 16, 0xFFFF)); }

}  // namespace

// The text comes from the config record except for kinds 4 and 8, which are fixed. Reading,
// writing and extracting all ask here, so a change moves the files for all three at once.
std::string LooseKindFolder(const SystemConfig& c, uint8_t kind) {
  switch (kind) {
    case 1: return std::string(ConfigText(c.folderKind1));
    case 2: return std::string(ConfigText(c.folderKind2));
    case 3: return std::string(ConfigText(c.folderKind3));
    case 4: return "patterns";
    case 5: return std::string(ConfigText(c.folderKind5));
    case 6: return std::string(ConfigText(c.folderKind6));
    case 7: return std::string(ConfigText(c.folderKind7));
    case 8: return "..\\Ex_data";
    default: return "";
  }
}

bool WriteLooseTree(const GameTree& tree, const std::string& root, const FormatKeys& keys, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // An existing root is fine: MakeFolders fails just below if Top cannot be made in it. Files
  // already written stay on disk when a later step fails.
  mkdir(root.c_str(), 0755);
  const auto top = MakeFolders(root, "Top");
  if (!top) return fail("cannot make " + root + "/Top");
  const auto config = WriteConfigBin(tree.config, keys, error);
  if (!config) return false;
  if (!files::AtomicWriteFile(*top + "/Config.bin", *config)) return fail("cannot write Config.bin");
  if (!tree.startupText.empty()) {
    const std::vector<uint8_t> text(tree.startupText.begin(), tree.startupText.end());
    if (!files::AtomicWriteFile(*top + "/Splash.msg", text)) return fail("cannot write Splash.msg");
  }
  for (const GameFile& f : tree.files) {
    // The name is checked before it is joined to a path, so that it cannot name a place outside
    // its kind's folder.
    if (!files::IsSafeComponent(f.name)) return fail("unsafe file name \"" + f.name + "\"");
    const auto folder = MakeFolders(*top, LooseKindFolder(tree.config, f.kind));
    if (!folder) return fail("cannot make the folder of kind " + std::to_string(f.kind));
    if (!files::AtomicWriteFile(*folder + "/" + ToDiskName(f.name), f.data)) return fail("cannot write " + f.name);
  }
  return true;
}

namespace {

// Sorts the files into per-kind entry lists, keeping their order in the tree, and gathers the
// header's buffer sizes in the same pass. Both archive writers start from this result.
std::optional<PackWriterInput> ArchiveInput(const GameTree& tree, const FormatKeys& keys, std::string* error) {
  const auto config = WriteConfigBin(tree.config, keys, error);
  if (!config) return std::nullopt;
  PackWriterInput in;
  in.splashWidth = tree.splashWidth;
  in.splashHeight = tree.splashHeight;
  in.splashData = tree.splashData;
  in.config.assign(config->begin(), config->end());
  in.dissolveTable = tree.dissolveTable;
  // A table without patterns: the count 0 and the 32 spare bytes.
  if (in.dissolveTable.empty()) in.dissolveTable.assign(36, 0);
  in.startupText = tree.startupText;
  in.packBlocks = tree.packBlocks;
  std::vector<uint32_t> animations, streamLines;
  for (const GameFile& f : tree.files) {
    // Checked before the kind is used as an index into in.kinds and tree.scrambleBase.
    if (f.kind >= kPackKinds) {
      if (error) *error = "kind " + std::to_string(f.kind) + " has no archive table";
      return std::nullopt;
    }
    PackWriterKind& k = in.kinds[f.kind];
    k.present = true;
    k.scrambleBase = tree.scrambleBase[f.kind];
    // The size is read before the push, so the filler word repeats the entry's own index in each
    // byte: the first entry gets 0 and the third 0x02020202. From index 256 on, the cast keeps the
    // low 32 bits.
    k.entries.push_back({f.name, f.data, f.storage, static_cast<uint32_t>(k.entries.size() * 0x01010101u),
                         f.sourcePath, f.sourceSize});
    const uint64_t size = FileSizeOf(f);
    if (f.kind == kKindAnimation && f.name.size() < 40 && EndsWith(f.name, ".PAN"))
      animations.push_back(static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu)));
    if (f.kind == kKindAlphaLine && f.name.size() < 40 && EndsWith(f.name, ".slp")) {
      // What counts for these files is the big-endian word at bytes 24 to 27, not the file size. A
      // file too short to hold it counts as 0.
      const std::vector<uint8_t> head = FilePrefix(f, 28);
      streamLines.push_back(head.size() >= 28 ? LoadBE32(head.data() + 24) : 0);
    }
    // Files under 288 bytes are left out. Unlike the other sizes, this one is kept in bytes and
    // not in 64 KiB units.
    if (f.kind == kKindAlphaLine && f.name.size() < 40 && EndsWith(f.name, ".afb") && size >= 288)
      in.largestAlphaFade = std::max(in.largestAlphaFade, static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu)));
  }
  // The same sizes the engine computes from loose files.
  std::sort(animations.begin(), animations.end(), std::greater<>());
  // The four largest sizes in descending order, with unused slots repeating the largest. Sizes
  // 200000 and 70000 become 4, 2, 4, 4. With no animations the slots keep their defaults.
  for (size_t i = 0; i < 4 && !animations.empty(); ++i)
    in.animationSizes[i] = Units(i < animations.size() ? animations[i] : animations[0]);
  if (!streamLines.empty()) in.streamLineSize = Units(*std::max_element(streamLines.begin(), streamLines.end()));
  return in;
}

// Lets WritePackArchive write to a file. It needs more than appending: Overwrite fills in the
// header's position once that is known, and Truncate drops a compressed attempt that did not pay.
// The writer is held by reference and must outlive this object.
class FileOutput final : public PackOutput {
 public:
  explicit FileOutput(files::AtomicFileWriter& w) : w_(w) {}
  bool Write(std::span<const uint8_t> b) override { return w_.Write(b); }
  uint64_t size() const override { return w_.size(); }
  bool Overwrite(uint64_t at, std::span<const uint8_t> b) override { return w_.Overwrite(at, b); }
  bool Truncate(uint64_t at) override { return w_.Truncate(at); }

 private:
  files::AtomicFileWriter& w_;
};

}  // namespace

std::optional<std::vector<uint8_t>> BuildArchive(const GameTree& tree, const FormatKeys& keys, std::string* error) {
  const auto in = ArchiveInput(tree, keys, error);
  if (!in) return std::nullopt;
  return WritePackArchive(*in, keys, error);
}

bool WriteArchiveFile(const GameTree& tree, const FormatKeys& keys, const std::string& archivePath,
                      std::string* error) {
  const auto in = ArchiveInput(tree, keys, error);
  if (!in) return false;
  files::AtomicFileWriter writer(archivePath);
  if (!writer.ok()) {
    if (error) *error = "cannot write " + archivePath;
    return false;
  }
  FileOutput out(writer);
  if (!WritePackArchive(*in, keys, out, error)) return false;
  // Reached only after the whole archive has been written, so a failed pack returns without
  // putting a partial file at archivePath.
  if (!writer.Commit()) {
    if (error) *error = "cannot write " + archivePath;
    return false;
  }
  return true;
}

std::optional<GameTree> ReadLooseTree(const std::string& topFolder, const FormatKeys& keys, std::string* error,
                                      bool byPath) {
  auto fail = [&](const std::string& why) -> std::optional<GameTree> {
    if (error) *error = why;
    return std::nullopt;
  };
  GameTree tree;
  const auto configPath = files::FindInFolder(topFolder, "Config.bin");
  const auto bytes = configPath ? files::ReadWholeFile(*configPath) : std::nullopt;
  if (!bytes) return fail(topFolder + ": no Config.bin");
  // Has to come before the loop over the kinds, which takes its folder names from tree.config.
  if (!LoadConfigRecord(*bytes, tree.config, keys)) return fail(topFolder + ": Config.bin is not a 4096-byte record marked \"CsyS\"");
  // Optional: a missing or unreadable Splash.msg leaves the start-up text empty and reading goes
  // on.
  if (const auto msg = files::FindInFolder(topFolder, "Splash.msg"))
    if (auto text = ReadShortTextFile(*msg)) tree.startupText = *text;
  for (uint8_t kind = 0; kind < kPackKinds; ++kind) {
    const std::string rel = LooseKindFolder(tree.config, kind);
    if (kind != 0 && rel.empty()) continue;  // a kind without a folder name would repeat Top
    std::optional<std::string> folder;
    // This folder lies beside Top, so its parent is worked out from the text of topFolder:
    // "/games/x/Top/" gives "/games/x", "/Top" gives "/" and a bare "Top" gives ".".
    if (kind == kKindExtract) {
      std::string parent = topFolder;
      while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
      parent = parent.find('/') == std::string::npos ? "." : parent.substr(0, parent.find_last_of('/'));
      folder = files::FindInFolder(parent.empty() ? "/" : parent, "Ex_data");
    } else {
      folder = files::ResolveUnder(topFolder, rel);
    }
    // A kind whose folder does not exist simply has no files.
    if (!folder || !files::IsDirectory(*folder)) continue;
    for (const auto& [name, path] : ListFiles(*folder)) {
      // These two travel in the config block and the header text. Listing them as entries of kind
      // 0 as well would store them twice.
      if (kind == 0 && (cp932::EqualsIgnoreCase(name, "Config.bin") || cp932::EqualsIgnoreCase(name, "Splash.msg")))
        continue;
      // Measured on the CP932 name, not the UTF-8 one on disk. WritePackArchive has the same
      // limit, so a name that is too long is reported here with its path before any packing
      // starts.
      if (name.size() >= kPackNameSize) return fail(path + ": the name is longer than 39 bytes");
      // Extracted files are copied as stored, so they stay plain.
      const EntryStorage storage = kind == kKindExtract ? EntryStorage::kPlain : EntryStorage::kAuto;
      if (byPath) {
        const int64_t size = files::FileSize(path);
        if (size < 0) return fail(path + ": cannot be read");
        // The size noted here is binding: packing fails if the file has another size by the time
        // it is read.
        tree.files.push_back({kind, name, {}, storage, path, static_cast<uint64_t>(size)});
        continue;
      }
      auto data = files::ReadWholeFile(path);
      if (!data) return fail(path + ": cannot be read");
      tree.files.push_back({kind, name, std::move(*data), storage});
    }
  }
  // Runs after all kinds are listed because MakeDissolveBlock searches tree.files for the table
  // and its patterns.
  if (!MakeSplash(topFolder, tree, error) || !MakeDissolveBlock(tree, error)) return std::nullopt;
  return tree;
}

std::optional<GameTree> ReadArchiveTree(const std::string& archivePath, const FormatKeys& keys, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<GameTree> {
    if (error) *error = archivePath + ": " + why;
    return std::nullopt;
  };
  const auto dir = ReadPackDirectory(archivePath, keys);
  if (!dir) return fail("not a readable archive (damaged, or written with other format keys)");
  const auto config = ReadConfigBlock(archivePath);
  GameTree tree;
  if (!config || !LoadConfigRecord(*config, tree.config, keys)) return fail("damaged Config.bin block");
  tree.startupText = dir->startupText;
  // The picture and the pattern block are optional: if either cannot be read, its fields stay
  // empty. A bad config block is an error, as nothing can be placed without it.
  if (auto splash = ReadSplashBlock(archivePath)) {
    tree.splashWidth = splash->width;
    tree.splashHeight = splash->height;
    tree.splashData = std::move(splash->data);
  }
  if (auto table = ReadDissolveBlock(archivePath)) tree.dissolveTable = std::move(*table);
  for (uint8_t kind = 0; kind < kPackKinds; ++kind) {
    const PackDirTable& t = dir->tables[kind];
    // Kept so that packing the tree again with the same entry order puts the filler words in the
    // same places.
    tree.scrambleBase[kind] = t.scrambleBase;
    for (size_t i = 0; i < t.entries.size(); ++i) {
      const PackDirEntry& e = t.entries[i];
      std::vector<uint8_t> stored(e.storedSize);
      if (!ReadFileBytesAt(archivePath, stored.data(), stored.size(), e.position)) return fail("cannot read " + e.name);
      // Remembers how the entry was stored, so a repack compresses the same entries and leaves the
      // others plain, with no kAuto decision made anew.
      GameFile f{kind, e.name, {}, e.flags ? EntryStorage::kCompressed : EntryStorage::kPlain};
      if (e.flags) {
        // The filler's position depends on the entry's index within its table, so i must count
        // every entry of the kind, in directory order.
        auto unpacked = ZUKFile::UnpackEntryBuffer(stored, PackFillerPosition(static_cast<uint32_t>(i), t.scrambleBase),
                                                   e.unpackedSize, keys);
        if (!unpacked) return fail("entry " + e.name + " is damaged");
        f.data = std::move(*unpacked);
      } else {
        f.data = std::move(stored);
      }
      tree.files.push_back(std::move(f));
    }
  }
  return tree;
}

}  // namespace zuk::tools

namespace zuk::tools {

namespace {

// One entry's stored bytes, a piece at a time, into `writer`: plain ones as
// they are, compressed ones through the filler word, the key and the
// streaming decoder (to exactly their unpacked size).
bool ExtractEntry(int archive, const PackDirEntry& e, int fillerPosition, const FormatKeys& keys,
                  files::AtomicFileWriter& writer) {
  constexpr size_t kPiece = size_t{1} << 20;
  // An entry smaller than 1 MiB gets a buffer of just its size. An empty one gets no buffer, and
  // the loop below never runs.
  std::vector<uint8_t> piece(std::min<size_t>(kPiece, e.storedSize));
  auto forEachPiece = [&](const std::function<bool(const uint8_t*, size_t, uint64_t)>& take) {
    for (uint64_t at = 0; at < e.storedSize;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), e.storedSize - at));
      const ssize_t got = pread(archive, piece.data(), n, static_cast<off_t>(e.position + at));
      // A short read counts as failure, since the directory promised these bytes. The last
      // argument of take is the offset within the entry, not within the archive.
      if (got != static_cast<ssize_t>(n) || !take(piece.data(), n, at)) return false;
      at += n;
    }
    return true;
  };
  if (!e.flags)
    return forEachPiece([&](const uint8_t* b, size_t n, uint64_t) { return writer.Write({b, n}); });
  // A compressed entry holds at least its 4-byte filler word, which sits after 1 to 8 words of the
  // stream.
  if (e.storedSize < 4 || fillerPosition < 1 || fillerPosition > 8) return false;
  const uint64_t streamLength = e.storedSize - 4;
  // Rejects an unpacked size out of proportion to the stream before any decoding: a 10-byte stream
  // may claim at most 108 bytes. The sum is done in 64 bits so it cannot wrap.
  if (uint64_t{e.unpackedSize} > streamLength * 9 + 18) return false;
  // Mirrors the packing side, where a stream shorter than the filler's position gets the word at
  // its end. Position 8 with a 5-byte stream gives 5, so stored bytes 5 to 8 are the filler.
  const uint64_t fillerAt = std::min<uint64_t>(4 * static_cast<uint64_t>(fillerPosition), streamLength);
  LzssStreamDecoder decoder(e.unpackedSize, [&](const uint8_t* b, size_t n) { return writer.Write({b, n}); });
  std::vector<uint8_t> stream;
  const bool read = forEachPiece([&](const uint8_t* b, size_t n, uint64_t at) {
    stream.clear();
    for (size_t i = 0; i < n; ++i) {
      const uint64_t s = at + i;  // position in the stored bytes
      if (s >= fillerAt && s < fillerAt + 4) continue;
      // The key covers the first 16 bytes of the stream, not of the stored form. With the filler
      // at 8, stored byte 12 is stream byte 8 and is XORed with entryKey[0], while stored byte 20
      // is stream byte 16 and stays as it is. Counting from the entry's start keeps this right
      // across piece boundaries.
      const uint64_t k = s < fillerAt ? s : s - 4;  // position in the stream
      stream.push_back(k < 16 ? static_cast<uint8_t>(b[i] ^ keys.entryKey[k % 4]) : b[i]);
    }
    return decoder.Feed(stream);
  });
  // Finish runs only if every piece was read and accepted. The size check then refuses a stream
  // that ends with more or less than the directory states.
  return read && decoder.Finish() && decoder.produced() == e.unpackedSize;
}

}  // namespace

bool ExtractArchive(const std::string& archivePath, const std::string& root, const FormatKeys& keys,
                    size_t* count, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const auto dir = ReadPackDirectory(archivePath, keys);
  if (!dir) return fail(archivePath + ": not a readable archive (damaged, or written with other format keys)");
  const auto configBlock = ReadConfigBlock(archivePath);
  SystemConfig config{};
  // Directory and config are both checked before the first mkdir, so an unreadable archive leaves
  // nothing behind at root.
  if (!configBlock || !LoadConfigRecord(*configBlock, config, keys)) return fail(archivePath + ": damaged Config.bin block");
  mkdir(root.c_str(), 0755);
  const auto top = MakeFolders(root, "Top");
  if (!top) return fail("cannot make " + root + "/Top");
  auto writeSmall = [&](const std::string& path, std::span<const uint8_t> bytes) {
    files::AtomicFileWriter w(path, false);
    return w.Write(bytes) && w.Commit();
  };
  const auto configBin = WriteConfigBin(config, keys, error);
  if (!configBin) return false;
  if (!writeSmall(*top + "/Config.bin", *configBin)) return fail("cannot write Config.bin");
  if (!dir->startupText.empty()) {
    const std::vector<uint8_t> text(dir->startupText.begin(), dir->startupText.end());
    if (!writeSmall(*top + "/Splash.msg", text)) return fail("cannot write Splash.msg");
  }
  // From here on, failures set `why` and `ok` instead of returning, so that every path reaches the
  // close below.
  const int archive = open(archivePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (archive < 0) return fail(archivePath + ": cannot be read");
  size_t written = 0;
  bool ok = true;
  std::string why;
  for (uint8_t kind = 0; kind < kPackKinds && ok; ++kind) {
    const PackDirTable& t = dir->tables[kind];
    if (t.entries.empty()) continue;
    // One folder for the whole kind.
    const auto folder = MakeFolders(*top, LooseKindFolder(config, kind));
    if (!folder) {
      why = "cannot make the folder of kind " + std::to_string(kind);
      ok = false;
      break;
    }
    for (size_t i = 0; i < t.entries.size() && ok; ++i) {
      const PackDirEntry& e = t.entries[i];
      if (!files::IsSafeComponent(e.name)) {
        why = "unsafe file name \"" + e.name + "\"";
        ok = false;
        break;
      }
      // Synced all at once below, not file by file.
      files::AtomicFileWriter writer(*folder + "/" + ToDiskName(e.name), false);
      // The order matters: Commit is reached only when the entry was extracted in full, so a
      // damaged one is not renamed into place.
      if (!writer.ok() ||
          !ExtractEntry(archive, e, PackFillerPosition(static_cast<uint32_t>(i), t.scrambleBase), keys, writer) ||
          !writer.Commit()) {
        // If the writer is still ok the entry gets the blame; otherwise the output does.
        why = writer.ok() ? "entry " + e.name + " is damaged" : "cannot write " + e.name;
        ok = false;
        break;
      }
      // Counts archive entries only; Config.bin and Splash.msg are not included.
      ++written;
    }
  }
  close(archive);
  if (!ok) return fail(why);
  if (!files::SyncFileSystem(root)) return fail("cannot sync " + root);
  // Set on success only; after a failure the caller's value is untouched, though entries extracted
  // earlier remain on disk.
  if (count) *count = written;
  return true;
}

}  // namespace zuk::tools
