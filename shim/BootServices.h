/** @file
  The emulated boot services: timer events, the stall and protocol lookup by
  GUID. Every protocol lives on the one handle SHIM_PROTOCOL_HANDLE; a
  protocol becomes findable once its owner has registered its instance.

  Every wait of the system ends in ShimSleepMilliseconds. Tests switch it to
  an instant clock, under which a sleep only advances a counted monotonic
  time.
**/

#ifndef SHIM_BOOT_SERVICES_H_
#define SHIM_BOOT_SERVICES_H_

#include <Base.h>
#include <Uefi/BootServices.h>

/// The handle on which every served protocol lives.
#define SHIM_PROTOCOL_HANDLE  ((EFI_HANDLE)(UINTN)1)

/// How many protocols can be registered at once.
#define SHIM_MAX_PROTOCOLS  8

/// A timer event as CreateEvent makes it.
typedef struct {
  VOID    *NotifyContext;   ///< Stored, never used.
  UINT32  Type;             ///< EVT_TIMER, then the timer type of the last SetTimer.
  UINT64  Period;           ///< Whole seconds.
  INT64   Remaining;        ///< Whole seconds until the event is due.
} SHIM_TIMER_EVENT;

static_assert (sizeof (SHIM_TIMER_EVENT) == 32, "SHIM_TIMER_EVENT is 32 bytes");

/// The one boot-services table.
extern EFI_BOOT_SERVICES  *gBootServices;

/**
  Fills the boot-services table. Slots the system does not serve hold a
  routine that answers EFI_UNSUPPORTED. Filling it again is harmless.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
InstallShimBootServices (
  VOID
  );

/**
  Makes Interface findable under Guid; a GUID registered before takes the
  new instance.

  @param[in] Guid       The protocol's GUID.
  @param[in] Interface  The protocol instance; it must outlive its registration.

  @retval EFI_SUCCESS            Registered.
  @retval EFI_INVALID_PARAMETER  Guid or Interface is NULL.
  @retval EFI_OUT_OF_RESOURCES   SHIM_MAX_PROTOCOLS protocols are registered already.
**/
EFI_STATUS
ShimRegisterProtocol (
  IN const EFI_GUID  *Guid,
  IN VOID            *Interface
  );

/**
  Forgets the protocol registered under Guid.

  @retval EFI_SUCCESS            It is no longer findable.
  @retval EFI_INVALID_PARAMETER  Guid is NULL.
  @retval EFI_NOT_FOUND          Nothing was registered under Guid.
**/
EFI_STATUS
ShimUnregisterProtocol (
  IN const EFI_GUID  *Guid
  );

/**
  Finds the instance registered under Guid (the LocateProtocol slot).

  @param[in]  Guid          The protocol's GUID.
  @param[in]  Registration  Ignored.
  @param[out] Interface     Receives the instance.

  @retval EFI_SUCCESS            Found.
  @retval EFI_INVALID_PARAMETER  Guid or Interface is NULL.
  @retval EFI_PROTOCOL_ERROR     No protocol of that GUID is served; Interface is unchanged.
**/
EFI_STATUS
EFIAPI
ShimLocateProtocol (
  IN  EFI_GUID  *Guid,
  IN  VOID      *Registration OPTIONAL,
  OUT VOID      **Interface
  );

/**
  The OpenProtocol slot: the instance served under Guid, whatever the handle,
  agent, controller and attributes.

  @retval EFI_SUCCESS            *Interface holds the instance.
  @retval EFI_INVALID_PARAMETER  Guid or Interface is NULL.
  @retval EFI_PROTOCOL_ERROR     No protocol of that GUID is served.
**/
EFI_STATUS
EFIAPI
ShimOpenProtocol (
  IN  EFI_HANDLE  Handle,
  IN  EFI_GUID    *Guid,
  OUT VOID        **Interface OPTIONAL,
  IN  EFI_HANDLE  AgentHandle,
  IN  EFI_HANDLE  ControllerHandle,
  IN  UINT32      Attributes
  );

