/** @file
  Interleave sets (regions of App Direct memory) and their members' parts,
  built either from every module's current configuration in partition 1 or
  from the NFIT's region mappings; the lookups, the per-region figures, the
  set's NFIT address range, label version and cookies, and the list release.

  The builds take the parsed NFIT, the module list and the set list they
  fill, so that the driver data that owns the lists stays out of the module
  core.
**/

#ifndef CORE_INTERLEAVE_SETS_H_
#define CORE_INTERLEAVE_SETS_H_

#include <Base.h>
#include <core/Dimm.h>
#include <core/ParsedAcpiTables.h>

/// The ASCII letters "INTS_SIG".
#define INTERLEAVE_SET_SIGNATURE  SIGNATURE_64 ('I', 'N', 'T', 'S', '_', 'S', 'I', 'G')
/// The ASCII letters "DIMMREON".
#define DIMM_REGION_SIGNATURE     SIGNATURE_64 ('D', 'I', 'M', 'M', 'R', 'E', 'O', 'N')

//
// State: only ever raised by a build.
//
#define IS_STATE_HEALTHY                0
#define IS_STATE_SPA_MISSING            1   ///< no NFIT address range holds every member
#define IS_STATE_CONFIG_INACTIVE        2   ///< the describing module is not configured
#define IS_STATE_DIMM_MISSING           3   ///< a member is not listed, or fewer members than ways
#define IS_STATE_INIT_FAILURE           4   ///< a member's part could not be made

//
// Region type bits.
//
#define REGION_TYPE_APPDIRECT                 0x1
#define REGION_TYPE_APPDIRECT_NOT_INTERLEAVED 0x2

//
// Region health codes.
//
#define REGION_HEALTH_HEALTHY  1
#define REGION_HEALTH_ERROR    2
#define REGION_HEALTH_UNKNOWN  3
#define REGION_HEALTH_PENDING  4
#define REGION_HEALTH_LOCKED   5

/// Members one interleave-set cookie can cover.
#define MAX_IS_COOKIE_MEMBERS  64

/// One region; allocated zeroed, owned by its list.
struct _INTERLEAVE_SET {
  LIST_ENTRY      Link;
  UINT64          Signature;               ///< INTERLEAVE_SET_SIGNATURE
  UINT16          SocketId;
  UINT16          InterleaveSetIndex;
  /// Creation order within one list, from 1.
  UINT16          RegionId;
  /// Sum of the members' PartitionSize.
  UINT64          Size;
  UINT8           State;                   ///< IS_STATE_
  UINT16          ChannelInterleaveSize;
  UINT16          ImcInterleaveSize;
  /// Configuration data: the channel-ways code (revisions 1 and 2 as stored);
  /// NFIT: the mapping's interleave ways as a count.
  UINT16          ChannelWays;
  /// DIMM_REGION records, sorted by SpaRegionOffset once the range is known.
  LIST_ENTRY      DimmRegionList;
  NFIT_SPA_RANGE  *pSpaRangeTbl;
  /// Namespaces that live in the set.
  LIST_ENTRY      AppDirectNamespaceList;
  UINT64          InterleaveSetCookie;     ///< labels of version 1.2
  UINT64          InterleaveSetCookie_1_1; ///< labels of version 1.1
};

/// One module's part of a set; allocated zeroed, owned by its set.
struct _DIMM_REGION {
  LIST_ENTRY  Link;
  UINT64      Signature;                   ///< DIMM_REGION_SIGNATURE
  DIMM        *pDimm;
  /// Offset of the part within the module's persistent partition.
  UINT64      PartitionOffset;
  UINT64      PartitionSize;
  /// The region mapping's region offset; the sort key.
  UINT64      SpaRegionOffset;
};

#define IS_FROM_NODE(a)           BASE_CR (a, INTERLEAVE_SET, Link)
#define DIMM_REGION_FROM_NODE(a)  BASE_CR (a, DIMM_REGION, Link)

/**
  Builds one list of interleave sets.

  @param[in]     pNfit       The parsed NFIT.
  @param[in]     pDimmList   The module list.
  @param[in]     FromNfit    TRUE for the NFIT's region mappings, FALSE for
                             the modules' current configurations.
  @param[in,out] pISList     The list to fill (initialised by the caller).

  @retval EFI_SUCCESS            Built.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NO_RESPONSE        A module did not answer (configuration data).
  @retval EFI_DEVICE_ERROR       The last module examined carried a foreign
                                 extension table.
  @retval EFI_OUT_OF_RESOURCES   No pool, or a module in more than two sets.
  @retval others                 The failure of the build's lookups.
**/
EFI_STATUS
InitializeISs (
  IN     PARSED_NFIT  *pNfit,
  IN     LIST_ENTRY   *pDimmList,
  IN     BOOLEAN      FromNfit,
  IN OUT LIST_ENTRY   *pISList
  );

/// The NFIT build of InitializeISs.
EFI_STATUS
RetrieveISsFromNfit (
  IN     PARSED_NFIT  *pNfit,
  IN     LIST_ENTRY   *pDimmList,
  IN OUT LIST_ENTRY   *pISList
  );

