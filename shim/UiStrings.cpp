/** @file
  The user-interface string table and GetHiiString.
**/

#include <shim/UiStrings.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

// Constant-initialised, so that the check below finds a missing entry at build time.
constexpr const CHAR16 *const  gUiStringTable[UI_STRING_COUNT] = {
  u".",  // 0
  u":",  // 1
  u"",  // 2
  u"Success",  // 3
  u"failed",  // 4
  u"Socket",  // 5
  u"PMem module",  // 6
  u"Namespace",  // 7
  u"Region",  // 8
  u"Error",  // 9
  u"Warning",  // 10
  u"Info",  // 11
  u"executed successfully",  // 12
  u"NFIT",  // 13
  u"PCAT",  // 14
  u"PMTT",  // 15
  u"Unknown Table",  // 16
  u"[%ls] Invalid ACPI table revision(Major: 0x%x, Minor: 0x%x)",  // 17
  u"[%ls] Invalid ACPI table revision(0x%02x)",  // 18
  u"Given controller temperature is out of range <%d,%d>",  // 19
  u"Given media temperature is out of range <%d,%d>",  // 20
  u"Given capacity is out of range <%d,%d>",  // 21
  u"Success, a power cycle is required to activate the FW.",  // 22
  u"Command not run",  // 23
  u"Command failed",  // 24
  u"Invalid parameter",  // 25
  u"This operation requires force option",  // 26
  u"PMem module not found",  // 27
  u"No manageable PMem modules in the system.",  // 28
  u"PMem module excluded as it is unmanageable, non-functional, or has a population issue.",  // 29
  u"No usable PMem modules due to all PMem modules being one of the following:\n- PMem modules unmanageable\n- PMem modules non-functional\n- PMem modules have a population issue",  // 30
  u"The firmware image is not compatible with this version of software.",  // 31
  u"Firmware unchanged.",  // 32
  u"A firmware image is already staged for execution. A power cycle is required before another can be staged.",  // 33
  u"Failed to validate and stage firmware image.",  // 34
  u"Duplicated DIMM ID",  // 35
  u"Invalid SocketID",  // 36
  u"Specified SocketID and DimmID conflict",  // 37
  u"Duplicated SocketID",  // 38
  u"Invalid passphrase",  // 39
  u"Command not supported by this SKU",  // 40
  u"Config not supported by current SKU",  // 41
  u"The maximum user passphrase submission limit has been reached",  // 42
  u"The maximum master passphrase submission limit has been reached",  // 43
  u"PMem module SPI access is not enabled.",  // 44
  u"PMem module FlashSPI recovery is no longer supported",  // 45
  u"Namespaces exist on specified PMem module. They must be removed before an erase.",  // 46
  u"Provided passphrase is too long",  // 47
  u"Passphrase not provided",  // 48
  u"The new passphrase and the confirmed passphrase do not match",  // 49
  u"Invalid sensor",  // 50
  u"Invalid AlarmEnabled value",  // 51
  u"Media not accessible",  // 52
  u"The media has been disabled",  // 53
  u"Media not accessible. Replace PMem module to continue",  // 54
  u"",  // 55
  u"",  // 56
  u"",  // 57
  u"Invalid request to enable security while goal creation is pending.",  // 58
  u"Please set device security state to 'disabled' and try again.",  // 59
  u"Automatic provisioning is enabled. Please disable to manually create goals",  // 60
  u"Command cannot be run in current security state.",  // 61
  u"Unrecognizable security operation.",  // 62
  u"Unable to get security state",  // 63
  u"Inconsistent security state among PMem modules",  // 64
  u"",  // 65
  u"The requested goal will result in Memory Mode capacity that is unusable. An iMC has DDR without PMem module.",  // 66
  u"PMem module unusable for 2LM since it is not paired with a DDR on the iMC",  // 67
  u"WARNING! The requested memory mode size is below the recommended NM:FM limit of 1:%ls",  // 68
  u"WARNING! The requested memory mode size is above the recommended NM:FM limit of 1:%d",  // 69
  u"The requested memory mode size is below the NM:FM limit of 1:1",  // 70
  u"The amount of mapped memory was limited based on the SKU resulting in un-mapped capacity.",  // 71
  u"The platform is limited to %d interleave sets per Die, so only %d PMem modules will have AppDirect2 regions created.",  // 72
  u"The platform is limited to %d interleave sets per Die, so AppDirect capacities in %d PMem modules will be inaccessible.",  // 73
  u"Limit of %d interleave sets per Die exceeded for this platform. Reduced the number of AppDirect2 region(s).",  // 74
  u"Limit of interleave sets per Die exceeded for this platform. Refer to limitation specified by 'MaxPMInterleaveSetsPerDie' value of the PCAT Platform Capability Info Table.",  // 75
  u"The specified size is too small for an Optimized Namespace",  // 76
  u"",  // 77
  u"The configuration data is invalid or unrecognized.",  // 78
  u"Unspecified PMem module affected by region goal configuration.",  // 79
  u"Unspecified PMem module affected by region current configuration.",  // 80
  u"Unspecified PMem module affected by region current and goal configuration.",  // 81
  u"Device error - configuration cannot be sent to PMem module.",  // 82
  u"Requests using -dimm must conform to ONE of:\n- Target all PMem modules on a given socket\n- Target all unconfigured PMem modules\n- Target PMem modules for 100%% MemoryMode with all unspecified PMem modules configured for MemoryMode only\n- Target PMem modules for AppDirect Not-Interleaved with all unspecified PMem modules configured for AppDirect Not-Interleaved only",  // 83
  u"Region not found",  // 84
  u"Platform does not support changing configuration through management software",  // 85
  u"Platform does not support Memory Mode",  // 86
  u"Platform does not support Mixed Mode",  // 87
  u"Platform does not support App Direct Mode",  // 88
  u"PMem modules on one or more sockets already have a configured goal. Delete this existing goal before creating a new one.",  // 89
  u"The region size is too small for platform alignment",  // 90
  u"Platform does not support specified interleave iMC and Channel sizes.",  // 91
  u"Platform does not support default interleave iMC and Channel sizes for specified configuration.",  // 92
  u"Region is not healthy",  // 93
  u"Not enough space to create App Direct Namespace.",  // 94
  u"There is no goal configuration on this PMem module.",  // 95
  u"At least 2 PMem modules are required to use reserve option.",  // 96
  u"Namespaces exist on specified PMem modules. They have to be removed before running this command.\nWARNING: Removing Namespaces will erase existing data. Please make a backup first.",  // 97
  u"Remaining value can be used only for one property and only on the last App Direct Size property",  // 98
  u"Unable to find a valid mapping for the requested configuration.",  // 99
  u"Pending goal request found on PMem modules that are part of this namespace request. Please reboot to apply the goal or delete the goal and try again.",  // 100
  u"One or more PMem modules have invalid PCD data. A new goal (create -f -goal) is recommended to restore valid PCD data, then try again.",  // 101
  u"Open or create the file with write mode failed.",  // 102
  u"There are no configured PMem modules to dump.",  // 103
  u"File operation failed.",  // 104
  u"Incorrect load file version",  // 105
  u"Invalid file.",  // 106
  u"Improper configuration.",  // 107
  u"Incomplete configuration in the file.",  // 108
  u"Invalid",  // 109
  u"Valid",  // 110
  u"Downgrade (with confirmation or the force option)",  // 111
  u"Image file is not valid",  // 112
  u"",  // 113
  u"Inconsistent Mode capabilities of the PMem modules",  // 114
  u"Inconsistent Security capabilities of the PMem modules",  // 115
  u"Mixed PMem module SKUs detected. The command is not supported in the current context.",  // 116
  u"This module's SKU is incompatible with the SKU(s) of other installed module(s).",  // 117
  u"The BIOS error injection knob is not enabled. Please enable and try again.",  // 118
  u"Success. A power cycle is required for all changes to take effect.",  // 119
  u"No PMem module in the region fulfills requested properties.",  // 120
  u"",  // 121
  u"Unsupported BlockSize specified",  // 122
  u"",  // 123
  u"Requested capacity is less than minimum namespace size",  // 124
  u"Namespace doesn't exist",  // 125
  u"Namespace configuration is broken",  // 126
  u"No free space to complete the operation.",  // 127
  u"Not enough free space. Optimized Namespaces require more blocks than requested.",  // 128
  u"Failed to clean an Optimized Namespace. Please delete and recreate it manually.",  // 129
  u"Platform does not support Storage Mode",  // 130
  u"Namespace created but not enabled, the block access is disabled on the PMem module",  // 131
  u"The specified size does not have the required alignment.",  // 132
  u"Renaming of a namespace is not supported.",  // 133
  u"Unable to initialize namespace labels.",  // 134
  u"Failed to fetch PMem module SMART Info",  // 135
  u"Non-critical health state, maintenance required",  // 136
  u"Critical health state, features or performance degraded",  // 137
  u"Fatal health state, data loss is imminent",  // 138
  u"Read-only health state",  // 139
  u"Unknown health state",  // 140
  u"Failed to get the PMem module info",  // 141
  u"Failed to set Optional Configuration Data Policy",  // 142
  u"Invalid Optional Configuration Data Policy",  // 143
  u"Failed to get PMem module registers",  // 144
  u"Uninitialized PMem module found in SMBIOS",  // 145
  u"Operation in progress",  // 146
  u"Get Platform Config Data failed",  // 147
  u"An address range scrub operation is currently in progress. Please try again after a few minutes.",  // 148
  u"A firmware update operation is currently in progress",  // 149
  u"An overwrite PMem module operation is currently in progress",  // 150
  u"An unknown long operation is currently in progress",  // 151
  u"The long operation was aborted or FW reversion failure",  // 152
  u"FW Update authentication failure",  // 153
  u"Unsupported command",  // 154
  u"Device error",  // 155
  u"Data transfer error",  // 156
  u"FW image rejected during staging. Rerun FW update for rejection reason",  // 157
  u"The long operation complete code is unknown",  // 158
  u"AppDirect settings apply system-wide and capacity already exists",  // 159
  u"Other error",  // 160
  u"Unknown",  // 161
  u"Disabled",  // 162
  u"Frozen",  // 163
  u"Unlocked",  // 164
  u"MP Exceeded",  // 165
  u"Locked",  // 166
  u"Not Supported",  // 167
  u"Exceeded",  // 168
  u"Disabled",  // 169
  u"Enabled",  // 170
  u"No Master Passphrase",  // 171
  u"Master Passphrase Enabled",  // 172
  u"SecureS3",  // 173
  u"UnsecureS3",  // 174
  u"Disabled",  // 175
  u"Enabled",  // 176
  u"Unknown",  // 177
  u"DDRT/SMBUS Status Unknown",  // 178
  u"BSR Unknown",  // 179
  u"Success",  // 180
  u"Media Not Ready",  // 181
  u"Media Error",  // 182
  u"Media Disabled",  // 183
  u"DDRT Not Ready",  // 184
  u"SMBUS Not Ready",  // 185
  u"Mailbox Not Ready",  // 186
  u"Reboot Required",  // 187
  u"",  // 188
  u"",  // 189
  u"Unknown",  // 190
  u"Not started",  // 191
  u"In progress",  // 192
  u"Completed",  // 193
  u"Aborted",  // 194
  u"Error",  // 195
  u"Staged successfully",  // 196
  u"Update loaded successfully",  // 197
  u"Update failed to load, fell back to previous firmware",  // 198
  u"Unknown",  // 199
  u"Required",  // 200
  u"Not required",  // 201
  u"Not activatable, reboot is required",  // 202
  u"Activatable",  // 203
  u"Incorrect FW version",  // 204
  u"Image not compatible with this PMem module",  // 205
  u"Unknown: The status cannot be determined.",  // 206
  u"New: A reboot is required for the memory allocation goal to be processed by the BIOS.",  // 207
  u"Failed - Bad request: The BIOS failed to process the memory allocation goal because it was invalid.",  // 208
  u"Failed - Not enough resources: There were not enough resources for the BIOS to process the memory allocation goal.",  // 209
  u"Failed - Firmware error: The BIOS failed to process the memory allocation goal due to a firmware error.",  // 210
  u"Failed - Unknown: The BIOS failed to process the memory allocation goal due to an unknown error.",  // 211
  u"Failed to get firmware debug log size",  // 212
  u"Failed to set firmware log level",  // 213
  u"No firmware debug logs to fetch",  // 214
  u"API not supported",  // 215
  u"PCD Deletion Denied",  // 216
  u"Unknown",  // 217
  u"Invalid permissions",  // 218
  u"Bad device",  // 219
  u"One or more PMem modules are busy.",  // 220
  u"OS driver failure",  // 221
  u"No memory",  // 222
  u"Bad size",  // 223
  u"Timeout",  // 224
  u"Data transfer error",  // 225
  u"Device failure",  // 226
  u"Invalid firmware",  // 227
  u"Driver failure",  // 228
  u"Unsupported",  // 229
  u"Module SPD not accessible",  // 230
  u"Incompatible hardware revision",  // 231
  u"",  // 232
  u"Percentage remaining less than 1%",  // 233
  u"Package Sparing occurred",  // 234
  u"CAP Self-Test warning",  // 235
  u"Percentage remaining is 0",  // 236
  u"Die Failure",  // 237
  u"AIT DRAM disabled",  // 238
  u"CAP Self-Test fail",  // 239
  u"Critical internal failure",  // 240
  u"Performance degraded",  // 241
  u"CAP Self-Test communication failure",  // 242
  u"None",  // 243
  u"",  // 244
  u"Healthy",  // 245
  u"Noncritical failure",  // 246
  u"Critical failure",  // 247
  u"Fatal failure",  // 248
  u"Unmanageable",  // 249
  u"Non-functional",  // 250
  u"Unknown",  // 251
  u"Event log empty",  // 252
  u"Cannot open file or file not found",  // 253
  u"B",  // 254
  u"MB",  // 255
  u"MiB",  // 256
  u"GB",  // 257
  u"GiB",  // 258
  u"TB",  // 259
  u"TiB",  // 260
  u"",  // 261
  u"",  // 262
  u"",  // 263
  u"None",  // 264
  u"BIOS only",  // 265
  u"SMBus only",  // 266
  u"BIOS and SMBus only",  // 267
  u"Management only",  // 268
  u"Management and BIOS only",  // 269
  u"Management and SMBus only",  // 270
  u"Management, BIOS and SMBus only",  // 271
  u"Unsupported",  // 272
  u"<Invalid>",  // 273
  u"Full SPI flash recovery of FW on a healthy PMem module is not supported",  // 274
  u"Master Passphrase is enabled but not set.",  // 275
  u"This version of dimcfg is incompatible with the UEFI platform firmware. Please upgrade to a newer version of dimcfg.",  // 276
  u"Initialization failed. No PMem modules in the system.",  // 277
  u"PMTT table is not found. BIOS might reject goal request upon reboot for SKU limit or NM:FM violation",  // 278
  u"Non-FIPS mode",  // 279
  u"Non-FIPS mode, but will transition to FIPS mode on next boot",  // 280
  u"FIPS mode, one-time initialization not done",  // 281
  u"FIPS mode, one-time initialization done",  // 282
  u"",  // 283
  u"",  // 284
  u"",  // 285
  u"Quick",  // 286
  u"Config",  // 287
  u"Security",  // 288
  u"FW",  // 289
  u"Ok",  // 290
  u"Warning",  // 291
  u"Failed",  // 292
  u"Aborted",  // 293
  u"N/A",  // 294
  u"",  // 295
  u"",  // 296
  u"",  // 297
  u"",  // 298
  u"",  // 299
  u"The quick health check succeeded.",  // 300
  u"The quick health check detected that PMem module %ls is not manageable because subsystem vendor ID 0x%04x is not supported.",  // 301
  u"The quick health check detected that PMem module %ls is not manageable because subsystem device ID 0x%04x is not supported.",  // 302
  u"The quick health check detected that PMem module %ls is not manageable because firmware API version %ls is not supported.",  // 303
  u"The quick health check detected that PMem module %ls is reporting a bad health state %ls.",  // 304
  u"The quick health check detected that PMem module %ls is reporting a media temperature of %d C which is above the alarm threshold %d C.",  // 305
  u"The quick health check detected that PMem module %ls is reporting percentage remaining at %d%% which is less than the alarm threshold %d%%.",  // 306
  u"The quick health check detected that PMem module %ls is reporting a controller temperature of %d C which is above the alarm threshold %d C.",  // 307
  u"The quick health check detected that the boot status register of PMem module %ls is not readable.",  // 308
  u"The quick health check detected that the firmware on PMem module %ls is reporting that the media is not ready.",  // 309
  u"The quick health check detected that the firmware on PMem module %ls is reporting an error in the media.",  // 310
  u"The quick health check detected that PMem module %ls failed to initialize BIOS POST testing.",  // 311
  u"The quick health check detected that the firmware on PMem module %ls has not initialized successfully, last known Major : Minor Checkpoint is 0x%x:0x%x.",  // 312
  u"",  // 313
  u"The quick health check detected that PMem module %ls is reporting a viral state. The PMem module is now read - only.",  // 314
  u"The quick health check detected that PMem module %ls is reporting that it has no package spares available.",  // 315
  u"The quick health check detected that the firmware on PMem module 0x%04x experienced a dirty shutdown before its latest restart.",  // 316
  u"The quick health check detected that the firmware on PMem module %ls is reporting that the AIT Dram is not ready.",  // 317
  u"The quick health check detected that the firmware on PMem module %ls is reporting that the media is disabled.",  // 318
  u"The quick health check detected that the firmware on PMem module %ls is reporting that the AIT Dram is disabled.",  // 319
  u"The quick health check detected that the firmware on PMem module %ls failed to load successfully.",  // 320
  u"The quick health check detected that the firmware on PMem module %ls has an internal CPU error, last known Major:Minor Checkpoint is 0x%x:0x%x.",  // 321
  u"PMem module %ls is reporting that the DDRT IO Init is not complete.",  // 322
  u"PMem module %ls is reporting that the DDRT IO Init did not start.",  // 323
  u"PMem module %ls is reporting that the mailbox interface is not ready.",  // 324
  u"PMem module %ls is reporting that DDRT Training is not complete/failed.",  // 325
  u"An internal error caused the quick health check to abort on PMem module %ls.",  // 326
  u"The quick health check detected that PMem module %ls is reporting reboot required.",  // 327
  u"The quick health check detected that PMem module 0x%04x is busy.",  // 328
  u"The quick health check detected that the platform FW did not map a region to SPA on PMem module %ls. ACPI NFIT NVDIMM State Flags Error Bit 6 Set",  // 329
  u"The quick health check detected that the ROM on PMem module %ls has failed to complete initialization, last known Major : Minor Checkpoint is 0x%x:0x%x.",  // 330
  u"PMEM_MODULE_FIRMWARE_ERROR",  // 331
  u"INSUFFICIENT_SILICON_RESOURCES",  // 332
  u"INSUFFICIENT_SPA_SPACE",  // 333
  u"PMEM_MODULE_MISSING_IN_INTERLEAVE_SET",  // 334
  u"MATCHING_INTERLEAVE_SET_NOT_FOUND",  // 335
  u"EXCEEDS_PARTITION_SIZE",  // 336
  u"CIN_MISSING_IN_ONE_OR_MORE_PMEM_MODULES",  // 337
  u"CHANNEL_INTERLEAVE_ACROSS_IMCS_NOT_MATCH",  // 338
  u"UNSUPPORTED_PARTITION_ALIGNMENT",  // 339
  u"REQUEST_UNSUPPORTED",  // 340
  u"UNKNOWN",  // 341
  u"NM_FM_RATIO_UNSUPPORTED",  // 342
  u"CPU_MAX_MEMORY_LIMIT_VIOLATION",  // 343
  u"POPULATION_VIOLATION",  // 344
  u"POPULATION_VIOLATION_BUT_PM_MAPPED",  // 345
  u"The platform configuration check succeeded.",  // 346
  u"The platform configuration check detected that there are no manageable PMem modules.",  // 347
  u"The platform configuration check detected that PMem module %ls is not configured.",  // 348
  u"The platform configuration check detected %d PMem modules installed on the platform with the same serial number %ls.",  // 349
  u"The platform configuration check detected that PMem module %ls has a goal configuration that has not yet been applied. A system reboot is required for the new configuration to take effect.",  // 350
  u"The platform configuration check detected that PMem module with physical ID %ls is present in the system but failed to initialize.",  // 351
  u"The platform configuration check detected PCD contains invalid data on PMem module %ls.",  // 352
  u"The platform configuration check was unable to retrieve the namespace information.",  // 353
  u"The platform configuration check detected that the BIOS settings do not currently allow memory provisioning from this software.",  // 354
  u"The platform configuration check detected that the BIOS could not apply the configuration goal on PMem module %ls because of errors in the goal data. The detailed status is %ls.",  // 355
  u"The platform configuration check detected that the BIOS could not apply the configuration goal on PMem module %ls because the system has insufficient resources. The detailed status is %ls.",  // 356
  u"The platform configuration check detected that the BIOS could not apply the configuration goal on PMem module %ls because of a firmware error. The detailed status is %ls.",  // 357
  u"The platform configuration check detected that the BIOS could not fully map memory on PMem module %ls because of an error in current configuration. The detailed status is %ls.",  // 358
  u"The platform configuration check detected that the BIOS could not apply the configuration goal on PMem module %ls for an unknown reason. The detailed status is %ls.",  // 359
  u"The platform configuration check detected that interleave set %d is broken because the PMem modules were moved %ls.",  // 360
  u"The platform configuration check detected that the platform does not support ADR and therefore data integrity is not guaranteed on the PMem modules.",  // 361
  u"An internal error caused the platform configuration check to abort.",  // 362
  u"COUT table status: (%d [%ls]), Partition change table status: (%ls), Interleave change table 1 status: (%ls), Interleave change table 2 status: (%ls)",  // 363
  u"CCUR table status: (%d [%ls])",  // 364
  u"The platform configuration check detected that interleave set %d is broken because the PMem module with UID: %ls is missing from location (Socket-Die-iMC-Channel-Slot) %d-%d-%d-%d-%d.",  // 365
  u"The platform configuration check detected that interleave set %d is broken because the PMem module with UID: %ls is misplaced. It is currently in location (Socket-Die-iMC-Channel-Slot) %d-%d-%d-%d-%d and should be moved to %d-%d-%d-%d-%d.",  // 366
  u"The security check succeeded.",  // 367
  u"The security check detected that there are no manageable PMem modules.",  // 368
  u"The security check detected that security settings are inconsistent %ls.",  // 369
  u"The security check detected that security is not supported on all PMem modules.",  // 370
  u"An internal error caused the security check to abort.",  // 371
  u"The firmware consistency and settings check succeeded.",  // 372
  u"The firmware consistency and settings check detected that there are no manageable PMem modules.",  // 373
  u"The firmware consistency and settings check detected that firmware version on PMem module %ls with subsystem device ID 0x%04x is nonoptimal, preferred version is %ls.",  // 374
  u"The firmware consistency and settings check detected that PMem module 0x%04x has a non-critical media temperature threshold of %d C which is above the fatal threshold %d C.",  // 375
  u"The firmware consistency and settings check detected that PMem module 0x%04x has a non-critical controller temperature threshold of %d C which is above the fatal threshold %d C.",  // 376
  u"The firmware consistency and settings check detected that PMem module 0x%04x is reporting a percentage remaining of %d%% which is below the recommended threshold %d%%",  // 377
  u"",  // 378
  u"An internal error caused the firmware consistency and settings check to abort.",  // 379
  u"The firmware consistency and settings check detected that PMem modules have inconsistent viral policy settings.",  // 380
  // Setup-form texts: nothing here displays them.
  u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 381-389
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 390-399
  u"Unknown", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 400-409
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 410-419
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 420-429
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 430-439
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 440-449
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 450-459
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 460-469
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 470-479
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 480-489
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 490-499
  u"Unknown", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 500-509
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 510-519
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 520-529
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 530-539
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 540-549
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 550-559
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 560-569
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 570-579
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 580-589
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 590-599
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 600-609
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 610-619
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 620-629
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 630-639
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 640-649
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 650-659
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"Unknown",  // 660-669
  u"", u"", u"Unknown", u"", u"", u"", u"", u"", u"", u"",  // 670-679
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 680-689
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 690-699
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 700-709
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 710-719
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 720-729
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 730-739
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 740-749
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 750-759
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 760-769
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 770-779
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 780-789
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 790-799
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 800-809
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 810-819
  u"", u"", u"", u"", u"", u"", u"", u"Unknown", u"", u"",  // 820-829
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 830-839
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 840-849
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 850-859
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 860-869
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 870-879
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 880-889
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 890-899
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 900-909
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 910-919
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 920-929
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 930-939
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 940-949
  u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 950-959
  u"", u"", u"", u"", u"", u"", u"", u"",  // 960-967
};

