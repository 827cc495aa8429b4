/** @file
  The configuration file "dimcfg.ini": a list of "key = value # comment"
  lines loaded once per library initialisation into an in-memory dictionary
  and written back whole.

  The file is looked for under its given name (relative to the current
  directory), then in the per-user directory: the application-data directory
  followed by "Tavix/dimcfg/". When neither holds a non-empty file, a
  built-in default text serves.
**/

#ifndef SHIM_CONFIG_FILE_H_
#define SHIM_CONFIG_FILE_H_

#include <Base.h>
#include <os/NvmExport.h>

/// The file name used unless the first initialisation names another.
#define INI_DEFAULT_FILE_NAME  "dimcfg.ini"

/// Longest line the loader takes as one entry; a longer line goes on in the next.
#define INI_MAX_LINE_LENGTH    1023

/// Largest configuration file that is loaded; a bigger one is refused.
#define INI_MAX_FILE_SIZE      0x100000

/// Longest file or directory path handled, terminator included.
#define INI_MAX_PATH_SIZE      4096

/// One line of the file, in file order.
typedef struct _INI_ENTRY INI_ENTRY;
struct _INI_ENTRY {
  INI_ENTRY  *pNext;
  /// Kept in the first entry only: the number of entries.
  UINT32     Count;
  /// Owned; NULL when the line has none.
  CHAR8      *pValue;
  /// Owned; NULL for comment and empty lines.
  CHAR8      *pKey;
  /// Owned; NULL when the line has none.
  CHAR8      *pComment;
};

/// The loaded dictionary (its first entry), NULL when nothing is loaded.
extern INI_ENTRY  *gIniDictionary;

/// The file name, fixed by the first initialisation and kept for the process.
extern CHAR8  gIniFileName[INI_MAX_PATH_SIZE];

/**
  Loads a dictionary: from FileName, else from the per-user file of that
  name, else from the built-in text.

  @param[in]  pFileName      The file name.
  @param[out] ppDictionary   Receives the new dictionary; the caller frees it
                             with nvm_ini_free_dictionary.

  @retval EFI_SUCCESS            Loaded.
  @retval EFI_INVALID_PARAMETER  An argument is NULL, or the per-user path is too long.
  @retval EFI_BAD_BUFFER_SIZE    The file is larger than INI_MAX_FILE_SIZE.
  @retval EFI_DEVICE_ERROR       The file was opened but could not be read.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; nothing is kept.
**/
EFI_STATUS
IniLoadDictionary (
  IN  const CHAR8  *pFileName,
  OUT INI_ENTRY    **ppDictionary
  );

/**
  Fixes the file name on the first call and loads the dictionary unless one
  is loaded.

  @param[in] pFileName  The file name; NULL for "dimcfg.ini". Ignored once a
                        name is fixed.

  @retval EFI_SUCCESS     A dictionary is loaded.
  @retval EFI_LOAD_ERROR  No dictionary could be loaded.
**/
EFI_STATUS
ConfFileInit (
  IN const CHAR8  *pFileName OPTIONAL
  );

/**
  Writes the dictionary to the configuration file, creating the per-user
  directory when the file is to be written there.

  @retval EFI_SUCCESS       Written, or nothing is loaded.
  @retval EFI_DEVICE_ERROR  The file could not be written completely.
**/
EFI_STATUS
ConfFileFlush (
  VOID
  );

/**
  Writes the dictionary without creating the per-user directory, then
  releases it. The file name stays fixed.

  @retval EFI_SUCCESS       Written (or nothing was loaded) and released.
  @retval EFI_DEVICE_ERROR  The write failed; the dictionary is released all the same.
**/
EFI_STATUS
ConfFileClose (
  VOID
  );

/**
  Writes the per-user directory ("<application data>/Tavix/dimcfg/", with the
  system's separator, ending in one) into pBuffer.

  @retval EFI_SUCCESS            Written.
  @retval EFI_NOT_FOUND          No application-data directory is known, or
                                 it alone does not fit.
  @retval EFI_BUFFER_TOO_SMALL   It does not fit in BufferSize bytes.
  @retval EFI_INVALID_PARAMETER  pBuffer is NULL.
**/
EFI_STATUS
IniGetUserDirectory (
  OUT CHAR8  *pBuffer,
  IN  UINTN  BufferSize
  );

//
// The dictionary functions, exported from libdimcfg. Keys and values are ASCII.
//

/**
  Writes the dictionary, one line per entry, to pFileName when a file of that
  name exists, else to the per-user file of that name.

  @param[in] pDictionary      The dictionary.
  @param[in] pFileName        The file name.
  @param[in] CreateDirectory  Create the per-user directory when it is missing.

  @retval 0   Written, or the dictionary has no entries.
  @retval -1  An argument is NULL, or the file could not be opened, written,
              flushed or closed.
**/
NVM_API INT32 nvm_ini_dump_to_file (INI_ENTRY *pDictionary, const CHAR8 *pFileName, BOOLEAN CreateDirectory);

/// Releases every entry of the dictionary and its strings; NULL is ignored.
NVM_API VOID nvm_ini_free_dictionary (INI_ENTRY *pDictionary);

/**
  The value of the first entry whose key begins with pKey, read as a number:
  an optional minus sign, then decimal digits or "0x" and hexadecimal digits
  (the sign is ignored for hexadecimal).

  @return The number, or Default when no entry matches or the value does not
          start with a digit.
**/
NVM_API INT32 nvm_ini_get_int_value (INI_ENTRY *pDictionary, const CHAR8 *pKey, INT32 Default);

/// The value of the first entry whose key begins with pKey, or NULL.
NVM_API const CHAR8 *nvm_ini_get_string (INI_ENTRY *pDictionary, const CHAR8 *pKey);

/**
  Gives the first entry whose key begins with pKey a new value (blank or tab
  trimmed once at each end). No entry is ever added.

  @retval 0   The entry took the value.
  @retval -1  No entry matches, or the value is NULL or empty; the entry is
              unchanged and "Error: Could not find preference in configuration
              file" is printed.
**/
NVM_API INT32 nvm_ini_set_value (INI_ENTRY *pDictionary, const CHAR8 *pKey, const CHAR8 *pValue);

#endif // SHIM_CONFIG_FILE_H_
