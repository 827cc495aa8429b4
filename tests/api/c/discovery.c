/* Module discovery, details, status and settings. */

#include "checks.h"

/* Reads the simulated modules through the list, single-module and details calls and compares the
   answers with fixed values. The list fetched first stays in Devices as the reference for the
   later single lookup, so the order of the calls matters. */
void
check_discovery (
  void
  )
{
  NVM_DEVICE_DISCOVERY  Devices[SIM_MODULE_COUNT];
  NVM_DEVICE_DISCOVERY  Discovery;
  NVM_DEVICE_STATUS     Status;
  NVM_DEVICE_SETTINGS   Settings;
  NVM_CAPACITIES        Capacities;
  static NVM_DEVICE_DETAILS  Details;
  uint32_t              Count = 0;
  uint16_t              Id    = 0;
  uint32_t              Handle = 0;

  CHECK_INT (nvm_get_number_of_devices (&Count), NVM_RC_SUCCESS);
  CHECK_INT (Count, SIM_MODULE_COUNT);

  /* Zeroed first, so that a physical_id still 0 after the refused call shows that the first entry
     is not filled when the array is one entry too short. */
  memset (Devices, 0, sizeof (Devices));
  CHECK_INT (nvm_get_devices (Devices, SIM_MODULE_COUNT - 1), NVM_RC_BAD_SIZE);
  CHECK_INT (Devices[0].physical_id, 0);
  CHECK_INT (nvm_get_devices (Devices, SIM_MODULE_COUNT), NVM_RC_SUCCESS);
  CHECK_INT (Devices[0].physical_id, SIM_FIRST_ID);
  CHECK_INT (Devices[0].device_handle, SIM_FIRST_HANDLE);
  CHECK_INT (Devices[0].memory_type, 2);
  CHECK_INT (Devices[0].capacity, SIM_MODULE_CAPACITY);
  CHECK_TEXT (Devices[0].part_number, "SIMPM-128G-A0");
  CHECK_TEXT (Devices[0].fw_revision, "02.02.00.1553");
  CHECK_TEXT (Devices[0].fw_api_version, "02.03");
  CHECK_INT (Devices[SIM_MODULE_COUNT - 1].device_handle, 0x1121);

  CHECK_INT (nvm_get_dimm_id (SIM_FIRST_UID, &Id, &Handle), NVM_RC_SUCCESS);
  CHECK_INT (Id, SIM_FIRST_ID);
  CHECK_INT (Handle, SIM_FIRST_HANDLE);
  /* An unknown UID gets NVM_RC_UNKNOWN here, but NVM_RC_DIMM_NOT_FOUND from the discovery call
     below. */
  CHECK_INT (nvm_get_dimm_id (SIM_UNKNOWN_UID, &Id, &Handle), NVM_RC_UNKNOWN);

  /* memcmp also compares padding and bytes the library leaves alone, so this record must start
     zeroed, as Devices did. */
  memset (&Discovery, 0, sizeof (Discovery));
  CHECK_INT (nvm_get_device_discovery (SIM_FIRST_UID, &Discovery), NVM_RC_SUCCESS);
  CHECK (memcmp (&Discovery, &Devices[0], sizeof (Discovery)) == 0);
  CHECK_INT (nvm_get_device_discovery (SIM_UNKNOWN_UID, &Discovery), NVM_RC_DIMM_NOT_FOUND);
  CHECK_INT (nvm_get_device_discovery (NULL, &Discovery), NVM_RC_INVALID_PARAMETER);

  /* With a pattern other than zero, a field read as 0 must have been written by the call, while
     reserved_5 has to keep its 0xA5. */
  memset (&Status, 0xA5, sizeof (Status));
  CHECK_INT (nvm_get_device_status (SIM_FIRST_UID, &Status), NVM_RC_SUCCESS);
  CHECK_INT (Status.read_failed, 0);
  CHECK_INT (Status.health_state, 1);
  CHECK_INT (Status.sku_consistent, 1);
  CHECK_INT (Status.reserved_5[0], 0xA5);

  memset (&Settings, 0xFF, sizeof (Settings));
  CHECK_INT (nvm_get_device_settings (SIM_FIRST_UID, &Settings), NVM_RC_SUCCESS);
  CHECK_INT (Settings.viral_policy_enable, 0);
  CHECK_INT (Settings.viral_status, 0);

  CHECK_INT (nvm_get_nvm_capacities (&Capacities), NVM_RC_SUCCESS);
  CHECK_INT (Capacities.capacity, SIM_MODULE_COUNT * SIM_MODULE_CAPACITY);
  CHECK_INT (nvm_get_nvm_capacities (NULL), NVM_RC_INVALID_PARAMETER);

  CHECK_INT (nvm_get_device_details (SIM_FIRST_UID, &Details), NVM_RC_SUCCESS);
  CHECK_INT (Details.discovery.physical_id, SIM_FIRST_ID);
  CHECK_INT (Details.status.health_state, 1);
  CHECK_TEXT (Details.fw_info.active_fw_revision, "02.02.00.1553");
  CHECK_INT (Details.sensors[1].type, 1);
  /* The details of one module carry the capacity total of the whole platform, not that of the
     module asked for. */
  CHECK_INT (Details.capacities.capacity, SIM_MODULE_COUNT * SIM_MODULE_CAPACITY);
}
