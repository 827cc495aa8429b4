/*
 * Holds a pbrtest::DirectoryLock from construction to destruction.
 */
#include "SessionLock.h"

#include "common/PbrTestSupport.h"

namespace e2e {

struct SessionLock::Held {
  pbrtest::DirectoryLock Lock;
};

SessionLock::SessionLock () : mHeld (std::make_unique<Held> ()) {}

// Defaulted here, where Held is complete, as unique_ptr needs to delete it.
SessionLock::~SessionLock () = default;

}  // namespace e2e
