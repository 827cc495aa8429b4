/** @file
  The transport attributes of the configuration protocol.
**/

#include <core/TransportAttribs.h>

#include <Library/MemoryAllocationLib.h>
#include <common/ProtocolUtility.h>
#include <driver/NvmDimmConfig.h>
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
GetTransportAttributesFromProtocol (
  OUT FIS_TRANSPORT_ATTRIBS  *pAttribs
  )
{
  EFI_STATUS                            ReturnCode;
  NVMDIMM_CONFIG_PROTOCOL               *pNvmDimmConfigProtocol;

  ReturnCode = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("OpenNvmDimmProtocol(gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL)",
                        ReturnCode);
    return ReturnCode;
  }
  ReturnCode = pNvmDimmConfigProtocol->GetFisTransportAttributes (pNvmDimmConfigProtocol, pAttribs);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("pNvmDimmConfigProtocol->GetFisTransportAttributes(pNvmDimmConfigProtocol, &Attribs)",
                        ReturnCode);
  }
  return ReturnCode;
}
