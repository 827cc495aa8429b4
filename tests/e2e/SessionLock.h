// The lock of the recording session's fixed directory, for the harness,
// whose own file holds the system's headers and so cannot hold the project's.

#ifndef TESTS_E2E_SESSION_LOCK_H_
#define TESTS_E2E_SESSION_LOCK_H_

#include <memory>

namespace e2e {

class SessionLock {
public:
  SessionLock ();
  ~SessionLock ();
  SessionLock (const SessionLock &) = delete;
  SessionLock &operator= (const SessionLock &) = delete;

private:
  struct Held;
  std::unique_ptr<Held> mHeld;
};

}  // namespace e2e

#endif  // TESTS_E2E_SESSION_LOCK_H_