/// The configuration-data build of InitializeISs.
EFI_STATUS
RetrieveISsFromPlatformConfigData (
  IN     PARSED_NFIT  *pNfit,
  IN     LIST_ENTRY   *pDimmList,
  IN OUT LIST_ENTRY   *pISList
  );

/// The first set of the list with that RegionId, or NULL (also for a NULL list).
INTERLEAVE_SET *
GetRegionById (
  IN LIST_ENTRY  *pISList,
  IN UINT16      RegionId
  );

/**
  Frees every set of the list with its regions and zeroes every module's
  set and region counts and slots. NULL arguments are ignored.
**/
VOID
CleanISLists (
  IN     LIST_ENTRY  *pDimmList,
  IN OUT LIST_ENTRY  *pISList
  );

/**
  The order of regions by SpaRegionOffset; the arguments are the regions'
  list links. A NULL one logs "NULL pointer found." and compares equal.

  @retval -1, 0 or 1.
**/
INT32
CompareRegionOffsetInDimmRegion (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  );

/**
  The region type bits: one region REGION_TYPE_APPDIRECT_NOT_INTERLEAVED,
  more REGION_TYPE_APPDIRECT, none 0.

  @retval EFI_SUCCESS            *pRegionType holds them.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
**/
EFI_STATUS
DetermineRegionType (
  IN  INTERLEAVE_SET  *pIS,
  OUT UINT8           *pRegionType
  );

/**
  The region health: locked (a member's security state), pending (a member
  with a new goal, as its record's GoalConfigStatus says), else from the
  set's State. Members are asked in region order; the first locked or
  pending one decides.

  @retval EFI_SUCCESS            *pHealth holds the code.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 A member's security state could not be read;
                                 *pHealth holds what was known.
**/
EFI_STATUS
DetermineRegionHealth (
  IN  INTERLEAVE_SET  *pIS,
  OUT UINT16          *pHealth
  );

/**
  Finds the NFIT address range that holds every region of the set at its
  module's persistent start plus its offset, with its size, and sets each
  region's SpaRegionOffset.

  @retval EFI_SUCCESS            pIS->pSpaRangeTbl is set.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or the range is known already.
  @retval EFI_NOT_FOUND          No range holds them all.
**/
EFI_STATUS
RetrieveSpaRangeForIS (
  IN     PARSED_NFIT     *pNfit,
  IN OUT INTERLEAVE_SET  *pIS
  );

/**
  Whether the labels of a set (or of one module) are of version 1.2. With a
  module, that module; otherwise every member of the set, which must agree.
  A module without a label area answers TRUE; other read failures are
  returned.

  @retval EFI_SUCCESS            *pIsLsa1_2 holds the answer.
  @retval EFI_INVALID_PARAMETER  pIsLsa1_2 is NULL, or both pIS and pDimm are.
  @retval EFI_DEVICE_ERROR       Two members disagree.
  @retval others                 A member's label area could not be read.
**/
EFI_STATUS
IsLsaVersion1_2ForIS (
  IN  INTERLEAVE_SET  *pIS OPTIONAL,
  IN  DIMM            *pDimm OPTIONAL,
  OUT BOOLEAN         *pIsLsa1_2
  );

/**
  The version 1.2 cookie of a set: the Fletcher-64 of one 48-byte entry per
  member (region offset, serial number, vendor id, manufacturing date and
  location of its NFIT mapping and control region), in region-offset order.
  A member without a mapping for the range leaves the cookie unset.

  @retval EFI_SUCCESS            Computed (or nothing to compute).
  @retval EFI_INVALID_PARAMETER  A NULL argument, a set without its range, a
                                 region without a module, or more than
                                 MAX_IS_COOKIE_MEMBERS members.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 A lookup of the NFIT failed.
**/
EFI_STATUS
CalculateISetCookie (
  IN     PARSED_NFIT     *pNfit,
  IN OUT INTERLEAVE_SET  *pIS
  );

/// As CalculateISetCookie, for labels of version 1.1 (16-byte entries: region offset and serial number).
EFI_STATUS
CalculateISetCookieVer1_1 (
  IN     PARSED_NFIT     *pNfit,
  IN OUT INTERLEAVE_SET  *pIS
  );

/**
  The steps a build ends each set with: its NFIT range (State raised to
  IS_STATE_SPA_MISSING when missing), its label version and matching cookie,
  and its regions sorted by SpaRegionOffset.

  @retval EFI_SUCCESS  Done (a missing range is not a failure).
  @retval others       The label version or the cookie failed.
**/
EFI_STATUS
FinishInterleaveSet (
  IN     PARSED_NFIT     *pNfit,
  IN OUT INTERLEAVE_SET  *pIS
  );

/// Raises a set's State to at least State.
VOID
RaiseISState (
  IN OUT INTERLEAVE_SET  *pIS,
  IN     UINT8           State
  );

/**
  A new zeroed set with its list heads and signature; NULL without pool.
**/
INTERLEAVE_SET *
NewInterleaveSet (
  VOID
  );

/**
  The next RegionId of a set list: above every id it holds already, so that a
  build after a partial one never repeats an id.
**/
UINT16
NextRegionId (
  IN LIST_ENTRY  *pISList
  );

#endif // CORE_INTERLEAVE_SETS_H_
