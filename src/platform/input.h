// Keyboard and mouse input as the engine sees it: events that carry Windows
// virtual-key codes, one character event per CP932 byte, mouse buttons with
// the Windows numbering, wheel deltas of 120 per notch, and the live "is this
// key down now" query.
#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace zuk::platform {

// Windows virtual-key codes. Letters and digits are their upper-case ASCII
// codes ('A' = 0x41, '0' = 0x30).
inline constexpr uint16_t VK_LBUTTON = 0x01;
inline constexpr uint16_t VK_RBUTTON = 0x02;
inline constexpr uint16_t VK_CANCEL = 0x03;
inline constexpr uint16_t VK_MBUTTON = 0x04;
inline constexpr uint16_t VK_BACK = 0x08;
inline constexpr uint16_t VK_TAB = 0x09;
inline constexpr uint16_t VK_CLEAR = 0x0C;
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_SHIFT = 0x10;
inline constexpr uint16_t VK_CONTROL = 0x11;
inline constexpr uint16_t VK_MENU = 0x12;  // Alt
inline constexpr uint16_t VK_PAUSE = 0x13;
inline constexpr uint16_t VK_CAPITAL = 0x14;
inline constexpr uint16_t VK_KANA = 0x15;
inline constexpr uint16_t VK_KANJI = 0x19;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_CONVERT = 0x1C;
inline constexpr uint16_t VK_NONCONVERT = 0x1D;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;  // Page Up
inline constexpr uint16_t VK_NEXT = 0x22;   // Page Down
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_SELECT = 0x29;
inline constexpr uint16_t VK_PRINT = 0x2A;
inline constexpr uint16_t VK_EXECUTE = 0x2B;
inline constexpr uint16_t VK_SNAPSHOT = 0x2C;
inline constexpr uint16_t VK_INSERT = 0x2D;
inline constexpr uint16_t VK_DELETE = 0x2E;
inline constexpr uint16_t VK_HELP = 0x2F;
inline constexpr uint16_t VK_0 = 0x30;
inline constexpr uint16_t VK_1 = 0x31;
inline constexpr uint16_t VK_2 = 0x32;
inline constexpr uint16_t VK_3 = 0x33;
inline constexpr uint16_t VK_4 = 0x34;
inline constexpr uint16_t VK_5 = 0x35;
inline constexpr uint16_t VK_6 = 0x36;
inline constexpr uint16_t VK_7 = 0x37;
inline constexpr uint16_t VK_8 = 0x38;
inline constexpr uint16_t VK_9 = 0x39;
inline constexpr uint16_t VK_A = 0x41;
inline constexpr uint16_t VK_B = 0x42;
inline constexpr uint16_t VK_C = 0x43;
inline constexpr uint16_t VK_D = 0x44;
inline constexpr uint16_t VK_E = 0x45;
inline constexpr uint16_t VK_F = 0x46;
inline constexpr uint16_t VK_G = 0x47;
inline constexpr uint16_t VK_H = 0x48;
inline constexpr uint16_t VK_I = 0x49;
inline constexpr uint16_t VK_J = 0x4A;
inline constexpr uint16_t VK_K = 0x4B;
inline constexpr uint16_t VK_L = 0x4C;
inline constexpr uint16_t VK_M = 0x4D;
inline constexpr uint16_t VK_N = 0x4E;
inline constexpr uint16_t VK_O = 0x4F;
inline constexpr uint16_t VK_P = 0x50;
inline constexpr uint16_t VK_Q = 0x51;
inline constexpr uint16_t VK_R = 0x52;
inline constexpr uint16_t VK_S = 0x53;
inline constexpr uint16_t VK_T = 0x54;
inline constexpr uint16_t VK_U = 0x55;
inline constexpr uint16_t VK_V = 0x56;
inline constexpr uint16_t VK_W = 0x57;
inline constexpr uint16_t VK_X = 0x58;
inline constexpr uint16_t VK_Y = 0x59;
inline constexpr uint16_t VK_Z = 0x5A;
inline constexpr uint16_t VK_LWIN = 0x5B;
inline constexpr uint16_t VK_RWIN = 0x5C;
inline constexpr uint16_t VK_APPS = 0x5D;
inline constexpr uint16_t VK_NUMPAD0 = 0x60;
inline constexpr uint16_t VK_NUMPAD1 = 0x61;
inline constexpr uint16_t VK_NUMPAD2 = 0x62;
inline constexpr uint16_t VK_NUMPAD3 = 0x63;
inline constexpr uint16_t VK_NUMPAD4 = 0x64;
inline constexpr uint16_t VK_NUMPAD5 = 0x65;
inline constexpr uint16_t VK_NUMPAD6 = 0x66;
inline constexpr uint16_t VK_NUMPAD7 = 0x67;
inline constexpr uint16_t VK_NUMPAD8 = 0x68;
inline constexpr uint16_t VK_NUMPAD9 = 0x69;
inline constexpr uint16_t VK_MULTIPLY = 0x6A;
inline constexpr uint16_t VK_ADD = 0x6B;
inline constexpr uint16_t VK_SEPARATOR = 0x6C;
inline constexpr uint16_t VK_SUBTRACT = 0x6D;
inline constexpr uint16_t VK_DECIMAL = 0x6E;
inline constexpr uint16_t VK_DIVIDE = 0x6F;
inline constexpr uint16_t VK_F1 = 0x70;
inline constexpr uint16_t VK_F2 = 0x71;
inline constexpr uint16_t VK_F3 = 0x72;
inline constexpr uint16_t VK_F4 = 0x73;
inline constexpr uint16_t VK_F5 = 0x74;
inline constexpr uint16_t VK_F6 = 0x75;
inline constexpr uint16_t VK_F7 = 0x76;
inline constexpr uint16_t VK_F8 = 0x77;
inline constexpr uint16_t VK_F9 = 0x78;
inline constexpr uint16_t VK_F10 = 0x79;
inline constexpr uint16_t VK_F11 = 0x7A;
inline constexpr uint16_t VK_F12 = 0x7B;
inline constexpr uint16_t VK_F13 = 0x7C;
inline constexpr uint16_t VK_F14 = 0x7D;
inline constexpr uint16_t VK_F15 = 0x7E;
inline constexpr uint16_t VK_F16 = 0x7F;
inline constexpr uint16_t VK_F17 = 0x80;
inline constexpr uint16_t VK_F18 = 0x81;
inline constexpr uint16_t VK_F19 = 0x82;
inline constexpr uint16_t VK_F20 = 0x83;
inline constexpr uint16_t VK_F21 = 0x84;
inline constexpr uint16_t VK_F22 = 0x85;
inline constexpr uint16_t VK_F23 = 0x86;
inline constexpr uint16_t VK_F24 = 0x87;
inline constexpr uint16_t VK_NUMLOCK = 0x90;
inline constexpr uint16_t VK_SCROLL = 0x91;
inline constexpr uint16_t VK_LSHIFT = 0xA0;
inline constexpr uint16_t VK_RSHIFT = 0xA1;
inline constexpr uint16_t VK_LCONTROL = 0xA2;
inline constexpr uint16_t VK_RCONTROL = 0xA3;
inline constexpr uint16_t VK_LMENU = 0xA4;
inline constexpr uint16_t VK_RMENU = 0xA5;
inline constexpr uint16_t VK_OEM_1 = 0xBA;       // ;: on a US layout, :* on a Japanese one
inline constexpr uint16_t VK_OEM_PLUS = 0xBB;
inline constexpr uint16_t VK_OEM_COMMA = 0xBC;
inline constexpr uint16_t VK_OEM_MINUS = 0xBD;
inline constexpr uint16_t VK_OEM_PERIOD = 0xBE;
inline constexpr uint16_t VK_OEM_2 = 0xBF;       // /?
inline constexpr uint16_t VK_OEM_3 = 0xC0;       // `~ (US), @` (Japanese)
inline constexpr uint16_t VK_OEM_4 = 0xDB;       // [{
inline constexpr uint16_t VK_OEM_5 = 0xDC;       // \| (the yen key on Japanese keyboards)
inline constexpr uint16_t VK_OEM_6 = 0xDD;       // ]}
inline constexpr uint16_t VK_OEM_7 = 0xDE;       // '"
inline constexpr uint16_t VK_OEM_102 = 0xE2;     // the extra key left of Z, \_ on Japanese keyboards

