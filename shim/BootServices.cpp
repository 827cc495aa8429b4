#include <shim/BootServices.h>

#include <os/Os.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/FileSystem.h>

#define TIMER_UNITS_PER_SECOND  10000000ull

static EFI_BOOT_SERVICES  mBootServices;

EFI_BOOT_SERVICES  *gBootServices = &mBootServices;

typedef struct {
  EFI_GUID  Guid;
  VOID      *Interface;
} SHIM_PROTOCOL_ENTRY;

// Filled by the protocols' owners as they come up.
static SHIM_PROTOCOL_ENTRY  mProtocols[SHIM_MAX_PROTOCOLS];
static UINTN                mProtocolCount;

static BOOLEAN  mInstantClock;
static UINT64   mInstantMilliseconds;

//
// The clock.
//

VOID
ShimSleepMilliseconds (
  IN UINT64  Milliseconds
  )
{
  if (mInstantClock) {
    mInstantMilliseconds += Milliseconds;
    return;
  }

  OsSleepMicroseconds (Milliseconds > MAX_UINT64 / 1000u ? MAX_UINT64 : Milliseconds * 1000u);
}

UINT64
ShimMonotonicMilliseconds (
  VOID
  )
{
  return mInstantClock ? mInstantMilliseconds : OsMonotonicMilliseconds ();
}

VOID
ShimSetInstantClock (
  IN BOOLEAN  Instant
  )
{
  mInstantClock        = Instant;
  mInstantMilliseconds = 0;
}

EFI_STATUS
EFIAPI
OsStallMicroseconds (
  IN UINTN  Microseconds
  )
{
  ShimSleepMilliseconds (Microseconds / 1000);
  return EFI_SUCCESS;
}

VOID
OsSleepSeconds (
  IN UINT64  Seconds
  )
{
  ShimSleepMilliseconds (Seconds > MAX_UINT64 / 1000 ? MAX_UINT64 : Seconds * 1000);
}

//
// Protocols.
//

static SHIM_PROTOCOL_ENTRY *
FindProtocol (
  IN const EFI_GUID  *Guid
  )
{
  UINTN  Index;

  for (Index = 0; Index < mProtocolCount; Index++) {
    if (GuidEquals (&mProtocols[Index].Guid, Guid)) {
      return &mProtocols[Index];
    }
  }

  return NULL;
}

