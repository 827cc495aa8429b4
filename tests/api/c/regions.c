/* Goals, regions, sockets, topology and capabilities. */

#include "checks.h"

/* The default platform: two sockets, each with one App Direct set of six
   modules, and six DDR modules beside them. */
#define SIM_SOCKET_COUNT      2
#define SIM_SET_MODULES       6
/* 16 GiB; the ull suffix is needed because the shifted value, like the one below, does not fit in
   32 bits. */
#define SIM_DDR_CAPACITY      (16ull << 30)
#define SIM_SOCKET_LIMIT      (3ull << 40)
#define SIM_TOPOLOGY_RECORDS  36

/* Goes from argument checks over the read-only queries to one goal that is created, read and
   deleted. Output arrays are filled with 0x5A before a call, so an entry that still shows the
   pattern was not written. */
void
check_regions (
  void
  )
{
  NVM_CONFIG_GOAL_INPUT  Input;
  NVM_CONFIG_GOAL        Goal;
  /* One entry more than there are regions; the spare one shows whether the library writes past the
     entries it reports. */
  NVM_REGION             Regions[SIM_SOCKET_COUNT + 1];
  NVM_SOCKET             Sockets[SIM_SOCKET_COUNT];
  NVM_SOCKET             Socket;
  NVM_CAPABILITIES       Capabilities;
  static NVM_MEMORY_TOPOLOGY  Topology[SIM_TOPOLOGY_RECORDS];
  static NVM_CONFIG_GOAL      Goals[SIM_MODULE_COUNT + 1];
  char                   LongPath[300];
  uint8_t                Count8 = 0;
  uint32_t               Count  = 0;
  int                    Index;

  /* The goal exports' own checks come before anything is read. */
  memset (&Input, 0, sizeof (Input));
  /* Builds a path of 299 characters; the length passed to the dump and load calls leaves out the
     terminator. */
  memset (LongPath, 'a', sizeof (LongPath) - 1);
  LongPath[sizeof (LongPath) - 1] = '\0';
  CHECK_INT (nvm_create_config_goal (NULL, 0, NULL), NVM_RC_INVALID_PARAMETER);
  CHECK_INT (nvm_get_config_goal (NULL, 0, NULL), NVM_RC_INVALID_PARAMETER);
  CHECK_INT (nvm_dump_goal_config (LongPath, sizeof (LongPath) - 1), NVM_RC_UNKNOWN);
  CHECK_INT (nvm_load_goal_config (LongPath, sizeof (LongPath) - 1), NVM_RC_UNKNOWN);
  CHECK_INT (nvm_create_config_goal (SIM_UNKNOWN_UID, 1, &Input), NVM_RC_UNKNOWN);
  CHECK_INT (nvm_get_config_goal (SIM_UNKNOWN_UID, 1, &Goal), NVM_RC_UNKNOWN);
  CHECK_INT (nvm_delete_config_goal (SIM_UNKNOWN_UID, 1), NVM_RC_UNKNOWN);

  CHECK_INT (nvm_get_number_of_regions (&Count8), NVM_RC_SUCCESS);
  CHECK_INT (Count8, SIM_SOCKET_COUNT);
  memset (Regions, 0x5A, sizeof (Regions));
  /* The count works both ways: it goes in as the room in the array, here 3, and comes back as the
     number of regions, here 2. */
  Count8 = SIM_SOCKET_COUNT + 1;
  CHECK_INT (nvm_get_regions (Regions, &Count8), NVM_RC_SUCCESS);
  CHECK_INT (Count8, SIM_SOCKET_COUNT);
  for (Index = 0; Index < SIM_SOCKET_COUNT; Index++) {
    CHECK_INT (Regions[Index].socket_id, Index);
    CHECK_INT (Regions[Index].type, 1);
    CHECK_INT (Regions[Index].health, 1);
    CHECK_INT (Regions[Index].dimm_count, SIM_SET_MODULES);
    CHECK_INT (Regions[Index].capacity, SIM_SET_MODULES * SIM_MODULE_CAPACITY);
  }
  /* The spare third entry must keep the fill: four bytes of 0x5A. */
  CHECK_INT (Regions[SIM_SOCKET_COUNT].type, 0x5A5A5A5Aul);
  /* Set again because the call before changed it; the array now counts as one entry long, and one
     region is expected back. */
  Count8 = 1;
  CHECK_INT (nvm_get_regions_ex (0, Regions, &Count8), NVM_RC_SUCCESS);
  CHECK_INT (Count8, 1);
  CHECK_INT (nvm_get_regions (NULL, &Count8), NVM_RC_INVALID_PARAMETER);

  CHECK_INT (nvm_get_number_of_sockets (&Count), NVM_RC_SUCCESS);
  CHECK_INT (Count, SIM_SOCKET_COUNT);
  CHECK_INT (nvm_get_sockets (Sockets, SIM_SOCKET_COUNT - 1), NVM_RC_BAD_SIZE);
  CHECK_INT (nvm_get_sockets (Sockets, SIM_SOCKET_COUNT), NVM_RC_SUCCESS);
  CHECK_INT (Sockets[1].socket_id, 1);
  CHECK_INT (Sockets[1].mapped_memory_limit, SIM_SOCKET_LIMIT);
  /* The total counts both kinds of memory on the socket: six modules plus six DDR modules of 16
     GiB. */
  CHECK_INT (Sockets[1].total_mapped_memory, SIM_SET_MODULES * (SIM_MODULE_CAPACITY + SIM_DDR_CAPACITY));
  /* Asking for a socket that does not exist reports success and leaves the record alone, so
     socket_id keeps two bytes of the fill. Only the record tells this case from a found socket. */
  memset (&Socket, 0x5A, sizeof (Socket));
  CHECK_INT (nvm_get_socket (9, &Socket), NVM_RC_SUCCESS);
  CHECK_INT (Socket.socket_id, 0x5A5A);
  CHECK_INT (nvm_get_socket (0, &Socket), NVM_RC_SUCCESS);
  CHECK_INT (Socket.socket_id, 0);

  CHECK_INT (nvm_get_number_of_memory_topology_devices (&Count), NVM_RC_SUCCESS);
  CHECK_INT (Count, SIM_TOPOLOGY_RECORDS);
  CHECK_INT (nvm_get_memory_topology (Topology, SIM_TOPOLOGY_RECORDS - 1), NVM_RC_BAD_SIZE);
  CHECK_INT (nvm_get_memory_topology (Topology, SIM_TOPOLOGY_RECORDS), NVM_RC_SUCCESS);
  /* The modules take the last SIM_MODULE_COUNT records of the list, so the first of them sits that
     far from its end. */
  CHECK_INT (Topology[SIM_TOPOLOGY_RECORDS - SIM_MODULE_COUNT].physical_id, SIM_FIRST_ID);
  CHECK_INT (Topology[SIM_TOPOLOGY_RECORDS - 1].memory_type, 2);

  CHECK_INT (nvm_get_nvm_capabilities (&Capabilities), NVM_RC_SUCCESS);
  CHECK_INT (Capabilities.features[0], 1);
  CHECK_INT (Capabilities.features[22], 0);
  CHECK_INT (Capabilities.features[30], 1);
  CHECK_INT (Capabilities.alignment, 1ull << 30);
  CHECK_INT (nvm_get_nvm_capabilities (NULL), NVM_RC_INVALID_PARAMETER);

  /* A goal on every module, read back and deleted again, so that the
     families after this one see the platform as it was. */
  Input.persistent_mem_type = 1;
  Input.label_version_major = 1;
  Input.label_version_minor = 2;
  /* A NULL list with a count of 0 addresses all modules; the read and the delete below use the
     same form. */
  CHECK_INT (nvm_create_config_goal (NULL, 0, &Input), NVM_RC_SUCCESS);
  memset (Goals, 0x5A, sizeof (Goals));
  CHECK_INT (nvm_get_config_goal (NULL, 0, Goals), NVM_RC_SUCCESS);
  for (Index = 0; Index < SIM_MODULE_COUNT; Index++) {
    CHECK_INT (Goals[Index].status, 2);
    CHECK_INT (Goals[Index].region_goal_count, 1);
  }
  /* The spare entry after the last module's goal must not be touched. */
  CHECK_INT (Goals[SIM_MODULE_COUNT].status, 0x5A5A5A5Aul);
  CHECK_INT (nvm_get_config_goal (SIM_FIRST_UID, 1, Goals), NVM_RC_SUCCESS);
  CHECK_TEXT (Goals[0].dimm_uid, SIM_FIRST_UID);
  CHECK_INT (nvm_delete_config_goal (NULL, 0), NVM_RC_SUCCESS);
  /* The fill has to be renewed, since Goals still holds the goals read before. Reading when no
     goal is left succeeds and writes nothing into the first entry. */
  memset (Goals, 0x5A, sizeof (Goals));
  CHECK_INT (nvm_get_config_goal (NULL, 0, Goals), NVM_RC_SUCCESS);
  CHECK_INT (Goals[0].status, 0x5A5A5A5Aul);
}
