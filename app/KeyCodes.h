#pragma once

// The window's virtual key codes: the numbers the parameter edits' key filter
// tests (Backspace 8, Enter 13, Left 37, Right 39, Delete 46, main digits
// 48..57, keypad digits 96..105, comma 188, period 190) and sensible codes for
// the other keys. Never 0: a handler swallows a key by setting it to 0.

#include <QKeyEvent>

namespace sorrelby {

namespace vk {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18;  // Alt
constexpr int Pause = 19;
constexpr int Capital = 20;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Prior = 33;
constexpr int Next = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int Digit0 = 48;        // ..57
constexpr int LetterA = 65;       // ..90
constexpr int Numpad0 = 96;       // ..105
constexpr int Multiply = 106;
constexpr int Add = 107;
constexpr int Subtract = 109;
constexpr int Decimal = 110;      // the keypad's decimal point
constexpr int Divide = 111;
constexpr int F1 = 112;           // ..F24 135
constexpr int Semicolon = 186;
constexpr int Equal = 187;
constexpr int Comma = 188;
constexpr int Minus = 189;
constexpr int Period = 190;
constexpr int Slash = 191;
constexpr int Grave = 192;
constexpr int BracketLeft = 219;
constexpr int Backslash = 220;
constexpr int BracketRight = 221;
constexpr int Quote = 222;
constexpr int Unknown = 255;      // any key without a code of its own
} // namespace vk

// The code of a key press. Keys are named by their place on the keyboard, not
// by the character they type: Shift+1 is still the digit key 49.
int virtualKeyCode(const QKeyEvent &event);

} // namespace sorrelby
