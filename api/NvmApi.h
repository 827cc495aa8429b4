/** @file
  The exported interface of libdimcfg as the library itself sees it: the
  public header, its declarations marked for export. Only what carries the
  mark leaves the shared library.
**/

#ifndef API_NVM_API_H_
#define API_NVM_API_H_

#include <os/NvmExport.h>

// The records that the driver defines for the library are the driver's
// (driver/CommandPolicyOps.h); the public header only names them.
#define DIMCFG_DRIVER_RECORDS

// The public header's declarations carry the library's own export mark.
#define DIMCFG_EXPORT  NVM_API_EXPORT_MARK
#include <api/include/dimcfg.h>

#endif // API_NVM_API_H_
