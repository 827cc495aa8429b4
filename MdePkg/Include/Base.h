/** @file
  Base types of the system: fixed-width integers, CHAR16 text, EFI_STATUS with
  its values, EFI_GUID and the doubly linked list node.

  Widths are those of 64-bit Windows on every build, so that a structure or a
  formatted number comes out the same on Linux and Windows.
**/

#ifndef BASE_H_
#define BASE_H_

#include <stddef.h>
#include <stdint.h>

typedef uint8_t   UINT8;
typedef int8_t    INT8;
typedef uint16_t  UINT16;
typedef int16_t   INT16;
typedef uint32_t  UINT32;
typedef int32_t   INT32;
typedef uint64_t  UINT64;
typedef int64_t   INT64;
typedef uint64_t  UINTN;
typedef int64_t   INTN;
typedef uint8_t   BOOLEAN;
typedef char      CHAR8;
typedef char16_t  CHAR16;
typedef void      VOID;

static_assert(sizeof(UINTN) == 8 && sizeof(INTN) == 8, "UINTN and INTN are 64 bits");
static_assert(sizeof(CHAR16) == 2, "CHAR16 is one UTF-16 code unit");

#ifndef TRUE
#define TRUE   ((BOOLEAN)1)
#endif
#ifndef FALSE
#define FALSE  ((BOOLEAN)0)
#endif
#ifndef NULL
#define NULL   nullptr
#endif

// Parameter annotations, documentation only.
#define IN
#define OUT
#define OPTIONAL
#define CONST  const
#define EFIAPI

#define MAX_UINT8   ((UINT8)0xFF)
#define MAX_UINT16  ((UINT16)0xFFFF)
#define MAX_UINT32  ((UINT32)0xFFFFFFFFu)
#define MAX_UINT64  ((UINT64)0xFFFFFFFFFFFFFFFFull)
#define MAX_INT32   ((INT32)0x7FFFFFFF)
#define MAX_INT64   ((INT64)0x7FFFFFFFFFFFFFFFll)
#define MAX_UINTN   MAX_UINT64
#define MAX_INTN    MAX_INT64

#define ARRAY_SIZE(Array)  (sizeof (Array) / sizeof ((Array)[0]))
#define OFFSET_OF(Type, Field)  offsetof (Type, Field)
#define BASE_CR(Record, Type, Field) \
  ((Type *)((UINT8 *)(Record) - OFFSET_OF (Type, Field)))

#define SIGNATURE_16(A, B)  ((UINT16)((UINT8)(A) | ((UINT16)(UINT8)(B) << 8)))
#define SIGNATURE_32(A, B, C, D) \
  ((UINT32)SIGNATURE_16 (A, B) | ((UINT32)SIGNATURE_16 (C, D) << 16))
#define SIGNATURE_64(A, B, C, D, E, F, G, H) \
  ((UINT64)SIGNATURE_32 (A, B, C, D) | ((UINT64)SIGNATURE_32 (E, F, G, H) << 32))

