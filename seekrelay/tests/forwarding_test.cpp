// Forwarding: every export reaches its service function with arguments, registers, stack and
// result unchanged; each first call resolves its own entry alone; and two threads making the
// first call at once leave the library loaded once.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace seekrelay::testing {
namespace {

class ForwardingTest : public ::testing::Test {
 protected:
  ScratchFolder scratch_;
  const ScratchRegistryKey machine_;
  ServiceCopies copies_{scratch_};
  const ServiceCopy& service_ = copies_.place("proxy");
};

// Distinct words for every call, so that a lost, swapped or shifted argument shows.
std::vector<uint32_t> argumentsFor(uint32_t call, uint32_t count) {
  std::vector<uint32_t> arguments;
  for (uint32_t i = 0; i < count; ++i) arguments.push_back(0x9E3779B9u * (call * 8 + i + 1));
  return arguments;
}

TEST_F(ForwardingTest, EveryExportPassesArgumentsRegistersStackAndResultUnchanged) {
  const ProxyUnderTest proxy(scratch_, machine_);
  uint32_t call = 0;
  for (const ServiceFunction& function : serviceFunctions()) {
    SCOPED_TRACE(function.exportName());
    const FARPROC forwarder = proxy.forwarder(function.exportName());
    // The first call goes through the loader, the second straight to the service.
    for (const char* round : {"first call", "second call"}) {
      SCOPED_TRACE(round);
      const std::vector<uint32_t> arguments = argumentsFor(++call, function.argumentCount);

      const CheckedCallResult result = checkedCall(forwarder, function, arguments);

      EXPECT_EQ(result.result, serviceAnswer(function, arguments));
      EXPECT_EQ(result.stackBytesReleased, function.calleeReleasedBytes());
      EXPECT_TRUE(result.calleeSavedIntact);
      idqcore::CallRecord record;
      ASSERT_TRUE(service_.lastCall(record));
      EXPECT_EQ(record.function, function.serviceName());
      EXPECT_EQ(std::vector<uint32_t>(record.arguments, record.arguments + record.argumentCount),
                arguments);
    }
  }
  EXPECT_EQ(service_.callCount(), call);
  EXPECT_EQ(service_.postDelayLoadCount(), 1u);
  EXPECT_EQ(service_.releaseAllReferences(), 1) << "references the proxy holds";
}

TEST_F(ForwardingTest, FirstCallResolvesOnlyItsOwnEntry) {
  const ProxyUnderTest proxy(scratch_, machine_);
  const std::vector<ServiceFunction>& functions = serviceFunctions();
  std::vector<FARPROC*> cells;
  for (const ServiceFunction& function : functions) {
    FARPROC* cell = entryCellOf(proxy.forwarder(function.exportName()));
    ASSERT_NE(cell, nullptr) << function.exportName();
    EXPECT_TRUE(insideImage(proxy.module(), cell)) << function.exportName();
    cells.push_back(cell);
  }

  for (size_t called = 0; called < functions.size(); ++called) {
    const ServiceFunction& function = functions[called];
    SCOPED_TRACE(function.exportName());
    checkedCall(proxy.forwarder(function.exportName()), function,
                argumentsFor(static_cast<uint32_t>(called), function.argumentCount));

    // Called entries hold their service function: their forwarders no longer reach the loader.
    // Entries not yet called still lead to their resolvers inside the proxy.
    for (size_t i = 0; i < functions.size(); ++i) {
      const FARPROC held = *cells[i];
      if (i <= called) {
        EXPECT_EQ(held, service_.procedure(functions[i].serviceName().c_str()))
            << functions[i].exportName();
      } else {
        EXPECT_TRUE(insideImage(proxy.module(), reinterpret_cast<const void*>(held)))
            << functions[i].exportName();
      }
    }
    EXPECT_EQ(service_.callCount(), called + 1);
  }
  EXPECT_EQ(service_.postDelayLoadCount(), 1u);
  EXPECT_EQ(service_.releaseAllReferences(), 1) << "references the proxy holds";
}

TEST_F(ForwardingTest, TwoThreadsLoadingAtOnceLeaveOneReference) {
  // The test's own reference lets it make kvPostDelayLoad wait until both threads have loaded
  // the library, so that both take the loading path before either publishes its handle.
  std::optional<LoadedLibrary> ownReference(std::in_place, service_.path());
  constexpr uint32_t kLoaders = 2;
  service_.holdPostDelayLoad(kLoaders, 120000);
  const ProxyUnderTest proxy(scratch_, machine_);

  const ServiceFunction& open = serviceFunction("IdOpen");
  ASSERT_EQ(open.convention, idqcore::Convention::Stdcall);
  ASSERT_EQ(open.argumentCount, 2u);
  const FARPROC forwarder = proxy.forwarder(open.exportName());
  const auto openThroughProxy = functionCast<uint32_t(__stdcall*)(uint32_t, uint32_t)>(forwarder);

  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  std::vector<uint32_t> results(kLoaders);
  std::vector<std::thread> loaders;
  for (uint32_t i = 0; i < kLoaders; ++i) {
    loaders.emplace_back([&, i] {
      started.wait();
      results[i] = openThroughProxy(i, 100 + i);
    });
  }
  start.set_value();
  for (std::thread& loader : loaders) loader.join();

  for (uint32_t i = 0; i < kLoaders; ++i)
    EXPECT_EQ(results[i], serviceAnswer(open, {i, 100 + i})) << "thread " << i;
  EXPECT_EQ(service_.postDelayLoadPeak(), kLoaders) << "both threads loaded the library";
  EXPECT_EQ(service_.postDelayLoadCount(), kLoaders) << "once after each load";
  EXPECT_EQ(*entryCellOf(forwarder), service_.procedure(open.serviceName().c_str()));
  ownReference.reset();
  EXPECT_EQ(service_.releaseAllReferences(), 1) << "references the proxy holds";
}

}  // namespace
}  // namespace seekrelay::testing
