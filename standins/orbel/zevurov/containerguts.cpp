// Vectors and dictionaries of VarData: the value objects that VarData clones before changing.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "coretypes/taskmem.h"
#include "guts.h"
#include "vardata/vardata.h"

namespace kv::hbq::zevurov {

namespace {

// Holds its elements by value; Clone copies them all, so changing a clone leaves this one
// untouched.
class VectorGuts final : public Guts<IVectorGuts> {
 public:
  VectorGuts() = default;
  explicit VectorGuts(const std::vector<VarData>& elements) : elements_(elements) {}
  // True for any non-empty vector, whatever its elements; NumberValue is always 0.
  bool BooleanValue() override { return !elements_.empty(); }
  double NumberValue() override { return 0.0; }
  int32_t Compare(IValueGuts* other) override {
    // The other guts must be a VectorGuts, since the cast is not checked.
    auto& theirs = static_cast<VectorGuts*>(other)->elements_;
    for (size_t i = 0; i < elements_.size() && i < theirs.size(); ++i) {
      // Compared element by element, the first difference decides; otherwise the shorter vector
      // comes first, so [1, 2] against [1, 2, 0] answers -1.
      if (int order = elements_[i].Compare(theirs[i])) return order;
    }
    return elements_.size() < theirs.size() ? -1 : elements_.size() > theirs.size() ? 1 : 0;
  }
  void SetElement(uint32_t index, const VarData* value) override {
    VarData copy(*value);  // value may be one of the elements that a resize moves
    // Writing index 4 into a vector of 2 grows it to 5, with elements 2 and 3 left as empty
    // VarData.
    if (index >= elements_.size()) elements_.resize(size_t{index} + 1);
    elements_[index] = std::move(copy);
  }
  IVectorGuts* Clone() override { return new VectorGuts(elements_); }
  uint32_t Size() override { return static_cast<uint32_t>(elements_.size()); }
  // An index past the end answers null instead of failing.
  const VarData* Element(uint32_t index) override {
    return index < elements_.size() ? &elements_[index] : nullptr;
  }

 private:
  std::vector<VarData> elements_;
};

// VarData's order, made total for numbers: NaN keys sort after every other number and equal
// one another, so a NaN key cannot break the map.
struct KeyOrder {
  bool operator()(const VarData& a, const VarData& b) const {
    if (a.Kind() == VarData::kNumber && b.Kind() == VarData::kNumber) {
      double x = a.ToDouble();
      double y = b.ToDouble();
      // (1, NaN) answers true, (NaN, 1) false and (NaN, NaN) false, so every NaN key lands in one
      // place after all other numbers.
      if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
      return x < y;
    }
    // Any pair that is not two numbers uses VarData's own Compare.
    return a.Compare(b) < 0;
  }
};

using Entries = std::map<VarData, VarData, KeyOrder>;

class DictionaryGuts;

class DictionaryIterator final : public IDictionaryIterator {
 public:
  DictionaryIterator(DictionaryGuts* owner, Entries::iterator position);
  // Iterators are freed only through Destroy, since the destructor is private.
  void Destroy() override { delete this; }
  VarData* Current() override;
  bool Equals(IDictionaryIterator* other) override {
    // The other iterator must be a DictionaryIterator, since the cast is not checked.
    auto* theirs = static_cast<DictionaryIterator*>(other);
    return owner_ == theirs->owner_ && position_ == theirs->position_;
  }

 private:
  ~DictionaryIterator();
  DictionaryGuts* owner_;  // holds a reference, so the position stays valid
  Entries::iterator position_;
};

class DictionaryGuts final : public Guts<IDictionaryGuts> {
 public:
  DictionaryGuts() = default;
  explicit DictionaryGuts(const Entries& entries) : entries_(entries) {}
  bool BooleanValue() override { return !entries_.empty(); }
  double NumberValue() override { return 0.0; }
  int32_t Compare(IValueGuts* other) override {
    // Sizes decide first; equal sizes compare keys, then values, pair by pair in map order.
    auto& theirs = static_cast<DictionaryGuts*>(other)->entries_;
    if (entries_.size() != theirs.size()) return entries_.size() < theirs.size() ? -1 : 1;
    for (auto a = entries_.begin(), b = theirs.begin(); a != entries_.end(); ++a, ++b) {
      if (int order = a->first.Compare(b->first)) return order;
      if (int order = a->second.Compare(b->second)) return order;
    }
    return 0;
  }
  VarData* Lookup(const VarData* key) override {
    CheckDictionaryRead();
    auto found = entries_.find(*key);
    return found == entries_.end() ? nullptr : &found->second;
  }
  VarData* Entry(const VarData* key) override {
    CheckDictionaryRead();
    // operator[] inserts an empty value for a missing key, so Entry never answers null, unlike
    // Lookup.
    return &entries_[*key];
  }
  // Each call makes a new iterator that holds a reference on this dictionary until it is
  // destroyed.
  IDictionaryIterator* End() override { return new DictionaryIterator(this, entries_.end()); }
  IDictionaryIterator* Find(const VarData* key) override {
    CheckDictionaryRead();
    return new DictionaryIterator(this, entries_.find(*key));
  }
  void Erase(const VarData* key) override { entries_.erase(*key); }
  bool Contains(const VarData* key) override {
    CheckDictionaryRead();
    return entries_.count(*key) != 0;
  }
  IDictionaryGuts* Clone() override { return new DictionaryGuts(entries_); }
  // "{key: value, key: value}", keys and values in their text forms.
  char16_t* Text() override {
    std::u16string text(u"{");
    for (const auto& [key, value] : entries_) {
      // The separator test skips the first entry, and an empty dictionary gives "{}".
      if (text.size() > 1) text += u", ";
      text += key.AsWideString().view();
      text += u": ";
      text += value.AsWideString().view();
    }
    text += u"}";
    // The size counts the terminating NUL, so the copy is terminated.
    size_t bytes = (text.size() + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(std::malloc(bytes));
    if (!copy) throw BadAllocation();
    std::memcpy(copy, text.c_str(), bytes);
    return copy;
  }
  uint32_t Size() override { return static_cast<uint32_t>(entries_.size()); }
  // Lets an iterator test for the end without reaching entries_.
  bool AtEnd(Entries::iterator position) const { return position == entries_.end(); }

 private:
  Entries entries_;
};

DictionaryIterator::DictionaryIterator(DictionaryGuts* owner, Entries::iterator position)
    : owner_(owner), position_(position) {
  // The reference keeps the dictionary, and so the iterator's position, alive for as long as the
  // iterator lives.
  owner_->AddRef();
}

DictionaryIterator::~DictionaryIterator() { owner_->Release(); }

VarData* DictionaryIterator::Current() {
  // At the end there is no entry, so null is answered.
  return owner_->AtEnd(position_) ? nullptr : &position_->second;
}

}  // namespace

}  // namespace kv::hbq::zevurov

extern "C" {

kv::hbq::IValueGuts* NewVectorGuts() { return new kv::hbq::zevurov::VectorGuts(); }

kv::hbq::IValueGuts* NewVarDataDictionary() { return new kv::hbq::zevurov::DictionaryGuts(); }

}  // extern "C"
