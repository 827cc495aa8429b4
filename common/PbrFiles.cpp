/** @file
  The directory and the files of the saved session. The directory lies in a
  place every user can write to, so it is made owner-only and refused when it
  is a link or another user's, and its files are opened only as regular files
  of this user, never through a link.
**/

#include <common/PbrInternal.h>
#include <os/Os.h>
#include <shim/DebugLog.h>
#include <shim/HostFiles.h>

#if defined(_WIN32)
// The base types come first; the Win32 headers then take our EFI_GUID and
// set their list entry aside, as os/windows does.
#define GUID_DEFINED
#define _LIST_ENTRY  _PBR_WIN32_LIST_ENTRY
#define LIST_ENTRY   PBR_WIN32_LIST_ENTRY
#include <windows.h>
#include <aclapi.h>
#undef LIST_ENTRY
#undef _LIST_ENTRY
#include <fcntl.h>
#include <io.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

/// The directory without its separator, and its parent with one.
#define PBR_DIRECTORY_NAME  "/tmp/pbr"
#define PBR_PARENT          "/tmp/"

static EFI_STATUS
RefuseDirectory (
  IN const CHAR8  *pReason
  )
{
  NVDIMM_ERR ("The PBR directory %a %a; the session files are not used\n", PBR_DIRECTORY_NAME, pReason);
  return EFI_ACCESS_DENIED;
}

#if defined(_WIN32)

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
  VOID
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
  return CreateDirectoryA (PBR_DIRECTORY_NAME, &Attributes) || GetLastError () == ERROR_ALREADY_EXISTS;
}

/// FALSE when the file system names an owner that is neither this user nor
/// the owner this user's new objects get.
static BOOLEAN
OwnedByThisUser (
  VOID
  )
{
  alignas (8) UINT8     UserBuffer[TOKEN_INFO_SIZE];
  alignas (8) UINT8     OwnerBuffer[TOKEN_INFO_SIZE];
  PSID                  pUser;
  PSID                  pDefaultOwner;
  PSID                  pOwner;
  PSECURITY_DESCRIPTOR  pDescriptor;
  BOOLEAN               Ours;

  if (GetNamedSecurityInfoA ((LPSTR)PBR_DIRECTORY_NAME, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &pOwner,
                             NULL, NULL, NULL, &pDescriptor) != ERROR_SUCCESS)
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

EFI_STATUS
PbrPrepareDirectory (
  VOID
  )
{
  DWORD  Attributes;

  if (OsMakeDirs (PBR_PARENT) != 0 || !CreateOwnerOnlyDirectory ()) {
    return RefuseDirectory ("cannot be made");
  }
  Attributes = GetFileAttributesA (PBR_DIRECTORY_NAME);
  if (Attributes == INVALID_FILE_ATTRIBUTES || (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
  {
    return RefuseDirectory ("is a link or not a directory");
  }
  if (!OwnedByThisUser ()) {
    return RefuseDirectory ("belongs to another user");
  }
  return EFI_SUCCESS;
}

EFI_STATUS
PbrFileOpen (
  IN  const CHAR8  *pPath,
  IN  BOOLEAN      Write,
  OUT PBR_FILE     *pFile
  )
{
  BY_HANDLE_FILE_INFORMATION  Information;
  HANDLE                      File;
  DWORD                       Error;
  INT32                       Fd;

  // The link itself is opened, never what it points to, and then refused.
  File = CreateFileA (pPath, Write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, NULL,
                      Write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                      NULL);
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
  pFile->Handle = Fd;
  return EFI_SUCCESS;
}

#else

EFI_STATUS
PbrPrepareDirectory (
  VOID
  )
{
  struct stat  Information;

  if (OsMakeDirs (PBR_PARENT) != 0 || (mkdir (PBR_DIRECTORY_NAME, 0700) != 0 && errno != EEXIST)) {
    return RefuseDirectory ("cannot be made");
  }
  if (lstat (PBR_DIRECTORY_NAME, &Information) != 0 || !S_ISDIR (Information.st_mode)) {
    return RefuseDirectory ("is a link or not a directory");
  }
  if (Information.st_uid != geteuid ()) {
    return RefuseDirectory ("belongs to another user");
  }
  // One of ours that others may enter (made by hand, say) is closed to them.
  if ((Information.st_mode & (S_IRWXG | S_IRWXO)) != 0 && chmod (PBR_DIRECTORY_NAME, 0700) != 0) {
    return RefuseDirectory ("cannot be made owner-only");
  }
  return EFI_SUCCESS;
}

EFI_STATUS
PbrFileOpen (
  IN  const CHAR8  *pPath,
  IN  BOOLEAN      Write,
  OUT PBR_FILE     *pFile
  )
{
  struct stat  Information;
  INT32        Fd;

  // Not blocking, so that a pipe in the file's place is refused rather than
  // waited on; not truncating before the file is known to be ours.
  Fd = open (pPath, (Write ? (O_WRONLY | O_CREAT) : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (Fd < 0) {
    return (!Write && errno == ENOENT) ? EFI_NOT_FOUND : EFI_ACCESS_DENIED;
  }
  if (fstat (Fd, &Information) != 0 || !S_ISREG (Information.st_mode) || Information.st_uid != geteuid () ||
      (Write && ftruncate (Fd, 0) != 0))
  {
    close (Fd);
    return EFI_ACCESS_DENIED;
  }
  pFile->Handle = Fd;
  return EFI_SUCCESS;
}

#endif

BOOLEAN
PbrFileRead (
  IN  PBR_FILE  *pFile,
  OUT VOID      *pBuffer,
  IN  UINT32    Size
  )
{
  return HostFileRead ((INT32)pFile->Handle, pBuffer, Size) == (INT64)Size;
}

BOOLEAN
PbrFileWrite (
  IN PBR_FILE    *pFile,
  IN const VOID  *pBuffer,
  IN UINT32      Size
  )
{
  return HostFileWrite ((INT32)pFile->Handle, pBuffer, Size) == (INT64)Size;
}

UINT64
PbrFileSize (
  IN PBR_FILE  *pFile
  )
{
  UINT64  Size;

  return HostFileSize ((INT32)pFile->Handle, &Size) == 0 ? Size : 0;
}

VOID
PbrFileClose (
  IN PBR_FILE  *pFile
  )
{
  HostFileClose ((INT32)pFile->Handle);
  pFile->Handle = -1;
}
