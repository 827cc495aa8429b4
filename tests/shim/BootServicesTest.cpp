#include <Library/MemoryAllocationLib.h>
#include <shim/BootServices.h>
#include <shim/FileSystem.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

EFI_GUID  kTestGuid       = { 0x12345678, 0x1234, 0x5678, { 1, 2, 3, 4, 5, 6, 7, 8 } };
EFI_GUID  kDevicePathGuid = { 0x09576E91, 0x6D3F, 0x11D2, { 0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B } };

class BootServices : public ::testing::Test {
protected:
  void SetUp () override
  {
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
    ShimSetInstantClock (TRUE);
  }

  void TearDown () override
  {
    ShimSetInstantClock (FALSE);
  }

  EFI_EVENT NewTimer (EFI_TIMER_DELAY Type, UINT64 TriggerTime)
  {
    EFI_EVENT  Event = nullptr;

    EXPECT_EQ (gBootServices->CreateEvent (EVT_TIMER, TPL_CALLBACK, nullptr, nullptr, &Event), EFI_SUCCESS);
    EXPECT_EQ (gBootServices->SetTimer (Event, Type, TriggerTime), EFI_SUCCESS);
    return Event;
  }
};

}  // namespace

TEST_F (BootServices, EverySlotHoldsARoutine)
{
  const auto  *Slots = reinterpret_cast<VOID *const *>(
                         reinterpret_cast<const UINT8 *>(gBootServices) + sizeof (EFI_TABLE_HEADER));
  const UINTN  Count = (sizeof (EFI_BOOT_SERVICES) - sizeof (EFI_TABLE_HEADER)) / sizeof (VOID *);
  const UINTN  ReservedSlot = (OFFSET_OF (EFI_BOOT_SERVICES, Reserved) - sizeof (EFI_TABLE_HEADER)) / sizeof (VOID *);

  for (UINTN Index = 0; Index < Count; Index++) {
    if (Index != ReservedSlot) {
      EXPECT_NE (Slots[Index], nullptr) << "slot " << Index;
    }
  }

  EXPECT_EQ (gBootServices->Hdr.Signature, EFI_BOOT_SERVICES_SIGNATURE);
}

TEST_F (BootServices, UnservedSlotsAnswerUnsupported)
{
  EFI_BOOT_SERVICES  *Bs = gBootServices;
  EFI_HANDLE         Handle = nullptr;
  VOID               *Pointer = nullptr;
  UINTN              Size = 0;
  UINT64             Value = 0;
  UINT32             Word = 0;
  EFI_EVENT          Event = nullptr;

  const std::vector<std::function<EFI_STATUS ()>>  Calls = {
    [&] { return Bs->AllocatePages (AllocateAnyPages, EfiLoaderData, 1, &Value); },
    [&] { return Bs->FreePages (0, 1); },
    [&] { return Bs->GetMemoryMap (&Size, nullptr, &Size, &Size, &Word); },
    [&] { return Bs->AllocatePool (EfiLoaderData, 8, &Pointer); },
    [&] { return Bs->FreePool (nullptr); },
    [&] { return Bs->SignalEvent (nullptr); },
    [&] { return Bs->CheckEvent (nullptr); },
    [&] { return Bs->InstallProtocolInterface (&Handle, &kTestGuid, EFI_NATIVE_INTERFACE, nullptr); },
    [&] { return Bs->ReinstallProtocolInterface (nullptr, &kTestGuid, nullptr, nullptr); },
    [&] { return Bs->UninstallProtocolInterface (nullptr, &kTestGuid, nullptr); },
    [&] { return Bs->HandleProtocol (nullptr, &kTestGuid, &Pointer); },
    [&] { return Bs->RegisterProtocolNotify (&kTestGuid, nullptr, &Pointer); },
    [&] { return Bs->LocateHandle (ByProtocol, &kTestGuid, nullptr, &Size, &Handle); },
    [&] { return Bs->LocateDevicePath (&kTestGuid, nullptr, &Handle); },
    [&] { return Bs->InstallConfigurationTable (&kTestGuid, nullptr); },
    [&] { return Bs->LoadImage (FALSE, nullptr, nullptr, nullptr, 0, &Handle); },
    [&] { return Bs->StartImage (nullptr, &Size, nullptr); },
    [&] { return Bs->Exit (nullptr, EFI_SUCCESS, 0, nullptr); },
    [&] { return Bs->UnloadImage (nullptr); },
    [&] { return Bs->ExitBootServices (nullptr, 0); },
    [&] { return Bs->GetNextMonotonicCount (&Value); },
    [&] { return Bs->SetWatchdogTimer (0, 0, 0, nullptr); },
    [&] { return Bs->ConnectController (nullptr, nullptr, nullptr, TRUE); },
    [&] { return Bs->DisconnectController (nullptr, nullptr, nullptr); },
    [&] { return Bs->CloseProtocol (nullptr, &kTestGuid, nullptr, nullptr); },
    [&] { return Bs->OpenProtocolInformation (nullptr, &kTestGuid, nullptr, &Size); },
    [&] { return Bs->ProtocolsPerHandle (nullptr, nullptr, &Size); },
    [&] { return Bs->InstallMultipleProtocolInterfaces (&Handle, &kTestGuid, nullptr, nullptr); },
    [&] { return Bs->UninstallMultipleProtocolInterfaces (nullptr, &kTestGuid, nullptr, nullptr); },
    [&] { return Bs->CalculateCrc32 (nullptr, 0, &Word); },
    [&] { return Bs->CreateEventEx (EVT_TIMER, TPL_CALLBACK, nullptr, nullptr, nullptr, &Event); },
  };

  for (size_t Index = 0; Index < Calls.size (); Index++) {
    EXPECT_EQ (Calls[Index] (), EFI_UNSUPPORTED) << "call " << Index;
  }

  // The slots without a status do their plain work.
  EXPECT_EQ (Bs->RaiseTPL (TPL_NOTIFY), static_cast<EFI_TPL>(TPL_APPLICATION));
  Bs->RestoreTPL (TPL_APPLICATION);
  UINT8  Bytes[4] = { 1, 2, 3, 4 };
  UINT8  Copy[4]  = {};
  Bs->CopyMem (Copy, Bytes, sizeof (Copy));
  EXPECT_EQ (Copy[3], 4);
  Bs->SetMem (Copy, sizeof (Copy), 0xAB);
  EXPECT_EQ (Copy[0], 0xAB);
}

