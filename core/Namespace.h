/** @file
  App Direct namespaces: the in-memory NAMESPACE records, built from the
  modules' labels on demand and matched to their interleave sets by the
  interleave-set cookie, with their base system physical address; the
  lookups and tests on them and the release of the list.

  The records live in the driver's namespace list (DimmList.h) from their
  build until binding stop. While InitializeNamespaces runs, each module's
  record caches its label storage area in pLsa.
**/

#ifndef CORE_NAMESPACE_H_
#define CORE_NAMESPACE_H_

#include <Base.h>
#include <Protocol/BlockIo.h>
#include <Protocol/DevicePath.h>
#include <common/LabelStorageArea.h>
#include <core/Btt.h>
#include <core/Dimm.h>
#include <core/InterleaveSets.h>
#include <core/ParsedAcpiTables.h>
#include <core/Pfn.h>

/// The ASCII letters "NAMESPCE".
#define NAMESPACE_SIGNATURE  SIGNATURE_64 ('N', 'A', 'M', 'E', 'S', 'P', 'C', 'E')

/// Module parts one namespace can have.
#define MAX_NAMESPACE_RANGES  64

//
// HealthState.
//
#define NAMESPACE_HEALTH_OK                  1
#define NAMESPACE_HEALTH_UNSUPPORTED_BLOCK   2   ///< logical block size not supported
#define NAMESPACE_HEALTH_CRITICAL            3   ///< labels or set inconsistent
#define NAMESPACE_HEALTH_LOCKED              4   ///< recognised, never set
#define NAMESPACE_HEALTH_UNKNOWN             5   ///< recognised, never set

//
// NamespaceType.
//
#define APPDIRECT_NAMESPACE  2

//
// Logical block sizes.
//
#define NAMESPACE_LBA_SIZE_512   512
#define NAMESPACE_LBA_SIZE_4096  4096

//
// LabelFlags bits.
//
#define NSLABEL_FLAG_ROLABEL   0x1   ///< read-only
#define NSLABEL_FLAG_LOCAL     0x2   ///< version 1.1: not an App Direct label
#define NSLABEL_FLAG_UPDATING  0x8   ///< labels being written

//
// Label type and address-abstraction GUIDs.
//
#define NFIT_PM_RANGE_TYPE_GUID \
  { 0x66F0D379, 0xB4F3, 0x4074, { 0xAC, 0x43, 0x0D, 0x33, 0x18, 0xB7, 0x8C, 0xDB } }
#define NFIT_VOLATILE_RANGE_TYPE_GUID \
  { 0x7305944F, 0xFDDA, 0x44E3, { 0xB1, 0x6C, 0x3F, 0x22, 0xD2, 0x52, 0xE5, 0xD0 } }
#define NFIT_VOLATILE_VIRTUAL_DISK_TYPE_GUID \
  { 0x77AB535A, 0x45FC, 0x624B, { 0x55, 0x60, 0xF7, 0xB2, 0x81, 0xD1, 0xF9, 0x6E } }
#define NFIT_VOLATILE_VIRTUAL_CD_TYPE_GUID \
  { 0x3D5ABD30, 0x4175, 0x87CE, { 0x6D, 0x64, 0xD2, 0xAD, 0xE5, 0x23, 0xC4, 0xBB } }
#define NFIT_PERSISTENT_VIRTUAL_DISK_TYPE_GUID \
  { 0x5CEA02C9, 0x4D07, 0x69D3, { 0x26, 0x9F, 0x44, 0x96, 0xFB, 0xE0, 0x96, 0xF9 } }
#define NFIT_PERSISTENT_VIRTUAL_CD_TYPE_GUID \
  { 0x08018188, 0x42CD, 0xBB48, { 0x10, 0x0F, 0x53, 0x87, 0xD5, 0x3D, 0xED, 0x3D } }
#define BTT_ABSTRACTION_GUID \
  { 0x18633BFC, 0x1735, 0x4217, { 0x8A, 0xC9, 0x17, 0x23, 0x92, 0x82, 0xD3, 0xF8 } }
