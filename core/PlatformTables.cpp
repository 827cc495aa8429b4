/** @file
  The platform tables of the running binding.
**/

#include <core/PlatformTables.h>

#include <core/AcpiParsing.h>

PLATFORM_TABLES  gPlatformTables = { NULL, NULL, NULL, FALSE };

VOID
FreePlatformTables (
  VOID
  )
{
  FreeParsedPcat (&gPlatformTables.pParsedPcat);
  FreeParsedNfit (&gPlatformTables.pParsedNfit);
  FreeParsedPmtt (&gPlatformTables.pParsedPmtt);
  gPlatformTables.IsMemoryModeAllowed = FALSE;
}
