/** @file
  The configuration protocol's namespace operations: creation of an App
  Direct namespace in a region, its listing and its deletion.
**/

#ifndef DRIVER_NAMESPACE_OPS_H_
#define DRIVER_NAMESPACE_OPS_H_

#include <Base.h>
#include <driver/NvmDimmConfig.h>

/**
  Slot 34. Appends one NAMESPACE_INFO per namespace of the driver's list, in
  list order, at the tail of the caller's list; sets no per-object status.

  @param[in]     pThis               The protocol instance.
  @param[in,out] pNamespaceListNode  The caller's list head; each record
                                     appended is the caller's to release.
  @param[out]    pNamespacesCount    The number of records appended.
  @param[out]    pCommandStatus      Required; left as it is.

  @retval EFI_SUCCESS            Appended.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or no driver data.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; the records appended so far
                                 stay on the list and are counted.
**/
EFI_STATUS
EFIAPI
GetNamespaces (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN OUT LIST_ENTRY               *pNamespaceListNode,
  OUT    UINT32                   *pNamespacesCount,
  OUT    COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 33. Creates an App Direct namespace of BlockSize times BlockCount
  bytes in a region: the capacity checked against the set and aligned to
  it, one part per member at the same device physical address, one label
  per member written with the updating flag and then rewritten without it,
  the record linked into its set and the driver's list, and its block-I/O
  protocol installed.

  @param[in]  pThis                     The protocol instance.
  @param[in]  RegionId                  The region (configuration-data list).
  @param[in]  NamespaceType             Must be APPDIRECT_NAMESPACE.
  @param[in]  BlockSize                 Unit of BlockCount.
  @param[in]  BlockCount                Requested capacity in BlockSize units.
  @param[in]  pName                     ASCII name, at most 63 characters kept; OPTIONAL.
  @param[in]  Mode                      NAMESPACE_INFO_MODE_NONE or NAMESPACE_INFO_MODE_BTT.
  @param[in]  ForceAlignment            TRUE lets the capacity be rounded up
                                        to the set's alignment; FALSE refuses
                                        a capacity that would need it.
  @param[out] pActualNamespaceCapacity  The capacity placed.
  @param[out] pNamespaceId              The new namespace's id.
  @param[out] pCommandStatus            General status, and the module's
                                        object status where a module failed.

  @retval EFI_SUCCESS            Created (status 182 when its block device
                                 could not be installed; the namespace stays).
  @retval EFI_INVALID_PARAMETER  A NULL argument; another type (171) or mode
                                 (5); too small (174); not aligned (186).
  @retval EFI_UNSUPPORTED        Mixed SKUs.
  @retval EFI_NOT_FOUND          No such region (111).
  @retval EFI_ABORTED            A member with a pending goal (129); the
                                 labels could not be written (37 on a locked
                                 module, else 176) or completed (176), or the
                                 BTT could not be made (3). Labels already
                                 written are removed again.
  @retval EFI_OUT_OF_RESOURCES   Above the free space (175), or no pool.
  @retval EFI_NO_RESPONSE        A module did not answer (270).
**/
EFI_STATUS
EFIAPI
CreateNamespace (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   RegionId,
  IN  UINT8                    NamespaceType,
  IN  UINT64                   BlockSize,
  IN  UINT64                   BlockCount,
  IN  CONST CHAR8              *pName OPTIONAL,
  IN  UINT8                    Mode,
  IN  BOOLEAN                  ForceAlignment,
  OUT UINT64                   *pActualNamespaceCapacity,
  OUT UINT16                   *pNamespaceId,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 35. Deletes a namespace: its protocols removed, its BTT released,
  its labels removed from every member module, the record unlinked and
  freed.

  @param[in]  pThis           The protocol instance.
  @param[in]  Force           Must be TRUE.
  @param[in]  NamespaceId     The namespace.
  @param[out] pCommandStatus  General status 0 on success.

  @retval EFI_SUCCESS            Deleted.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_UNSUPPORTED        Mixed SKUs.
  @retval EFI_NOT_FOUND          No such namespace (177).
  @retval EFI_ABORTED            A locked member (37), a read-only namespace
                                 (180), no force (4), its protocols could not
                                 be removed (178), or a member's labels could
                                 not be removed (176; the record is freed
                                 all the same).
  @retval EFI_NO_RESPONSE        A module did not answer (270).
**/
EFI_STATUS
EFIAPI
DeleteNamespace (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  BOOLEAN                  Force,
  IN  UINT16                   NamespaceId,
  OUT COMMAND_STATUS           *pCommandStatus
  );

#endif // DRIVER_NAMESPACE_OPS_H_