#define PFN_ABSTRACTION_GUID \
  { 0x266400BA, 0xFB9F, 0x4677, { 0xBC, 0xB0, 0x96, 0x8F, 0x11, 0xD0, 0xD2, 0x25 } }

extern const EFI_GUID  gNfitPmRangeTypeGuid;
extern const EFI_GUID  gBttAbstractionGuid;
extern const EFI_GUID  gPfnAbstractionGuid;

/// One module's part of a namespace.
typedef struct {
  DIMM    *pDimm;
  UINT64  Dpa;
  UINT64  Size;
} NAMESPACE_RANGE;

/// One namespace; allocated zeroed, owned by the driver's namespace list.
typedef struct {
  UINT64                 Signature;          ///< NAMESPACE_SIGNATURE
  /// System physical address at which the namespace starts.
  UINT64                 BaseSpa;
  /// Link in the driver's namespace list.
  LIST_ENTRY             NamespaceNode;
  /// Link in its set's AppDirectNamespaceList.
  LIST_ENTRY             IsNode;
  /// BlockSize is the logical block size (512 or 4096).
  EFI_BLOCK_IO_MEDIA     Media;
  /// Carries the block-I/O and device-path protocols; NULL until installed.
  EFI_HANDLE             BlockIoHandle;
  /// The labels' LabelFlags.
  UINT32                 Flags;
  /// The set's RegionId in the high byte, a per-region number in the low byte.
  UINT16                 NamespaceId;
  EFI_GUID               NamespaceGuid;
  UINT16                 HealthState;        ///< NAMESPACE_HEALTH_
  /// Unit of BlockCount: 1 for namespaces built from labels.
  UINT64                 BlockSize;
  UINT64                 BlockCount;
  BOOLEAN                Enabled;
  UINT8                  NamespaceType;
  /// Owner of a single-module namespace; NULL for App Direct.
  DIMM                   *pParentDimm;
  INTERLEAVE_SET         *pParentIS;
  UINT32                 RangesCount;
  UINT16                 Major;
  UINT16                 Minor;
  NAMESPACE_RANGE        Range[MAX_NAMESPACE_RANGES];
  BOOLEAN                ProtocolsInstalled;
  EFI_BLOCK_IO_PROTOCOL  BlockIo;
  /// The namespace's device path (pool, owned).
  EFI_DEVICE_PATH_PROTOCOL *pDevicePath;
  /// Registered display name; stays NULL in this system.
  VOID                   *pNameTable;
  BOOLEAN                IsBttEnabled;
  BTT                    *pBtt;
  CHAR8                  Name[NSLABEL_NAME_LEN];
  /// The labels' ISetCookie.
  UINT64                 LabelCookie;
  BOOLEAN                IsPfnEnabled;
  PFN                    *pPfn;
  /// No address abstraction (an all-zero abstraction GUID).
  BOOLEAN                IsRawNamespace;
  UINT64                 UsableSize;
} NAMESPACE;

#define NAMESPACE_FROM_NODE(a)     BASE_CR (a, NAMESPACE, NamespaceNode)
#define NAMESPACE_FROM_IS_NODE(a)  BASE_CR (a, NAMESPACE, IsNode)

/**
  Reads every manageable module's area and adds a record for each namespace
  of its labels that is not listed yet. Records are never removed here.

  @retval EFI_SUCCESS            Done.
  @retval EFI_NO_RESPONSE        A module did not answer; the rebuild stopped.
  @retval EFI_NOT_READY          No module or namespace list is announced.
  @retval others                 The last failure of a module (its LsaStatus tells).
**/
EFI_STATUS
InitializeNamespaces (
  VOID
  );

