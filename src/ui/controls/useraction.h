#pragma once

#include <utility>

#include "app/silentabandon.h"

// The edge of one user action in the windows. A picture that cannot be read, or a progress window
// whose Cancel was pressed, unwinds the action with the silent abandon; it must end there, inside our
// own handler, and never travel into Qt's event dispatch, where an exception ends the program. Guards
// of the action (a wait cursor, a progress window) have closed by the time this returns.
//
// Runs action(); returns true when it ran to its end, false when it was abandoned.
template <typename Action>
bool RunUserAction(Action&& action)
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const CSilentAbandon&) {
        return false;
    }
}
