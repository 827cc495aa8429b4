/** @file
  Finding and opening protocols by GUID, with the version check of the
  configuration protocol that every command opens.
**/

#ifndef COMMON_PROTOCOL_UTILITY_H_
#define COMMON_PROTOCOL_UTILITY_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>

/**
  The one handle that carries a protocol.

  @param[in]  pGuid    The protocol's GUID.
  @param[out] pHandle  Receives the handle.

  @retval EFI_SUCCESS            *pHandle holds the handle.
  @retval EFI_INVALID_PARAMETER  pGuid or pHandle is NULL.
  @retval EFI_NOT_FOUND          The search failed, or found no handle or more than one.
**/
EFI_STATUS
GetHandleForProtocol (
  IN  EFI_GUID    *pGuid,
  OUT EFI_HANDLE  *pHandle
  );

/**
  Checks that the configuration protocol is of the version this system was
  built for: the low 16 bits of its version word are 3 and bits 16 to 30
  are clear (bit 31 is not looked at).

  @retval EFI_SUCCESS               The version is accepted.
  @retval EFI_INVALID_PARAMETER     pConfigProtocol is NULL.
  @retval EFI_INCOMPATIBLE_VERSION  Another version.
**/
EFI_STATUS
CheckConfigProtocolVersion (
  IN NVMDIMM_CONFIG_PROTOCOL  *pConfigProtocol
  );

/**
  Opens a protocol. Without a controller handle, the handle of the
  configuration protocol is used; for the device-path protocol, the first
  handle that carries it. The configuration protocol's version is checked.

  @param[in]  Guid              The protocol's GUID.
  @param[out] ppProtocol        Receives the protocol instance.
  @param[in]  pControllerHandle The handle to open it on, or NULL.

  @retval EFI_SUCCESS               *ppProtocol holds the instance.
  @retval EFI_INVALID_PARAMETER     ppProtocol is NULL.
  @retval EFI_NOT_FOUND             No handle carries the protocol.
  @retval EFI_INCOMPATIBLE_VERSION  The configuration protocol is of another version.
  @retval others                    The failure of opening the protocol.
**/
EFI_STATUS
OpenNvmDimmProtocol (
  IN  EFI_GUID    Guid,
  OUT VOID        **ppProtocol,
  IN  EFI_HANDLE  pControllerHandle OPTIONAL
  );

#endif // COMMON_PROTOCOL_UTILITY_H_