#define BIT0   0x00000001u
#define BIT1   0x00000002u
#define BIT2   0x00000004u
#define BIT3   0x00000008u
#define BIT4   0x00000010u
#define BIT5   0x00000020u
#define BIT6   0x00000040u
#define BIT7   0x00000080u
#define BIT8   0x00000100u
#define BIT9   0x00000200u
#define BIT10  0x00000400u
#define BIT11  0x00000800u
#define BIT12  0x00001000u
#define BIT13  0x00002000u
#define BIT14  0x00004000u
#define BIT15  0x00008000u
#define BIT16  0x00010000u
#define BIT17  0x00020000u
#define BIT18  0x00040000u
#define BIT19  0x00080000u
#define BIT20  0x00100000u
#define BIT21  0x00200000u
#define BIT22  0x00400000u
#define BIT23  0x00800000u
#define BIT24  0x01000000u
#define BIT25  0x02000000u
#define BIT26  0x04000000u
#define BIT27  0x08000000u
#define BIT28  0x10000000u
#define BIT29  0x20000000u
#define BIT30  0x40000000u
#define BIT31  0x80000000u
#define BIT32  0x0000000100000000ULL
#define BIT33  0x0000000200000000ULL
#define BIT34  0x0000000400000000ULL
#define BIT35  0x0000000800000000ULL
#define BIT36  0x0000001000000000ULL
#define BIT37  0x0000002000000000ULL
#define BIT38  0x0000004000000000ULL
#define BIT39  0x0000008000000000ULL
#define BIT40  0x0000010000000000ULL
#define BIT41  0x0000020000000000ULL
#define BIT42  0x0000040000000000ULL
#define BIT43  0x0000080000000000ULL
#define BIT44  0x0000100000000000ULL
#define BIT45  0x0000200000000000ULL
#define BIT46  0x0000400000000000ULL
#define BIT47  0x0000800000000000ULL
#define BIT48  0x0001000000000000ULL
#define BIT49  0x0002000000000000ULL
#define BIT50  0x0004000000000000ULL
#define BIT51  0x0008000000000000ULL
#define BIT52  0x0010000000000000ULL
#define BIT53  0x0020000000000000ULL
#define BIT54  0x0040000000000000ULL
#define BIT55  0x0080000000000000ULL
#define BIT56  0x0100000000000000ULL
#define BIT57  0x0200000000000000ULL
#define BIT58  0x0400000000000000ULL
#define BIT59  0x0800000000000000ULL
#define BIT60  0x1000000000000000ULL
#define BIT61  0x2000000000000000ULL
#define BIT62  0x4000000000000000ULL
#define BIT63  0x8000000000000000ULL

#define SIZE_1KB    0x00000400ull
#define SIZE_4KB    0x00001000ull
#define SIZE_1MB    0x00100000ull
#define SIZE_1GB    0x40000000ull

//
// Status codes. Errors carry the top bit; warnings do not.
//
typedef UINT64 EFI_STATUS;
typedef UINT64 RETURN_STATUS;

#define MAX_BIT             0x8000000000000000ull
#define ENCODE_ERROR(Code)  ((EFI_STATUS)(MAX_BIT | (Code)))
#define ENCODE_WARNING(Code) ((EFI_STATUS)(Code))
#define EFI_ERROR(Status)   (((INTN)(EFI_STATUS)(Status)) < 0)
#define RETURN_ERROR(Status) EFI_ERROR (Status)

#define EFI_SUCCESS               ((EFI_STATUS)0)
#define EFI_LOAD_ERROR            ENCODE_ERROR (1)
#define EFI_INVALID_PARAMETER     ENCODE_ERROR (2)
#define EFI_UNSUPPORTED           ENCODE_ERROR (3)
#define EFI_BAD_BUFFER_SIZE       ENCODE_ERROR (4)
#define EFI_BUFFER_TOO_SMALL      ENCODE_ERROR (5)
#define EFI_NOT_READY             ENCODE_ERROR (6)
#define EFI_DEVICE_ERROR          ENCODE_ERROR (7)
#define EFI_WRITE_PROTECTED       ENCODE_ERROR (8)
#define EFI_OUT_OF_RESOURCES      ENCODE_ERROR (9)
#define EFI_VOLUME_CORRUPTED      ENCODE_ERROR (10)
#define EFI_VOLUME_FULL           ENCODE_ERROR (11)
#define EFI_NO_MEDIA              ENCODE_ERROR (12)
#define EFI_MEDIA_CHANGED         ENCODE_ERROR (13)
#define EFI_NOT_FOUND             ENCODE_ERROR (14)
#define EFI_ACCESS_DENIED         ENCODE_ERROR (15)
#define EFI_NO_RESPONSE           ENCODE_ERROR (16)
#define EFI_NO_MAPPING            ENCODE_ERROR (17)
#define EFI_TIMEOUT               ENCODE_ERROR (18)
#define EFI_NOT_STARTED           ENCODE_ERROR (19)
#define EFI_ALREADY_STARTED       ENCODE_ERROR (20)
#define EFI_ABORTED               ENCODE_ERROR (21)
#define EFI_ICMP_ERROR            ENCODE_ERROR (22)
#define EFI_TFTP_ERROR            ENCODE_ERROR (23)
#define EFI_PROTOCOL_ERROR        ENCODE_ERROR (24)
#define EFI_INCOMPATIBLE_VERSION  ENCODE_ERROR (25)
#define EFI_SECURITY_VIOLATION    ENCODE_ERROR (26)
#define EFI_CRC_ERROR             ENCODE_ERROR (27)
#define EFI_END_OF_MEDIA          ENCODE_ERROR (28)
#define EFI_END_OF_FILE           ENCODE_ERROR (31)
#define EFI_INVALID_LANGUAGE      ENCODE_ERROR (32)
#define EFI_COMPROMISED_DATA      ENCODE_ERROR (33)

