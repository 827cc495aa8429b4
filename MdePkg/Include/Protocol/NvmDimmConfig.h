/** @file
  The GUID of the configuration protocol, under which the driver serves its
  one instance, and the version word that begins the instance. The table
  itself (the version word, then the operations) is driver/NvmDimmConfig.h;
  code that only finds, opens or checks the protocol needs no more than this.
**/

#ifndef PROTOCOL_NVM_DIMM_CONFIG_H_
#define PROTOCOL_NVM_DIMM_CONFIG_H_

#include <Base.h>

#define NVMDIMM_CONFIG_PROTOCOL_GUID \
  { 0xD5A7CF05, 0x8EC1, 0x48CB, { 0x95, 0x94, 0x20, 0x52, 0xF9, 0xBD, 0x11, 0x56 } }

inline EFI_GUID  gNvmDimmConfigProtocolGuid = NVMDIMM_CONFIG_PROTOCOL_GUID;

typedef struct _NVMDIMM_CONFIG_PROTOCOL NVMDIMM_CONFIG_PROTOCOL;

/// Version word of the table: the UINT32 at the start of every instance.
#define NVMDIMM_CONFIG_PROTOCOL_VERSION  3

#endif // PROTOCOL_NVM_DIMM_CONFIG_H_