TEST_F (BootServices, RegisteredProtocolsAreFoundOnHandleOne)
{
  int  Instance = 0;
  int  Other    = 0;

  ASSERT_EQ (ShimRegisterProtocol (&kTestGuid, &Instance), EFI_SUCCESS);

  VOID  *Found = nullptr;
  EXPECT_EQ (gBootServices->OpenProtocol (nullptr, &kTestGuid, &Found, nullptr, nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ (Found, &Instance);
  Found = nullptr;
  EXPECT_EQ (gBootServices->LocateProtocol (&kTestGuid, nullptr, &Found), EFI_SUCCESS);
  EXPECT_EQ (Found, &Instance);

  UINTN       Count   = 0;
  EFI_HANDLE  *Handles = nullptr;
  ASSERT_EQ (gBootServices->LocateHandleBuffer (ByProtocol, &kTestGuid, nullptr, &Count, &Handles), EFI_SUCCESS);
  ASSERT_EQ (Count, 1u);
  EXPECT_EQ (Handles[0], SHIM_PROTOCOL_HANDLE);
  ReleasePool (Handles);

  // A second registration replaces the instance.
  ASSERT_EQ (ShimRegisterProtocol (&kTestGuid, &Other), EFI_SUCCESS);
  EXPECT_EQ (gBootServices->OpenProtocol (nullptr, &kTestGuid, &Found, nullptr, nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ (Found, &Other);

  ASSERT_EQ (ShimUnregisterProtocol (&kTestGuid), EFI_SUCCESS);
  EXPECT_EQ (gBootServices->OpenProtocol (nullptr, &kTestGuid, &Found, nullptr, nullptr, 0), EFI_PROTOCOL_ERROR);
  EXPECT_EQ (ShimUnregisterProtocol (&kTestGuid), EFI_NOT_FOUND);
}

TEST_F (BootServices, UnknownProtocolIsAProtocolError)
{
  VOID        *Found  = &Found;
  UINTN       Count   = 7;
  EFI_HANDLE  *Handles = nullptr;

  EXPECT_EQ (gBootServices->OpenProtocol (nullptr, &kDevicePathGuid, &Found, nullptr, nullptr, 0), EFI_PROTOCOL_ERROR);
  EXPECT_EQ (Found, &Found);
  EXPECT_EQ (gBootServices->LocateHandleBuffer (ByProtocol, &kDevicePathGuid, nullptr, &Count, &Handles),
             EFI_PROTOCOL_ERROR);
  EXPECT_EQ (Handles, nullptr);
  EXPECT_EQ (gBootServices->OpenProtocol (nullptr, nullptr, &Found, nullptr, nullptr, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gBootServices->OpenProtocol (nullptr, &kTestGuid, nullptr, nullptr, nullptr, 0), EFI_INVALID_PARAMETER);
}

TEST_F (BootServices, FileSystemIsServedFromTheStart)
{
  VOID  *Found = nullptr;

  ASSERT_EQ (gBootServices->OpenProtocol (nullptr, &gEfiSimpleFileSystemProtocolGuid, &Found, nullptr, nullptr, 0),
             EFI_SUCCESS);
  EXPECT_EQ (Found, &gShimFileSystem);
}

TEST_F (BootServices, RegistrationRefusesBadArgumentsAndAFullTable)
{
  int  Instance = 0;

  EXPECT_EQ (ShimRegisterProtocol (nullptr, &Instance), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ShimRegisterProtocol (&kTestGuid, nullptr), EFI_INVALID_PARAMETER);

  // The file system holds one entry already.
  std::vector<EFI_GUID>  Guids;
  for (UINT32 Index = 0; Index < SHIM_MAX_PROTOCOLS - 1; Index++) {
    Guids.push_back (EFI_GUID{ 0xABCD0000u + Index, 0, 0, {} });
  }

  for (const auto &Guid : Guids) {
    ASSERT_EQ (ShimRegisterProtocol (&Guid, &Instance), EFI_SUCCESS);
  }

  EXPECT_EQ (ShimRegisterProtocol (&kTestGuid, &Instance), EFI_OUT_OF_RESOURCES);
  // Replacing a registered one still works when full.
  EXPECT_EQ (ShimRegisterProtocol (&Guids[0], &Instance), EFI_SUCCESS);

  for (const auto &Guid : Guids) {
    EXPECT_EQ (ShimUnregisterProtocol (&Guid), EFI_SUCCESS);
  }
}

TEST_F (BootServices, CreateEventTakesOnlyPlainTimers)
{
  EFI_EVENT  Event = nullptr;

  EXPECT_EQ (gBootServices->CreateEvent (EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, nullptr, nullptr, &Event),
             EFI_UNSUPPORTED);
  EXPECT_EQ (gBootServices->CreateEvent (0, TPL_CALLBACK, nullptr, nullptr, &Event), EFI_UNSUPPORTED);
  EXPECT_EQ (Event, nullptr);
  EXPECT_EQ (gBootServices->CreateEvent (EVT_TIMER, TPL_CALLBACK, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gBootServices->SetTimer (nullptr, TimerRelative, 1), EFI_INVALID_PARAMETER);
}

TEST_F (BootServices, SetTimerArmsWholeSeconds)
{
  struct {
    UINT64  Trigger;
    UINT64  Seconds;
  } const Cases[] = {
    { 0, 1 }, { 5000000, 1 }, { 10000000, 1 }, { 25000000, 2 }, { 600000000, 60 },
  };

  for (const auto &Case : Cases) {
    EFI_EVENT  Event = NewTimer (TimerRelative, Case.Trigger);
    auto       *Timer = static_cast<SHIM_TIMER_EVENT *>(Event);

    EXPECT_EQ (Timer->Period, Case.Seconds) << Case.Trigger;
    EXPECT_EQ (Timer->Remaining, static_cast<INT64>(Case.Seconds)) << Case.Trigger;
    EXPECT_EQ (Timer->Type, static_cast<UINT32>(TimerRelative));
    gBootServices->CloseEvent (Event);
  }
}

TEST_F (BootServices, WaitForEventSleepsToTheFirstDueTimer)
{
  EFI_EVENT  Events[2] = { NewTimer (TimerPeriodic, 10000000), NewTimer (TimerRelative, 30000000) };
  UINTN      Index     = 99;

  for (int Round = 1; Round <= 3; Round++) {
    ASSERT_EQ (gBootServices->WaitForEvent (2, Events, &Index), EFI_SUCCESS);
    EXPECT_EQ (Index, 0u) << "round " << Round;
    EXPECT_EQ (ShimMonotonicMilliseconds (), static_cast<UINT64>(Round) * 1000);
  }

  // The relative timer came due with the third wait: returned at once.
  ASSERT_EQ (gBootServices->WaitForEvent (2, Events, &Index), EFI_SUCCESS);
  EXPECT_EQ (Index, 1u);
  EXPECT_EQ (ShimMonotonicMilliseconds (), 3000u);
  // It stays due.
  ASSERT_EQ (gBootServices->WaitForEvent (2, Events, &Index), EFI_SUCCESS);
  EXPECT_EQ (Index, 1u);

  EXPECT_EQ (gBootServices->WaitForEvent (0, Events, &Index), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gBootServices->WaitForEvent (2, Events, nullptr), EFI_INVALID_PARAMETER);

  gBootServices->CloseEvent (Events[0]);
  gBootServices->CloseEvent (Events[1]);
}

TEST_F (BootServices, StallSleepsWholeMillisecondsOfTheFullCount)
{
  struct {
    UINTN   Microseconds;
    UINT64  Milliseconds;
  } const Cases[] = {
    { 0, 0 },
    { 999, 0 },
    { 1000, 1 },
    { 250000, 250 },
    { 0x80000000ull, 2147483 },           // beyond a signed 32-bit count
    { 0x100000000ull + 5000, 4294972 },   // beyond the low 32 bits
  };

  for (const auto &Case : Cases) {
    ShimSetInstantClock (TRUE);
    EXPECT_EQ (gBootServices->Stall (Case.Microseconds), EFI_SUCCESS);
    EXPECT_EQ (ShimMonotonicMilliseconds (), Case.Milliseconds) << Case.Microseconds;
  }
}

TEST_F (BootServices, RealClockReallySleeps)
{
  ShimSetInstantClock (FALSE);
  const UINT64  Start = ShimMonotonicMilliseconds ();

  EXPECT_EQ (gBootServices->Stall (30000), EFI_SUCCESS);
  EXPECT_GE (ShimMonotonicMilliseconds () - Start, 29u);
}
