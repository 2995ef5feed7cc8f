// Random sequences of edits, writes and reopenings, checked against a plain model.
#include <gtest/gtest.h>

#include "rsrc_testing.h"
#include "services/services.h"

using namespace rsrc_testing;

namespace {

// Linear congruential generator: each Next advances the 32-bit state, drops its low 8 bits (an
// LCG's lowest bits repeat with short periods) and reduces modulo bound. bound must be nonzero.
// The same seed always replays the same sequence, so a failing seed can be rerun exactly.
struct Lcg {
  uint32 state;
  uint32 Next(uint32 bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  }
};

class Differential {
 public:
  // Each run starts from an empty container in memory and an empty model. Every later step must
  // keep the two equal.
  explicit Differential(uint32 seed) : random_{seed}, file_(std::make_unique<MemFile>(EmptyContainer())) {}

  void Step() {
    // Out of ten draws there are three adds, one remove, two replaces, one attribute change, one
    // check, one write and one reopen (9 takes the default). Adds outnumber removes, so the map
    // tends to grow over a run.
    switch (random_.Next(10)) {
      case 0: case 1: case 2: Add(); break;
      case 3: Remove(); break;
      case 4: case 5: Replace(); break;
      case 6: SetAttributes(); break;
      case 7: Check(); break;
      case 8: Write(); break;
      default: Reopen(); break;
    }
  }

  // Closing and reopening at the end compares the final state with the model once more, this time
  // from the written bytes.
  void Finish() { Reopen(); }

 private:
  uint32 Type() { return kTypes[random_.Next(3)]; }
  // Ids run from -5 to 20. With only 26 ids and 3 types, adds often hit keys already present,
  // which exercises kResExistsErr and negative ids.
  int32 Id() { return int32(random_.Next(26)) - 5; }
  std::string Text(uint32 longest) {
    // About one string in eight is 4000 to 4299 letters long. The rest are shorter than longest,
    // which must be nonzero because Next reduces modulo it.
    const uint32 n = random_.Next(8) == 0 ? 4000 + random_.Next(300) : random_.Next(longest);
    std::string s(n, ' ');
    for (char& c : s) c = char('a' + random_.Next(26));
    return s;
  }
  // An existing key, or none.
  bool Pick(std::pair<uint32, int32>* key) {
    // Returns false on an empty model, and every caller then skips its step.
    if (model_.empty()) return false;
    auto it = model_.begin();
    // Steps a random number of positions into the model, so any present key can be chosen.
    std::advance(it, random_.Next(uint32(model_.size())));
    *key = it->first;
    return true;
  }
  Resource* Get(const std::pair<uint32, int32>& key) {
    Resource* r = nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT only works in functions returning void. On
    // failure the caller gets nullptr.
    EXPECT_EQ(file_->file.RGet(key.first, key.second, &r), kNoErr);
    return r;
  }

  void Add() {
    const std::pair<uint32, int32> key{Type(), Id()};
    // Half the adds are unnamed. substr caps a long text at 255 characters, so a 4100-letter draw
    // becomes a 255-character name.
    const std::string name = random_.Next(2) ? Text(12).substr(0, 255) : "";
    const std::string data = Text(40);
    // The model decides the expected result: adding a key already present must fail and change
    // nothing.
    const MgErr expected = model_.count(key) ? kResExistsErr : kNoErr;
    ASSERT_EQ(file_->file.RAddData(data.data(), uint32(data.size()), key.first, key.second,
                                   P(name).data()), expected);
    // A new entry holds its name, attributes 0 and its data.
    if (expected == kNoErr) model_[key] = {name, 0, data};
  }

  void Remove() {
    std::pair<uint32, int32> key;
    if (!Pick(&key)) return;
    Resource* r = Get(key);
    // The key came from Pick, so model_[key] reads an existing entry. A protected resource must
    // refuse removal with kResNotFoundErr and stay in the model.
    const bool isProtected = std::get<1>(model_[key]) & dk::rsrc::kResProtected;
    ASSERT_EQ(file_->file.RRemove(r), isProtected ? kResNotFoundErr : kNoErr);
    if (!isProtected) model_.erase(key);
  }

  void Replace() {
    std::pair<uint32, int32> key;
    if (!Pick(&key)) return;
    const std::string data = Text(60);
    ASSERT_EQ(file_->file.RReplaceData(data.data(), uint32(data.size()), key.first, key.second), kNoErr);
    // Only the data changes in the model. The name and attributes stay as they were.
    std::get<2>(model_[key]) = data;
  }

  void SetAttributes() {
    std::pair<uint32, int32> key;
    if (!Pick(&key)) return;
    const uint32 attributes = kAttributes[random_.Next(4)];
    ASSERT_EQ(Get(key)->SetAttrs(attributes), kNoErr);
    // The model keeps the whole attribute value just set, not a merge with the old one.
    std::get<1>(model_[key]) = attributes;
  }

  void Check() {
    std::pair<uint32, int32> key;
    if (!Pick(&key)) return;
    EXPECT_EQ(file_->Data(key.first, key.second), std::get<2>(model_[key]));
  }

  void Write() {
    // The bytes written are parsed independently by ReadContents, so this checks what reached the
    // store without closing the file.
    ASSERT_EQ(file_->file.RUpdateFile(), kNoErr);
    Contents got;
    ASSERT_TRUE(ReadContents(file_->io->Bytes(), &got));
    EXPECT_EQ(got, model_);
  }

  void Reopen() {
    // Reopening makes later steps run against a file read back from its own output. The bytes are
    // copied first, because the assignment below destroys the old MemFile.
    ASSERT_EQ(file_->file.RCloseFile(), kNoErr);
    const Bytes bytes = file_->io->Bytes();
    Contents got;
    ASSERT_TRUE(ReadContents(bytes, &got));
    EXPECT_EQ(got, model_);
    file_ = std::make_unique<MemFile>(bytes);
    ASSERT_EQ(file_->openResult, kNoErr);
  }

  static constexpr uint32 kTypes[3] = {FourCC("TEXT"), FourCC("ICON"), FourCC("DKSB")};
  static constexpr uint32 kAttributes[4] = {0, dk::rsrc::kResProtected, 0x10, 0x40};
  Lcg random_;
  std::unique_ptr<MemFile> file_;
  Contents model_;
};

TEST(ResFileDifferential, RandomEditsMatchTheModel) {
  // Under the resource manager's lock, which no operation may take twice.
  ASSERT_EQ(gResourceManagerService.Start(), kNoErr);
  for (uint32 seed : {1u, 7u, 42u, 2026u}) {
    Differential run(seed);
    // An ASSERT inside a helper returns only from that helper, so stepping stops as soon as a
    // fatal failure is recorded.
    for (int step = 0; step < 250 && !testing::Test::HasFatalFailure(); ++step) run.Step();
    if (!testing::Test::HasFatalFailure()) run.Finish();
    EXPECT_FALSE(testing::Test::HasFailure()) << "seed " << seed;
    // The message names the failing seed, and the loop stops at the first one so later seeds don't
    // pile on more failures.
    if (testing::Test::HasFailure()) break;
  }
  gResourceManagerService.Stop();
}

}  // namespace
