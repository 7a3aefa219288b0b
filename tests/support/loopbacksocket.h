#pragma once

#include <cstdint>

// Plain socket helpers for the loopback peers of the tests and benchmarks, which serve from threads
// of their own and so cannot use the event-driven Qt sockets.

// A listening socket on 127.0.0.1 on a free port (written to `port`); -1 on failure.
int OpenLoopbackListener(uint16_t& port);

// Writes all bytes, without a signal when the peer has gone; false then.
bool SendAll(int socket, const char* data, int64_t size);
