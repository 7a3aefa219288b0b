#pragma once

#include <exception>

// Unwinds a whole user action without a message: a picture that could not be read, or a progress
// callback that asked to stop. It is the one exception that crosses module boundaries; the edge of
// every user action (an event handler, a command of the command-line front end) catches it and
// simply ends the action.
class CSilentAbandon : public std::exception {
public:
    const char* what() const noexcept override { return "user action abandoned"; }
};

[[noreturn]] void ThrowSilentAbandon();
