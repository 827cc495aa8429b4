// The session between processes: its files under "/tmp/pbr/" and the
// registry values.

#include "PbrTestSupport.h"

#include <algorithm>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using pbrtest::Bytes;
using pbrtest::Fill;
using pbrtest::kDirectory;
using pbrtest::ReadFile;
using pbrtest::WriteFile;

class PbrPersistence : public pbrtest::PbrFixture {
protected:
  // A recording session with a command partition and a tag partition.
  static void Recording () {
    ASSERT_EQ (PbrSetSession (nullptr, 0), EFI_SUCCESS);
    ASSERT_EQ (PbrSetMode (PBR_MODE_RECORD), EFI_SUCCESS);
    ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (100, 1).data (), 100, FALSE, nullptr, nullptr), EFI_SUCCESS);
    ASSERT_EQ (PbrSetTag (PBR_COMMAND_TAG_ID, u"show -dimm", u"0", nullptr), EFI_SUCCESS);
  }

  static std::set<std::string> Files () {
    std::set<std::string> Names;
    std::error_code       Ignored;
    for (const auto &Entry : fs::directory_iterator (kDirectory, Ignored)) {
      Names.insert (Entry.path ().filename ().string ());
    }
    return Names;
  }

  static UINT32 Registry (const char *pName) {
    UINT32 Value = 0xFFFF;
    OsReadRegistryDword (pName, &Value, 0xFFFF);
    return Value;
  }

  // What the context holds, without its addresses.
  static Bytes Snapshot (const PBR_CONTEXT &Context) {
    PBR_CONTEXT Copy = Context;
    Copy.pMainHeader = nullptr;
    for (PBR_PARTITION &Partition : Copy.Partitions) {
      Partition.pBuffer = nullptr;
    }
    Bytes Result (sizeof (Copy));
    std::memcpy (Result.data (), &Copy, sizeof (Copy));
    return Result;
  }
};

TEST_F (PbrPersistence, SavingWritesOneFilePerPartitionAndTheContext) {
  Recording ();
  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
  EXPECT_EQ (Files (), (std::set<std::string>{ "4c434250.pbr", "49544250.pbr", "pbr_ctx.tmp", "pbr_main.tmp" }));
  EXPECT_EQ (Registry (PBR_MODE_SETTING), PBR_MODE_RECORD);
  EXPECT_EQ (ReadFile (kDirectory / "4c434250.pbr").size (), pbrtest::Val (gPbrContext.Partitions[0].Size));
  EXPECT_EQ (ReadFile (kDirectory / "pbr_main.tmp").size (), 2853u);

  // The context file: the raw context, with no address of this process.
  const Bytes Context = ReadFile (kDirectory / "pbr_ctx.tmp");
  ASSERT_EQ (Context.size (), 2812u);
  EXPECT_EQ (Context, Snapshot (gPbrContext));

#ifndef _WIN32
  struct stat Info;
  ASSERT_EQ (lstat (kDirectory.c_str (), &Info), 0);
  EXPECT_EQ (Info.st_mode & 0777, 0700u);
  ASSERT_EQ (lstat ((kDirectory / "pbr_ctx.tmp").c_str (), &Info), 0);
  EXPECT_EQ (Info.st_mode & 0077, 0u);
#endif
}

// A process that started reading before a save reads the earlier file whole;
// the next one reads the new file whole. (On Windows a file being read cannot
// be replaced: the save waits a moment, then fails and leaves the earlier
// file as it was.)
TEST_F (PbrPersistence, SavingReplacesEachFileInOneStep) {
  Recording ();
  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
  const Bytes Before = ReadFile (kDirectory / "4c434250.pbr");
  INT32       Reader = -1;
  ASSERT_EQ (OsOpenPrivateFile ((kDirectory / "4c434250.pbr").string ().c_str (), FALSE, &Reader), EFI_SUCCESS);

  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (300, 2).data (), 300, FALSE, nullptr, nullptr), EFI_SUCCESS);
  const EFI_STATUS Saved = PbrSerializeCtx (&gPbrContext, FALSE);
  Bytes            Read (Before.size () + 1);
  Read.resize (static_cast<size_t> (std::max<INT64> (0, OsFileRead (Reader, Read.data (), Read.size ()))));
  OsFileClose (Reader);
  EXPECT_EQ (Read, Before);
  const Bytes After = ReadFile (kDirectory / "4c434250.pbr");
#ifdef _WIN32
  ASSERT_EQ (Saved, EFI_END_OF_FILE);
  EXPECT_EQ (After, Before);
  ExpectOneError ("Failed to replace the PBR file: /tmp/pbr/4c434250.pbr");
  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
