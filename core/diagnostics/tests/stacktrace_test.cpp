// Stack capture bounded by the thread's stack, decoding, and the stack a DKExcept carries.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "diagnostics/dkexcept.h"
#include "diagnostics/stackchain.h"
#include "diagnostics/stackdecoder.h"

namespace {

constexpr int kDepth = 12;

// Each level records where it returns to in its caller, then captures at the bottom.
struct DeepCall {
  uintptr_t returnTo[kDepth + 1] = {};
  StackChainFS<8> chain;
  int32 skip = 1;
};

[[gnu::noinline]] int Descend(DeepCall& call, int level) {
  call.returnTo[level] = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  int result = 0;
  if (level == 0) call.chain.Capture(call.skip);
  else result = Descend(call, level - 1);
  asm volatile("" ::: "memory");  // keeps the recursion from becoming a loop or a tail call
  return result + 1;
}

TEST(StackChain, HoldsTheInnermostFramesAfterTheSkippedOnes) {
  DeepCall call;
  Descend(call, kDepth);
  ASSERT_EQ(call.chain.Count(), 8);
  // Skipping 1 drops the entry inside Capture: the first lies in the bottom level, then each
  // entry is where one level returns to in the next.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(call.chain.Frames()[i], call.returnTo[i - 1]) << i;

  DeepCall skipMore;
  skipMore.skip = 3;
  Descend(skipMore, kDepth);
  ASSERT_EQ(skipMore.chain.Count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(skipMore.chain.Frames()[i], skipMore.returnTo[i + 1]) << i;
}

TEST(StackChain, CaptureFromTakesTheInstructionAsFirstFrameOrAsOneSkipped) {
  StackChainFS<4> chain;
  const auto* fp = __builtin_frame_address(0);
  const void* pc = reinterpret_cast<const void*>(0x1234);
  chain.CaptureFrom(fp, pc, 0);
  ASSERT_GE(chain.Count(), 1);
  EXPECT_EQ(chain.Frames()[0], 0x1234u);

  StackChainFS<4> skipped;
  skipped.CaptureFrom(fp, pc, 1);
  StackChainFS<4> plain;
  plain.CaptureFrom(fp, nullptr, 0);
  ASSERT_GE(plain.Count(), 1);
  EXPECT_EQ(skipped.Frames()[0], plain.Frames()[0]);
}

TEST(StackChain, AFramePointerOutsideTheThreadsStackReadsNothing) {
  static const uintptr_t notAStack[4] = {0x10, 0x20, 0x30, 0x40};
  StackChainFS<8> chain;
  chain.CaptureFrom(notAStack, nullptr, 0);
  EXPECT_EQ(chain.Count(), 0);
  chain.CaptureFrom(reinterpret_cast<const void*>(uintptr_t{8}), nullptr, 0);
  EXPECT_EQ(chain.Count(), 0);
}

TEST(StackChain, CapturesOnAThreadOfItsOwn) {
  DeepCall call;
  std::thread([&] { Descend(call, kDepth); }).join();
  ASSERT_EQ(call.chain.Count(), 8);
  EXPECT_EQ(call.chain.Frames()[1], call.returnTo[0]);
}

TEST(StackDecoder, ModeZeroDescribesEveryAddressAsUnknown) {
  StackChainFS<8> chain;
  chain.Capture(1);
  ASSERT_GT(chain.Count(), 0);
  std::unique_ptr<StackDecoder> decoder(chain.NewDecoder());
  ASSERT_TRUE(decoder);
  decoder->SetMode(0);
  std::unique_ptr<StackFrameList> frames(decoder->Decode());
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->count, chain.Count());
  for (int32 i = 0; i < frames->count; ++i) {
    EXPECT_EQ(frames->frames[i].address, chain.Frames()[i]);
    EXPECT_STREQ(frames->frames[i].description, "<unknown> <unknown>");
    EXPECT_EQ(frames->frames[i].displacement, 0u);
  }
}

TEST(StackDecoder, NamesTheModuleOfTheRunningProgram) {
  StackChainFS<4> chain;
  chain.Capture(1);
  ASSERT_GT(chain.Count(), 0);
  std::unique_ptr<StackDecoder> decoder(chain.NewDecoder());
  ASSERT_TRUE(decoder);
  decoder->SetMode(2);
  char text[50];
  uintptr_t displacement = 0;
  ASSERT_TRUE(decoder->Describe(chain.Frames()[0], text, sizeof text, &displacement));
  EXPECT_EQ(std::string(text).rfind("core_tests", 0), 0u) << text;

  // Descriptions are cut to the buffer and stay terminated.
  char tiny[6];
  ASSERT_TRUE(decoder->Describe(chain.Frames()[0], tiny, sizeof tiny, &displacement));
  EXPECT_EQ(std::strlen(tiny), 5u);
}

[[gnu::noinline]] DKExcept MakeException(uintptr_t* returnTo) {
  *returnTo = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  DKExcept e(7, "Path too long", "f.cpp", 1);
  asm volatile("" ::: "memory");
  return e;
}

TEST(DKExcept, CarriesTheStackOfWhereItWasMade) {
  uintptr_t returnTo = 0;
  const DKExcept e = MakeException(&returnTo);
  ASSERT_GE(e.Stack().Count(), 2);
  // The first entry lies in the maker; the second is where the maker returns to.
  EXPECT_EQ(e.Stack().Frames()[1], returnTo);
  const DKExcept copy(e);
  ASSERT_EQ(copy.Stack().Count(), e.Stack().Count());
  EXPECT_EQ(copy.Stack().Frames()[1], returnTo);
}

}  // namespace
