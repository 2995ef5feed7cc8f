// The tag-configuration library's interface as Tagbind calls it: one IConfig per machine, from
// the library's two entries, and the library's own refusal of a property value.
#pragma once

#include <cstdint>
#include <exception>

#include "coretypes/stringbase.h"
#include "coretypes/vector.h"
#include "exceptions/exception.h"
#include "url/orbelurl.h"
#include "vardata/vardata.h"

namespace kv::hbq::exception {

// The library's failure for an item that does not exist; its code is the library's.
class NonexistentException : public Exception {
 public:
  const char* what() const noexcept override { return "The item does not exist."; }
  std::int32_t code() const override { return static_cast<std::int32_t>(0x8ABC700B); }
};

}  // namespace kv::hbq::exception

namespace kv::tagger {

using kv::hbq::OrbelURL;
using kv::hbq::VarData;
using kv::hbq::WString;

// The library refuses a property value.
class BadAttribute : public std::exception {
 public:
  const char* what() const noexcept override { return "BadAttribute"; }
};

// One record of a batch creation; the caller destroys it (calls its destructor) and never
// frees its memory, which the library owns.
class ICreateResult {
 public:
  virtual ~ICreateResult() = default;
};

// Owned by the library; callers never release it. Failures are exceptions: the foundation's
// (NotFound, NonexistentException and others) or BadAttribute.
class IConfig {
 public:
  virtual bool ProcessFlagQueryA(const WString& process) = 0;
  virtual bool ProcessFlagQueryB(const WString& process) = 0;
  virtual void CreateItem(const WString& type, const WString& name, const OrbelURL& parent,
                          const VarData& dictionary, bool flag) = 0;
  virtual void WriteItem(const OrbelURL& url, const VarData& dictionary, bool flag) = 0;
  virtual void CreateItems(const kv::hbq::Vector<WString>& types,
                           const kv::hbq::Vector<WString>& names, const OrbelURL& parent,
                           const kv::hbq::Vector<VarData>& dictionaries,
                           kv::hbq::Vector<ICreateResult*>& results) = 0;
  virtual VarData ReadItem(const OrbelURL& url) = 0;
  virtual WString GetItemType(const OrbelURL& url) = 0;

 protected:
  ~IConfig() = default;
};

// The library's entries.
using GetLocalIConfigFn = IConfig*();
using GetRemoteIConfigFn = IConfig*(const char16_t* host);
inline constexpr const char* kGetLocalIConfigName = "kv_tagger_dk_GetLocalIConfig";
inline constexpr const char* kGetRemoteIConfigName = "kv_tagger_dk_GetRemoteIConfig";

}  // namespace kv::tagger