#else
  ASSERT_EQ (Saved, EFI_SUCCESS);
  EXPECT_EQ (After.size (), pbrtest::Val (gPbrContext.Partitions[0].Size));
  EXPECT_NE (After, Before);
#endif
  // Nothing of the writing is left beside the files.
  EXPECT_EQ (Files (), (std::set<std::string>{ "4c434250.pbr", "49544250.pbr", "pbr_ctx.tmp", "pbr_main.tmp" }));
}

TEST_F (PbrPersistence, NormalModeSavesOnlyTheModeUnlessForced) {
  Recording ();
  pbrtest::RemoveDirectory ();
  gPbrContext.Mode = PBR_MODE_NORMAL;
  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
  EXPECT_TRUE (Files ().empty ());
  EXPECT_EQ (Registry (PBR_MODE_SETTING), PBR_MODE_NORMAL);

  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, TRUE), EFI_SUCCESS);
  EXPECT_EQ (Files ().size (), 4u);
  EXPECT_EQ (PbrSerializeCtx (nullptr, TRUE), EFI_INVALID_PARAMETER);
}

TEST_F (PbrPersistence, LoadingBringsTheSessionBackInFreshBuffers) {
  Recording ();
  ASSERT_EQ (PbrSetData (PBR_NFIT_SIG, Fill (40, 5).data (), 40, TRUE, nullptr, nullptr), EFI_SUCCESS);
  gPbrContext.Partitions[0].CurrentOffset = 0;
  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
  const Bytes Saved = Snapshot (gPbrContext);

  PBR_CONTEXT Loaded{};
  ASSERT_EQ (PbrDeserializeCtx (&Loaded), EFI_SUCCESS);
  EXPECT_EQ (Snapshot (Loaded), Saved);
  ASSERT_NE (pbrtest::Val (Loaded.pMainHeader), nullptr);
  EXPECT_NE (pbrtest::Val (Loaded.pMainHeader), pbrtest::Val (gPbrContext.pMainHeader));
  EXPECT_EQ (Loaded.pMainHeader->Signature, PBR_MAIN_HEADER_SIG);
  for (UINT32 Slot = 0; Slot < 3; Slot++) {
    ASSERT_NE (pbrtest::Val (Loaded.Partitions[Slot].pBuffer), nullptr);
    EXPECT_NE (pbrtest::Val (Loaded.Partitions[Slot].pBuffer), pbrtest::Val (gPbrContext.Partitions[Slot].pBuffer));
    EXPECT_EQ (0, std::memcmp (Loaded.Partitions[Slot].pBuffer, gPbrContext.Partitions[Slot].pBuffer,
                               Loaded.Partitions[Slot].Size));
  }
  pbrtest::ResetContext (Loaded);

  // Loading again replaces what the context holds.
  ASSERT_EQ (PbrDeserializeCtx (&gPbrContext), EFI_SUCCESS);
  EXPECT_EQ (Snapshot (gPbrContext), Saved);
  EXPECT_EQ (PbrDeserializeCtx (nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (PbrPersistence, WithoutAContextFileTheModeIsNormal) {
  ASSERT_EQ (OsWriteRegistryDword (PBR_MODE_SETTING, PBR_MODE_PLAYBACK), OS_REGISTRY_SUCCESS);
  gPbrContext.Mode = PBR_MODE_RECORD;
  ASSERT_EQ (PbrDeserializeCtx (&gPbrContext), EFI_SUCCESS);
  EXPECT_EQ (pbrtest::Val (gPbrContext.Mode), PBR_MODE_NORMAL);
  EXPECT_EQ (pbrtest::Val (gPbrContext.pMainHeader), nullptr);
  EXPECT_TRUE (fs::is_directory (kDirectory));
}

TEST_F (PbrPersistence, DamagedFilesLeaveNoBufferOfTheWriter) {
  Recording ();
  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
  Bytes       Context  = ReadFile (kDirectory / "pbr_ctx.tmp");
  const Bytes Main     = ReadFile (kDirectory / "pbr_main.tmp");
  const Bytes Tags     = ReadFile (kDirectory / "49544250.pbr");
  const Bytes Commands = ReadFile (kDirectory / "4c434250.pbr");
  ASSERT_EQ (Context.size (), 2812u);
  pbrtest::ResetContext (gPbrContext);
  // Addresses in the file, as another process might have left them.
  std::memset (&Context[4], 0x41, 8);
  for (size_t Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    std::memset (&Context[32 + 28 * Slot], 0x41, 8);
  }

  struct Case {
    const char *Name;
    const char *File;        // damaged file
    size_t      Keep;        // bytes it keeps; SIZE_MAX removes it
    EFI_STATUS  Expected;
    const char *Error;
    bool        TagsStay;    // the tag partition is still there
  };
  const Case Cases[] = {
    { "context cut", "pbr_ctx.tmp", 2811, EFI_END_OF_FILE, "Failed to read the PBR context", false },
    { "main header missing", "pbr_main.tmp", SIZE_MAX, EFI_END_OF_FILE,
      "Failed to open the PBR file: /tmp/pbr/pbr_main.tmp", false },
    { "main header cut", "pbr_main.tmp", 100, EFI_END_OF_FILE,
      "Failed to read the PBR file: /tmp/pbr/pbr_main.tmp", false },
    { "command partition missing", "4c434250.pbr", SIZE_MAX, EFI_SUCCESS,
      "Failed to open the PBR file: /tmp/pbr/4c434250.pbr", true },
    { "command partition cut", "4c434250.pbr", 1119, EFI_SUCCESS,
      "Failed to read the PBR file: /tmp/pbr/4c434250.pbr", true },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    WriteFile (kDirectory / "pbr_ctx.tmp", Context);
    WriteFile (kDirectory / "pbr_main.tmp", Main);
    WriteFile (kDirectory / "49544250.pbr", Tags);
    WriteFile (kDirectory / "4c434250.pbr", Commands);
    const fs::path Damaged = kDirectory / Each.File;
    if (Each.Keep == SIZE_MAX) {
      fs::remove (Damaged);
    } else {
      Bytes Kept = ReadFile (Damaged);
      Kept.resize (Each.Keep);
      WriteFile (Damaged, Kept);
    }

    PBR_CONTEXT Loaded;
    std::memset (&Loaded, 0, sizeof (Loaded));
    Errors ();
    EXPECT_EQ (PbrDeserializeCtx (&Loaded), Each.Expected);
    ExpectOneError (Each.Error);
    // The slot whose file failed is empty; no address came from the file.
    EXPECT_EQ (pbrtest::Val (Loaded.Partitions[0].Signature), 0u);
    EXPECT_EQ (pbrtest::Val (Loaded.Partitions[0].pBuffer), nullptr);
    EXPECT_EQ (pbrtest::Val (Loaded.Partitions[0].Size), 0u);
    EXPECT_EQ (pbrtest::Val (Loaded.Partitions[1].Signature), Each.TagsStay ? PBR_TAG_SIG : 0u);
    EXPECT_EQ (Loaded.Partitions[1].pBuffer != nullptr, Each.TagsStay);
    EXPECT_EQ (Loaded.pMainHeader != nullptr, Each.TagsStay);
    for (const PBR_PARTITION &Partition : Loaded.Partitions) {
      EXPECT_NE (reinterpret_cast<UINTN>(Partition.pBuffer), 0x4141414141414141ull);
    }
    EXPECT_NE (reinterpret_cast<UINTN>(Loaded.pMainHeader), 0x4141414141414141ull);
    if (Each.TagsStay) {
      EXPECT_EQ (std::memcmp (Loaded.Partitions[1].pBuffer, Tags.data (), Tags.size ()), 0);
    }
    EXPECT_EQ (pbrtest::Val (Loaded.Mode), Each.TagsStay ? PBR_MODE_RECORD : PBR_MODE_NORMAL);
    // What is left is a session that takes records.
    gPbrContext = Loaded;
    EXPECT_EQ (PbrSetData (PBR_PASS_THRU_SIG, nullptr, 8, FALSE, nullptr, nullptr), EFI_SUCCESS);
    pbrtest::ResetContext (gPbrContext);
  }
}

TEST_F (PbrPersistence, ContextSavedWithoutASessionLoadsWithoutOne) {
  gPbrContext.Mode = PBR_MODE_RECORD;
  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (4, 1).data (), 4, FALSE, nullptr, nullptr), EFI_SUCCESS);
  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
  EXPECT_EQ (ReadFile (kDirectory / "pbr_main.tmp"), Bytes (2853, 0));

  PBR_CONTEXT Loaded{};
  ASSERT_EQ (PbrDeserializeCtx (&Loaded), EFI_SUCCESS);
  EXPECT_EQ (pbrtest::Val (Loaded.pMainHeader), nullptr);
  EXPECT_EQ (pbrtest::Val (Loaded.Partitions[0].Signature), PBR_PASS_THRU_SIG);
  pbrtest::ResetContext (Loaded);
}

TEST_F (PbrPersistence, TheNextTagToPlayIsARegistryValue) {
  UINT32 Value = 0;
  PbrReadIdSetting (&Value, 42);
  EXPECT_EQ (Value, 42u);
  PbrWriteIdSetting (3);
  PbrReadIdSetting (&Value, 42);
  EXPECT_EQ (Value, 3u);
  EXPECT_EQ (Registry (PBR_ID_SETTING), 3u);
  PbrReadIdSetting (nullptr, 0);
}

#ifndef _WIN32

TEST_F (PbrPersistence, DirectoryThatIsALinkIsNotUsed) {
  Recording ();
  pbrtest::RemoveDirectory ();
  const fs::path Elsewhere = mScratch.Path ("elsewhere");
  fs::create_directory (Elsewhere);
  fs::create_directory_symlink (Elsewhere, kDirectory);
  Errors ();

  EXPECT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_ACCESS_DENIED);
  ExpectOneError ("The PBR directory /tmp/pbr is a link or not a directory; the session files are not used");
  EXPECT_TRUE (fs::is_empty (Elsewhere));
  // The mode is kept all the same.
  EXPECT_EQ (Registry (PBR_MODE_SETTING), PBR_MODE_RECORD);

  // Files placed behind the link are not loaded: no session.
  WriteFile (Elsewhere / "pbr_ctx.tmp", Bytes (2812, 0x41));
  PBR_CONTEXT Loaded{};
  EXPECT_EQ (PbrDeserializeCtx (&Loaded), EFI_SUCCESS);
  ExpectOneError ("is a link or not a directory");
  EXPECT_EQ (pbrtest::Val (Loaded.Mode), PBR_MODE_NORMAL);
  EXPECT_EQ (pbrtest::Val (Loaded.Partitions[0].Signature), 0u);
  fs::remove (kDirectory);
}

