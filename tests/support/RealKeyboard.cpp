#include "support/RealKeyboard.h"

#include "support/XServerConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/XKBlib.h>

// The framework's key class, not the window system's event number.
#undef KeyPress

namespace
{
    /** The key symbol of a framework key code; NoSymbol when there is none here. */
    KeySym symbolOf (int code)
    {
        using K = juce::KeyPress;
        const std::pair<int, KeySym> special[] = {
            { K::deleteKey, XK_Delete }, { K::backspaceKey, XK_BackSpace }, { K::returnKey, XK_Return },
            { K::escapeKey, XK_Escape }, { K::tabKey, XK_Tab }, { K::leftKey, XK_Left }, { K::rightKey, XK_Right },
            { K::upKey, XK_Up }, { K::downKey, XK_Down },
        };

        for (const auto& [framework, symbol] : special)
            if (code == framework)
                return symbol;

        // Plain ASCII characters are their own key symbols.
        return code > 0x20 && code < 0x7f ? (KeySym) code : (code == ' ' ? XK_space : NoSymbol);
    }
}

bool RealKeyboard::press (const juce::KeyPress& key)
{
    if (display == nullptr)
        return false;

    const auto code = key.getTextCharacter() > 0x20 ? (int) key.getTextCharacter() : key.getKeyCode();
    const auto symbol = symbolOf (code);
    const auto keycode = symbol != NoSymbol ? XKeysymToKeycode (display, symbol) : 0;

    if (keycode == 0)
        return false;

    // A character its key gives only with Shift (a capital, an underscore) is typed with Shift.
    const bool shifted = symbol < 0x100 && XkbKeycodeToKeysym (display, keycode, 0, 0) != symbol;
    const bool control = key.getModifiers().isCommandDown() || key.getModifiers().isCtrlDown();
    const auto shift = XKeysymToKeycode (display, XK_Shift_L), ctrl = XKeysymToKeycode (display, XK_Control_L);

    if (control) XTestFakeKeyEvent (display, ctrl, True, CurrentTime);
    if (shifted) XTestFakeKeyEvent (display, shift, True, CurrentTime);
    XTestFakeKeyEvent (display, keycode, True, CurrentTime);
    XTestFakeKeyEvent (display, keycode, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent (display, shift, False, CurrentTime);
    if (control) XTestFakeKeyEvent (display, ctrl, False, CurrentTime);
    XSync (display, False);
    return true;
}

bool RealKeyboard::type (const juce::String& text)
{
    for (auto c : text)
        if (! press (juce::KeyPress ((int) c, juce::ModifierKeys(), c)))
            return false;

    return true;
}
