/** @file
  Owner-only directories and the files in them on Windows: a directory in a
  place every user can write to is created with an access list that only this
  user is on, is ours only when it is no reparse point and its owner is this
  user, and its files are opened only as disk files, never through a link.
**/

#include <os/Os.h>
#include <os/windows/OsWindows.h>

#include <fcntl.h>
#include <io.h>

/// How long a file being read may hold up its replacement, or one being
/// written or replaced its opening: 100 pauses of 10 ms.
#define REPLACE_ATTEMPTS  100
#define REPLACE_PAUSE_MS  10

/// Room for a TOKEN_USER or TOKEN_OWNER with its SID.
#define TOKEN_INFO_SIZE  256

/// The process token's user (TokenUser) or default owner (TokenOwner).
static BOOLEAN
ReadTokenSid (
  IN  TOKEN_INFORMATION_CLASS  Class,
  OUT UINT8                    *pBuffer,
  OUT PSID                     *ppSid
  )
{
  HANDLE  Token;
  DWORD   Length;
  BOOL    Read;

  if (!OpenProcessToken (GetCurrentProcess (), TOKEN_QUERY, &Token)) {
    return FALSE;
  }
  Read = GetTokenInformation (Token, Class, pBuffer, TOKEN_INFO_SIZE, &Length);
  CloseHandle (Token);
  if (!Read) {
    return FALSE;
  }
  *ppSid = Class == TokenUser ? ((TOKEN_USER *)pBuffer)->User.Sid : ((TOKEN_OWNER *)pBuffer)->Owner;
  return TRUE;
}

/// Creates the directory with an access list that only this user is on.
static BOOLEAN
CreateOwnerOnlyDirectory (
  IN const CHAR8  *pPath
  )
{
  alignas (8) UINT8    UserBuffer[TOKEN_INFO_SIZE];
  alignas (8) UINT8    AclBuffer[TOKEN_INFO_SIZE];
  PSID                 pUser;
  SECURITY_DESCRIPTOR  Descriptor;
  SECURITY_ATTRIBUTES  Attributes;
  ACL                  *pAcl;

  pAcl = (ACL *)AclBuffer;
  if (!ReadTokenSid (TokenUser, UserBuffer, &pUser) ||
      !InitializeAcl (pAcl, sizeof (AclBuffer), ACL_REVISION) ||
      !AddAccessAllowedAceEx (pAcl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, GENERIC_ALL, pUser) ||
      !InitializeSecurityDescriptor (&Descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl (&Descriptor, TRUE, pAcl, FALSE) ||
      !SetSecurityDescriptorControl (&Descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
  {
    return FALSE;
  }
  Attributes.nLength              = sizeof (Attributes);
  Attributes.lpSecurityDescriptor = &Descriptor;
  Attributes.bInheritHandle       = FALSE;
  return CreateDirectoryA (pPath, &Attributes) || GetLastError () == ERROR_ALREADY_EXISTS;
}

/// FALSE when the file system names an owner that is neither this user nor
/// the owner this user's new objects get.
static BOOLEAN
OwnedByThisUser (
  IN const CHAR8  *pPath
  )
{
  alignas (8) UINT8     UserBuffer[TOKEN_INFO_SIZE];
  alignas (8) UINT8     OwnerBuffer[TOKEN_INFO_SIZE];
  PSID                  pUser;
  PSID                  pDefaultOwner;
  PSID                  pOwner;
  PSECURITY_DESCRIPTOR  pDescriptor;
  BOOLEAN               Ours;

  if (GetNamedSecurityInfoA ((LPSTR)pPath, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &pOwner, NULL, NULL, NULL,
                             &pDescriptor) != ERROR_SUCCESS)
  {
    // A file system without owners.
    return TRUE;
  }
  Ours = pOwner == NULL ||
         (ReadTokenSid (TokenUser, UserBuffer, &pUser) && EqualSid (pOwner, pUser)) ||
         (ReadTokenSid (TokenOwner, OwnerBuffer, &pDefaultOwner) && EqualSid (pOwner, pDefaultOwner));
  LocalFree (pDescriptor);
  return Ours;
}

OS_DIRECTORY_CHECK
OsMakeOwnerOnlyDirectory (
  IN const CHAR8  *pPath,
  IN UINT32       Flags
  )
{
  DWORD  Attributes;

  // An existing directory keeps the access list it has: OS_DIRECTORY_CLOSE
  // has nothing to do here.
  if ((Flags & OS_DIRECTORY_CREATE) != 0 && !CreateOwnerOnlyDirectory (pPath)) {
    return OsDirectoryNotMade;
  }
  Attributes = GetFileAttributesA (pPath);
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    return OsDirectoryMissing;
  }
  if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return OsDirectoryNotADirectory;
  }
  if (!OwnedByThisUser (pPath)) {
    return OsDirectoryOtherOwner;
  }
  return OsDirectoryReady;
}

EFI_STATUS
OsOpenPrivateFile (
  IN  const CHAR8  *pPath,
  IN  BOOLEAN      Write,
  OUT INT32        *pFd
  )
{
  BY_HANDLE_FILE_INFORMATION  Information;
  HANDLE                      File;
  DWORD                       Error;
  INT32                       Fd;
  UINT32                      Attempt;

  // The link itself is opened, never what it points to, and then refused.
  // A reader lets a writer put a new file in this one's place; a file that
  // is being written or replaced that moment is tried again.
  for (Attempt = 0; Attempt < REPLACE_ATTEMPTS; Attempt++) {
    File = CreateFileA (pPath, Write ? GENERIC_WRITE : GENERIC_READ,
                        Write ? FILE_SHARE_READ : (FILE_SHARE_READ | FILE_SHARE_DELETE), NULL,
                        Write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                        NULL);
    if (File != INVALID_HANDLE_VALUE || GetLastError () != ERROR_SHARING_VIOLATION) {
      break;
    }
    Sleep (REPLACE_PAUSE_MS);
  }
  if (File == INVALID_HANDLE_VALUE) {
    Error = GetLastError ();
    return (!Write && (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND)) ? EFI_NOT_FOUND :
           EFI_ACCESS_DENIED;
  }
  if (!GetFileInformationByHandle (File, &Information) ||
      (Information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      GetFileType (File) != FILE_TYPE_DISK ||
      (Write && !SetEndOfFile (File)))
  {
    CloseHandle (File);
    return EFI_ACCESS_DENIED;
  }
  Fd = _open_osfhandle ((intptr_t)File, _O_BINARY | (Write ? _O_WRONLY : _O_RDONLY));
  if (Fd < 0) {
    CloseHandle (File);
    return EFI_ACCESS_DENIED;
  }
  *pFd = Fd;
  return EFI_SUCCESS;
}

EFI_STATUS
OsReplacePrivateFile (
  IN const CHAR8  *pWritten,
  IN const CHAR8  *pPath
  )
{
  UINT32  Attempt;
  DWORD   Error;

  // A file that another process is reading cannot be replaced until it is
  // closed; readers hold these files only for the moment of a read.
  for (Attempt = 0; Attempt < REPLACE_ATTEMPTS; Attempt++) {
    if (MoveFileExA (pWritten, pPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return EFI_SUCCESS;
    }
    Error = GetLastError ();
    if (Error != ERROR_ACCESS_DENIED && Error != ERROR_SHARING_VIOLATION) {
      break;
    }
    Sleep (REPLACE_PAUSE_MS);
  }
  return EFI_ACCESS_DENIED;
}
