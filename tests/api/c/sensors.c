/* Sensors, performance, firmware, error logs, PMON registers, raw commands
   and error injection. */

#include "checks.h"

/* Sends each query to the first simulated module and compares the readings with fixed values. Cmd
   is used for two raw commands in a row, the second relying on the fields set for the first. */
void
check_sensors (
  void
  )
{
  NVM_SENSOR              Sensors[NVM_SENSOR_COUNT];
  NVM_SENSOR              Sensor;
  NVM_DEVICE_FW_INFO      FwInfo;
  NVM_DEVICE_PERFORMANCE  Performance;
  NVM_FW_ERROR_LOG_STATS  Stats;
  NVM_FW_ERROR_LOG_ENTRY  Entry;
  NVM_PASSTHROUGH_CMD     Cmd;
  unsigned char           Pmon[NVM_PMON_REGISTERS_SIZE];
  unsigned char           Identify[128];

  CHECK_INT (nvm_get_sensors (SIM_FIRST_UID, Sensors, NVM_SENSOR_COUNT), NVM_RC_SUCCESS);
  /* The array is indexed by sensor type, so entry 1 has to carry type 1. */
  CHECK_INT (Sensors[1].type, 1);
  CHECK_INT (Sensors[1].units, 2);
  CHECK_INT (Sensors[1].reading, 30);
  CHECK_INT (Sensors[3].units, 65);
  CHECK_INT (Sensors[3].reading, 100);
  CHECK_INT (Sensors[7].reading, 25);

  CHECK_INT (nvm_get_sensor (SIM_FIRST_UID, 9, &Sensor), NVM_RC_SUCCESS);
  CHECK_INT (Sensor.type, 9);
  /* Type 9 is still answered above; 10 is the first one refused, with the code of a failed command
     rather than of a bad parameter. */
  CHECK_INT (nvm_get_sensor (SIM_FIRST_UID, 10, &Sensor), NVM_RC_COMMAND_FAILED);

  CHECK_INT (nvm_get_device_fw_image_info (SIM_FIRST_UID, &FwInfo), NVM_RC_SUCCESS);
  CHECK_TEXT (FwInfo.active_fw_revision, "02.02.00.1553");

  CHECK_INT (nvm_get_device_performance (SIM_FIRST_UID, &Performance), NVM_RC_SUCCESS);
  CHECK (Performance.time != 0);

  CHECK_INT (nvm_get_fw_err_log_stats (SIM_FIRST_UID, &Stats), NVM_RC_SUCCESS);
  CHECK_INT (nvm_get_fw_error_log_entry_cmd (SIM_FIRST_UID, 1, 2, 0, &Entry), NVM_RC_INVALID_PARAMETER);

  CHECK_INT (nvm_get_pmon_registers (SIM_FIRST_UID, 0, Pmon), NVM_RC_SUCCESS);
  CHECK_INT (nvm_set_pmon_registers (SIM_UNKNOWN_UID, 1), NVM_RC_DIMM_NOT_FOUND);

  /* Identify: its answer starts with the vendor id. */
  memset (&Cmd, 0, sizeof (Cmd));
  memset (Identify, 0, sizeof (Identify));
  Cmd.opcode              = 0x01;
  Cmd.sub_opcode          = 0x00;
  Cmd.output_payload_size = sizeof (Identify);
  Cmd.output_payload      = Identify;
  CHECK_INT (nvm_send_device_passthrough_cmd (SIM_FIRST_UID, &Cmd), NVM_RC_SUCCESS);
  CHECK_INT (Cmd.output_payload_size, sizeof (Identify));
  /* The id is stored low byte first: 0x1F and 0x3C give 0x1F | 0x3C00 = 0x3C1F. */
  CHECK_INT (Identify[0] | (Identify[1] << 8), 0x3C1F);

  /* The opcode and output buffer stay as they were, so the refusal comes from the four input bytes
     announced without a buffer to take them from. */
  Cmd.input_payload_size = 4;
  Cmd.input_payload      = NULL;
  CHECK_INT (nvm_send_device_passthrough_cmd (SIM_FIRST_UID, &Cmd), NVM_RC_INVALID_PARAMETER);
}
