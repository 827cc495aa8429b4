/** @file
  Goal requests: the checks of a request against the module population and
  the platform, and the arithmetic that turns requested percentages into
  per-module App Direct and volatile sizes, socket by socket.

  The alignments live in the driver data; the callers pass them in
  GOAL_ALIGNMENTS so that the module core stays below the driver.
**/

#ifndef CORE_GOAL_REQUEST_H_
#define CORE_GOAL_REQUEST_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/Dimm.h>
#include <core/DriverPreferencesRecord.h>

/// Entries of one per-module list, and modules of one request.
#define MAX_GOAL_DIMMS  128

/// Templates one request yields at most.
#define MAX_GOAL_TEMPLATES  2

/// Sockets a request walks.
#define MAX_GOAL_SOCKETS  16

//
// Persistent memory types of a request.
//
#define PM_TYPE_APPDIRECT                  1
#define PM_TYPE_APPDIRECT_NOT_INTERLEAVED  2
#define PM_TYPE_NONE                       4

/// The status code of a module that the die's interleave-set limit left out; it has no message.
#define NVM_INTERLEAVE_SET_LIMIT_DROPPED  98

/// One module's share of a request.
typedef struct {
  DIMM    *pDimm;
  UINT64  AppDirectSize;
  UINT64  VolatileSize;
} REGION_GOAL_PER_DIMM;

/// How goals of one kind are made; Size is left 0.
typedef struct {
  UINT64  Size;
  /// 1 interleaved, 2 not interleaved.
  UINT8   InterleaveSetType;
  /// 0: sizes from the first list; 1: from the second.
  UINT8   AppDirectPart;
} REGION_GOAL_TEMPLATE;

/// The driver data's alignments (bytes, each non-zero).
typedef struct {
  UINT64  PersistentAlignment;
  UINT64  VolatileAlignment;
  UINT64  AppDirectAlignment;
} GOAL_ALIGNMENTS;

/// What a request asks of one socket.
typedef struct {
  /// PM_TYPE_APPDIRECT, PM_TYPE_APPDIRECT_NOT_INTERLEAVED or PM_TYPE_NONE.
  UINT8         PersistentMemType;
  /// The socket's volatile bytes.
  UINT64        VolatileCapacity;
  /// Percent of raw capacity to keep back (0 to 100).
  UINT32        ReservedPercent;
  /// The limit of interleave sets (RetrieveMaxPMInterleaveSets), or NULL for none.
  const UINT16  *pMaxPMInterleaveSets;
} GOAL_SOCKET_REQUEST;

/// One socket's mapping: the two per-module lists, the templates of their goals and the volatile bytes.
typedef struct {
  /// First App Direct part and volatile size per module.
  REGION_GOAL_PER_DIMM  *pFirstList;
  /// Room of pFirstList in; entries out.
  UINT32                FirstListNum;
  /// Second App Direct part of interleaved requests.
  REGION_GOAL_PER_DIMM  *pSecondList;
  /// Room of pSecondList in; entries out.
  UINT32                SecondListNum;
  /// MAX_GOAL_TEMPLATES templates.
  REGION_GOAL_TEMPLATE  *pTemplates;
  /// Templates so far in; at least those needed out.
  UINT32                TemplatesNum;
  /// Volatile bytes mapped.
  UINT64                VolatileSizeActual;
} GOAL_SOCKET_MAPPING;

