/* Diagnostics, jobs, command access policy, support, preferences and
   inventory. */

#include "checks.h"

/* Interface 2.3 modules: twelve policy entries, 34 logged commands. */
#define SIM_POLICY_ENTRIES  12
/* Used as the array size and as the expected count, and the export accepts no other size: one
   entry less gives NVM_RC_BAD_SIZE below. */
#define SIM_LOG_ENTRIES     34

/* Goes through this family's exports from plain C. A failed check is printed and added to
   gFailures but does not stop the function, so later checks run even after an earlier call went
   wrong. */
void
check_diagnostics (
  void
  )
{
  NVM_DIAGNOSTIC               Diagnostic;
  NVM_JOB                      Jobs[SIM_MODULE_COUNT];
  COMMAND_ACCESS_POLICY_ENTRY  Policy[SIM_POLICY_ENTRIES];
  COMMAND_EFFECT_LOG_ENTRY     Log[SIM_LOG_ENTRIES];
  NVM_HOST                     Host;
  NVM_SW_INVENTORY             Inventory;
  char                         Version[16];
  uint32_t                     Count = 0;

  /* The type is the only field set before the calls. 4 is refused and 0 accepted, for a module
     that exists. */
  Diagnostic.type = 4;
  CHECK_INT (nvm_run_diagnostic (SIM_FIRST_UID, &Diagnostic), NVM_RC_INVALID_PARAMETER);
  Diagnostic.type = 0;
  CHECK_INT (nvm_run_diagnostic (SIM_UNKNOWN_UID, &Diagnostic), NVM_RC_UNKNOWN);
  CHECK_INT (nvm_run_diagnostic (SIM_FIRST_UID, &Diagnostic), NVM_RC_SUCCESS);

  /* Zeroed so that the uid texts compared below are terminated even if the calls fail, as the
     checks carry on regardless. */
  memset (Jobs, 0, sizeof (Jobs));
  CHECK_INT (nvm_get_jobs (Jobs, SIM_MODULE_COUNT - 1), NVM_RC_BAD_SIZE);
  CHECK_INT (nvm_get_jobs (Jobs, SIM_MODULE_COUNT), NVM_RC_SUCCESS);
  CHECK_TEXT (Jobs[0].uid, SIM_FIRST_UID);
  CHECK_TEXT (Jobs[0].affected_element, SIM_FIRST_UID);
  /* No module runs a long operation. */
  CHECK_INT (Jobs[0].status, 0);

  CHECK_INT (nvm_get_number_of_cap_entries (SIM_FIRST_UID, &Count), NVM_RC_SUCCESS);
  CHECK_INT (Count, SIM_POLICY_ENTRIES);
  /* Count goes in as the room offered. With 2 of the 12 entries asked for, Policy[1] is the last
     one filled. */
  Count = 2;
  CHECK_INT (nvm_get_command_access_policy (SIM_FIRST_UID, &Count, Policy), NVM_RC_SUCCESS);
  CHECK_INT (Count, 2);
  CHECK_INT (Policy[1].Opcode, 0x03);
  CHECK_INT (Policy[1].SubOpcode, 0xF0);

  CHECK_INT (nvm_get_number_of_command_effect_log_entries (SIM_FIRST_UID, &Count), NVM_RC_SUCCESS);
  CHECK_INT (Count, SIM_LOG_ENTRIES);
  CHECK_INT (nvm_get_command_effect_log (SIM_FIRST_UID, Log, SIM_LOG_ENTRIES - 1), NVM_RC_BAD_SIZE);
  CHECK_INT (nvm_get_command_effect_log (SIM_FIRST_UID, Log, SIM_LOG_ENTRIES), NVM_RC_SUCCESS);
  /* The mask keeps the low 16 bits, so the rest of the entry does not affect the check. */
  CHECK_INT (Log[0].AsUint64 & 0xFFFF, 0x0001);

  /* A null path counts as NVM_RC_UNKNOWN, while a null preference name is
     NVM_RC_INVALID_PARAMETER. */
  CHECK_INT (nvm_gather_support (NULL, 0), NVM_RC_UNKNOWN);
  CHECK_INT (nvm_set_user_preference (NULL, "1"), NVM_RC_INVALID_PARAMETER);
  CHECK_INT (nvm_set_user_preference ("DBG_LOG_LEVEL", "1 -o"), NVM_RC_INVALID_PARAMETER);
  CHECK_INT (nvm_get_config_int ("CLI_DEFAULT_SIZE", -1), 6);
  CHECK_INT (nvm_get_config_int ("NO_SUCH_KEY", -1), -1);
  CHECK_INT (nvm_debug_logging_enabled (), 0);

  /* The text has 12 characters and needs 13 bytes with its terminator, so it fits the 16 uncut. */
  CHECK_INT (nvm_get_version (Version, sizeof (Version)), NVM_RC_SUCCESS);
  CHECK_TEXT (Version, "03.00.00.476");
  CHECK_INT (nvm_get_major_version (), 3);
  CHECK_INT (nvm_get_minor_version (), 0);
  CHECK_INT (nvm_get_hotfix_number (), 0);
  CHECK_INT (nvm_get_build_number (), 476);

  CHECK_INT (nvm_get_host (&Host), NVM_RC_SUCCESS);
  CHECK_INT (Host.os_type, 1);
  CHECK_INT (Host.mixed, 0);
  CHECK (Host.name[0] != '\0');
  CHECK_INT (nvm_get_sw_inventory (&Inventory), NVM_RC_SUCCESS);
  CHECK_TEXT (Inventory.library_version, "03.00.00.476");
  CHECK_TEXT (Inventory.driver_version, "1.2.0.1000");
  CHECK_INT (Inventory.driver_supported, 1);

  CHECK_INT (nvm_create_context (), 0);
  CHECK_INT (nvm_free_context (), 0);
}
