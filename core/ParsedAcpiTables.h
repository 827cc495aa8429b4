/** @file
  The in-memory records of the three platform tables, as the parsers build
  them: a copy of each table's first 40 bytes and, per sub-table kind, a
  counted array of pointers to copies of the sub-tables (each copy exactly
  its Length bytes, whose Length covers the kind's fixed part and counted
  entries). Arrays keep table order.

  Record definitions only, so that the raw table printers of the common
  services can read them without the module core's code.
**/

#ifndef CORE_PARSED_ACPI_TABLES_H_
#define CORE_PARSED_ACPI_TABLES_H_

#include <Base.h>
#include <core/NfitTables.h>
#include <core/PcatTables.h>
#include <core/PmttTables.h>

typedef struct {
  ACPI_TABLE_HEAD             *pFit;
  UINT32                      SpaRangeTblesNum;
  NFIT_SPA_RANGE              **ppSpaRangeTbles;
  UINT32                      NvDimmRegionMappingStructuresNum;
  NFIT_REGION_MAPPING         **ppNvDimmRegionMappingStructures;
  UINT32                      InterleaveTblesNum;
  NFIT_INTERLEAVE             **ppInterleaveTbles;
  UINT32                      SmbiosTblesNum;
  NFIT_SMBIOS                 **ppSmbiosTbles;
  UINT32                      ControlRegionTblesNum;
  NFIT_CONTROL_REGION         **ppControlRegionTbles;
  UINT32                      BWRegionTblesNum;
  NFIT_BW_REGION              **ppBWRegionTbles;
  UINT32                      FlushHintTblesNum;
  NFIT_FLUSH_HINT             **ppFlushHintTbles;
  UINT32                      PlatformCapabilitiesTblesNum;
  NFIT_PLATFORM_CAPABILITIES  **ppPlatformCapabilitiesTbles;
} PARSED_NFIT;

/// The arrays whose element layout the PCAT revision selects.
typedef union {
  /// Revisions 1 and 2.
  struct {
    PLATFORM_CAPABILITY_INFO           **ppPlatformCapabilityInfo;
    MEMORY_INTERLEAVE_CAPABILITY_INFO  **ppMemoryInterleaveCapabilityInfo;
    SOCKET_SKU_INFO_TABLE              **ppSocketSkuInfoTable;
  } Pcat2Tables;
  /// Revisions 0x11-0x13, 0x31 and 0x32.
  struct {
    PLATFORM_CAPABILITY_INFO3           **ppPlatformCapabilityInfo;
    MEMORY_INTERLEAVE_CAPABILITY_INFO3  **ppMemoryInterleaveCapabilityInfo;
    DIE_SKU_INFO_TABLE                  **ppDieSkuInfoTable;
  } Pcat3Tables;
} PCAT_VERSION_TABLES;

typedef struct {
  /// Its Header.Revision selects the member of pPcatVersion.
  ACPI_TABLE_HEAD                                   *pPlatformConfigAttr;
  PCAT_VERSION_TABLES                               pPcatVersion;
  UINT32                                            PlatformCapabilityInfoNum;
  UINT32                                            MemoryInterleaveCapabilityInfoNum;
  RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE  **ppRuntimeInterfaceValConfInput;
  UINT32                                            RuntimeInterfaceValConfInputNum;
  CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE      **ppConfigManagementAttributesInfo;
  UINT32                                            ConfigManagementAttributesInfoNum;
  /// Count of the socket or die SKU array.
  UINT32                                            SocketSkuInfoNum;
} PARSED_PCAT;

/// A parsed PMTT of revision 2.
typedef struct {
  ACPI_TABLE_HEAD       *pPmtt;
  UINT32                iMCsNumPerDie;
  UINT32                ChannelsNumPeriMC;
  UINT32                SocketsNum;
  PMTT_SOCKET           **ppSockets;
  UINT32                DiesNum;
  PMTT_VENDOR_ID_NODE   **ppDies;
  UINT32                iMCsNum;
  PMTT_IMC              **ppiMCs;
  UINT32                ChannelsNum;
  PMTT_VENDOR_ID_NODE   **ppChannels;
  UINT32                SlotsNum;
  PMTT_VENDOR_ID_NODE   **ppSlots;
  UINT32                DDRModulesNum;
  PMTT_MODULE_INFO      **ppDDRModules;
  UINT32                KOLVModulesNum;
  PMTT_MODULE_INFO      **ppKOLVModules;
} PARSED_PMTT;

/// The PCAT revision byte of a parsed PCAT.
inline UINT8
ParsedPcatRevision (
  IN const PARSED_PCAT  *pPcat
  )
{
  return (pPcat == NULL || pPcat->pPlatformConfigAttr == NULL) ? 0 : pPcat->pPlatformConfigAttr->Header.Revision;
}

#endif // CORE_PARSED_ACPI_TABLES_H_
