// The argument checks of the goal exports: what they refuse before any goal
// operation runs.

#include "ExportFixture.h"
#include "LoggedErrors.h"

#include <cstring>
#include <fstream>

namespace {

using apitest::ExportFixture;

class GoalApiChecksTest : public ExportFixture {};

TEST_F (GoalApiChecksTest, NullRecordsAndLongPathsAreRefusedBeforeTheLibraryStarts) {
  NVM_CONFIG_GOAL   Goal;
  const std::string Long (261, 'a');
  EXPECT_EQ (nvm_create_config_goal (nullptr, 5, nullptr), 5);
  EXPECT_EQ (nvm_get_config_goal (nullptr, 0, nullptr), 5);
  EXPECT_EQ (nvm_dump_goal_config (Long.c_str (), 261), 267);
  EXPECT_EQ (nvm_load_goal_config (Long.c_str (), 261), 267);
  EXPECT_EQ (gNvmApiInitialized, 0u);
  (void)Goal;
}

TEST_F (GoalApiChecksTest, AnUnknownUidInTheListEndsTheExport) {
  const std::vector<apitest::Uid> Uids = this->Uids ();
  ASSERT_GE (Uids.size (), 2u);
  // Two UIDs of 22 bytes each: a known one, then one that no module has.
  char List[2 * sizeof (NVM_UID)] = {};
  std::memcpy (List, Uids[0].data (), sizeof (NVM_UID));
  std::strcpy (List + sizeof (NVM_UID), "1f3c-01-1921-ffffffff");

  NVM_CONFIG_GOAL_INPUT Input = {};
  Input.persistent_mem_type   = 1;
  NVM_CONFIG_GOAL Goals[2];
  std::memset (Goals, 0x5A, sizeof (Goals));
  EXPECT_EQ (nvm_create_config_goal (List, 2, &Input), 267);
  EXPECT_EQ (nvm_get_config_goal (List, 2, Goals), 267);
  EXPECT_EQ (nvm_delete_config_goal (List, 2), 267);
  EXPECT_EQ (Goals[0].status, 0x5A5A5A5Au);
}

TEST_F (GoalApiChecksTest, ARefusedRequestIsAFailure) {
  // Persistent memory type 3 is no type the goal operations take.
  NVM_CONFIG_GOAL_INPUT Input = {};
  Input.persistent_mem_type   = 3;
  Input.label_version_major   = 1;
  Input.label_version_minor   = 2;
  EXPECT_EQ (nvm_create_config_goal (nullptr, 0, &Input), 267);
}

TEST_F (GoalApiChecksTest, PathsThatCannotBeUsedFailTheDumpAndTheLoad) {
  EXPECT_EQ (nvm_dump_goal_config (nullptr, 0), 267);
  EXPECT_EQ (nvm_load_goal_config (nullptr, 0), 267);
  // 260 characters leave no room for the terminator.
  const std::string Full (260, 'a');
  EXPECT_EQ (nvm_dump_goal_config (Full.c_str (), 260), 267);
  EXPECT_EQ (nvm_load_goal_config (Full.c_str (), 260), 267);
  // A file that is not there.
  const std::string Missing = (Root () / "no-such-goal.txt").string ();
  EXPECT_EQ (nvm_load_goal_config (Missing.c_str (), Missing.size ()), 267);
}

TEST_F (GoalApiChecksTest, FailuresAreLoggedUnderTheExportWithTheirOwnLineEnds) {
  const std::vector<apitest::Uid> Uids = this->Uids ();
  ASSERT_GE (Uids.size (), 1u);
  char List[2 * sizeof (NVM_UID)] = {};
  std::memcpy (List, Uids[0].data (), sizeof (NVM_UID));
  std::strcpy (List + sizeof (NVM_UID), "1f3c-01-1921-ffffffff");
  NVM_CONFIG_GOAL_INPUT Input = {};
  Input.persistent_mem_type   = 1;
  const std::string NoDirectory = (Root () / "no-such-directory" / "goal.txt").string ();

  apitest::ExpectLoggedFailures ({
    { "nvm_create_config_goal", [&] { return nvm_create_config_goal (List, 2, &Input); }, 267,
      "Failed to get DIMM ID 267\n\n" },
    { "nvm_delete_config_goal", [&] { return nvm_delete_config_goal (List, 2); }, 267,
      "Failed to get DIMM ID 267\n\n" },
    { "nvm_dump_goal_config", [] { return nvm_dump_goal_config (nullptr, 0); }, 267,
      "Failed to get file () as Unicode. Return code %d\n" },
    { "nvm_dump_goal_config", [&] { return nvm_dump_goal_config (NoDirectory.c_str (), NoDirectory.size ()); }, 132,
      "Failed to get the DIMMs goal configuration. Return code %d\n" },
    { "nvm_load_goal_config", [] { return nvm_load_goal_config (nullptr, 0); }, 267,
      "Failed to convert file () to Unicdoe. Return code %d\n\n" },
    { "nvm_load_goal_config", [&] { return nvm_load_goal_config (NoDirectory.c_str (), NoDirectory.size ()); }, 267,
      "Failed to dump a file %s. Return code %d\n\n" },
  });
}

}  // namespace
