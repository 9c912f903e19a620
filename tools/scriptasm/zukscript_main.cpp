// zukscript: lists a compiled script: its header and every command with its
// offset, opcode, length and the inline bytes behind it, in the journal's
// notation. Usage: zukscript FILE.bsd
#include <cstdio>

#include "base/byte_order.h"
#include "cli/tool_args.h"
#include "platform/files.h"
#include "script/command_layout.h"

// Exit status is 0 after a full listing or the help text, 2 for a wrong number of arguments and 1
// for a file that cannot be read or listed.
int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: zukscript FILE.bsd\n  lists the compiled script's header and commands\n";
  if (zuk::tools::WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const auto bytes = zuk::files::ReadWholeFile(argv[1]);
  if (!bytes) {
    std::fprintf(stderr, "zukscript: cannot read %s\n", argv[1]);
    return 1;
  }
  // The first 20 bytes must be there before any fixed offset up to b[16] is read. The seven magic
  // characters fill bytes 0 to 6, and the version byte follows at 7.
  if (!bytes || bytes->size() < 20 || std::string_view(reinterpret_cast<const char*>(bytes->data()), 7) != "--SCR--") {
    std::fprintf(stderr, "%s: not a compiled script\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t>& b = *bytes;
  const bool v2 = b[7] == 2;
  // Code starts behind the header, so its length depends on the version. The fields at 24 and 28
  // are printed for version 2 alone, after the size test against 48.
  const size_t codeAt = v2 ? 48 : 20;
  if (b.size() < codeAt) return 1;
  const uint32_t codeSize = zuk::LoadBE32(&b[8]);
  std::printf("version %d, code %u bytes, %u local names, flags %02X", v2 ? 2 : 1, codeSize, zuk::LoadBE32(&b[12]),
              b[16]);
  if (v2) std::printf(", first message %d, read-flag index %d", static_cast<int32_t>(zuk::LoadBE32(&b[24])),
                      static_cast<int32_t>(zuk::LoadBE32(&b[28])));
  std::printf("\n");
  // Subtracting from the file size cannot wrap, since the size is already known to be at least
  // codeAt; adding codeAt to codeSize could.
  if (codeSize > b.size() - codeAt) {
    std::fprintf(stderr, "code size beyond the file\n");
    return 1;
  }
  std::vector<uint8_t> code(b.begin() + static_cast<ptrdiff_t>(codeAt),
                            b.begin() + static_cast<ptrdiff_t>(codeAt + codeSize));
  // A command may start at codeSize - 2 and claim 255 bytes, which ends at codeSize + 253, still
  // inside the 256 added bytes.
  code.resize(code.size() + 256, 0);  // operands of a last short command read zeros
  uint32_t ip = 0;
  while (ip + 2 <= codeSize) {
    const uint8_t* cmd = &code[ip];
    // A length byte below 8 never reaches InlineDataLength; -1 marks the command as malformed
    // instead.
    const int64_t extra = cmd[0] >= 8 ? zuk::InlineDataLength(cmd) : -1;
    std::printf("%04X {$%02X:%3u}", ip, cmd[1], unsigned{cmd[0]});
    if (extra > 0) std::printf(" +%lld", static_cast<long long>(extra));
    std::printf("\n");
    // The command's own line is already out, so the message stands right below the offset and
    // length that caused it.
    if (cmd[0] < 8 || extra < 0) {
      std::printf("malformed command\n");
      return 1;
    }
    // The length byte counts the command itself but not its inline data: length 12 with 5 inline
    // bytes at 0000 puts the next command at 0011.
    ip += cmd[0] + static_cast<uint32_t>(extra);
  }
  return 0;
}
