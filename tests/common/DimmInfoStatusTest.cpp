// The object status of a module named by its information record.

#include <common/CommandStatus.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a record whose multi-byte fields change when their bytes are swapped, so the UID check
// below can prove the byte order.
DIMM_INFO Module ()
{
  DIMM_INFO Info{};
  Info.DimmHandle             = 0x1001;
  Info.VendorId               = 0x8089;
  Info.ManufacturingInfoValid = 1;
  Info.ManufacturingLocation  = 0x01;
  Info.ManufacturingDate      = 0x2119;
  Info.SerialNumber           = 0x5A000001;
  return Info;
}

TEST (SetObjStatusForDimmInfo, NamesTheModuleByHandleAndUid)
{
  COMMAND_STATUS  *pStatus = NULL;
  ASSERT_EQ (InitializeCommandStatus (&pStatus), EFI_SUCCESS);
  const DIMM_INFO Info = Module ();

  SetObjStatusForDimmInfo (pStatus, &Info, NVM_ERR_COMMAND_FAILED, FALSE);
  // Erasing first leaves only the new code.
  SetObjStatusForDimmInfo (pStatus, &Info, NVM_ERR_PCD_DELETE_DENIED, TRUE);
  // Neither a null module nor a null status may add an entry; the count of 1 below would show a
  // stray one.
  SetObjStatusForDimmInfo (pStatus, NULL, NVM_ERR_COMMAND_FAILED, FALSE);
  SetObjStatusForDimmInfo (NULL, &Info, NVM_ERR_COMMAND_FAILED, FALSE);

  EXPECT_EQ (pStatus->ObjectStatusCount, 1u);
  OBJECT_STATUS *pObject = GetObjectStatus (pStatus, 0x1001);
  ASSERT_NE (pObject, nullptr);
  EXPECT_EQ (pObject->ObjectType, static_cast<UINT32> (OBJECT_TYPE_DIMM));
  EXPECT_TRUE (pObject->IsObjectIdStr);
  // Vendor, location, date and serial follow in that order, low byte first: 0x8089 gives 8980,
  // 0x2119 gives 1921 and 0x5A000001 gives 0100005a.
  EXPECT_EQ (testsupport::Narrow (pObject->ObjectIdStr), "8980-01-1921-0100005a");
  EXPECT_TRUE (IsSetNvmStatus (pObject, NVM_ERR_PCD_DELETE_DENIED));
  EXPECT_FALSE (IsSetNvmStatus (pObject, NVM_ERR_COMMAND_FAILED));
  FreeCommandStatus (&pStatus);
}

}  // namespace
