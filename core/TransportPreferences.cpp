/** @file
  The two preference switches by which the command line restricts the
  transport; each valid value is read once per process.
**/

#include <core/FwCmdTransport.h>
#include <shim/Preferences.h>

typedef struct {
  UINT8    Value;
  BOOLEAN  Valid;
} PREFERENCE_SWITCH;

static PREFERENCE_SWITCH  mDdrtProtocolDisabled = { 0, FALSE };
static PREFERENCE_SWITCH  mLargePayloadDisabled = { 0, FALSE };

// A missing key reads as FALSE; so does a value above 1, which stays
// uncached so that a corrected configuration is seen on the next call.
static BOOLEAN
ReadSwitch (
  IN     const CHAR16       *pKey,
  IN OUT PREFERENCE_SWITCH  *pSwitch
  )
{
  UINT8  Value;

  if (pSwitch->Valid) {
    return pSwitch->Value != 0;
  }
  Value = 0;
  if (EFI_ERROR (GetPreferenceInt (pKey, NULL, &Value, sizeof (Value)))) {
    return FALSE;
  }
  if (Value > 1) {
    return FALSE;
  }
  pSwitch->Value = Value;
  pSwitch->Valid = TRUE;
  return Value != 0;
}

BOOLEAN
ConfigIsDdrtProtocolDisabled (
  VOID
  )
{
  return ReadSwitch (u"DDRT_PROTOCOL_DISABLED", &mDdrtProtocolDisabled);
}

BOOLEAN
ConfigIsLargePayloadDisabled (
  VOID
  )
{
  return ReadSwitch (u"LARGE_PAYLOAD_DISABLED", &mLargePayloadDisabled);
}

VOID
ResetFwCmdPreferenceCaches (
  VOID
  )
{
  mDdrtProtocolDisabled = { 0, FALSE };
  mLargePayloadDisabled = { 0, FALSE };
}
