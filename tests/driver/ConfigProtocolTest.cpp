// The configuration protocol's instance: its version word, its slots (each
// served one reaching its operation), the way the front ends find it, and
// the transport attributes it serves.

#include "DriverFixture.h"

#include "DriverTestText.h"

#include <common/ProtocolUtility.h>
#include <common/Sensors.h>
#include <core/FwCmdTransport.h>
#include <core/Namespace.h>
#include <core/SecurityState.h>
#include <core/TransportAttribs.h>
#include <driver/AcpiPcdOps.h>
#include <driver/CommandPolicyOps.h>
#include <driver/Diagnostics.h>
#include <driver/ErrorLogOps.h>
#include <driver/FwUpdateOps.h>
#include <driver/GoalFile.h>
#include <driver/GoalOps.h>
#include <driver/LongOpOps.h>
#include <driver/MemoryCapacity.h>
#include <driver/NamespaceOps.h>
#include <driver/PassThruOps.h>
#include <driver/PerformanceOps.h>
#include <driver/SecurityOps.h>
#include <driver/SensorOps.h>
#include <driver/TopologyOps.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using drivertest::DriverFixture;

// The tests check the global gNvmDimmConfigProtocol, through which front ends reach the driver.
// One reads the table as raw memory and looks for empty slots, and one calls the served slots and
// compares a status and a short text with what only the right operation would give. The others
// open the protocol by its GUID and check which transport attributes are taken or refused. The
// slot calls run in table order on one started platform, so a change made by one call is there for
// those after it.
class ConfigProtocolTest : public DriverFixture {};

// Shows only that no slot is null. A stub passes here too, which is why the next test calls the
// slots.
TEST_F (ConfigProtocolTest, EverySlotHoldsAnOperation) {
  const UINT8 *pTable = reinterpret_cast<const UINT8 *> (&gNvmDimmConfigProtocol);
  for (UINTN Slot = 0; Slot < NVMDIMM_CONFIG_PROTOCOL_SLOTS; ++Slot) {
    VOID *pOperation = nullptr;
    // The slots have different function types, so the loop copies pointer bytes from each offset
    // and does not go through member names. This relies on a slot being as wide as a VOID pointer.
    std::memcpy (&pOperation, pTable + NVMDIMM_CONFIG_SLOT_OFFSET (Slot), sizeof (pOperation));
    EXPECT_NE (pOperation, nullptr) << "slot " << Slot;
  }
}

