// The pairing check of persistent modules with DDR on their controller.

#include "core/GoalTestSupport.h"

#include <driver/GoalChecks.h>

using namespace goaltest;

namespace {

// Builds a small topology with AddDimm and Module, completes it with Finish, then runs the pairing
// check and reads its verdict per module from mpStatus. The module at 0,1 shares no controller
// with the one DDR entry at 0,0, so it alone is flagged. The call itself still returns success.
TEST_F (DdrCacheTest, PersistentModulesWithoutDdrOnTheirController)
{
  DIMM *pPaired   = AddDimm (256 * GiB, 0, 0, 0);
  DIMM *pLonely   = AddDimm (256 * GiB, 0, 1, 0);
  DIMM *pUnusable = AddDimm (256 * GiB, 1, 0, 0);
  DIMM *pOther    = AddDimm (256 * GiB, 1, 1, 0);
  // Its controller has no DDR either, so only this status keeps it from being flagged.
  pUnusable->ConfigStatus = 15;
  Module (true, 1, 0, 0, 2);
  Module (false, pPaired->DimmID, 0, 0, 0);
  Module (false, pLonely->DimmID, 0, 1, 0);
  Module (false, pUnusable->DimmID, 1, 0, 0);
  Module (false, pOther->DimmID, 1, 1, 0);
  Finish ();

  DIMM *pGiven[3] = { pPaired, pLonely, pUnusable };
  ASSERT_EQ (SetObjStatusForPMemNotPairedWithDdr (pGiven, 3, mpStatus), EFI_SUCCESS);
  EXPECT_EQ (GetObjectStatus (mpStatus, pPaired->DeviceHandle), nullptr);
  EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (mpStatus, pLonely->DeviceHandle), NVM_ERR_DIMM_NOT_PAIRED_WITH_DDR));
  EXPECT_EQ (GetObjectStatus (mpStatus, pUnusable->DeviceHandle), nullptr);
  EXPECT_EQ (GetObjectStatus (mpStatus, pOther->DeviceHandle), nullptr);   // not given

  EXPECT_EQ (SetObjStatusForPMemNotPairedWithDdr (pGiven, 0, mpStatus), EFI_INVALID_PARAMETER);
  // pGiven holds three entries, so the count has to be refused before the array is read.
  EXPECT_EQ (SetObjStatusForPMemNotPairedWithDdr (pGiven, 129, mpStatus), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetObjStatusForPMemNotPairedWithDdr (nullptr, 1, mpStatus), EFI_INVALID_PARAMETER);
}

TEST_F (DdrCacheTest, PairingWalkStopsAtAnUnknownModule)
{
  DIMM *pLonely = AddDimm (256 * GiB, 0, 1, 0);
  // No added module has this ID, and it comes before the unpaired one, which is therefore never
  // flagged.
  Module (false, 0x7777, 0, 0, 0);
  Module (false, pLonely->DimmID, 0, 1, 0);
  Finish ();

  ASSERT_EQ (SetObjStatusForPMemNotPairedWithDdr (&pLonely, 1, mpStatus), EFI_SUCCESS);
  EXPECT_EQ (GetObjectStatus (mpStatus, pLonely->DeviceHandle), nullptr);
}

}  // namespace
