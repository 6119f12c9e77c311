// The test thread's message loop for the x11 tests: waiting for a message is where the platform
// reads the display's events, so a test pumps while it waits for the server or another client.
#pragma once

#include <chrono>

namespace x11test {

// Runs the thread's message loop for about 10 ms (a thread timer ends the wait), then handles
// what is already queued.
void PumpOnce();

// Pumps until `predicate` holds or `timeoutMs` have passed; true when it held.
template <typename Predicate>
bool PumpUntil(Predicate predicate, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    PumpOnce();
    if (predicate()) return true;
  }
  return predicate();
}

}  // namespace x11test