// Each served slot called once through the table, with arguments that
// reach its operation. What the call answers is the operation's own: a slot
// holding the unsupported stub, or another operation of the same type (the
// two module counts, the two preference operations), answers otherwise;
// where a sibling is alike (the ACPI tables, the PMON read and set) the
// value tells them apart, and where an operation answers "unsupported" like
// the stub, its command status does.
TEST_F (ConfigProtocolTest, EveryServedSlotReachesItsOperation) {
  // Values that only module 0 has; its interface version knows FIPS mode.
  sim::Platform P = sim::DefaultPlatform ();
  // These values come back in the expected answers further down, such as 0x5A as the 90 in "2/90".
  // An answer taken from another module would not match.
  P.Modules[0].FisMajor           = 3;
  P.Modules[0].FisMinor           = 5;
  P.Modules[0].FipsMode           = 2;
  P.Modules[0].DdrtTrainingStatus = 3;
  P.Modules[0].PmonSetting        = 0x5A;
  P.Modules[0].PowerCycles        = 4321;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // A finished staging, set after binding start so that nothing it reads
  // consumes it.
  SimPlatform ().Modules[0].LongOp = sim::LongOperation{ true, 0x09, 0x00, 0, 0, 0 };
  sim::PlatformChanged ();
  // A reference to the live platform and not a copy, so the expected values come from the same
  // modules the driver is talking to.
  const sim::Platform &Started = SimPlatform ();
  const UINT16         First   = Started.Modules.at (0).PhysicalId;
  // Looking up a module that is not the first shows that GetDimm goes by the ID it is given.
  const UINT16         Sixth   = Started.Modules.at (5).PhysicalId;
  const std::string    Modules = std::to_string (Started.Modules.size ());

  // Shared by cases whose answer does not depend on a fresh status. Where an untouched status must
  // be told from a written one, the case makes its own.
  const drivertest::StatusPtr Status  = drivertest::NewStatus ();
  COMMAND_STATUS *const       pStatus = Status.get ();
  NVMDIMM_CONFIG_PROTOCOL    *pThis   = &gNvmDimmConfigProtocol;

  using Answer = std::pair<EFI_STATUS, std::string>;
  // A table's signature as text.
  const auto Signature = [] (const ACPI_TABLE_HEADER &Header) {
    // An ACPI signature has no terminating zero, so the length is taken from the field.
    return std::string (reinterpret_cast<const char *> (Header.Signature), sizeof (Header.Signature));
  };
  // The general status of a fresh command status after one call: the
  // unsupported stub leaves it untouched.
  const auto General = [] (const drivertest::StatusPtr &Fresh) { return std::to_string (Fresh->GeneralStatus); };
  // Call runs only in the loop at the end of the test, while Expected is worked out when the table
  // is built, before any slot is called. The lambdas capture by reference, so the locals above
  // must outlive the table.
  struct SlotCase {
    const char                *Slot;
    std::function<Answer ()>  Call;
    Answer                    Expected;
  };
  // The order matters. GetPMONRegisters expects the 0x5A that SetPMONRegisters then replaces,
  // GetNamespaces expects that CreateNamespace before it made nothing, and the transport chosen by
  // SetFisTransportAttributes stays in force for the cases that follow it.
  const SlotCase Cases[] = {
    { "GetDimmCount", [&] {
        UINT32 Count = 0;
        EFI_STATUS Status = pThis->GetDimmCount (pThis, &Count);
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_SUCCESS, Modules } },
    { "GetDimms", [&] {
        // The buffer and the count passed with it both cover every module. The first record is
        // expected to be module 0, so the list has to start in platform order.
        std::vector<DIMM_INFO> Infos (Started.Modules.size ());
        EFI_STATUS Status = pThis->GetDimms (pThis, static_cast<UINT32> (Infos.size ()), DIMM_INFO_CATEGORY_NONE,
                                             Infos.data ());
        return Answer{ Status, std::to_string (Infos[0].DimmID) };
      }, { EFI_SUCCESS, std::to_string (First) } },
    { "GetDimm", [&] {
        DIMM_INFO Info{};
        EFI_STATUS Status = pThis->GetDimm (pThis, Sixth, DIMM_INFO_CATEGORY_NONE, &Info);
        return Answer{ Status, std::to_string (Info.DimmID) };
      }, { EFI_SUCCESS, std::to_string (Sixth) } },
    { "GetPMONRegisters", [&] {
        UINT8 Block[PMON_REGISTERS_SIZE] = {};
        EFI_STATUS Status = pThis->GetPMONRegisters (pThis, First, 2, Block);
        // The simulated block starts with the selector and the setting.
        return Answer{ Status, std::to_string (Block[0]) + "/" + std::to_string (Block[1]) };
      }, { EFI_SUCCESS, "2/90" } },
    { "SetPMONRegisters", [&] {
        EFI_STATUS Status = pThis->SetPMONRegisters (pThis, First, 0x33);
        // Reads the setting back from the simulated module and not through the protocol, so the
        // write itself is checked: 0x33 is 51.
        return Answer{ Status, std::to_string (SimModule (First)->PmonSetting) };
      }, { EFI_SUCCESS, "51" } },
    { "GetUninitializedDimmCount", [&] {
        // The expected count is 0, so it starts at 99; otherwise a call that wrote nothing would
        // pass.
        UINT32 Count = 99;
        EFI_STATUS Status = pThis->GetUninitializedDimmCount (pThis, &Count);
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_SUCCESS, "0" } },
    { "GetUninitializedDimms", [&] {
        // Every module works: no record is the whole list.
        DIMM_INFO Info{};
        return Answer{ pThis->GetUninitializedDimms (pThis, 0, &Info), "" };
      }, { EFI_SUCCESS, "" } },
    { "GetSockets", [&] {
        UINT32           Count    = 0;
        SOCKET_SKU_INFO *pSockets = nullptr;
        EFI_STATUS Status = pThis->GetSockets (pThis, &Count, &pSockets);
        std::string Ids;
        // The null check keeps a failed call from being read as an array. The IDs are collected
        // before the array is released.
        for (UINT32 Index = 0; pSockets != nullptr && Index < Count; ++Index) {
          Ids += (Index == 0 ? "" : ",") + std::to_string (pSockets[Index].SocketId);
        }
        ReleasePool (pSockets);
        return Answer{ Status, Ids };
      }, { EFI_SUCCESS, "0,1" } },
    { "InvalidParameterStub", [&] {
        // This slot takes no arguments, not even the protocol, and answers with a fixed status.
        return Answer{ pThis->InvalidParameterStub (), "" };
      }, { EFI_INVALID_PARAMETER, "" } },
    { "GetAcpiNFit", [&] {
        // The parsed table is only looked at and not released, unlike the PMTT copy below. Both
        // pointer levels are checked, so a failed call gives an empty text and the test can go on
        // to the next slot.
        PARSED_NFIT *pNfit = nullptr;
        EFI_STATUS Status = pThis->GetAcpiNFit (pThis, &pNfit);
        return Answer{ Status, pNfit == nullptr || pNfit->pFit == nullptr ? "" : Signature (pNfit->pFit->Header) };
      }, { EFI_SUCCESS, "NFIT" } },
    { "GetAcpiPcat", [&] {
        PARSED_PCAT *pPcat = nullptr;
        EFI_STATUS Status = pThis->GetAcpiPcat (pThis, &pPcat);
        return Answer{ Status, pPcat == nullptr || pPcat->pPlatformConfigAttr == nullptr
                                 ? "" : Signature (pPcat->pPlatformConfigAttr->Header) };
      }, { EFI_SUCCESS, "PCAT" } },
    { "GetAcpiPMTT", [&] {
        // A copy of its own for the caller.
        ACPI_TABLE_HEADER *pPmtt = nullptr;
        EFI_STATUS Status = pThis->GetAcpiPMTT (pThis, &pPmtt);
        const std::string Text = pPmtt == nullptr ? "" : Signature (*pPmtt);
        ReleasePool (pPmtt);
        return Answer{ Status, Text };
      }, { EFI_SUCCESS, "PMTT" } },
    { "GetPcd", [&] {
        // A target that names neither area: the entry without reading anything.
        UINT16         Ids[]  = { First };
        DIMM_PCD_INFO *pInfo  = nullptr;
        UINT32         Count  = 0;
        EFI_STATUS Status = pThis->GetPcd (pThis, 0xFF, Ids, 1, &pInfo, &Count, pStatus);
        // Read before the array is freed. Both area pointers must be null, which shows that the
        // record holds no configuration data and no label area.
        const bool HandleOnly = pInfo != nullptr && pInfo[0].pConfigData == nullptr && pInfo[0].pLsa == nullptr;
        FreeDimmPcdInfoArray (pInfo, Count);
        return Answer{ Status, std::to_string (Count) + (HandleOnly ? " handle only" : " more") };
      }, { EFI_SUCCESS, "1 handle only" } },
    { "GetSecurityState", [&] {
        UINT16 Ids[] = { First };
        // The preset differs from the expected code, so a call that leaves it alone is noticed.
        UINT8  Code  = 0xFF;
        EFI_STATUS Status = pThis->GetSecurityState (pThis, Ids, 1, &Code, pStatus);
        return Answer{ Status, std::to_string (Code) };
      }, { EFI_SUCCESS, std::to_string (SECURITY_STATE_DISABLED) } },
    { "SetSecurityState", [&] {
        // Unsupported like the stub, but it says so in the command status.
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT16 Ids[] = { First };
        EFI_STATUS Status = pThis->SetSecurityState (pThis, Ids, 1, SECURITY_OPERATION_FREEZE_DEVICE, nullptr, nullptr,
                                                     Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_UNSUPPORTED, std::to_string (NVM_ERR_UNSUPPORTED) } },
    { "UpdateFw", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT16 Ids[] = { First };
        // The path must not exist below the working directory. The missing file then ends the
        // call, and the status names that reason.
        EFI_STATUS Status = pThis->UpdateFw (pThis, Ids, 1, u"no-such-directory/no-such-image.bin", nullptr, FALSE, FALSE,
                                             FALSE, FALSE, nullptr, Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_ABORTED, std::to_string (NVM_ERR_FILE_NOT_FOUND) } },
    { "GetRegionCount", [&] {
        UINT32 Count = 0;
        EFI_STATUS Status = pThis->GetRegionCount (pThis, FALSE, &Count);
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_SUCCESS, "2" } },  // one interleaved region per socket
    { "GetRegions", [&] {
        // Room for exactly the two regions GetRegionCount reports. Region IDs start at 1, so ID 2
        // in the next case is the second region and not an index.
        REGION_INFO Regions[2] = {};
        EFI_STATUS Status = pThis->GetRegions (pThis, 2, FALSE, Regions, pStatus);
        return Answer{ Status, std::to_string (Regions[0].RegionId) + "," + std::to_string (Regions[1].RegionId) };
      }, { EFI_SUCCESS, "1,2" } },
    { "GetRegion", [&] {
        REGION_INFO Region{};
        EFI_STATUS Status = pThis->GetRegion (pThis, 2, &Region, pStatus);
        return Answer{ Status, std::to_string (Region.RegionId) };
      }, { EFI_SUCCESS, "2" } },
    { "GetMemoryResourcesInfo", [&] {
        MEMORY_RESOURCES_INFO Info{};
        EFI_STATUS Status = pThis->GetMemoryResourcesInfo (pThis, &Info);
        // The expected total is module 0's raw capacity times the number of modules, which holds
        // only while all modules of the platform have the same size.
        return Answer{ Status, std::to_string (Info.RawCapacity) };
      }, { EFI_SUCCESS, std::to_string (Started.Modules.size () * Started.Modules.at (0).RawCapacity) } },
    { "GetDimmsPerformanceData", [&] {
        UINT32                 Count    = 0;
        DIMM_PERFORMANCE_DATA *pRecords = nullptr;
        EFI_STATUS Status = pThis->GetDimmsPerformanceData (pThis, &Count, &pRecords);
        ReleasePool (pRecords);
        // Only the number of records is compared, so the array can be released first.
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_SUCCESS, Modules } },
    { "GetSystemCapabilitiesInfo", [&] {
        // The missing output argument is enough here: the operation calls it an invalid parameter,
        // where the unsupported stub would answer otherwise.
        return Answer{ pThis->GetSystemCapabilitiesInfo (pThis, nullptr), "" };
      }, { EFI_INVALID_PARAMETER, "" } },
    { "GetDriverApiVersion", [&] {
        CHAR16 Version[NVMDIMM_DRIVER_API_VERSION_LENGTH] = {};
        EFI_STATUS Status = pThis->GetDriverApiVersion (pThis, Version);
        return Answer{ Status, drivertest::Narrow (Version) };
      }, { EFI_SUCCESS, Started.Topo.DriverVersion } },
    { "GetAlarmThresholds", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        INT16 Threshold = 0;
        UINT8 Enabled   = 0;
        // EFI_INVALID_PARAMETER alone could have many causes. The command status pins it down: the
        // operation looked for module 0x7777 and did not find it.
        EFI_STATUS Status = pThis->GetAlarmThresholds (pThis, 0x7777, SENSOR_TYPE_MEDIA_TEMPERATURE, &Threshold, &Enabled,
                                                       Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_INVALID_PARAMETER, std::to_string (NVM_ERR_DIMM_NOT_FOUND) } },
    { "SetAlarmThresholds", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT16 Ids[] = { First };
        // The module is valid and the sensor type 0x7F is not, so the status must name the sensor.
        // No threshold of the shared platform is meant to change.
        EFI_STATUS Status = pThis->SetAlarmThresholds (pThis, Ids, 1, 0x7F, 50, 1, Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_INVALID_PARAMETER, std::to_string (NVM_ERR_INVALID_SENSOR) } },
    { "GetSmartAndHealth", [&] {
        SMART_AND_HEALTH_INFO Health{};
        EFI_STATUS Status = pThis->GetSmartAndHealth (pThis, First, &Health);
        return Answer{ Status, std::to_string (Health.PowerCycles) };
      }, { EFI_SUCCESS, "4321" } },
    { "GetGoalConfigs", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT16         Ids[] = { First };
        DIMM_GOAL_INFO Goal{};
        // Preset to 9 because the right answer is 0: no goal has been made for this module.
        UINT32         Count = 9;
        EFI_STATUS Status = pThis->GetGoalConfigs (pThis, Ids, 1, nullptr, 0, 1, &Goal, &Count, Fresh.get ());
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_SUCCESS, "0" } },
    { "GetActualRegionsGoalCapacities", [&] {
        // One module alone, not interleaved: all of its 128 GiB as App Direct.
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT16         Ids[]    = { First };
        DIMM_GOAL_INFO Goal{};
        UINT32         Count    = 0;
        UINT32         Volatile = 0;
        EFI_STATUS Status = pThis->GetActualRegionsGoalCapacities (pThis, Ids, 1, nullptr, 0, 2, &Volatile, 0, 0, &Goal,
                                                                   &Count, nullptr, nullptr, Fresh.get ());
        // Sizes are in bytes, and shifting right by 30 gives GiB: 137438953472 >> 30 is 128. The
        // leading 1 is the number of goal records, for the one module asked about.
        return Answer{ Status, std::to_string (Count) + " " + std::to_string (Goal.AppDirectSize[0] >> 30) };
      }, { EFI_SUCCESS, "1 128" } },
    { "CreateGoalConfig", [&] {
        // An unknown reserve option is refused after the target checks, without a status.
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT16 Ids[] = { First };
        EFI_STATUS Status = pThis->CreateGoalConfig (pThis, TRUE, Ids, 1, nullptr, 0, 2, 0, 0, 1, 1, 2, nullptr,
                                                     Fresh.get ());
        // The status expected here is the one a new command status starts with, which shows that
        // the call returned without setting it.
        return Answer{ Status, General (Fresh) };
      }, { EFI_INVALID_PARAMETER, std::to_string (NVM_ERR_COMMAND_NOT_RUN) } },
    { "DeleteGoalConfig", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT16 Ids[] = { First };
        // Nothing to remove: the module says so, the call succeeds.
        EFI_STATUS Status = pThis->DeleteGoalConfig (pThis, Ids, 1, nullptr, 0, Fresh.get ());
        // The reason is kept per module, so it is looked up by device handle and not in the
        // general status, which stays 0. The empty check below is needed because back () on an
        // empty vector is undefined.
        const std::vector<int> Codes = drivertest::Codes (Fresh.get (), DeviceHandleOf (Started.Modules.at (0)));
        return Answer{ Status, General (Fresh) + "/" + (Codes.empty () ? "" : std::to_string (Codes.back ())) };
      }, { EFI_SUCCESS, "0/" + std::to_string (NVM_ERR_NO_GOAL_ON_DIMM) } },
    { "DumpGoalConfig", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        const std::string Path = (std::filesystem::temp_directory_path () / "dump-goal-slot.csv").string ();
        // Widens the path one character at a time, which is right as long as the temporary
        // directory has a plain ASCII path.
        const std::u16string Wide (Path.begin (), Path.end ());
        EFI_STATUS Status = pThis->DumpGoalConfig (pThis, Wide.c_str (), nullptr, Fresh.get ());
        std::string Line;
        {
          // The inner block closes the file before it is removed, since some platforms do not
          // delete a file that is still open.
          std::ifstream File (Path, std::ios::binary);
          std::getline (File, Line);
        }
        std::filesystem::remove (Path);
        // The 20 characters are exactly "#SocketID,DimmHandle", the first two column names. The
        // rest of the header line is not compared.
        return Answer{ Status, Line.substr (0, 20) };
      }, { EFI_SUCCESS, "#SocketID,DimmHandle" } },
    { "LoadGoalConfig", [&] {
        // A file of its header only: the target has no line.
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT16 Ids[] = { First };
        EFI_STATUS Status = pThis->LoadGoalConfig (pThis, Ids, 1, nullptr, 0, "#header\r\n", Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_ABORTED, std::to_string (NVM_ERR_INVALID_FILE) } },
    { "StartDiagnostic", [&] {
        // No test bit: refused, with an empty record handed out all the same.
        DIAG_TEST_RESULT *pResult = nullptr;
        EFI_STATUS Status = pThis->StartDiagnostic (pThis, nullptr, 0, 0x10, 0, &pResult);
        // The text is taken before the record is freed, because the pointer must not be read for
        // its record afterwards.
        const std::string Text = pResult == nullptr ? "no record" : "record";
        FreeDiagnosticResult (&pResult);
        return Answer{ Status, Text };
      }, { EFI_INVALID_PARAMETER, "record" } },
    { "CreateNamespace", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT64 Capacity = 0;
        UINT16 Id       = 0;
        // The refusal over the block size matters to the next case too, which expects an empty
        // list.
        EFI_STATUS Status = pThis->CreateNamespace (pThis, 1, APPDIRECT_NAMESPACE + 1, 1, 1024, nullptr,
                                                    NAMESPACE_INFO_MODE_NONE, FALSE, &Capacity, &Id, Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_INVALID_PARAMETER, std::to_string (NVM_ERR_UNSUPPORTED_BLOCK_SIZE) } },
    { "GetNamespaces", [&] {
        LIST_ENTRY List;
        // The head must be linked to itself before the call, or IsListEmpty would read unset
        // pointers if nothing was added.
        InitListHead (&List);
        UINT32 Count = 99;
        EFI_STATUS Status = pThis->GetNamespaces (pThis, &List, &Count, pStatus);
        return Answer{ Status, std::to_string (Count) + (IsListEmpty (&List) ? " listed none" : " listed some") };
      }, { EFI_SUCCESS, "0 listed none" } },  // none made yet
    { "DeleteNamespace", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        // No namespace has been made, so the ID matches nothing. The answer is EFI_NOT_FOUND, and
        // the command status gives the reason.
        EFI_STATUS Status = pThis->DeleteNamespace (pThis, TRUE, 0x0101, Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_NOT_FOUND, std::to_string (NVM_ERR_NAMESPACE_DOES_NOT_EXIST) } },
    { "GetErrorLog", [&] {
        // No room for the entries: the count comes back as none.
        UINT16 Ids[] = { First };
        // Starts at 5 so that the expected 0 has to be written by the call, even though it fails.
        UINT32 Count = 5;
        EFI_STATUS Status = pThis->GetErrorLog (pThis, Ids, 1, 0, 1, 0, &Count, nullptr, pStatus);
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_INVALID_PARAMETER, "0" } },
    { "GetFwDebugLog", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        VOID  *pBuffer = nullptr;
        UINT64 Size    = 0;
        EFI_STATUS Status = pThis->GetFwDebugLog (pThis, 0x7777, 0, 0, &pBuffer, &Size, Fresh.get ());
        ReleasePool (pBuffer);
        return Answer{ Status, General (Fresh) };
      }, { EFI_INVALID_PARAMETER, std::to_string (NVM_ERR_DIMM_NOT_FOUND) } },
    { "SetOptionalConfigurationDataPolicy", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        INT32 Constant = 0;
        EFI_STATUS Status = pThis->SetOptionalConfigurationDataPolicy (pThis, nullptr, 1, 0, &Constant, Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_INVALID_PARAMETER, std::to_string (NVM_ERR_INVALID_PARAMETER) } },
    { "RetrieveDimmRegisters", [&] {
        UINT64 Bsr = 0;
        // The second output is left out: a null there is accepted, and the register value still
        // comes back.
        EFI_STATUS Status = pThis->RetrieveDimmRegisters (pThis, First, &Bsr, nullptr, pStatus);
        return Answer{ Status, std::to_string (Bsr) };
      }, { EFI_SUCCESS, std::to_string (Started.Modules.at (0).Bsr) } },
    { "GetSystemTopology", [&] {
        // Without a place for the count it answers a device error.
        TOPOLOGY_DIMM_INFO *pRecords = nullptr;
        return Answer{ pThis->GetSystemTopology (pThis, &pRecords, nullptr), "" };
      }, { EFI_DEVICE_ERROR, "" } },
    { "GetARSStatus", [&] {
        return Answer{ pThis->GetARSStatus (pThis, nullptr), "" };
      }, { EFI_INVALID_PARAMETER, "" } },
    { "GetDriverPreferences", [&] {
        // None of the expected values is 9, so each of the three fields has to be filled in by the
        // call.
        DRIVER_PREFERENCES Preferences = { 9, 9, 9 };
        EFI_STATUS Status = pThis->GetDriverPreferences (pThis, &Preferences, pStatus);
        return Answer{ Status, std::to_string (Preferences.ImcInterleaving) + "/" +
                                 std::to_string (Preferences.ChannelInterleaving) + "/" +
                                 std::to_string (Preferences.PreferencesLoaded) };
      }, { EFI_SUCCESS, "0/0/1" } },  // the built-in configuration: both left to the platform
    { "SetDriverPreferences", [&] {
        // One size left to the platform is refused before anything is stored.
        DRIVER_PREFERENCES Preferences = { 0x40, 0, 0 };
        EFI_STATUS Status = pThis->SetDriverPreferences (pThis, &Preferences, pStatus);
        // Reads the shared status, which earlier cases have used as well, right after the call.
        return Answer{ Status, std::to_string (pStatus->GeneralStatus) };
      }, { EFI_INVALID_PARAMETER, std::to_string (NVM_ERR_INVALID_PARAMETER) } },
    { "FormatDimms", [&] {
        // Unsupported like the stub, but it says so in the command status.
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        UINT16 Ids[] = { First };
        EFI_STATUS Status = pThis->FormatDimms (pThis, Ids, 1, TRUE, Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_UNSUPPORTED, std::to_string (NVM_ERR_UNSUPPORTED) } },
    { "GetDdrtIoInitInfo", [&] {
        UINT8 Training = 0;
        EFI_STATUS Status = pThis->GetDdrtIoInitInfo (pThis, First, &Training);
        return Answer{ Status, std::to_string (Training) };
      }, { EFI_SUCCESS, "3" } },
    { "GetLongOpStatus", [&] {
        UINT8      Opcode    = 0;
        // The presets differ from the expected answer: 0xAA because subopcode 0 is right, and
        // EFI_ALREADY_STARTED because the finished operation reports success. Module 0's finished
        // 09:00 operation then reads 9/0/100 and success. The null argument is an output the
        // caller may leave out.
        UINT8      SubOpcode = 0xAA;
        UINT16     Percent   = 0;
        EFI_STATUS Result    = EFI_ALREADY_STARTED;
        EFI_STATUS Status = pThis->GetLongOpStatus (pThis, First, &Opcode, &SubOpcode, &Percent, nullptr, &Result);
        return Answer{ Status, std::to_string (Opcode) + "/" + std::to_string (SubOpcode) + "/" +
                                 std::to_string (Percent) + "/" + std::to_string (Result) };
      }, { EFI_SUCCESS, "9/0/100/" + std::to_string (EFI_SUCCESS) } },
    { "InjectError", [&] {
        const drivertest::StatusPtr Fresh = drivertest::NewStatus ();
        EFI_STATUS Status = pThis->InjectError (pThis, nullptr, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, Fresh.get ());
        return Answer{ Status, General (Fresh) };
      }, { EFI_INVALID_PARAMETER, std::to_string (NVM_ERR_INVALID_PARAMETER) } },
    { "GetBSRAndBootStatusBitMask", [&] {
        UINT64 Bsr = 0;
        EFI_STATUS Status = pThis->GetBSRAndBootStatusBitMask (pThis, First, &Bsr, nullptr);
        return Answer{ Status, std::to_string (Bsr) };
      }, { EFI_SUCCESS, std::to_string (Started.Modules.at (0).Bsr) } },
    { "PassThruCommand", [&] {
        return Answer{ pThis->PassThruCommand (nullptr, PT_TIMEOUT_INTERVAL), "" };
      }, { EFI_INVALID_PARAMETER, "" } },
    { "ModifyPcdConfig", [&] {
        // No configuration named.
        return Answer{ pThis->ModifyPcdConfig (pThis, nullptr, 0, 0, pStatus), "" };
      }, { EFI_INVALID_PARAMETER, "" } },
    { "GetFisTransportAttributes", [&] {
        // Written straight to the global, so the answer cannot come from
        // SetFisTransportAttributes. The local 9/9 shows that the call filled in both fields.
        gTransportAttribs = { FisTransportSmbus, FisPayloadLarge };
        FIS_TRANSPORT_ATTRIBS Attribs = { 9, 9 };
        EFI_STATUS Status = pThis->GetFisTransportAttributes (pThis, &Attribs);
        return Answer{ Status, std::to_string (Attribs.Protocol) + "/" + std::to_string (Attribs.PayloadSize) };
      }, { EFI_SUCCESS, std::to_string (FisTransportSmbus) + "/" + std::to_string (FisPayloadLarge) } },
    { "SetFisTransportAttributes", [&] {
        // Starts from values that differ from the new ones in both fields, then reads the global
        // directly. Each of the two operations is thus checked against the driver's state and not
        // against the other.
        gTransportAttribs = { FisTransportSmbus, FisPayloadLarge };
        EFI_STATUS Status = pThis->SetFisTransportAttributes (pThis, { FisTransportDdrt, FisPayloadSmall });
        return Answer{ Status, std::to_string (gTransportAttribs.Protocol) + "/" +
                                 std::to_string (gTransportAttribs.PayloadSize) };
      }, { EFI_SUCCESS, std::to_string (FisTransportDdrt) + "/" + std::to_string (FisPayloadSmall) } },
    { "GetCommandAccessPolicy", [&] {
        UINT32 Count = 0;
        EFI_STATUS Status = pThis->GetCommandAccessPolicy (pThis, First, &Count, nullptr);
        // Only the count is asked for, with no buffer. It matches the simulated policy as long as
        // that keeps one entry for each command the driver asks about at this interface version.
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_SUCCESS, std::to_string (Started.Modules.at (0).AccessPolicy.size ()) } },
    { "GetCommandEffectLog", [&] {
        UINT64 *pEntries = nullptr;
        UINT32  Count    = 0;
        EFI_STATUS Status = pThis->GetCommandEffectLog (pThis, First, &pEntries, &Count);
        ReleasePool (pEntries);
        // The simulated log is longer than one small answer.
        return Answer{ Status, Count > 32 ? "long" : "short" };
      }, { EFI_SUCCESS, "long" } },
    { "GetFIPSMode", [&] {
        PT_OUTPUT_PAYLOAD_FIPS_MODE Fips{};
        EFI_STATUS Status = pThis->GetFIPSMode (pThis, First, &Fips, pStatus);
        return Answer{ Status, std::to_string (Fips.FipsMode) };
      }, { EFI_SUCCESS, "2" } },
  };
  for (const SlotCase &C : Cases) {
    // EXPECT and not ASSERT, so one wrong slot does not hide the ones after it. The pair compares
    // status and text together, and the slot name says which case failed.
    EXPECT_EQ (C.Call (), C.Expected) << C.Slot;
  }
}

