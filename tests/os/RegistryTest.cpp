// The registry DWORD values. On Linux every test has a store of its own
// (TMPDIR points into a scratch directory); on Windows the key is shared, so
// the value names carry the process id.

#include <os/Os.h>

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <process.h>
#endif

namespace {

class Registry : public ::testing::Test {
protected:
  std::string Name (const std::string &Base) const {
#ifdef _WIN32
    return "test_" + Base + "_" + std::to_string (_getpid ());
#else
    return Base;
#endif
  }

  ostest::ScratchDirectory  mScratch;
  ostest::ScopedEnvironment mTemporary{ "TMPDIR", mScratch.Root ().string () };
};

TEST_F (Registry, MissingValueYieldsTheDefault) {
  UINT32 Value = 0;
  EXPECT_NE (OsReadRegistryDword (Name ("missing").c_str (), &Value, 0x1234), OS_REGISTRY_SUCCESS);
  EXPECT_EQ (Value, 0x1234u);

  // Another value existing changes nothing for this one.
  ASSERT_EQ (OsWriteRegistryDword (Name ("present").c_str (), 5), OS_REGISTRY_SUCCESS);
  Value = 0;
  EXPECT_NE (OsReadRegistryDword (Name ("missing").c_str (), &Value, 77), OS_REGISTRY_SUCCESS);
  EXPECT_EQ (Value, 77u);
}

TEST_F (Registry, WrittenValueIsReadBack) {
  const std::string Mode = Name ("pbr_mode");
  const UINT32      Values[] = { 0xDEADBEEF, 0, 2 };

  for (UINT32 Written : Values) {
    SCOPED_TRACE (Written);
    ASSERT_EQ (OsWriteRegistryDword (Mode.c_str (), Written), OS_REGISTRY_SUCCESS);
    UINT32 Value = 0x5555;
    EXPECT_EQ (OsReadRegistryDword (Mode.c_str (), &Value, 9), OS_REGISTRY_SUCCESS);
    EXPECT_EQ (Value, Written);
  }
}

TEST_F (Registry, NullArguments) {
  UINT32 Value = 0;
  EXPECT_EQ (OsReadRegistryDword (nullptr, &Value, 3), OS_REGISTRY_INVALID_PARAMETER);
  EXPECT_EQ (Value, 3u);
  EXPECT_EQ (OsReadRegistryDword (Name ("x").c_str (), nullptr, 3), OS_REGISTRY_INVALID_PARAMETER);
  EXPECT_EQ (OsWriteRegistryDword (nullptr, 3), OS_REGISTRY_INVALID_PARAMETER);
}

}  // namespace
