/** @file
  Private to os/windows: the Win32 headers beside the base types.

  The base types come first. The Win32 headers then take our EFI_GUID as
  their GUID (the same fields), and their list entry is set aside under
  another name, since ours has other field names.
**/

#ifndef OS_WINDOWS_OS_WINDOWS_H_
#define OS_WINDOWS_OS_WINDOWS_H_

#include <Base.h>

#define GUID_DEFINED
#define _LIST_ENTRY  _OS_WIN32_LIST_ENTRY
#define LIST_ENTRY   OS_WIN32_LIST_ENTRY
#include <winsock2.h>
#include <windows.h>
#include <objbase.h>
#include <setupapi.h>
#include <devpropdef.h>
#include <aclapi.h>
#undef LIST_ENTRY
#undef _LIST_ENTRY

#endif // OS_WINDOWS_OS_WINDOWS_H_
