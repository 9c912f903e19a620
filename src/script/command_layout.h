// The layout facts of script commands that both the declaration scan and the
// executor rely on: the command header and how many inline bytes (texts, data
// blocks) follow a command behind its length byte. Both read this one table,
// so a scanned script and a running script always step alike.
#pragma once

#include <cstdint>

namespace zuk {

inline constexpr uint32_t kCommandHeaderSize = 8;
inline constexpr int kOpcodeCount = 182;

// Bytes of inline data that follow the command `cmd` (its length byte first).
// -1 when the layout needs a byte that lies outside the command. Opcodes with
// no inline data give 0.
int64_t InlineDataLength(const uint8_t* cmd);

// True for the 58 opcodes below 182 that have no operation.
bool IsUnassignedOpcode(uint8_t opcode);

}  // namespace zuk