/**
  Marks modules that memory mode cannot use (the driver's
  SetObjStatusForPMemNotPairedWithDdr).
**/
typedef EFI_STATUS (*GOAL_DDR_PAIRING_CHECK) (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsCount,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Checks a persistent memory type.

  @retval EFI_SUCCESS            1, 2 or 4.
  @retval EFI_INVALID_PARAMETER  Any other.
**/
EFI_STATUS
PersistentMemoryTypeValidation (
  IN UINT8  PersistentMemType
  );

/**
  Percent of the modules' summed raw capacity, truncated.

  @retval EFI_SUCCESS            *pCapacity holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument or module, or a percent above 100.
**/
EFI_STATUS
CalculateCapacityFromPercent (
  IN  DIMM    **ppDimms,
  IN  UINT32  DimmsNum,
  IN  UINT32  Percent,
  OUT UINT64  *pCapacity
  );

/**
  The volatile size of a module of capacity DimmCapacity for a requested
  volatile size, so that the persistent remainder is a whole number of
  persistent alignments (rounded to the nearest, at least one).

  @retval EFI_SUCCESS            *pVolatileCapacity holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument or a zero alignment.
**/
EFI_STATUS
CalculateAlignedVolatileCapacity (
  IN  UINT64                 DimmCapacity,
  IN  UINT64                 VolatileCapacity,
  IN  const GOAL_ALIGNMENTS  *pAlignments,
  OUT UINT64                 *pVolatileCapacity
  );

/**
  Takes the last module of the list as the reserve module and shortens the
  list by one.

  @retval EFI_SUCCESS            *ppReserveDimm is set.
  @retval EFI_INVALID_PARAMETER  A NULL argument or a count of 0.
**/
EFI_STATUS
SelectReserveDimm (
  IN OUT DIMM    **ppDimms,
  IN OUT UINT32  *pDimmsNum,
  OUT    DIMM    **ppReserveDimm
  );

/**
  Whether DimmsNum equals the number of manageable modules of the socket in
  the module list.

  @retval EFI_SUCCESS            *pIsEntireSocket holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_READY          No module list.
**/
EFI_STATUS
IsConfiguringEntireSocket (
  IN  UINT32   DimmsNum,
  IN  UINT16   SocketId,
  OUT BOOLEAN  *pIsEntireSocket
  );

/**
  Refuses targets on a socket that already holds a goal.

  @retval EFI_SUCCESS            No goal on the targets' sockets.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_READY          No module list.
  @retval EFI_ABORTED            A manageable functional module of a
                                 target's socket has a goal.
**/
EFI_STATUS
CheckForExistingGoalConfigPerSocket (
  IN DIMM    **ppDimms,
  IN UINT32  DimmsNum
  );

/**
  The population rule: per socket, the targets must be a combination of
  configured and unconfigured modules that the platform can build.

  @retval EFI_SUCCESS            Every socket accepts the request.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_READY          No module list.
  @retval EFI_UNSUPPORTED        A socket refuses it (NVM_ERR_INVALID_DIMM_SELECTION).
**/
EFI_STATUS
VerifyCreatingSupportedRegionConfigs (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN     UINT8           PersistentMemType,
  IN     UINT32          VolatilePercent,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Whether the platform takes configuration changes and supports the memory
  modes the request needs.

  @retval EFI_SUCCESS            Supported.
  @retval EFI_INVALID_PARAMETER  pCommandStatus is NULL.
  @retval EFI_UNSUPPORTED        Refused; the reason's code is the general status.
  @retval others                 The configuration-change query failed.
**/
EFI_STATUS
VerifyPlatformSupport (
  IN     UINT64          VolatileCapacity,
  IN     UINT8           PersistentMemType,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Takes R bytes of App Direct from the entries, evenly in App Direct
  alignment steps; entries left empty are removed.

  @param[in,out] pReservedCapacity  R; what could not be taken on return.
  @param[in,out] pEntries           The entries.
  @param[in,out] pEntriesNum        Their number; the number left on return.
  @param[in]     AppDirectAlignment The step.

  @retval EFI_SUCCESS            Taken (all App Direct was taken when R covered it).
  @retval EFI_INVALID_PARAMETER  A NULL argument or a zero alignment.
  @retval EFI_DEVICE_ERROR       R could not be taken in full.
**/
EFI_STATUS
ReduceAppDirectCapacityPerReservedCapacity (
  IN OUT UINT64                *pReservedCapacity,
  IN OUT REGION_GOAL_PER_DIMM  *pEntries,
  IN OUT UINT32                *pEntriesNum,
  IN     UINT64                AppDirectAlignment
  );

/**
  Takes R bytes of volatile size from the entries, the largest first, in
  volatile alignment steps.

  @retval EFI_SUCCESS            Taken.
  @retval EFI_INVALID_PARAMETER  A NULL argument or a zero alignment.
  @retval EFI_ABORTED            An entry still has App Direct; taken all the same.
  @retval EFI_DEVICE_ERROR       R could not be taken in full.
**/
EFI_STATUS
ReduceVolatileCapacityPerReservedCapacity (
  IN OUT UINT64                *pReservedCapacity,
  IN OUT REGION_GOAL_PER_DIMM  *pEntries,
  IN OUT UINT32                *pEntriesNum,
  IN     UINT64                VolatileAlignment
  );

/**
  Turns one socket's share of a request into per-module sizes and the
  templates of its goals.

  @param[in]     ppDimms           The socket's targets.
  @param[in]     DimmsNum          Their number (1 to MAX_GOAL_DIMMS).
  @param[in]     pRequest          What the request asks of the socket.
  @param[in]     pAlignments       The driver's alignments.
  @param[in]     pDdrPairingCheck  Marks modules without DDR, or NULL.
  @param[in,out] pMapping          Lists with room for DimmsNum entries each
                                   and the templates in; the mapping out
                                   (VolatileSizeActual only on success).
  @param[in,out] pCommandStatus    Receives the codes.

  @retval EFI_SUCCESS            Mapped.
  @retval EFI_INVALID_PARAMETER  A NULL argument, a list without room, or a
                                 module without App Direct room (NVM_ERR_NO_VALID_MAPPING).
  @retval EFI_ABORTED            No persistent alignment fits the smallest module.
  @retval others                 The reserve or the DDR check failed.
**/
EFI_STATUS
MapRequestToActualRegionGoalTemplates (
  IN     DIMM                       **ppDimms,
  IN     UINT32                     DimmsNum,
  IN     const GOAL_SOCKET_REQUEST  *pRequest,
  IN     const GOAL_ALIGNMENTS      *pAlignments,
  IN     GOAL_DDR_PAIRING_CHECK     pDdrPairingCheck OPTIONAL,
  IN OUT GOAL_SOCKET_MAPPING        *pMapping,
  IN OUT COMMAND_STATUS             *pCommandStatus
  );

/**
  The App Direct interleave settings of a request or of the driver
  preferences: a consistent pair of codes that the platform supports.

  @retval EFI_SUCCESS            Valid.
  @retval EFI_INVALID_PARAMETER  A NULL argument, a loaded flag above 1,
                                 exactly one code 0, or a code no format has.
  @retval others                 The platform's formats could not be had.
**/
EFI_STATUS
AppDirectSettingsValidation (
  IN const DRIVER_PREFERENCES  *pDriverPreferences
  );

/**
  Whether configured modules hold App Direct sets with another interleave
  pair than the settings (or, for the default, the recommended format's).

  @retval EFI_SUCCESS            *pConflict holds the answer; a conflict sets
                                 NVM_ERR_APPDIRECT_IN_SYSTEM.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 The platform's formats could not be had.
**/
EFI_STATUS
AppDirectSettingsConflict (
  IN     const DRIVER_PREFERENCES  *pDriverPreferences,
  OUT    BOOLEAN                   *pConflict,
  IN OUT COMMAND_STATUS            *pCommandStatus
  );

/**
  The warning a far to near memory ratio earns: below 1 an error; outside
  3.6-16 (first-generation modules) or 2-8 (others) a warning.

  @retval NVM_SUCCESS                            Within the limits.
  @retval NVM_ERR_MEMORY_MODE_BELOW_NM_FM_LIMIT  Far below near.
  @retval others                                 The ratio warning.
**/
NVM_STATUS
GetNmFmRatioStatus (
  IN UINT64  FarMemory,
  IN UINT64  NearMemory,
  IN UINT16  SubsystemDeviceId
  );

/**
  The far memory of a request on a socket (0xFFFF: all): its volatile
  sizes in volatile alignment steps, plus the memory-mode-only modules
  outside the request when together they make up the socket.

  @retval EFI_SUCCESS            *pFarMemory holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument or a zero alignment.
  @retval EFI_NOT_READY          No module list.
**/
EFI_STATUS
CalculateFarMemoryCapacity (
  IN     UINT16                      SocketId,
  IN     const REGION_GOAL_PER_DIMM  *pEntries,
  IN     UINT32                      EntriesNum,
  IN     UINT64                      VolatileAlignment,
  OUT    UINT64                      *pFarMemory,
  IN OUT COMMAND_STATUS              *pCommandStatus
  );

/**
  The near to far memory check of one socket.

  @retval EFI_SUCCESS            Within the limits, or only a warning set.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_UNSUPPORTED        Far memory below near memory.
  @retval others                 A capacity could not be had.
**/
EFI_STATUS
CheckNmFmLimits (
  IN     UINT16                      SocketId,
  IN     const REGION_GOAL_PER_DIMM  *pEntries,
  IN     UINT32                      EntriesNum,
  IN     UINT64                      VolatileAlignment,
  IN OUT COMMAND_STATUS              *pCommandStatus
  );

/**
  Reduces a socket's mapping to the socket's mapped-memory limit: the excess
  is taken from the second list, the first list's App Direct, then its
  volatile sizes.

  @param[in]     ppDimms          The socket's targets.
  @param[in,out] pFirstList       Room for DimmsNum entries.
  @param[in,out] pFirstListNum    Entries; refilled with empty ones for
                                  every target when the reduction empties it.

  @retval EFI_SUCCESS            Within the limit (or no limit, or no PMTT
                                 on PCAT 1 or 2 without volatile memory).
  @retval EFI_INVALID_PARAMETER  A NULL argument or a zero alignment.
  @retval others                 A capacity or the reduction failed (NVM_ERR_COMMAND_FAILED).
**/
EFI_STATUS
ReduceCapacityForSocketSKU (
  IN     UINT16                 SocketId,
  IN     DIMM                   **ppDimms,
  IN     UINT32                 DimmsNum,
  IN OUT REGION_GOAL_PER_DIMM   *pFirstList,
  IN OUT UINT32                 *pFirstListNum,
  IN OUT REGION_GOAL_PER_DIMM   *pSecondList,
  IN OUT UINT32                 *pSecondListNum,
  IN     const GOAL_ALIGNMENTS  *pAlignments,
  IN OUT COMMAND_STATUS         *pCommandStatus
  );

#endif // CORE_GOAL_REQUEST_H_
