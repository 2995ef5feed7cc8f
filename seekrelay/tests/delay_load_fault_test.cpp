// The delay-load faults other than a library found nowhere: an entry missing from the loaded
// library, and a descriptor whose addresses are not image-relative.
#include "delay_load.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace seekrelay::testing {
namespace {

// What execution continues at when the missing entry's first call raises: a function of the
// same convention and arguments as the missing one, with an answer of its own.
uint32_t __cdecl continueMissing() { return idqcore::answerFor("continueMissing", nullptr, 0); }

TEST(DelayLoadFaults, MissingEntryRaisesEntryNotFoundOnItsFirstCallOnly) {
  ScratchFolder scratch;
  const ScratchRegistryKey machine;
  ServiceCopies copies(scratch);
  const ServiceCopy& service = copies.place("proxy", builtPartialService());
  const ProxyUnderTest proxy(scratch, machine);

  const std::string missingName = SEEKRELAY_PARTIAL_MISSING_ENTRY;
  const ServiceFunction& missing = serviceFunction(missingName.substr(3));
  ASSERT_EQ(missing.convention, idqcore::Convention::Cdecl);
  ASSERT_EQ(missing.argumentCount, 0u);
  const FARPROC forwarder = proxy.forwarder(missing.exportName());
  FARPROC* const cell = entryCellOf(forwarder);
  ASSERT_NE(cell, nullptr);
  const DelayLoadFaultCatcher catcher(toProcedure(&continueMissing));

  const CheckedCallResult call = checkedCall(forwarder, missing, {});

  const std::vector<DelayLoadFault> faults = catcher.faults();
  ASSERT_EQ(faults.size(), 1u);
  const DelayLoadFault& fault = faults[0];
  EXPECT_EQ(fault.code, 0xC06D007Fu);
  EXPECT_EQ(fault.recordSize, 36u);
  EXPECT_TRUE(insideImage(proxy.module(), fault.descriptor));
  EXPECT_EQ(fault.entryCell, cell);
  EXPECT_EQ(fault.library, "Idqcore2.dll");
  EXPECT_TRUE(fault.importByName);
  EXPECT_EQ(fault.entry, missingName);
  ASSERT_NE(service.module(), nullptr);
  EXPECT_EQ(fault.module, service.module());
  EXPECT_EQ(fault.lastError, static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(call.result, continueMissing());
  EXPECT_EQ(call.stackBytesReleased, 0);
  EXPECT_TRUE(call.calleeSavedIntact);

  // The address the handler left is kept: later calls go there without raising again.
  EXPECT_EQ(*cell, toProcedure(&continueMissing));
  EXPECT_EQ(checkedCall(forwarder, missing, {}).result, continueMissing());
  EXPECT_EQ(catcher.faults().size(), 1u);

  // The other entries of the library already loaded still resolve, without loading it again.
  const ServiceFunction& open = serviceFunction("IdOpen");
  const std::vector<uint32_t> arguments = {7, 11};
  EXPECT_EQ(checkedCall(proxy.forwarder(open.exportName()), open, arguments).result,
            serviceAnswer(open, arguments));
  EXPECT_EQ(service.postDelayLoadCount(), 1u);
  EXPECT_EQ(service.releaseAllReferences(), 1) << "references the proxy holds";
}

TEST(DelayLoadFaults, DescriptorWithoutImageRelativeAddressesRaisesInvalidParameter) {
  ImgDelayDescr descriptor = {};
  descriptor.grAttrs = 0;
  const FARPROC original = toProcedure(&continueMissing);
  FARPROC cell = original;
  const DelayLoadFaultCatcher catcher(nullptr);

  EXPECT_EQ(delayLoadHelper(&descriptor, &cell), nullptr);

  const std::vector<DelayLoadFault> faults = catcher.faults();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].code, 0xC06D0057u);
  EXPECT_EQ(faults[0].recordSize, 36u);
  EXPECT_EQ(faults[0].descriptor, &descriptor);
  EXPECT_EQ(faults[0].entryCell, &cell);
  EXPECT_EQ(cell, original);
}

}  // namespace
}  // namespace seekrelay::testing
