/*
 * Works out how many inline bytes follow a script command, from the opcode in byte 1 and, for many
 * opcodes, a sub-operation or flag bits in later bytes. Reads go through a bounds-checked reader
 * that remembers a miss, so the opcode cases carry no checks of their own and InlineDataLength
 * turns a miss into -1 at the end. Many cases test the form before they read a length byte, so a
 * short command passes when its form has no inline data. The result is not compared with the end
 * of the script; that is left to the caller.
 */
#include "script/command_layout.h"

#include "base/byte_order.h"

namespace zuk {
namespace {

class CommandBytes {
 public:
  // Byte 0 is the command's length, so that many bytes, and at least one, must be readable. A
  // length of 0 already fails at the opcode read.
  explicit CommandBytes(const uint8_t* cmd) : cmd_(cmd), length_(cmd[0]) {}
  uint32_t b(uint32_t k) {
    if (k >= length_) {
      bad_ = true;
      return 0;
    }
    return cmd_[k];
  }
  uint32_t be16(uint32_t k) { return (b(k) << 8) | b(k + 1); }
  uint32_t be32(uint32_t k) { return (be16(k) << 16) | be16(k + 2); }
  uint32_t length() const { return length_; }
  bool bad() const { return bad_; }

 private:
  const uint8_t* cmd_;
  uint32_t length_;
  bool bad_ = false;
};

int64_t Compute(CommandBytes& c) {
  const uint32_t op = c.b(1);
  switch (op) {
    case 10:
    case 11:
    case 12: {
      // Bit 14 means no inline data and bit 15 is ignored: 0x8012 gives 18, 0x4012 gives 0.
      const uint32_t field = c.be16(6);
      return (field & 0x4000) ? 0 : (field & 0x3FFF);
    }
    case 21:
    case 22:
    case 48:
    case 59:
    case 81:
    case 96:
      return c.b(7);
    case 39:
    case 83:
      return (c.b(6) & 0x80) ? 0 : c.b(7);
    case 42:
      return c.b(5) == 2 ? c.b(9) : 0;
    case 46:
      return c.b(5) == 0 ? c.b(15) : 0;
    case 49: {
      const uint32_t b6 = c.b(6);
      return (b6 == 113 || b6 == 114) ? c.b(7) : 0;
    }
    case 53:
      return c.length() != 8 ? c.b(7) : 0;
    case 55:
    case 71:
      return c.b(5) == 0 ? c.b(7) : 0;
    case 63:
      return (c.b(6) & 0x80) ? c.b(11) : 0;
    case 70:
      return c.b(5) == 3 ? c.b(7) : 0;
    case 72:
      return c.b(5) <= 1 ? c.b(7) : 0;
    case 73: {
      const uint32_t sub = c.b(5);
      if (sub == 0 || (sub >= 2 && sub <= 4)) return c.b(6);
      if (sub == 1) return c.b(7);
      return 0;
    }
    case 75: {
      const uint32_t sub = c.b(5);
      if (sub == 6 && (c.b(6) & 0x81) == 0x81) return c.b(9);
      if (sub == 18) return c.b(7);
      return 0;
    }
    case 78:
      return c.b(5) == 0 ? c.b(19) : 0;
    case 79: {
      const uint32_t n = c.b(6);
      // A fifth entry's first length would fall on byte 12, which is the first entry's second
      // length.
      if (n > 4) return 0;
      int64_t sum = 0;
      // Bit 4 + i leaves entry i out: with n = 2 and 0x20 here, only bytes 8 and 12 are added.
      const uint32_t b7 = c.b(7);
      for (uint32_t i = 0; i < n; ++i)
        if (!(b7 & (1u << (4 + i)))) sum += c.b(8 + i) + c.b(12 + i);
      return sum;
    }
    case 80:
      // Byte 8 not 0 takes the question from a string buffer; otherwise its
      // two texts follow inline.
      return c.b(8) == 0 ? c.b(6) + c.b(7) : 0;
    case 84:
      // This full 32-bit length needs the 64-bit result: in 32 bits, 0xFFFFFFFF would look like
      // the -1 for a malformed command.
      return c.be32(8);
    case 88:
      return (c.b(6) & 0x41) == 0x41 ? c.b(7) : 0;
    case 89: {
      const uint32_t b6 = c.b(6);
      int64_t sum = 0;
      if ((b6 & 0x41) == 0x41) sum += c.b(14);
      if ((b6 & 0x22) == 0x22) sum += c.b(15);
      return sum;
    }
    case 90: {
      // Both strings take their inline length from byte 15; each inline one
      // consumes it.
      const uint32_t b6 = c.b(6);
      int64_t sum = 0;
      if ((b6 & 0x42) == 0x42) sum += c.b(15);
      if ((b6 & 0x81) == 0x81) sum += c.b(15);
      return sum;
    }
    case 97:
      return c.b(15);
    case 92: {
      int64_t sum = c.be16(10);
      const uint32_t n = c.b(7);
      if (n > 8) {
        // The length byte is at most 255, so index 255 is out of range for every command and this
        // read sets the bad flag.
        c.b(255);  // more arguments than the command may hold: malformed
        return 0;
      }
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t flags = c.b(13 + 4 * i);
        // Read whatever the flags say, so every declared argument must lie inside the command.
        const uint32_t operand = c.be16(14 + 4 * i);
        if ((flags & 0x40) && (flags & 0x80) && (flags & 0x01)) sum += operand;
      }
      return sum;
    }
    case 93: {
      const uint32_t immediate = c.b(6), form = c.b(7), text = c.b(8);
      const uint32_t n = c.b(10) & 0x0F;
      int64_t sum = 0;
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t operand = c.be16(16 + 2 * i) & 0x7FFF;
        // n can reach 15 but the flag bytes cover eight operands; later ones are bounds-checked
        // and add nothing.
        if (i < 8 && (text & (1u << i)) && (form & (1u << i)) && (immediate & (1u << i))) sum += operand;
      }
      return sum;
    }
    case 98:
      return c.b(18);
    case 103:
      return c.b(11);  // byte 10 is the caption font's number
    case 105:
      return c.b(5) == 7 ? c.b(23) : 0;
    case 106:
      return c.b(5) == 2 ? c.b(7) : 0;
    case 107:
      return c.b(5) == 2 ? c.b(11) : 0;
    case 114:
      return (c.b(6) & 0xA0) == 0 ? c.be16(10) : 0;
    case 122:
      return c.b(6);
    case 127: {
      const uint32_t sub = c.b(5);
      if (sub == 0) return c.b(11);
      if (sub == 5 || sub == 7 || sub == 8) return c.b(23);
      return 0;
    }
    case 128: {
      const uint32_t b6 = c.b(6), b7 = c.b(7);
      // Below 64 the flags are in byte 7, from 64 to 127 in byte 6 itself: 0x50 there takes the
      // length from byte 11.
      if (b6 < 64 && (b7 & 0x40) && !(b7 & 0x80)) return c.b(11);
      if (b6 >= 64 && b6 <= 127 && (b6 & 0x10) && !(b6 & 0x20)) return c.b(11);
      return 0;
    }
    case 132: {
      const uint32_t sub = c.b(5);
      if (sub == 135) return c.b(7);
      if (sub == 142) return c.b(6);
      return 0;
    }
    case 146: {
      const uint32_t sub = c.b(5);
      return ((sub == 0 || sub == 10) && (c.b(6) & 0x0C) == 0x0C) ? c.be16(10) : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

int64_t InlineDataLength(const uint8_t* cmd) {
  CommandBytes c(cmd);
  const int64_t n = Compute(c);
  return c.bad() ? -1 : n;
}

bool IsUnassignedOpcode(uint8_t opcode) {
  static constexpr uint8_t kUnassigned[] = {7,   8,   9,   14,  16,  17,  24,  25,  26,  27,  36,  37,  43,  44,  87,
                                            101, 115, 118, 119, 124, 131, 136, 137, 138, 139, 141, 142, 143, 144, 145,
                                            147, 148, 150, 151, 152, 153, 154, 157, 158, 159, 160, 161, 162, 163, 164,
                                            165, 166, 167, 169, 170, 171, 172, 173, 174, 175, 177, 178, 180};
  // Entries are one byte each, so sizeof is their count and a lost or extra opcode stops the
  // build.
  static_assert(sizeof kUnassigned == 58);
  for (uint8_t u : kUnassigned)
    if (u == opcode) return true;
  return false;
}

}  // namespace zuk
