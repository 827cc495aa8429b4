/** @file
  The preference functions: typed reads and writes of the loaded
  configuration dictionary. They stand in for the UEFI variable services;
  the vendor GUID argument is accepted and ignored.

  CHAR16 keys are narrowed into 256 bytes; a longer key is refused.
**/

#ifndef SHIM_PREFERENCES_H_
#define SHIM_PREFERENCES_H_

#include <Base.h>

/// Bytes of a narrowed key or value, terminator included.
#define PREFERENCE_TEXT_SIZE  256

/**
  Reads a preference as an integer of Size bytes.

  @param[in]  pKey    The key.
  @param[in]  pGuid   Ignored.
  @param[out] pValue  Receives the value in Size bytes.
  @param[in]  Size    1, 2 or 4.

  @retval EFI_SUCCESS            Stored.
  @retval EFI_NOT_FOUND          No configuration loaded, the key is absent, its
                                 value is not a number or is -1, or Size is another.
  @retval EFI_INVALID_PARAMETER  pKey or pValue is NULL.
  @retval EFI_BUFFER_TOO_SMALL   The key is longer than 255 characters.
**/
EFI_STATUS
GetPreferenceInt (
  IN  const CHAR16    *pKey,
  IN  const EFI_GUID  *pGuid OPTIONAL,
  OUT VOID            *pValue,
  IN  UINT64          Size
  );

/// GetPreferenceInt with an ASCII key.
EFI_STATUS
GetPreferenceIntAscii (
  IN  const CHAR8     *pKey,
  IN  const EFI_GUID  *pGuid OPTIONAL,
  OUT VOID            *pValue,
  IN  UINT64          Size
  );

/**
  Reads a preference as text.

  @param[in]  pKey     The key.
  @param[in]  pGuid    Ignored.
  @param[out] pBuffer  Receives the value, widened.
  @param[in]  Size     Size of pBuffer in characters.

  @retval EFI_SUCCESS            Stored.
  @retval EFI_INVALID_PARAMETER  pKey or pBuffer is NULL, or Size is 0.
  @retval EFI_NOT_FOUND          No configuration loaded, or the key is absent.
  @retval EFI_BUFFER_TOO_SMALL   The key is too long, or the value does not fit.
**/
EFI_STATUS
GetPreferenceString (
  IN  const CHAR16    *pKey,
  IN  const EFI_GUID  *pGuid OPTIONAL,
  OUT CHAR16          *pBuffer,
  IN  UINT64          Size
  );

/**
  Stores an integer preference as decimal text. Only an existing key is
  changed.

  @param[in] pKey    The key.
  @param[in] pGuid   Ignored.
  @param[in] pValue  Unsigned 8-bit (Size 1), unsigned 16-bit (2) or signed 32-bit (4).
  @param[in] Size    1, 2 or 4.

  @retval EFI_SUCCESS            Stored in the dictionary.
  @retval EFI_NOT_FOUND          Size is another.
  @retval EFI_INVALID_PARAMETER  pKey or pValue is NULL.
  @retval EFI_BUFFER_TOO_SMALL   The key is longer than 255 characters.
  @retval EFI_LOAD_ERROR         The key is unknown, or no configuration is loaded.
**/
EFI_STATUS
SetPreferenceInt (
  IN const CHAR16    *pKey,
  IN const EFI_GUID  *pGuid OPTIONAL,
  IN const VOID      *pValue,
  IN UINT64          Size
  );

/**
  Stores a text preference, narrowed. Only an existing key is changed.

  @retval EFI_SUCCESS            Stored in the dictionary.
  @retval EFI_INVALID_PARAMETER  pKey or pValue is NULL.
  @retval EFI_BUFFER_TOO_SMALL   Key or value is longer than 255 characters.
  @retval EFI_LOAD_ERROR         The key is unknown, the value is empty, or no
                                 configuration is loaded.
**/
EFI_STATUS
SetPreferenceString (
  IN const CHAR16    *pKey,
  IN const EFI_GUID  *pGuid OPTIONAL,
  IN const CHAR16    *pValue
  );

#endif // SHIM_PREFERENCES_H_
