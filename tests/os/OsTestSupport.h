// Test helpers of the operating-system layer: the shared environment and
// scratch-directory helpers under the names these tests use.

#ifndef TESTS_OS_OS_TEST_SUPPORT_H_
#define TESTS_OS_OS_TEST_SUPPORT_H_

#include "support/TestEnvironment.h"

namespace ostest {

using testsupport::ScopedEnvironment;
using testsupport::SetEnvironment;

class ScratchDirectory : public testsupport::TemporaryDirectory {
public:
  ScratchDirectory () : TemporaryDirectory ("dimcfg-os-test-") {}
};

}  // namespace ostest

#endif  // TESTS_OS_OS_TEST_SUPPORT_H_