// Modifier keys and mouse buttons held with an event (the engine's "Shift"
// state); bits may be combined.
using ShiftState = uint8_t;
inline constexpr ShiftState kShiftKey = 1;
inline constexpr ShiftState kAltKey = 2;
inline constexpr ShiftState kCtrlKey = 4;
inline constexpr ShiftState kLeftButton = 8;
inline constexpr ShiftState kRightButton = 16;
inline constexpr ShiftState kMiddleButton = 32;
inline constexpr ShiftState kDoubleClick = 64;

// Windows numbering: the value 1 is the right button.
enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

// Wheel delta of one notch.
inline constexpr int kWheelDelta = 120;

enum class EventKind : uint8_t {
  KeyDown,       // key: virtual-key code; repeat: auto-repeat
  KeyUp,         // key
  Char,          // ch: one CP932 byte (a double-byte character comes as two
                 // events, lead byte first); key: the key that typed it, 0 if unknown
  MouseDown,     // button, x, y; shift has kDoubleClick on the second press of a double click
  MouseUp,       // button, x, y
  MouseMove,     // x, y
  DoubleClick,   // x, y: a double click of the left button; the order is MouseDown,
                 // MouseUp, DoubleClick, MouseDown (with kDoubleClick), MouseUp
  Wheel,         // wheelDelta, x, y
  CloseRequest,  // the window manager's close button (tag 0), or a termination
                 // request such as SIGTERM (tag 1)
  MenuCommand,   // tag: a menu-bar item was clicked (platform/menu_bar.h)
  FocusGained,
  FocusLost,
};

