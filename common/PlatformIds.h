/** @file
  Identifiers of the modules and firmware images this system manages.

  The modules' firmware, the platform firmware's tables and the system all
  have to agree on these values; the simulated platform includes this header
  for its modules, so the two can never drift apart. Constants only.
**/

#ifndef COMMON_PLATFORM_IDS_H_
#define COMMON_PLATFORM_IDS_H_

// Vendor id of the modules' maker in the form in which a module reports it
// (the JEDEC id with its two bytes swapped): NFIT control-region vendor and
// subsystem vendor ids, and the Identify manufacturer word.
#define MODULE_VENDOR_ID                 0x3C1F

// The subsystem vendor id of a module that this system manages.
#define SUPPORTED_SUBSYSTEM_VENDOR_ID    MODULE_VENDOR_ID

// The 16-bit vendor id that a module firmware image carries at byte 16.
#define IMAGE_VENDOR_ID                  0x1F3C
#define FW_IMAGE_VENDOR_ID               IMAGE_VENDOR_ID

// Module type word (byte 0) of a module firmware image.
#define FW_IMAGE_MODULE_TYPE             6

// Module generations, as NFIT control regions store the subsystem device id.
#define SUBSYSTEM_DEVICE_ID_GEN1         0x097A
#define SUBSYSTEM_DEVICE_ID_GEN2         0x097B
#define SUBSYSTEM_DEVICE_ID_GEN3         0x097C

// Controller device id of the NFIT control region (as stored).
#define MODULE_DEVICE_ID                 0x0979

// Region format interface code of a manageable module's control region.
#define MODULE_INTERFACE_FORMAT_CODE     0x0301

#endif  // COMMON_PLATFORM_IDS_H_