// The walk runs in the compiler, called from the static_assert below, so it costs nothing at run
// time. What it can find follows from the rules of array initialisation: too few initialisers are
// accepted and the rest of the array becomes null, while too many are refused by the compiler
// itself. If one text were dropped from the middle, each later text would move down one index and
// entry 967 would be null, which fails the walk. Two swapped texts, or a text placed under the
// wrong id, leave no null and pass, so the row labels still have to be kept by hand.
static constexpr BOOLEAN
EveryEntryIsSet (
  VOID
  )
{
  // The range is the declared size of the array, UI_STRING_COUNT, and not the number of texts
  // written out, so a tail without initialisers is visited too. With the last row (960-967)
  // deleted, for example, the loop would meet its first null at index 960. The elements can be
  // read during constant evaluation because the table is constexpr and its values are visible
  // here. The extern declaration in the header carries no values, so this function has to stay in
  // the file that defines the table, below the definition.
  for (const CHAR16 *pText : gUiStringTable) {
    // Only the pointer is tested, not the text behind it. An unassigned id written as u"" is a
    // valid pointer to a lone terminator and passes, as id 55 does; an entry that got no
    // initialiser compares equal to NULL. That is why unused ids are spelled out as empty texts
    // instead of being left out or set to NULL.
    if (pText == NULL) {
      // One null settles the answer, so the rest of the table need not be read. The result carries
      // no index, and the place of the null can mislead: if the text of id 100 were lost, entries
      // 100 to 966 would hold their neighbours' texts and the null would show up at 967. To find
      // the gap, compare the number at the end of each row with the text expected there.
      return FALSE;
    }
  }

  // This is reached after all 968 pointers have been seen to be set. GetHiiString leans on that
  // result: it passes a table entry to StrSize without a null test of its own.
  return TRUE;
}

