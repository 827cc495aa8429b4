#include <shim/FileSystem.h>

#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;

namespace {

const UINT64  kModeRead             = 0x1;
const UINT64  kModeCreateText       = 0x8000000000000003ull;
const UINT64  kModeCreateBinary     = 0x8000000000000067ull;
const UINT64  kModeBinaryReadCreate = 0x8000000000000065ull;

class FileSystemTest : public ::testing::Test {
protected:
  void SetUp () override
  {
    ASSERT_EQ (InstallShimFileSystem (), EFI_SUCCESS);
    ASSERT_EQ (gShimFileSystem.OpenVolume (&gShimFileSystem, &mRoot), EFI_SUCCESS);
    ASSERT_EQ (mRoot, &gShimRootFile);
  }

  EFI_STATUS Open (const std::u16string &Name, UINT64 Mode, EFI_FILE_PROTOCOL **ppFile)
  {
    *ppFile = nullptr;
    return mRoot->Open (mRoot, ppFile, Name.c_str (), Mode, 0);
  }

  ScratchDirectory   mScratch;
  EFI_FILE_PROTOCOL  *mRoot = nullptr;
};

TEST_F (FileSystemTest, OpeningAMissingFileFindsNothingUnlessCreateIsAsked)
{
  EFI_FILE_PROTOCOL  *pFile;

  EXPECT_EQ (Open (u"a.bin", kModeRead, &pFile), EFI_NOT_FOUND);
  EXPECT_EQ (pFile, nullptr);
  EXPECT_FALSE (fs::exists ("a.bin"));

  ASSERT_EQ (Open (u"a.bin", kModeBinaryReadCreate, &pFile), EFI_SUCCESS);
  EXPECT_TRUE (fs::exists ("a.bin"));
  EXPECT_EQ (fs::file_size ("a.bin"), 0u);
#ifdef _WIN32
  // Windows keeps no owner, group and other bits: the file is just not read-only.
  EXPECT_NE ((fs::status ("a.bin").permissions () & fs::perms::owner_write), fs::perms::none);
#else
  EXPECT_EQ ((fs::status ("a.bin").permissions () & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_EQ (pFile->Close (pFile), EFI_SUCCESS);

  EXPECT_EQ (Open (u"missing/a.bin", kModeCreateText, &pFile), EFI_NOT_FOUND);
  EXPECT_EQ (mRoot->Open (mRoot, &pFile, nullptr, kModeRead, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ (mRoot->Open (mRoot, nullptr, u"a.bin", kModeRead, 0), EFI_INVALID_PARAMETER);
}

TEST_F (FileSystemTest, WriteSeekReadAndInformation)
{
  EFI_FILE_PROTOCOL  *pFile;
  const std::string  Data = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40 bytes
  UINTN              Size;
  UINT64             Position;
  char               Buffer[100];

  ASSERT_EQ (Open (u"a.bin", kModeCreateBinary, &pFile), EFI_SUCCESS);
  Size = Data.size ();
  ASSERT_EQ (pFile->Write (pFile, &Size, Data.data ()), EFI_SUCCESS);
  EXPECT_EQ (Size, 40u);

  EXPECT_EQ (pFile->SetPosition (pFile, 5), EFI_SUCCESS);
  ASSERT_EQ (pFile->GetPosition (pFile, &Position), EFI_SUCCESS);
  EXPECT_EQ (Position, 5u);
  Size = 3;
  ASSERT_EQ (pFile->Read (pFile, &Size, Buffer), EFI_SUCCESS);
  EXPECT_EQ (std::string (Buffer, Size), "567");

  // The end-of-file position is refused by the runtime and changes nothing.
  EXPECT_EQ (pFile->SetPosition (pFile, MAX_UINT64), EFI_SUCCESS);
  ASSERT_EQ (pFile->GetPosition (pFile, &Position), EFI_SUCCESS);
  EXPECT_EQ (Position, 8u);

  ASSERT_EQ (pFile->SetPosition (pFile, 0), EFI_SUCCESS);
  Size = sizeof (Buffer);
  ASSERT_EQ (pFile->Read (pFile, &Size, Buffer), EFI_SUCCESS);
  EXPECT_EQ (std::string (Buffer, Size), Data);
  Size = sizeof (Buffer);
  ASSERT_EQ (pFile->Read (pFile, &Size, Buffer), EFI_SUCCESS);
  EXPECT_EQ (Size, 0u);

  // 88 bytes of record and the 12 of the name "a.bin" with its terminator.
  Size = 0;
  EXPECT_EQ (pFile->GetInfo (pFile, &gEfiFileInfoGuid, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (Size, 100u);
  Size = 99;
  alignas (8) UINT8  Record[100] = {};
  EXPECT_EQ (pFile->GetInfo (pFile, &gEfiFileInfoGuid, &Size, Record), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (Size, 100u);
  ASSERT_EQ (pFile->GetInfo (pFile, &gEfiFileInfoGuid, &Size, Record), EFI_SUCCESS);
  const EFI_FILE_INFO  *pInfo = reinterpret_cast<const EFI_FILE_INFO *>(Record);
  EXPECT_EQ (pInfo->Size, 100u);
  EXPECT_EQ (pInfo->FileSize, 40u);
  EXPECT_EQ (pInfo->PhysicalSize, 40u);

  EXPECT_EQ (pFile->Close (pFile), EFI_SUCCESS);
  EXPECT_EQ (ScratchDirectory::Read ("a.bin"), Data);
}

TEST_F (FileSystemTest, SizesAndPositionsBeyondFourGibibytes)
{
  EFI_FILE_PROTOCOL  *pFile;
  const UINT64       Big = 5ull << 30;
  UINT64             Position;
  UINTN              Size;
  alignas (8) UINT8  Record[128];

  // A sparse file: no data blocks are written. The runtime's own off_t is
  // 32 bits wide on Windows, so the size is set through the library.
  ScratchDirectory::Write ("big.bin", "");
  fs::resize_file ("big.bin", Big);
  ASSERT_EQ (fs::file_size ("big.bin"), Big);

  ASSERT_EQ (Open (u"big.bin", kModeRead, &pFile), EFI_SUCCESS);
  Size = sizeof (Record);
  ASSERT_EQ (pFile->GetInfo (pFile, &gEfiFileInfoGuid, &Size, Record), EFI_SUCCESS);
  EXPECT_EQ (reinterpret_cast<const EFI_FILE_INFO *>(Record)->FileSize, Big);

  ASSERT_EQ (pFile->SetPosition (pFile, Big - 2), EFI_SUCCESS);
  ASSERT_EQ (pFile->GetPosition (pFile, &Position), EFI_SUCCESS);
  EXPECT_EQ (Position, Big - 2);
  Size = sizeof (Record);
  ASSERT_EQ (pFile->Read (pFile, &Size, Record), EFI_SUCCESS);
  EXPECT_EQ (Size, 2u);
  EXPECT_EQ (pFile->Close (pFile), EFI_SUCCESS);
}

TEST_F (FileSystemTest, ANameThatCannotBeNarrowedIsRefusedNotCut)
{
  EFI_FILE_PROTOCOL  *pFile;

  // 2,047 characters fit the narrow buffer with its terminator: the runtime
  // gets the name (and finds nothing). One more is refused before it.
  std::u16string  Fits;
  while (Fits.size () + 2 <= 2047) {
    Fits += u"d/";
  }
  Fits += std::u16string (2047 - Fits.size (), u'x');
  ASSERT_EQ (Fits.size (), 2047u);
  EXPECT_EQ (Open (Fits, kModeRead, &pFile), EFI_NOT_FOUND);
  EXPECT_EQ (Open (Fits + u"x", kModeCreateText, &pFile), EFI_INVALID_PARAMETER);
  EXPECT_EQ (pFile, nullptr);

  // A character above 0xFF would narrow to another name ("aA.bin").
  EXPECT_EQ (Open (u"a\u0141.bin", kModeCreateText, &pFile), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (fs::is_empty (mScratch.Cwd ()));

  // Bytes 0x80-0xFF pass through unchanged, as UTF-8 widened byte by byte does.
  ASSERT_EQ (Open (u"\u00C3\u00A9.txt", kModeCreateText, &pFile), EFI_SUCCESS);
  EXPECT_EQ (pFile->Close (pFile), EFI_SUCCESS);
  EXPECT_TRUE (fs::exists ("\xC3\xA9.txt"));
}

TEST_F (FileSystemTest, TheRootHasNoFileBehindIt)
{
  UINTN   Size = 4;
  UINT64  Position;
  char    Buffer[4];

  EXPECT_EQ (mRoot->Read (mRoot, &Size, Buffer), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (mRoot->Write (mRoot, &Size, Buffer), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (mRoot->GetPosition (mRoot, &Position), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (mRoot->SetPosition (mRoot, 0), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (mRoot->GetInfo (mRoot, &gEfiFileInfoGuid, &Size, Buffer), EFI_OUT_OF_RESOURCES);

  // Closing the root keeps it usable.
  EXPECT_EQ (mRoot->Close (mRoot), EFI_SUCCESS);
  EFI_FILE_PROTOCOL  *pFile;
  ASSERT_EQ (Open (u"a.txt", kModeCreateText, &pFile), EFI_SUCCESS);
  EXPECT_EQ (pFile->Close (pFile), EFI_SUCCESS);

  // What the system does not use answers EFI_UNSUPPORTED, never a null jump.
  EXPECT_EQ (mRoot->Flush (mRoot), EFI_UNSUPPORTED);
  EXPECT_EQ (mRoot->Delete (mRoot), EFI_UNSUPPORTED);
  EXPECT_EQ (mRoot->SetInfo (mRoot, &gEfiFileInfoGuid, 0, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ (mRoot->ReadEx (mRoot, nullptr), EFI_UNSUPPORTED);
}

TEST_F (FileSystemTest, AccessFollowsTheModeBits)
{
  EFI_FILE_PROTOCOL  *pFile;
  UINTN              Size;
  char               Buffer[8];

  ScratchDirectory::Write ("r.txt", "abc");

  // Read only: a write is refused by the runtime.
  ASSERT_EQ (Open (u"r.txt", kModeRead, &pFile), EFI_SUCCESS);
  Size = 1;
  EXPECT_EQ (pFile->Write (pFile, &Size, "x"), EFI_DEVICE_ERROR);
  EXPECT_EQ (pFile->Close (pFile), EFI_SUCCESS);

  // Write only: a read is refused; writing keeps the rest of the file.
  ASSERT_EQ (Open (u"r.txt", EFI_FILE_MODE_WRITE, &pFile), EFI_SUCCESS);
  Size = sizeof (Buffer);
  EXPECT_EQ (pFile->Read (pFile, &Size, Buffer), EFI_DEVICE_ERROR);
  Size = 1;
  EXPECT_EQ (pFile->Write (pFile, &Size, "X"), EFI_SUCCESS);
  EXPECT_EQ (pFile->Close (pFile), EFI_SUCCESS);
  EXPECT_EQ (ScratchDirectory::Read ("r.txt"), "Xbc");

  // A directory cannot be opened for writing. The runtime of Windows refuses
  // it as access denied (EACCES), that of Linux as a directory (EISDIR).
  fs::create_directory ("dir");
#ifdef _WIN32
  EXPECT_EQ (Open (u"dir", kModeCreateText, &pFile), EFI_ACCESS_DENIED);
#else
  EXPECT_EQ (Open (u"dir", kModeCreateText, &pFile), EFI_LOAD_ERROR);
#endif
}

} // namespace
