// The two preference switches that restrict the transport.

#include <core/FwCmdTransport.h>
#include <shim/ConfigFile.h>
#include <shim/Preferences.h>

#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

namespace {

// Drives both switches through a real ini file in a scratch directory. The loaded dictionary, its
// file name and the cached switch values are globals that outlive a test, so the fixture resets
// the caches before and after each one.
class TransportPreferences : public ::testing::Test {
protected:
  void SetUp () override { ResetFwCmdPreferenceCaches (); }
  void TearDown () override {
    nvm_ini_free_dictionary (gIniDictionary);
    gIniDictionary  = nullptr;
    // With the pointer nulled and the name emptied, nothing of this test's file is left for the
    // next one.
    gIniFileName[0] = '\0';
    ResetFwCmdPreferenceCaches ();
  }

  void Load (const std::string &Text) {
    ScratchDirectory::Write ("dimcfg.ini", Text);
    ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  }

  static void Set (const CHAR16 *pKey, UINT8 Value) {
    ASSERT_EQ (SetPreferenceInt (pKey, nullptr, &Value, sizeof (Value)), EFI_SUCCESS);
  }

  ScratchDirectory mScratch;
};

TEST_F (TransportPreferences, MissingKeysReadAsFalse) {
  EXPECT_FALSE (ConfigIsDdrtProtocolDisabled ());
  EXPECT_FALSE (ConfigIsLargePayloadDisabled ());
  Load ("DBG_LOG_LEVEL = 0\n");
  EXPECT_FALSE (ConfigIsDdrtProtocolDisabled ());
  EXPECT_FALSE (ConfigIsLargePayloadDisabled ());
}

TEST_F (TransportPreferences, ValidValuesAreCachedAndOthersAreNot) {
  Load ("DDRT_PROTOCOL_DISABLED = 1\nLARGE_PAYLOAD_DISABLED = 2\n");
  EXPECT_TRUE (ConfigIsDdrtProtocolDisabled ());
  EXPECT_FALSE (ConfigIsLargePayloadDisabled ());

  // 2 was not kept, so the next call reads again; 1 and 0 then stay.
  Set (u"LARGE_PAYLOAD_DISABLED", 1);
  // The first read cached this switch as 1, so the 0 set here stays unseen until the caches are
  // reset.
  Set (u"DDRT_PROTOCOL_DISABLED", 0);
  EXPECT_TRUE (ConfigIsLargePayloadDisabled ());
  EXPECT_TRUE (ConfigIsDdrtProtocolDisabled ());
  Set (u"LARGE_PAYLOAD_DISABLED", 0);
  EXPECT_TRUE (ConfigIsLargePayloadDisabled ());

  // Library stop forgets them.
  ResetFwCmdPreferenceCaches ();
  // Both keys hold 0 by now, which the reset lets through.
  EXPECT_FALSE (ConfigIsLargePayloadDisabled ());
  EXPECT_FALSE (ConfigIsDdrtProtocolDisabled ());
}

}  // namespace