TEST_F (PbrPersistence, DirectoryOfAnotherUserIsNotUsed) {
  if (geteuid () != 0) {
    GTEST_SKIP () << "needs to be able to give a directory away";
  }
  Recording ();
  pbrtest::RemoveDirectory ();
  fs::create_directory (kDirectory);
  ASSERT_EQ (chown (kDirectory.c_str (), 65534, 65534), 0);
  Errors ();
  EXPECT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_ACCESS_DENIED);
  ExpectOneError ("The PBR directory /tmp/pbr belongs to another user");
  EXPECT_TRUE (fs::is_empty (kDirectory));
}

TEST_F (PbrPersistence, DirectoryOpenToOthersIsClosed) {
  Recording ();
  pbrtest::RemoveDirectory ();
  fs::create_directory (kDirectory);
  fs::permissions (kDirectory, fs::perms::all);
  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
  EXPECT_EQ (fs::status (kDirectory).permissions (), fs::perms::owner_all);
}

TEST_F (PbrPersistence, SessionFilesAreNotFollowedThroughLinks) {
  Recording ();
  ASSERT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
  const fs::path Target = mScratch.Path ("target");
  WriteFile (Target, Bytes (4, 0x41));

  // Saving: a link beside the file is refused; the link in the file's place
  // is replaced, and the file behind either stays as it was.
  fs::create_symlink (Target, kDirectory / "4c434250.pbr.new");
  Errors ();
  EXPECT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_NOT_FOUND);
  ExpectOneError ("Failed to open the PBR file: /tmp/pbr/4c434250.pbr.new");
  fs::remove (kDirectory / "4c434250.pbr.new");
  fs::remove (kDirectory / "4c434250.pbr");
  fs::create_symlink (Target, kDirectory / "4c434250.pbr");
  EXPECT_EQ (PbrSerializeCtx (&gPbrContext, FALSE), EFI_SUCCESS);
  EXPECT_EQ (ReadFile (Target), Bytes (4, 0x41));
  EXPECT_TRUE (fs::is_regular_file (fs::symlink_status (kDirectory / "4c434250.pbr")));
  fs::remove (kDirectory / "4c434250.pbr");
  fs::create_symlink (Target, kDirectory / "4c434250.pbr");

  // Loading: the partition behind a link is dropped.
  PBR_CONTEXT Loaded{};
  EXPECT_EQ (PbrDeserializeCtx (&Loaded), EFI_SUCCESS);
  ExpectOneError ("Failed to open the PBR file: /tmp/pbr/4c434250.pbr");
  EXPECT_EQ (pbrtest::Val (Loaded.Partitions[0].Signature), 0u);
  EXPECT_EQ (pbrtest::Val (Loaded.Partitions[1].Signature), PBR_TAG_SIG);
  pbrtest::ResetContext (Loaded);

  // A context file that is a link is no context file.
  fs::remove (kDirectory / "pbr_ctx.tmp");
  fs::create_symlink (Target, kDirectory / "pbr_ctx.tmp");
  EXPECT_EQ (PbrDeserializeCtx (&Loaded), EFI_ACCESS_DENIED);
  ExpectOneError ("Failed to open the PBR file: /tmp/pbr/pbr_ctx.tmp");
  EXPECT_EQ (pbrtest::Val (Loaded.Mode), PBR_MODE_NORMAL);
}

#endif

}  // namespace
