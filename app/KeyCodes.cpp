/*
 * Turns a Qt key press into one of the window's virtual key codes. virtualKeyCode tries three
 * tables in turn: the keypad table when Qt flags the key as on the keypad, then the X11 scan-code
 * table for keys other than letters and digits when running under xcb, then the table of Qt key
 * values. Each helper returns 0 for "no code here", which lets the next step try; a key that no
 * step maps becomes vk::Unknown.
 */
#include "app/KeyCodes.h"

#include <QGuiApplication>

namespace sorrelby {

namespace {

// X11 (evdev) key codes of the main keyboard's digit row and punctuation keys:
// with Shift held, Qt reports the shifted character ('!' for the 1 key), while
// the key's code must stay the key's own.
int codeOfX11KeyPlace(quint32 scanCode)
{
    // Scan codes 10..18 run in key order, so 10 gives 48 + 1 = 49 (the 1 key) and 18 gives 57.
    if (scanCode >= 10 && scanCode <= 18)
        return vk::Digit0 + int(scanCode - 9);  // keys 1..9
    switch (scanCode) {
    case 19: return vk::Digit0;
    case 20: return vk::Minus;
    case 21: return vk::Equal;
    case 34: return vk::BracketLeft;
    case 35: return vk::BracketRight;
    case 47: return vk::Semicolon;
    case 48: return vk::Quote;
    case 49: return vk::Grave;
    case 51: return vk::Backslash;
    case 59: return vk::Comma;
    case 60: return vk::Period;
    case 61: return vk::Slash;
    default: return 0;
    }
}

int codeOfKeypadKey(int key)
{
    // Keypad digits map to 96..105 in order: Qt::Key_7 with the keypad flag gives 96 + 7 = 103.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return vk::Numpad0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Period:
    // Both separators give the keypad's decimal point 110.
    case Qt::Key_Comma: return vk::Decimal;
    case Qt::Key_Asterisk: return vk::Multiply;
    case Qt::Key_Plus: return vk::Add;
    case Qt::Key_Minus: return vk::Subtract;
    case Qt::Key_Slash: return vk::Divide;
    case Qt::Key_Enter: return vk::Return;
    default: return 0;
    }
}

int codeOfKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return vk::Digit0 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return vk::LetterA + (key - Qt::Key_A);
    // Qt's F-key values are consecutive, so F3 gives 112 + 2 = 114.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Key_Backtab and still counts as the Tab key 9.
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::Capital;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Semicolon: return vk::Semicolon;
    case Qt::Key_Equal: return vk::Equal;
    case Qt::Key_Comma: return vk::Comma;
    case Qt::Key_Minus: return vk::Minus;
    case Qt::Key_Period: return vk::Period;
    case Qt::Key_Slash: return vk::Slash;
    case Qt::Key_QuoteLeft: return vk::Grave;
    case Qt::Key_BracketLeft: return vk::BracketLeft;
    case Qt::Key_Backslash: return vk::Backslash;
    case Qt::Key_BracketRight: return vk::BracketRight;
    case Qt::Key_Apostrophe: return vk::Quote;
    default: return 0;
    }
}

} // namespace

int virtualKeyCode(const QKeyEvent &event)
{
    const int key = event.key();
    // Checked first, so a keypad digit gives 96..105 rather than the main row's 48..57.
    if (event.modifiers() & Qt::KeypadModifier) {
        if (const int code = codeOfKeypadKey(key))
            return code;
    }
    const bool letterOrDigit = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    // Shift+1 arrives as '!', which no table maps to 49, but its X11 scan code 10 does. The scan
    // codes are X11 ones, so other platforms skip this step.
    if (!letterOrDigit && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (const int code = codeOfX11KeyPlace(event.nativeScanCode()))
            return code;
    }
    if (const int code = codeOfKey(key))
        return code;
    return vk::Unknown;
}

} // namespace sorrelby
