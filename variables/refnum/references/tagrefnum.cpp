// The reference objects: reading and writing properties through the property table, local
// editing and the commit of new variables.
#include "references/tagrefnum.h"

#include <atomic>

#include "exceptions/exceptions.h"
#include "properties/vocabulary.h"
#include "references/taggerlibrary.h"

namespace kv::dkhbq::refnum {

namespace ex = kv::hbq::exception;

namespace {
// Read on every property access; stays null until InstallPropertyTable runs.
std::atomic<const PropertyTable*> gPropertyTable{nullptr};
// The property id whose writes are followed by RelativizeSource.
constexpr int32_t kSourceProperty = 1;
}  // namespace

void InstallPropertyTable(const PropertyTable* table) { gPropertyTable.store(table); }

const PropertyTable& InstalledPropertyTable() {
  const PropertyTable* table = gPropertyTable.load();
  if (!table) KV_THROW(ex::InitializationFailure());
  return *table;
}

namespace {

// An id the table lacks raises NotImplemented before anything is read from the library.
IMonadProperty& PropertyFor(int32_t id) {
  IMonadProperty* property = InstalledPropertyTable().Find(id);
  if (!property) KV_THROW(ex::NotImplemented());
  return *property;
}

// Any other version is refused, including an absent one, which reads as 0.
void RequireCurrentVersion(const VarData& dictionary) {
  if (GetDictionaryVersion(dictionary) != kCurrentDictionaryVersion) {
    KV_THROW(kv::dkhbq::exception::VariableVersionMismatch());
  }
}

}  // namespace

OrbelURL ParentURL(const OrbelURL& url) {
  uint32_t count = url.ElementCount();
  // With no elements the URL is returned unchanged; otherwise the last element is dropped and the
  // kind is kept.
  if (count == 0) return url;
  return OrbelURL(&url[0], &url[0] + (count - 1), url.GetKind());
}

OrbelURL MachineFormURL(const WString& machine, const OrbelURL& url) {
  // Builds "\\machine" and appends the URL's elements as a relative path with backslash
  // separators.
  OrbelURL machineForm(WString(u"\\\\") + machine);
  uint32_t count = url.ElementCount();
  if (count > 0) {
    machineForm.AppendPath(OrbelURL(&url[0], &url[0] + count, kv::hbq::kURLRelative), u'\\');
  }
  return machineForm;
}

TagRefnum::TagRefnum(const WString& machine, const OrbelURL& url)
    : machine_(machine), url_(url), config_(GetTaggerIConfig(machine)) {}

VarData TagRefnum::ReadCurrentVersion() const {
  VarData dictionary = config_->ReadItem(url_);
  RequireCurrentVersion(dictionary);
  return dictionary;
}

void TagRefnum::GetProperty(int32_t id, void* out) const {
  // The property is resolved first, so an unknown id costs no library read.
  IMonadProperty& property = PropertyFor(id);
  VarData dictionary = ReadCurrentVersion();
  property.Get(dictionary, out);
}

void TagRefnum::SetProperty(int32_t id, const void* data) {
  IMonadProperty& property = PropertyFor(id);
  if (localEdit_) {
    // Changed on a copy, so a refused write or source leaves the cache as it was.
    VarData edited = cache_;
    property.Set(edited, data);
    if (id == kSourceProperty) RelativizeSource(edited);
    cache_.swap(edited);
    return;
  }
  // Outside local edit each write reads the stored dictionary, checks its version, changes it and
  // writes it back.
  VarData dictionary = ReadCurrentVersion();
  property.Set(dictionary, data);
  if (id == kSourceProperty) RelativizeSource(dictionary);
  config_->WriteItem(url_, dictionary, true);
}

void TagRefnum::RelativizeSource(VarData& dictionary) const {
  // Both keys have no defaults, so they must be stored. The source type must equal kSourceYBX as a
  // double number.
  if (!HasPropertyValue(dictionary, kSourceTypeKey) || !HasPropertyValue(dictionary, kYBXSourceKey)) {
    return;
  }
  if (GetPropertyValue(dictionary, kSourceTypeKey).Compare(Number(kSourceYBX)) != 0) return;
  VarData source = GetPropertyValue(dictionary, kYBXSourceKey);
  // A source that is not Unicode text raises TypeErrorException, and empty text is left alone.
  // Otherwise the source is rewritten relative to this item's machine-form URL.
  if (source.Kind() != VarData::kUnicodeText) throw kv::hbq::TypeErrorException();
  WString text = source.GetWideString();
  if (text.empty()) return;
  OrbelURL relative =
      kv::hbq::MakeRelativeURL(OrbelURL(text), MachineFormURL(machine_, url_), true);
  SetPropertyValue(dictionary, kYBXSourceKey, VarData(relative.GetString()));
}

void TagRefnum::SetLocalEdit(bool on) {
  // Turning the edit on replaces any cache with the stored, version-checked dictionary.
  if (on) {
    VarData stored = ReadCurrentVersion();
    cache_.swap(stored);
    localEdit_ = true;
    return;
  }
  // A commit happens only with a dictionary in the cache. If CreateItem or WriteItem throws, the
  // cache and both flags stay as they were, so the commit can be retried or dropped with EndEdit.
  if (cache_.Kind() == VarData::kDictionary) {
    if (isNew_) {
      uint32_t count = url_.ElementCount();
      if (count == 0) KV_THROW(ex::InvalidOperation());
      // A new variable is created as type "Tag" under the parent URL, named by the URL's last
      // element.
      config_->CreateItem(WString(u"Tag"), url_[count - 1].GetName(), ParentURL(url_), cache_,
                          true);
      isNew_ = false;
    } else {
      config_->WriteItem(url_, cache_, true);
    }
    cache_ = VarData();
  }
  localEdit_ = false;
}

// The version and prototype are stored together. The library sees nothing until
// SetLocalEdit(false) creates the item.
void TagRefnum::StartNewVariable(const VarData& prototype) {
  VarData fresh = VarData::NewDictionary();
  SetPropertyValue(fresh, kVersionKey, Number(kCurrentDictionaryVersion));
  SetPropertyValue(fresh, kPrototypeKey, prototype);
  cache_.swap(fresh);
  localEdit_ = true;
  isNew_ = true;
}

// Discards the cache and both flags without writing anything.
void TagRefnum::EndEdit() {
  isNew_ = false;
  localEdit_ = false;
  cache_ = VarData();
}

bool TagRefnum::QueryProcessFlagA() const {
  // Uses the first URL element's name, so url_ must have at least one element. Library exceptions
  // pass through.
  return config_->ProcessFlagQueryA(url_[0].GetName());
}

bool TagRefnum::QueryProcessFlagB() const {
  try {
    return config_->ProcessFlagQueryB(url_[0].GetName());
  } catch (const ex::NotFound&) {
    return false;
  }
}

}  // namespace kv::dkhbq::refnum
