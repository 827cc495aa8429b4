/** @file
  The firmware-interface transport attributes: which path (SMBus, DDRT or
  automatic) and which payload size (small, large or automatic) the
  firmware commands may take. One process-wide value, kept by the
  configuration protocol (slots 51 and 52 of its table) and read by the
  transport choice before every command.
**/

#ifndef CORE_TRANSPORT_ATTRIBS_H_
#define CORE_TRANSPORT_ATTRIBS_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>

#define FisTransportSmbus  0u
#define FisTransportDdrt   1u
#define FisTransportAuto   2u

#define FisPayloadSmall    0u
#define FisPayloadLarge    1u
#define FisPayloadAuto     2u

typedef struct {
  UINT32  Protocol;      ///< FisTransportSmbus, FisTransportDdrt or FisTransportAuto
  UINT32  PayloadSize;   ///< FisPayloadSmall, FisPayloadLarge or FisPayloadAuto
} FIS_TRANSPORT_ATTRIBS;

/// Slot of GetFisTransportAttributes in the configuration protocol's table.
#define NVMDIMM_CONFIG_SLOT_GET_FIS_TRANSPORT_ATTRIBUTES  51
/// Slot of SetFisTransportAttributes.
#define NVMDIMM_CONFIG_SLOT_SET_FIS_TRANSPORT_ATTRIBUTES  52

/// The current attributes; {FisTransportAuto, FisPayloadAuto} at load.
extern FIS_TRANSPORT_ATTRIBS  gTransportAttribs;

typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_FIS_TRANSPORT_ATTRIBUTES) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT FIS_TRANSPORT_ATTRIBS    *pAttribs
  );

typedef EFI_STATUS (EFIAPI *NVMDIMM_SET_FIS_TRANSPORT_ATTRIBUTES) (
  IN NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN FIS_TRANSPORT_ATTRIBS    Attribs
  );

/**
  Copies the current transport attributes.

  @retval EFI_SUCCESS            *pAttribs holds them.
  @retval EFI_INVALID_PARAMETER  pThis or pAttribs is NULL.
**/
EFI_STATUS
EFIAPI
GetFisTransportAttributes (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT FIS_TRANSPORT_ATTRIBS    *pAttribs
  );

/**
  Sets the transport attributes. Any combination of known values is
  stored; refusing SMBus with the large payload is the command line's part.

  @retval EFI_SUCCESS            Stored.
  @retval EFI_INVALID_PARAMETER  pThis is NULL, or a field is above 2; the
                                 attributes are unchanged.
**/
EFI_STATUS
EFIAPI
SetFisTransportAttributes (
  IN NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN FIS_TRANSPORT_ATTRIBS    Attribs
  );

/**
  The transport attributes as the served configuration protocol reports
  them, for callers below the protocol. Failures are logged.

  @retval EFI_SUCCESS  *pAttribs holds them.
  @retval others       The protocol could not be opened or did not answer.
**/
EFI_STATUS
GetTransportAttributesFromProtocol (
  OUT FIS_TRANSPORT_ATTRIBS  *pAttribs
  );

/// Puts the attributes back to their value at load (library stop).
VOID
ResetFisTransportAttributes (
  VOID
  );

#endif // CORE_TRANSPORT_ATTRIBS_H_