TEST_F (ConfigProtocolTest, FrontEndsOpenItByItsGuid) {
  EXPECT_EQ (gNvmDimmConfigProtocol.Version, (UINT32)NVMDIMM_CONFIG_PROTOCOL_VERSION);
  NVMDIMM_CONFIG_PROTOCOL *pOpened = nullptr;
  ASSERT_EQ (OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pOpened, NULL), EFI_SUCCESS);
  // Compares addresses: front ends get the global instance itself and not a copy, so attributes
  // they set through it act on the same driver.
  EXPECT_EQ (pOpened, &gNvmDimmConfigProtocol);
  // The check front ends can make on what they opened; it has to accept the version word the
  // instance carries.
  EXPECT_EQ (CheckConfigProtocolVersion (pOpened), EFI_SUCCESS);
}

TEST_F (ConfigProtocolTest, TransportAttributesThroughTheTable) {
  NVMDIMM_CONFIG_PROTOCOL *pThis   = &gNvmDimmConfigProtocol;
  FIS_TRANSPORT_ATTRIBS    Attribs = { 9, 9 };
  // Gives the refusals below known values to be compared with, whatever the attributes were
  // before.
  ASSERT_EQ (pThis->SetFisTransportAttributes (pThis, { FisTransportDdrt, FisPayloadSmall }), EFI_SUCCESS);

  // Above 2 is refused, the top bit included (no negative number sneaks
  // through), and the attributes stay as they were.
  const FIS_TRANSPORT_ATTRIBS Refused[] = {
    { 3, 0 }, { 0, 3 }, { 0x80000000u, 0 }, { 0, 0x80000000u }, { 0xFFFFFFFFu, 0xFFFFFFFFu },
  };
  // The first four pairs are wrong in one field only, the last in both. A bad field must block the
  // whole pair, so the good field next to it is not stored either.
  for (const FIS_TRANSPORT_ATTRIBS &Bad : Refused) {
    EXPECT_EQ (pThis->SetFisTransportAttributes (pThis, Bad), EFI_INVALID_PARAMETER) << Bad.Protocol;
    // ASSERT, because after a failed read Attribs would still hold the values of the round before
    // and the comparisons would mean nothing.
    ASSERT_EQ (pThis->GetFisTransportAttributes (pThis, &Attribs), EFI_SUCCESS);
    EXPECT_EQ (Attribs.Protocol, FisTransportDdrt);
    EXPECT_EQ (Attribs.PayloadSize, FisPayloadSmall);
  }

  // SMBus with the large payload is the command line's to refuse.
  EXPECT_EQ (pThis->SetFisTransportAttributes (pThis, { FisTransportSmbus, FisPayloadLarge }), EFI_SUCCESS);
  // Reads the pair back to show that it was stored as given, with neither field adjusted to suit
  // the other.
  ASSERT_EQ (pThis->GetFisTransportAttributes (pThis, &Attribs), EFI_SUCCESS);
  EXPECT_EQ (Attribs.Protocol, FisTransportSmbus);
  EXPECT_EQ (Attribs.PayloadSize, FisPayloadLarge);
}

}  // namespace