// One input event. Coordinates are in client-area pixels; in full screen
// they are already mapped back through the letterbox and may lie outside
// the client area when the pointer is on a bar.
struct InputEvent {
  EventKind kind = EventKind::MouseMove;
  uint16_t key = 0;
  uint8_t ch = 0;
  ShiftState shift = 0;
  MouseButton button = MouseButton::Left;
  int x = 0;
  int y = 0;
  int wheelDelta = 0;  // 120 per notch, positive when turned away from the user
  uint32_t tag = 0;    // MenuCommand: the item's tag
  bool repeat = false;
  bool scripted = false;  // made by the engine itself (a script's key press)
};

// The character a key types by itself, with the Shift key as given, for the
// keys whose character does not depend on the keyboard layout (letters,
// digits, Space, Enter 13, Esc 27, Backspace 8, Tab 9); 0 for any other key.
// Used for key presses that a script makes.
uint8_t CharOfKey(uint16_t vk, bool shift);

// Windows wheel delta of a wheel movement given in notches (fractions for
// smooth wheels); `flipped` when the system reports the direction inverted.
// Rounds to the nearest unit; a non-zero movement gives at least 1 unit.
int WheelDeltaFromNotches(float notches, bool flipped);

// The live state of the keyboard and the mouse, as the last pump of the event
// loop saw it.
class Input {
 public:
  virtual ~Input() = default;
  // True while the key is held. VK_SHIFT, VK_CONTROL and VK_MENU answer for
  // either side; VK_LBUTTON, VK_RBUTTON and VK_MBUTTON for the mouse buttons.
  virtual bool IsKeyDown(uint16_t vk) = 0;
  // The pointer in client-area coordinates (see InputEvent).
  virtual Point CursorPosition() = 0;
  // Moves the pointer to a point of the client area (no effect where not
  // allowed).
  virtual void SetCursorPosition(Point p) = 0;
};

}  // namespace zuk::platform