/**
  Adds one record per new namespace whose label lies in the module's cached
  area, gathering the namespace's labels from every manageable module.

  @retval EFI_SUCCESS            Done; problems of single labels are skipped
                                 or recorded in HealthState.
  @retval EFI_INVALID_PARAMETER  A NULL argument or no cached area.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 A module's label could not be looked up.
**/
EFI_STATUS
RetrieveNamespacesFromLsa (
  IN     DIMM         *pDimm,
  IN     PARSED_NFIT  *pNfit,
  IN OUT LIST_ENTRY   *pNamespacesList
  );

/**
  A copy of the module's one App Direct label with that UUID, from its
  cached area or a fresh read.

  @param[out] ppLabel  Receives a new NSLABEL_ENTRY_SIZE-byte copy the caller frees.

  @retval EFI_SUCCESS            Found.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          No such label.
  @retval EFI_DEVICE_ERROR       Two such labels.
  @retval others                 The area could not be read.
**/
EFI_STATUS
GetAppDirectLabelByUUID (
  IN  DIMM             *pDimm,
  IN  const EFI_GUID   *pUuid,
  OUT NAMESPACE_LABEL  **ppLabel
  );

/// TRUE for an App Direct label of that version.
BOOLEAN
IsAppDirectLabel (
  IN const NAMESPACE_LABEL  *pLabel,
  IN BOOLEAN                Version1_1
  );

/**
  The consistency of one label's counts and sizes.

  @retval EFI_SUCCESS            Consistent.
  @retval EFI_INVALID_PARAMETER  pLabel is NULL.
  @retval EFI_VOLUME_CORRUPTED   Not consistent.
**/
EFI_STATUS
ValidateNamespaceLabel (
  IN const NAMESPACE_LABEL  *pLabel,
  IN BOOLEAN                Version1_1
  );

/**
  Finds the configuration-data interleave set whose cookie the namespace's
  labels carry and whose free App Direct ranges hold every part, links the
  record into that set's list and computes its base address.

  @retval EFI_SUCCESS            Assigned.
  @retval EFI_INVALID_PARAMETER  pNamespace is NULL.
  @retval EFI_NOT_FOUND          No set matches.
  @retval others                 A free-range lookup or the base address failed.
**/
EFI_STATUS
FindAndAssignISForNamespace (
  IN OUT NAMESPACE  *pNamespace
  );

/**
  The namespace's base system physical address in a set, from the first
  part at Region Offset 0.

  @retval EFI_SUCCESS            pNamespace->BaseSpa is set.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or the part begins below
                                 its region.
  @retval others                 The NFIT lookup failed.
**/
EFI_STATUS
CalculateAppDirectNamespaceBaseSpa (
  IN OUT NAMESPACE       *pNamespace,
  IN     INTERLEAVE_SET  *pIS
  );

/// The first record of the namespace list with that id, or NULL.
NAMESPACE *
GetNamespaceById (
  IN UINT16  NamespaceId
  );

/**
  Whether a module of the namespace is locked.

  @retval EFI_SUCCESS            *pIsLocked holds the answer.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or a record without a set.
  @retval others                 A security state could not be read.
**/
EFI_STATUS
IsNamespaceLocked (
  IN  NAMESPACE  *pNamespace,
  OUT BOOLEAN    *pIsLocked
  );

/**
  Whether an interleave set of one of the modules holds a namespace.

  @retval EFI_SUCCESS            *pIsOnDimms holds the answer.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_ABORTED            A NULL module in the array.
**/
EFI_STATUS
IsNamespaceOnDimms (
  IN  DIMM     **ppDimms,
  IN  UINT32   DimmsNum,
  OUT BOOLEAN  *pIsOnDimms
  );

/// Unlinks a record from its set's list and frees it with what it owns; NULL does nothing.
VOID
FreeNamespace (
  IN NAMESPACE  *pNamespace OPTIONAL
  );

/// Unlinks and frees every record of a list (from its set's list too); NULL does nothing.
VOID
FreeNamespacesList (
  IN OUT LIST_ENTRY  *pNamespacesList OPTIONAL
  );

#endif // CORE_NAMESPACE_H_
