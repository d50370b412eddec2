#pragma once

#include "moxplatform_export.h"

#include <QFlags>
#include <QMetaType>
#include <QtGlobal>

class QKeyEvent;

/// The shift state that travels with a key: modifier keys and mouse buttons
/// held down when the key was pressed.
enum TShiftStateFlag {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

/// The key-down event of the system's controls: Key is a virtual-key code the
/// handler may set to 0 to consume the key.
using TKeyEvent = void(QObject *Sender, quint16 &Key, TShiftState Shift);

/// Keys as the system names them: virtual-key codes (F2 is 113, numeric pad 4
/// is 100), and the translation of Qt's key events into them.
namespace Keys {

constexpr quint16 VK_BACK = 8;
constexpr quint16 VK_TAB = 9;
constexpr quint16 VK_RETURN = 13;
constexpr quint16 VK_SHIFT = 16;
constexpr quint16 VK_CONTROL = 17;
constexpr quint16 VK_MENU = 18;
constexpr quint16 VK_ESCAPE = 27;
constexpr quint16 VK_SPACE = 32;
constexpr quint16 VK_NUMPAD0 = 96;
constexpr quint16 VK_SUBTRACT = 109;
constexpr quint16 VK_F1 = 112;
constexpr quint16 VK_F2 = 113;
constexpr quint16 VK_F3 = 114;
constexpr quint16 VK_F4 = 115;
constexpr quint16 VK_F5 = 116;
constexpr quint16 VK_F6 = 117;
constexpr quint16 VK_F7 = 118;
constexpr quint16 VK_F8 = 119;
constexpr quint16 VK_F9 = 120;
constexpr quint16 VK_F10 = 121;
constexpr quint16 VK_F12 = 123;

/// The virtual-key code of a Qt key. keypad tells that the key came from the
/// numeric pad (digits give VK_NUMPAD0 to VK_NUMPAD9). Letters give their
/// upper-case code, shifted digits and punctuation of a US keyboard the code of
/// their key. 0 for keys without a code.
MOXPLATFORM_EXPORT quint16 VirtualKey(int qtKey, bool keypad = false);

/// The virtual-key code of a key event (0 for keys without a code).
MOXPLATFORM_EXPORT quint16 VirtualKey(const QKeyEvent &event);

/// The shift state of a key event: its modifiers and the mouse buttons held.
MOXPLATFORM_EXPORT TShiftState ShiftState(const QKeyEvent &event);

/// True when the shift state is exactly Ctrl and Alt, with no other modifier
/// or mouse button.
inline bool IsCtrlAlt(TShiftState shift)
{
    return shift == (TShiftState(ssCtrl) | ssAlt);
}

} // namespace Keys
