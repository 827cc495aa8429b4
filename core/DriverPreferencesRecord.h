/** @file
  The driver's App Direct interleave preferences as one record, so that the
  goal code of the module core can take them without the configuration
  protocol (driver/NvmDimmConfig.h), whose slots 42 and 43 read and write
  them.
**/

#ifndef CORE_DRIVER_PREFERENCES_RECORD_H_
#define CORE_DRIVER_PREFERENCES_RECORD_H_

#include <Base.h>

/**
  The driver's App Direct interleave preferences. The two sizes are both 0
  (the platform's recommendation) or both one of the size codes 0x01 (64B),
  0x02 (128B), 0x04 (256B), 0x40 (4KB), 0x80 (1GB).
**/
typedef struct {
  UINT8  ImcInterleaving;
  UINT8  ChannelInterleaving;
  /// 1 once a consistent pair was read.
  UINT8  PreferencesLoaded;
} DRIVER_PREFERENCES;

static_assert (sizeof (DRIVER_PREFERENCES) == 3, "iMC size, channel size, loaded");

#endif // CORE_DRIVER_PREFERENCES_RECORD_H_