#define EFI_WARN_UNKNOWN_GLYPH    ENCODE_WARNING (1)
#define EFI_WARN_DELETE_FAILURE   ENCODE_WARNING (2)
#define EFI_WARN_WRITE_FAILURE    ENCODE_WARNING (3)
#define EFI_WARN_BUFFER_TOO_SMALL ENCODE_WARNING (4)
#define EFI_WARN_STALE_DATA       ENCODE_WARNING (5)

#define RETURN_SUCCESS            EFI_SUCCESS
#define RETURN_INVALID_PARAMETER  EFI_INVALID_PARAMETER
#define RETURN_UNSUPPORTED        EFI_UNSUPPORTED
#define RETURN_BAD_BUFFER_SIZE    EFI_BAD_BUFFER_SIZE
#define RETURN_BUFFER_TOO_SMALL   EFI_BUFFER_TOO_SMALL
#define RETURN_ACCESS_DENIED      EFI_ACCESS_DENIED

//
// GUID: 16 bytes, little-endian fields as in the firmware.
//
typedef struct {
  UINT32  Data1;
  UINT16  Data2;
  UINT16  Data3;
  UINT8   Data4[8];
} EFI_GUID;
typedef EFI_GUID GUID;

static_assert(sizeof(EFI_GUID) == 16, "EFI_GUID is 16 bytes");

typedef VOID *EFI_HANDLE;
typedef VOID *EFI_EVENT;
typedef UINT64 EFI_PHYSICAL_ADDRESS;
typedef UINTN EFI_TPL;

//
// The ring of every listed record: a head sentinel that holds no record, and
// member nodes embedded in their records.
//
typedef struct _LIST_ENTRY LIST_ENTRY;
struct _LIST_ENTRY {
  LIST_ENTRY  *ForwardLink;
  LIST_ENTRY  *BackLink;
};
typedef LIST_ENTRY LIST_NODE;

#define INITIALIZE_LIST_HEAD_VARIABLE(ListHead)  { &(ListHead), &(ListHead) }

/// Walks every member node of the list headed by ListHead.
#define LIST_FOR_EACH(Entry, ListHead) \
  for ((Entry) = (ListHead)->ForwardLink; (Entry) != (ListHead); (Entry) = (Entry)->ForwardLink)

/// Walks the list while the body may remove and free Entry.
#define LIST_FOR_EACH_SAFE(Entry, NextEntry, ListHead) \
  for ((Entry) = (ListHead)->ForwardLink, (NextEntry) = (Entry)->ForwardLink; \
       (Entry) != (ListHead); \
       (Entry) = (NextEntry), (NextEntry) = (Entry)->ForwardLink)

/// The record that embeds Node as its member Field.
#define CR(Record, Type, Field, Signature)  BASE_CR (Record, Type, Field)

#endif // BASE_H_
