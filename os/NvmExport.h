/** @file
  The export mark of libdimcfg's interface. Only what carries NVM_API leaves
  the shared library; how a symbol is exported is the system's business, so
  the mark lives at the operating-system boundary.
**/

#ifndef OS_NVM_EXPORT_H_
#define OS_NVM_EXPORT_H_

#if defined(_WIN32)
#define NVM_API_EXPORT_MARK  __declspec(dllexport)
#else
#define NVM_API_EXPORT_MARK  __attribute__((visibility ("default")))
#endif

#define NVM_API  extern "C" NVM_API_EXPORT_MARK

#endif // OS_NVM_EXPORT_H_