// This has to come after both the table and the function, since a constexpr function must be
// defined before a constant expression can call it. It also guards a change of size: raising
// UI_STRING_COUNT to 970 without adding two texts leaves entries 968 and 969 null and stops the
// build here, whereas adding texts without raising the count fails at the table itself. A new id
// therefore needs the count, the text and the constant in the header changed together, and no
// check ties the constant to its row.
static_assert (EveryEntryIsSet (), "every string id needs a text, if only the empty one");

// The text is looked up by index, measured, and copied into a block of exactly that size. The copy
// lets a caller change or release the result without touching the string literals, which are
// constant and did not come from the pool. Two calls with the same id return two separate blocks,
// and each has to be released. Conversions are copied as they stand: the result for id 19 still
// contains <%d,%d>, so the caller has to format it with matching arguments before showing it.
CHAR16 *
GetHiiString (
  IN EFI_HANDLE   Handle,
  IN UINT16       StringId,
  IN const CHAR8  *Language OPTIONAL
  )
{
  // Points into the table's own literal, which lives as long as the program. It is const and
  // serves only as the source of the copy; returning it instead of pCopy would lead the caller to
  // release memory that the pool never handed out.
  const CHAR16  *pText;
  // The one resource this function acquires. It is writable, unlike the table text, and has no
  // other owner until it is returned.
  CHAR16        *pCopy;
  // Counts bytes, not characters, and includes the terminator. The allocation and the copy both
  // use this one value, which keeps the two in step; a change to one of them must go through the
  // same variable.
  UINTN         Size;

  (VOID)Handle;
  (VOID)Language;

  // No caller passes an id past the table; one that does gets no text
  // instead of a read beyond it.
  if (StringId >= UI_STRING_COUNT) {
    // Id 967 is the last to pass the check and 968 the first to end here. No lower bound is
    // needed, because the id is unsigned: a caller's -1 arrives as 65535 and is refused. The
    // conversion to 16 bits happens before the call, however, so a wider value such as 65536
    // arrives as 0 and yields the text ".". A caller that computes an id from a base and an offset
    // should check its range in the wider type first. This return comes before any allocation, so
    // there is nothing to release.
    return NULL;
  }

  // The index is used only after the range check above, and the two must stay in that order. The
  // read copies a pointer, not the text; for id 3 it points to "Success". The entry cannot be
  // null, as the build-time check has shown, so no test follows.
  pText = gUiStringTable[StringId];
  // The size includes the terminator, which makes the copy a complete string. For id 3, "Success"
  // has 7 characters, so with the terminator the size is 8 * 2 = 16 bytes; for an empty text such
  // as id 2 it is 2 bytes. The size is thus never 0, and even an empty text asks the pool for a
  // real block. Using the character count here would drop the terminator and allocate half the
  // bytes needed for the characters.
  Size  = StrSize (pText);
  // C++ does not convert a void pointer to another pointer type by itself, hence the cast. Nothing
  // here depends on what the new block contains at first, because the copy below writes all Size
  // bytes of it, the terminator among them. If the size were ever rounded up or enlarged, the
  // extra bytes would stay unset.
  pCopy = static_cast<CHAR16 *>(AllocateRawPool (Size));
  // The test has to stand between the allocation and the copy, since the copy writes through pCopy
  // at once.
  if (pCopy == NULL) {
    // Nothing else is held at this point, so there is nothing to undo. The caller sees the same
    // NULL as for an id out of range and cannot tell the two apart by the result alone; comparing
    // its id with UI_STRING_COUNT does that. Code that passes the result on to a formatter or a
    // print call has to test it first, even when the id is one of the constants and surely in
    // range.
    return NULL;
  }

  // The block was sized for the text, so the plain copy cannot overrun it.
  CopyBytes (pCopy, pText, Size);
  // Ownership moves to the caller here, and the function keeps no reference to the block. An id
  // without a text of its own does not count as a failure: id 55 returns a valid pointer to an
  // empty string. A test for NULL therefore does not reveal that an unassigned id was asked for;
  // the message would simply come out blank.
  return pCopy;
}
