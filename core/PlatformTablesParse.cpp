/** @file
  The parse of the platform tables at binding start: the three tables into
  their parsed forms and the memory-mode decision on the PMTT. Above the
  capability queries, which read what it fills.
**/

#include <core/AcpiParsing.h>

#include <core/PmttMemoryMode.h>
#include <shim/DebugLog.h>

// Parses the NFIT, then the PCAT, then the PMTT, and stops at the first failure; what was already
// parsed stays in the caller's pointers and is not released here. The memory-mode decision comes
// last because, for a revision 2 PMTT, it reads the parsed tables back from gPlatformTables
// instead of the output pointers. The output pointers must therefore be the addresses of that
// record's fields.
EFI_STATUS
ParseAcpiTables (
  IN  const VOID   *pNfit,
  IN  UINT32       NfitSize,
  IN  const VOID   *pPcat,
  IN  UINT32       PcatSize,
  IN  const VOID   *pPmtt OPTIONAL,
  IN  UINT32       PmttSize,
  OUT PARSED_NFIT  **ppFitHead,
  OUT PARSED_PCAT  **ppPcatHead,
  OUT PARSED_PMTT  **ppPmttHead,
  OUT BOOLEAN      *pIsMemoryModeAllowed
  )
{
  EFI_STATUS  ReturnCode;
  UINT8       PcatRevision;

  if (pNfit == NULL) {
    NVDIMM_ERR_NULL_ARG ("pNfit");
    return EFI_INVALID_PARAMETER;
  }

  if (pPcat == NULL) {
    NVDIMM_ERR_NULL_ARG ("pPcat");
    return EFI_INVALID_PARAMETER;
  }

  if (ppFitHead == NULL) {
    NVDIMM_ERR_NULL_ARG ("ppFitHead");
    return EFI_INVALID_PARAMETER;
  }

  if (ppPcatHead == NULL) {
    NVDIMM_ERR_NULL_ARG ("ppPcatHead");
    return EFI_INVALID_PARAMETER;
  }

  if (ppPmttHead == NULL) {
    NVDIMM_ERR_NULL_ARG ("ppPmttHead");
    return EFI_INVALID_PARAMETER;
  }

  if (pIsMemoryModeAllowed == NULL) {
    NVDIMM_ERR_NULL_ARG ("pIsMemoryModeAllowed");
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = ParseNfitTable (pNfit, NfitSize, ppFitHead);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("ParseNfitTable((VOID *)pNfit, ppFitHead)", ReturnCode);
    return ReturnCode;
  }

  ReturnCode = ParsePcatTable (pPcat, PcatSize, ppPcatHead);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("ParsePcatTable((VOID *)pPcat, ppPcatHead)", ReturnCode);
    return ReturnCode;
  }

  *pIsMemoryModeAllowed = TRUE;
  PcatRevision          = ParsedPcatRevision (*ppPcatHead);
  if (pPmtt == NULL) {
    // A missing PMTT is accepted only when IS_PCAT_REVISION_2 holds; *pIsMemoryModeAllowed then
    // keeps the TRUE set above. With another revision the same NULL is an error.
    if (IS_PCAT_REVISION_2 (PcatRevision)) {
      return EFI_SUCCESS;
    }

    NVDIMM_ERR_NULL_ARG ("pPMTT");
    return EFI_INVALID_PARAMETER;
  }

  // A revision 1 PMTT leaves no parsed form, so the decision below gets the raw table and its
  // size.
  ReturnCode = ParsePmttTable (pPmtt, PmttSize, ppPmttHead);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("ParsePmttTable((VOID *)pPMTT, ppPmttHead)", ReturnCode);
    return ReturnCode;
  }

  *pIsMemoryModeAllowed = CheckIsMemoryModeAllowed (pPmtt, PmttSize);
  return EFI_SUCCESS;
}
