// Pool memory that the code under test hands over, released with its owner.

#ifndef TESTS_SUPPORT_POOL_SUPPORT_H_
#define TESTS_SUPPORT_POOL_SUPPORT_H_

#include <Base.h>
#include <Library/MemoryAllocationLib.h>

#include <memory>

namespace testsupport {

struct PoolDeleter {
  void operator() (VOID *pBuffer) const { ReleasePool (pBuffer); }
};

template <typename T>
using PoolPtr = std::unique_ptr<T, PoolDeleter>;

}  // namespace testsupport

#endif  // TESTS_SUPPORT_POOL_SUPPORT_H_
