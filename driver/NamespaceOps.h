/** @file
  The configuration protocol's namespace listing.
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

#endif // DRIVER_NAMESPACE_OPS_H_
