/** @file
  The transport attributes of the configuration protocol.
**/

#include <core/TransportAttribs.h>

#include <Library/MemoryAllocationLib.h>
#include <common/ProtocolUtility.h>
#include <shim/DebugLog.h>

FIS_TRANSPORT_ATTRIBS  gTransportAttribs = { FisTransportAuto, FisPayloadAuto };

EFI_STATUS
EFIAPI
GetFisTransportAttributes (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT FIS_TRANSPORT_ATTRIBS    *pAttribs
  )
{
  if (pThis == NULL || pAttribs == NULL) {
    NVDIMM_DBG ("Input parameter is NULL");
    return EFI_INVALID_PARAMETER;
  }
  *pAttribs = gTransportAttribs;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
SetFisTransportAttributes (
  IN NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN FIS_TRANSPORT_ATTRIBS    Attribs
  )
{
  if (pThis == NULL) {
    NVDIMM_DBG ("Input parameter is NULL");
    return EFI_INVALID_PARAMETER;
  }
  // Unsigned: a value with the top bit set is no small negative number.
  if (Attribs.Protocol > FisTransportAuto || Attribs.PayloadSize > FisPayloadAuto) {
    NVDIMM_DBG ("Incorrect transport attributes detected");
    return EFI_INVALID_PARAMETER;
  }
  gTransportAttribs = Attribs;
  return EFI_SUCCESS;
}

VOID
ResetFisTransportAttributes (
  VOID
  )
{
  gTransportAttribs = { FisTransportAuto, FisPayloadAuto };
}

EFI_STATUS
OpenTransportAttributesOperations (
  OUT NVMDIMM_CONFIG_PROTOCOL               **ppProtocol,
  OUT NVMDIMM_GET_FIS_TRANSPORT_ATTRIBUTES  *pGetAttributes,
  OUT NVMDIMM_SET_FIS_TRANSPORT_ATTRIBUTES  *pSetAttributes
  )
{
  EFI_STATUS               ReturnCode;
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  const UINT8              *pTable;

  pNvmDimmConfigProtocol = NULL;
  ReturnCode = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("OpenNvmDimmProtocol(gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL)",
                        ReturnCode);
    return ReturnCode;
  }
  // The table's layout is the driver's; its header checks these slots against it.
  pTable = reinterpret_cast<const UINT8 *>(pNvmDimmConfigProtocol);
  CopyBytes (pGetAttributes, pTable + NVMDIMM_CONFIG_SLOT_OFFSET (NVMDIMM_CONFIG_SLOT_GET_FIS_TRANSPORT_ATTRIBUTES),
             sizeof (*pGetAttributes));
  CopyBytes (pSetAttributes, pTable + NVMDIMM_CONFIG_SLOT_OFFSET (NVMDIMM_CONFIG_SLOT_SET_FIS_TRANSPORT_ATTRIBUTES),
             sizeof (*pSetAttributes));
  *ppProtocol = pNvmDimmConfigProtocol;
  return EFI_SUCCESS;
}

EFI_STATUS
GetTransportAttributesFromProtocol (
  OUT FIS_TRANSPORT_ATTRIBS  *pAttribs
  )
{
  EFI_STATUS                            ReturnCode;
  NVMDIMM_CONFIG_PROTOCOL               *pNvmDimmConfigProtocol;
  NVMDIMM_GET_FIS_TRANSPORT_ATTRIBUTES  pGetAttributes;
  NVMDIMM_SET_FIS_TRANSPORT_ATTRIBUTES  pSetAttributes;

  ReturnCode = OpenTransportAttributesOperations (&pNvmDimmConfigProtocol, &pGetAttributes, &pSetAttributes);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = (pGetAttributes == NULL) ? EFI_UNSUPPORTED : pGetAttributes (pNvmDimmConfigProtocol, pAttribs);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("pNvmDimmConfigProtocol->GetFisTransportAttributes(pNvmDimmConfigProtocol, &Attribs)",
                        ReturnCode);
  }
  return ReturnCode;
}
