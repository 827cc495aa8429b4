/** @file
  Texts made from whole records of the configuration protocol: the member
  list of a region and the report of a diagnostic test.
**/

#ifndef COMMON_RECORD_TEXT_H_
#define COMMON_RECORD_TEXT_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>
#include <common/NvmRecords.h>

/// Lines of a sub-test message that a diagnostic report shows.
#define DIAG_MAX_MESSAGE_LINES  255

/**
  Lists the member modules of a region, joined by ", ": each member's UID
  when UseUid is set (the last module record with the member's handle), else
  "0x%04x" of its handle. A member without a module record is named by its
  handle in either case. At most REGION_INFO_MAX_DIMMS members are read,
  whatever the record's count says.

  @param[in]  pRegion                 The region.
  @param[in]  pNvmDimmConfigProtocol  The configuration protocol; its module
                                      count and module records are read.
  @param[in]  UseUid                  TRUE to name members by UID.
  @param[out] ppDimmList              Receives the new text (empty for a
                                      region without members).

  @retval EFI_SUCCESS            *ppDimmList holds the list.
  @retval EFI_INVALID_PARAMETER  An argument is NULL.
  @retval EFI_OUT_OF_RESOURCES   Out of memory.
  @retval others                 The protocol's GetDimmCount or GetDimms failed.
  On failure *ppDimmList is unchanged.
**/
EFI_STATUS
ConvertRegionDimmIdsToDimmListStr (
  IN  const REGION_INFO        *pRegion,
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  BOOLEAN                  UseUid,
  OUT CHAR16                   **ppDimmList
  );

/**
  The report of one diagnostic test: with a test name the line
  "***** <name> = <state> *****" and the first line of the test's message,
  then per sub-test that ran its name and state and each line of its
  message as "Message.<n>" (at most DIAG_MAX_MESSAGE_LINES lines).

  Every text of the record is released and its pointer set to NULL, also
  when the report cannot be made; the record itself stays the caller's.

  @retval NULL    pResult is NULL, or out of memory.
  @retval others  The new text.
**/
CHAR16 *
DiagnosticResultToStr (
  IN OUT DIAG_TEST_RESULT  *pResult
  );

#endif // COMMON_RECORD_TEXT_H_
