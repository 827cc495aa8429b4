/** @file
  The GUID of the configuration protocol, under which the driver serves its
  one instance. The table itself (a UINT32 version word, then the
  operations) is driver/NvmDimmConfig.h; code that only finds or
  opens the protocol needs no more than this.
**/

#ifndef PROTOCOL_NVM_DIMM_CONFIG_H_
#define PROTOCOL_NVM_DIMM_CONFIG_H_

#include <Base.h>

#define NVMDIMM_CONFIG_PROTOCOL_GUID \
  { 0xD5A7CF05, 0x8EC1, 0x48CB, { 0x95, 0x94, 0x20, 0x52, 0xF9, 0xBD, 0x11, 0x56 } }

inline EFI_GUID  gNvmDimmConfigProtocolGuid = NVMDIMM_CONFIG_PROTOCOL_GUID;

typedef struct _NVMDIMM_CONFIG_PROTOCOL NVMDIMM_CONFIG_PROTOCOL;

#endif // PROTOCOL_NVM_DIMM_CONFIG_H_