/**
  The LocateHandleBuffer slot: the one handle for a served GUID in a new pool
  buffer that the caller releases. Search type and key are ignored.

  @retval EFI_SUCCESS            *Count is 1, *Buffer holds SHIM_PROTOCOL_HANDLE.
  @retval EFI_INVALID_PARAMETER  Guid, Count or Buffer is NULL.
  @retval EFI_OUT_OF_RESOURCES   The buffer could not be allocated.
  @retval EFI_PROTOCOL_ERROR     No protocol of that GUID is served.
**/
EFI_STATUS
EFIAPI
ShimLocateHandleBuffer (
  IN  EFI_LOCATE_SEARCH_TYPE  SearchType,
  IN  EFI_GUID                *Guid OPTIONAL,
  IN  VOID                    *SearchKey OPTIONAL,
  OUT UINTN                   *Count,
  OUT EFI_HANDLE              **Buffer
  );

/**
  The CreateEvent slot: a timer event without a notify function.

  @retval EFI_SUCCESS            *Event holds the new event (period and remaining 0).
  @retval EFI_INVALID_PARAMETER  Event is NULL.
  @retval EFI_UNSUPPORTED        Type is anything but EVT_TIMER.
  @retval EFI_OUT_OF_RESOURCES   The event could not be allocated.
**/
EFI_STATUS
EFIAPI
ShimCreateEvent (
  IN  UINT32            Type,
  IN  EFI_TPL           NotifyTpl,
  IN  EFI_EVENT_NOTIFY  NotifyFunction OPTIONAL,
  IN  VOID              *NotifyContext OPTIONAL,
  OUT EFI_EVENT         *Event
  );

/**
  The SetTimer slot: arms Event for TriggerTime (100-ns units) rounded down to
  whole seconds, and for 1 second when that is 0. Any type arms the event,
  a cancel too.

  @retval EFI_SUCCESS            Armed.
  @retval EFI_INVALID_PARAMETER  Event is NULL.
**/
EFI_STATUS
EFIAPI
ShimSetTimer (
  IN EFI_EVENT        Event,
  IN EFI_TIMER_DELAY  Type,
  IN UINT64           TriggerTime
  );

/**
  The WaitForEvent slot: sleeps until the first of the events is due and
  reports its index. A periodic timer is armed again; a relative one stays due.

  @retval EFI_SUCCESS            *Index is the due event.
  @retval EFI_INVALID_PARAMETER  No events, a NULL array, event or Index.
**/
EFI_STATUS
EFIAPI
ShimWaitForEvent (
  IN  UINTN      NumberOfEvents,
  IN  EFI_EVENT  *Events,
  OUT UINTN      *Index
  );

/**
  The CloseEvent slot: releases the event.

  @retval EFI_SUCCESS            Released (a NULL event is ignored).
**/
EFI_STATUS
EFIAPI
ShimCloseEvent (
  IN EFI_EVENT  Event
  );

/**
  The Stall slot: sleeps Microseconds / 1,000 whole milliseconds.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
EFIAPI
OsStallMicroseconds (
  IN UINTN  Microseconds
  );

/// Sleeps Seconds x 1,000 milliseconds.
VOID
OsSleepSeconds (
  IN UINT64  Seconds
  );

/**
  The one sleep of the system: every wait ends here. Under the instant clock
  it only advances the monotonic time.
**/
VOID
ShimSleepMilliseconds (
  IN UINT64  Milliseconds
  );

/// Milliseconds of the monotonic clock (of the counted time under the instant clock).
UINT64
ShimMonotonicMilliseconds (
  VOID
  );

/**
  Switches between the real clock and the instant clock. Switching to the
  instant clock starts its counted time at 0.
**/
VOID
ShimSetInstantClock (
  IN BOOLEAN  Instant
  );

#endif // SHIM_BOOT_SERVICES_H_
