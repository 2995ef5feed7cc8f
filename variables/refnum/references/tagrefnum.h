// TagRefnum: one reference to a shared variable: its machine and local-form URL, the machine's
// configuration interface, and the private copy of its properties while they are edited.
#pragma once

#include <cstdint>

#include "coretypes/refcounted.h"
#include "coretypes/stringbase.h"
#include "properties/propertytable.h"
#include "references/iconfig.h"
#include "url/orbelurl.h"
#include "vardata/vardata.h"

namespace kv::dkhbq::refnum {

using kv::hbq::OrbelURL;
using kv::hbq::WString;

// The library's property table, installed once it is built; the references read it.
void InstallPropertyTable(const PropertyTable* table);
const PropertyTable& InstalledPropertyTable();

class TagRefnum : public kv::hbq::RefCountedThreadSafePolicy {
 public:
  // Takes the configuration of machine (InitializationFailure when there is none); does not
  // ask whether the variable exists.
  TagRefnum(const WString& machine, const OrbelURL& url);

  WString GetMachine() const { return machine_; }
  OrbelURL GetURL() const { return url_; }
  bool IsLocalEdit() const { return localEdit_; }
  // The edited dictionary, or the empty value when none is being edited.
  const VarData& Cache() const { return cache_; }

  // On: the stored dictionary, which must be of the current version, becomes the cache. Off:
  // a cached dictionary is committed (created when the variable is new) and dropped. A failure
  // changes nothing.
  void SetLocalEdit(bool on);
  void StartNewVariable(const VarData& prototype);
  // After a batch commit: not new, not editing, no cache.
  void EndEdit();

  // NotImplemented for an id without a row; VariableVersionMismatch for a stored dictionary
  // of another version. Writes go to the cache while editing, else straight to the store.
  void SetProperty(int32_t id, const void* data);
  void GetProperty(int32_t id, void* out) const;

  bool QueryProcessFlagA() const;
  bool QueryProcessFlagB() const;

 private:
  VarData ReadCurrentVersion() const;
  // The YBX source under key 101 made relative to this variable's own location.
  void RelativizeSource(VarData& dictionary) const;

  VarData cache_;
  bool localEdit_ = false;
  WString machine_;
  OrbelURL url_;
  kv::tagger::IConfig* config_;
  bool isNew_ = false;
};

// The URL without its last element, of the same kind.
OrbelURL ParentURL(const OrbelURL& url);
// "\\machine" followed by the elements of the local-form url.
OrbelURL MachineFormURL(const WString& machine, const OrbelURL& url);

}  // namespace kv::dkhbq::refnum
