// The goal exports' main paths over the default simulated platform: goals
// created, read, deleted, dumped to a file and loaded from it. They need
// the driver's goal operations; a build that does not serve them skips.

#include "ExportFixture.h"

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using apitest::ExportFixture;

constexpr uint64_t kModuleBytes = 128ull << 30;

class GoalApiTest : public ExportFixture {
protected:
  void SetUp () override {
    ExportFixture::SetUp ();
    ASSERT_EQ (nvm_init (), 0);
    UINT32 Count = 0;
    DIMM_GOAL_INFO *pProbe = nullptr;
    if (gNvmDimmConfigProtocol.GetGoalConfigs (&gNvmDimmConfigProtocol, nullptr, 0, nullptr, 0, 0, pProbe, &Count,
                                               nullptr) == EFI_UNSUPPORTED) {
      GTEST_SKIP () << "the driver does not serve the goal operations in this build";
    }
  }

  static NVM_CONFIG_GOAL_INPUT AppDirect () {
    NVM_CONFIG_GOAL_INPUT Input = {};
    Input.persistent_mem_type   = 1;
    Input.label_version_major   = 1;
    Input.label_version_minor   = 2;
    return Input;
  }

  // Reads the pending goals of every module; unwritten records keep 0x5A.
  static std::vector<NVM_CONFIG_GOAL> ReadGoals (const char *pUids = nullptr, uint32_t Count = 0) {
    std::vector<NVM_CONFIG_GOAL> Goals (128);
    std::memset (Goals.data (), 0x5A, Goals.size () * sizeof (NVM_CONFIG_GOAL));
    EXPECT_EQ (nvm_get_config_goal (pUids, Count, Goals.data ()), 0);
    return Goals;
  }

  static size_t Written (const std::vector<NVM_CONFIG_GOAL> &Goals) {
    size_t Count = 0;
    while (Count < Goals.size () && Goals[Count].status != 0x5A5A5A5Au) {
      ++Count;
    }
    return Count;
  }
};

TEST_F (GoalApiTest, AGoalForEveryModuleIsCreatedReadAndDeleted) {
  const std::vector<apitest::Uid> Uids = this->Uids ();
  ASSERT_EQ (Uids.size (), 12u);
  EXPECT_EQ (Written (ReadGoals ()), 0u);

  const NVM_CONFIG_GOAL_INPUT Input = AppDirect ();
  ASSERT_EQ (nvm_create_config_goal (nullptr, 5, &Input), 0);

  const std::vector<NVM_CONFIG_GOAL> Goals = ReadGoals ();
  ASSERT_EQ (Written (Goals), 12u);
  std::set<std::string> Seen;
  for (size_t Index = 0; Index < 12; ++Index) {
    SCOPED_TRACE (Index);
    const NVM_CONFIG_GOAL &G = Goals[Index];
    Seen.insert (G.dimm_uid);
    // New: waits for the reboot.
    EXPECT_EQ (G.status, 2u);
    EXPECT_LE (G.socket_id, 1);
    EXPECT_EQ (G.volatile_size, 0u);
    ASSERT_EQ (G.region_goal_count, 1u);
    EXPECT_GT (G.app_direct_size[0], 0u);
    EXPECT_LE (G.app_direct_size[0], kModuleBytes);
    EXPECT_GE (G.app_direct_index[0], 1);
    // Reserved bytes are not written.
    EXPECT_EQ (G.reserved_28[0], 0x5A);
    EXPECT_EQ (G.reserved_96[0], 0x5A);
  }
  for (const apitest::Uid &U : Uids) {
    EXPECT_EQ (Seen.count (U.data ()), 1u) << U.data ();
  }

  // Two of them by UID.
  char List[2 * sizeof (NVM_UID)] = {};
  std::memcpy (List, Uids[1].data (), sizeof (NVM_UID));
  std::memcpy (List + sizeof (NVM_UID), Uids[0].data (), sizeof (NVM_UID));
  const std::vector<NVM_CONFIG_GOAL> Two = ReadGoals (List, 2);
  ASSERT_EQ (Written (Two), 2u);
  EXPECT_EQ ((std::set<std::string>{ Two[0].dimm_uid, Two[1].dimm_uid }),
             (std::set<std::string>{ Uids[0].data (), Uids[1].data () }));

  ASSERT_EQ (nvm_delete_config_goal (nullptr, 0), 0);
  EXPECT_EQ (Written (ReadGoals ()), 0u);
}

TEST_F (GoalApiTest, TheConfigurationIsDumpedAndLoadedBackAsGoals) {
  const std::string Path = (Root () / "goal.txt").string ();
  ASSERT_EQ (nvm_dump_goal_config (Path.c_str (), Path.size ()), 0);
  std::ifstream      In (Path);
  std::ostringstream Text;
  Text << In.rdbuf ();
  ASSERT_FALSE (Text.str ().empty ());

  ASSERT_EQ (nvm_load_goal_config (Path.c_str (), Path.size ()), 0);
  const std::vector<NVM_CONFIG_GOAL> Goals = ReadGoals ();
  ASSERT_EQ (Written (Goals), 12u);
  for (size_t Index = 0; Index < 12; ++Index) {
    EXPECT_EQ (Goals[Index].status, 2u);
    EXPECT_EQ (Goals[Index].region_goal_count, 1u);
  }
}

}  // namespace