EFI_STATUS
ShimRegisterProtocol (
  IN const EFI_GUID  *Guid,
  IN VOID            *Interface
  )
{
  SHIM_PROTOCOL_ENTRY  *Entry;

  if (Guid == NULL || Interface == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Entry = FindProtocol (Guid);
  if (Entry == NULL) {
    if (mProtocolCount == SHIM_MAX_PROTOCOLS) {
      return EFI_OUT_OF_RESOURCES;
    }

    Entry = &mProtocols[mProtocolCount++];
    GuidCopy (&Entry->Guid, Guid);
  }

  Entry->Interface = Interface;
  return EFI_SUCCESS;
}

EFI_STATUS
ShimUnregisterProtocol (
  IN const EFI_GUID  *Guid
  )
{
  SHIM_PROTOCOL_ENTRY  *Entry;

  if (Guid == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Entry = FindProtocol (Guid);
  if (Entry == NULL) {
    return EFI_NOT_FOUND;
  }

  *Entry = mProtocols[--mProtocolCount];
  ZeroBytes (&mProtocols[mProtocolCount], sizeof (mProtocols[mProtocolCount]));
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
ShimLocateProtocol (
  IN  EFI_GUID  *Guid,
  IN  VOID      *Registration OPTIONAL,
  OUT VOID      **Interface
  )
{
  SHIM_PROTOCOL_ENTRY  *Entry;

  (VOID)Registration;
  if (Guid == NULL || Interface == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Entry = FindProtocol (Guid);
  if (Entry == NULL) {
    return EFI_PROTOCOL_ERROR;
  }

  *Interface = Entry->Interface;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
ShimOpenProtocol (
  IN  EFI_HANDLE  Handle,
  IN  EFI_GUID    *Guid,
  OUT VOID        **Interface OPTIONAL,
  IN  EFI_HANDLE  AgentHandle,
  IN  EFI_HANDLE  ControllerHandle,
  IN  UINT32      Attributes
  )
{
  (VOID)Handle;
  (VOID)AgentHandle;
  (VOID)ControllerHandle;
  (VOID)Attributes;
  return ShimLocateProtocol (Guid, NULL, Interface);
}

EFI_STATUS
EFIAPI
ShimLocateHandleBuffer (
  IN  EFI_LOCATE_SEARCH_TYPE  SearchType,
  IN  EFI_GUID                *Guid OPTIONAL,
  IN  VOID                    *SearchKey OPTIONAL,
  OUT UINTN                   *Count,
  OUT EFI_HANDLE              **Buffer
  )
{
  EFI_HANDLE  *Handles;

  (VOID)SearchType;
  (VOID)SearchKey;
  if (Guid == NULL || Count == NULL || Buffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  if (FindProtocol (Guid) == NULL) {
    return EFI_PROTOCOL_ERROR;
  }

  Handles = (EFI_HANDLE *)AllocateZeroPool (sizeof (EFI_HANDLE));
  if (Handles == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Handles[0] = SHIM_PROTOCOL_HANDLE;
  *Buffer    = Handles;
  *Count     = 1;
  return EFI_SUCCESS;
}

//
// Timer events.
//

EFI_STATUS
EFIAPI
ShimCreateEvent (
  IN  UINT32            Type,
  IN  EFI_TPL           NotifyTpl,
  IN  EFI_EVENT_NOTIFY  NotifyFunction OPTIONAL,
  IN  VOID              *NotifyContext OPTIONAL,
  OUT EFI_EVENT         *Event
  )
{
  SHIM_TIMER_EVENT  *Timer;

  (VOID)NotifyTpl;
  (VOID)NotifyFunction;
  if (Event == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // A notify function would never be called: such events are refused.
  if (Type != EVT_TIMER) {
    return EFI_UNSUPPORTED;
  }

  Timer = (SHIM_TIMER_EVENT *)AllocateZeroPool (sizeof (*Timer));
  if (Timer == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Timer->NotifyContext = NotifyContext;
  Timer->Type          = EVT_TIMER;
  *Event               = Timer;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
ShimSetTimer (
  IN EFI_EVENT        Event,
  IN EFI_TIMER_DELAY  Type,
  IN UINT64           TriggerTime
  )
{
  SHIM_TIMER_EVENT  *Timer;
  UINT64            Seconds;

  if (Event == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Timer   = (SHIM_TIMER_EVENT *)Event;
  Seconds = TriggerTime / TIMER_UNITS_PER_SECOND;
  if (Seconds == 0) {
    Seconds = 1;
  }

  Timer->Type      = (UINT32)Type;
  Timer->Period    = Seconds;
  Timer->Remaining = (INT64)Seconds;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
ShimWaitForEvent (
  IN  UINTN      NumberOfEvents,
  IN  EFI_EVENT  *Events,
  OUT UINTN      *Index
  )
{
  SHIM_TIMER_EVENT  *Timer;
  INT64             Shortest;
  UINTN             Due;
  UINTN             Walk;

  if (NumberOfEvents == 0 || Events == NULL || Index == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  for (Walk = 0; Walk < NumberOfEvents; Walk++) {
    if (Events[Walk] == NULL) {
      return EFI_INVALID_PARAMETER;
    }
  }

  Due = NumberOfEvents;
  for (Walk = 0; Walk < NumberOfEvents && Due == NumberOfEvents; Walk++) {
    if (((SHIM_TIMER_EVENT *)Events[Walk])->Remaining <= 0) {
      Due = Walk;
    }
  }

  if (Due == NumberOfEvents) {
    Shortest = MAX_INT64;
    for (Walk = 0; Walk < NumberOfEvents; Walk++) {
      Timer = (SHIM_TIMER_EVENT *)Events[Walk];
      if (Timer->Remaining < Shortest) {
        Shortest = Timer->Remaining;
      }
    }

    OsSleepSeconds ((UINT64)Shortest);
    for (Walk = 0; Walk < NumberOfEvents; Walk++) {
      Timer = (SHIM_TIMER_EVENT *)Events[Walk];
      Timer->Remaining -= Shortest;
      if (Timer->Remaining < 1 && Due == NumberOfEvents) {
        Due = Walk;
      }
    }
  }

  Timer = (SHIM_TIMER_EVENT *)Events[Due];
  if (Timer->Type == TimerPeriodic) {
    Timer->Remaining = (INT64)Timer->Period;
  }

  *Index = Due;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
ShimCloseEvent (
  IN EFI_EVENT  Event
  )
{
  ReleasePool (Event);
  return EFI_SUCCESS;
}

//
// The table.
//

// The routine of a slot the system does not serve: it answers
// EFI_UNSUPPORTED whatever it is passed.
template <typename Slot>
struct UNSUPPORTED_SLOT;

template <typename... Args>
struct UNSUPPORTED_SLOT<EFI_STATUS (*)(Args...)> {
  static EFI_STATUS EFIAPI Routine (Args...) { return EFI_UNSUPPORTED; }
};

template <typename... Args>
struct UNSUPPORTED_SLOT<EFI_STATUS (*)(Args..., ...)> {
  static EFI_STATUS EFIAPI Routine (Args..., ...) { return EFI_UNSUPPORTED; }
};

#define SET_UNSUPPORTED(Field) \
  mBootServices.Field = UNSUPPORTED_SLOT<decltype (mBootServices.Field)>::Routine

// There is one priority level, so raising and restoring it changes nothing.
static EFI_TPL EFIAPI
ShimRaiseTpl (
  IN EFI_TPL  NewTpl
  )
{
  (VOID)NewTpl;
  return TPL_APPLICATION;
}

static VOID EFIAPI
ShimRestoreTpl (
  IN EFI_TPL  OldTpl
  )
{
  (VOID)OldTpl;
}

static VOID EFIAPI
ShimCopyMem (
  IN VOID   *Destination,
  IN VOID   *Source,
  IN UINTN  Length
  )
{
  CopyBytes (Destination, Source, Length);
}

static VOID EFIAPI
ShimSetMem (
  IN VOID   *Buffer,
  IN UINTN  Size,
  IN UINT8  Value
  )
{
  FillBytes (Buffer, Size, Value);
}

EFI_STATUS
InstallShimBootServices (
  VOID
  )
{
  mBootServices.Hdr.Signature  = EFI_BOOT_SERVICES_SIGNATURE;
  mBootServices.Hdr.HeaderSize = (UINT32)sizeof (EFI_BOOT_SERVICES);

  mBootServices.RaiseTPL   = ShimRaiseTpl;
  mBootServices.RestoreTPL = ShimRestoreTpl;
  SET_UNSUPPORTED (AllocatePages);
  SET_UNSUPPORTED (FreePages);
  SET_UNSUPPORTED (GetMemoryMap);
  SET_UNSUPPORTED (AllocatePool);
  SET_UNSUPPORTED (FreePool);

  mBootServices.CreateEvent  = ShimCreateEvent;
  mBootServices.SetTimer     = ShimSetTimer;
  mBootServices.WaitForEvent = ShimWaitForEvent;
  SET_UNSUPPORTED (SignalEvent);
  mBootServices.CloseEvent = ShimCloseEvent;
  SET_UNSUPPORTED (CheckEvent);

  SET_UNSUPPORTED (InstallProtocolInterface);
  SET_UNSUPPORTED (ReinstallProtocolInterface);
  SET_UNSUPPORTED (UninstallProtocolInterface);
  SET_UNSUPPORTED (HandleProtocol);
  mBootServices.Reserved = NULL;
  SET_UNSUPPORTED (RegisterProtocolNotify);
  SET_UNSUPPORTED (LocateHandle);
  SET_UNSUPPORTED (LocateDevicePath);
  SET_UNSUPPORTED (InstallConfigurationTable);

  SET_UNSUPPORTED (LoadImage);
  SET_UNSUPPORTED (StartImage);
  SET_UNSUPPORTED (Exit);
  SET_UNSUPPORTED (UnloadImage);
  SET_UNSUPPORTED (ExitBootServices);

  SET_UNSUPPORTED (GetNextMonotonicCount);
  mBootServices.Stall = OsStallMicroseconds;
  SET_UNSUPPORTED (SetWatchdogTimer);

  SET_UNSUPPORTED (ConnectController);
  SET_UNSUPPORTED (DisconnectController);

  mBootServices.OpenProtocol = ShimOpenProtocol;
  SET_UNSUPPORTED (CloseProtocol);
  SET_UNSUPPORTED (OpenProtocolInformation);

  SET_UNSUPPORTED (ProtocolsPerHandle);
  mBootServices.LocateHandleBuffer = ShimLocateHandleBuffer;
  mBootServices.LocateProtocol     = ShimLocateProtocol;
  SET_UNSUPPORTED (InstallMultipleProtocolInterfaces);
  SET_UNSUPPORTED (UninstallMultipleProtocolInterfaces);

  SET_UNSUPPORTED (CalculateCrc32);

  mBootServices.CopyMem = ShimCopyMem;
  mBootServices.SetMem  = ShimSetMem;
  SET_UNSUPPORTED (CreateEventEx);

  // The configuration and recording protocols register themselves when
  // their owners come up.
  return ShimRegisterProtocol (&gEfiSimpleFileSystemProtocolGuid, &gShimFileSystem);
}
