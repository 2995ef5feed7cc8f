// The stand-in tag-configuration library: an in-memory item store per machine behind IConfig,
// its two entries, and the test API that fills it, reads it and injects failures.
#include <cstring>
#include <deque>
#include <new>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "exceptions/exceptions.h"
#include "kvtagdk_testing.h"
#include "references/iconfig.h"

namespace kv::tagger::standin {
namespace {

using kv::hbq::Vector;
namespace ex = kv::hbq::exception;

// A stored item: its type name and the property dictionary that ReadItem and WriteItem exchange
// whole.
struct Item {
  WString type;
  VarData dictionary;
};

struct Result : ICreateResult {};

// Room for one record: the caller destroys records without freeing them, so the store keeps
// their memory until it is reset.
struct ResultSlot {
  // Placement new builds a Result in these bytes; std::deque keeps earlier slots in place when
  // emplace_back adds one, so records already handed out keep their address.
  alignas(Result) unsigned char bytes[sizeof(Result)];
};

// The map key: the string's characters, with the length taken from the string itself.
std::u16string Text(const WString& text) { return std::u16string(text.c_str(), text.length()); }
std::u16string Text(const OrbelURL& url) { return Text(url.GetString()); }

// Every machine's items, the process flags and the injection, under one lock.
struct Store {
  // One mutex guards every map and counter below; each Config operation holds it for its whole
  // body through Enter.
  std::mutex lock;
  std::map<std::u16string, std::map<std::u16string, Item>> machines;  // "" is the local one
  // Per process name: first answers ProcessFlagQueryA, second answers ProcessFlagQueryB.
  std::map<std::u16string, std::pair<bool, bool>> processFlags;
  // Per operation name, counted over all machines together, including calls that an injected
  // failure ended.
  std::map<std::string, int32_t> calls;
  // A one-shot failure code; 0 injects nothing.
  int32_t failure = 0;
  int32_t lastBatchSize = 0;
  std::deque<ResultSlot> resultSlots;
};

Store& TheStore() {
  static Store* store = new Store;  // lives as long as the process: entries may run at unload
  return *store;
}

class Config final : public IConfig {
 public:
  // machine_ is the key of this configuration's item map in machines; the empty name is the local
  // machine.
  explicit Config(std::u16string machine) : machine_(std::move(machine)) {}

  bool ProcessFlagQueryA(const WString& process) override {
    auto guard = Enter("ProcessFlagQueryA");
    auto flags = TheStore().processFlags.find(Text(process));
    return flags != TheStore().processFlags.end() && flags->second.first;
  }

  bool ProcessFlagQueryB(const WString& process) override {
    auto guard = Enter("ProcessFlagQueryB");
    auto flags = TheStore().processFlags.find(Text(process));
    if (flags == TheStore().processFlags.end()) throw ex::NotFound();
    return flags->second.second;
  }

  void CreateItem(const WString& type, const WString& name, const OrbelURL& parent,
                  const VarData& dictionary, bool flag) override {
    auto guard = Enter("CreateItem");
    Create(type, name, parent, dictionary, flag);
  }

  void WriteItem(const OrbelURL& url, const VarData& dictionary, bool) override {
    auto guard = Enter("WriteItem");
    // The dictionary is checked before the lookup, so a non-dictionary argument raises
    // InvalidArgument even for a missing item.
    RequireDictionary(dictionary);
    Find(url).dictionary = dictionary;
  }

  void CreateItems(const Vector<WString>& types, const Vector<WString>& names,
                   const OrbelURL& parent, const Vector<VarData>& dictionaries,
                   Vector<ICreateResult*>& results) override {
    auto guard = Enter("CreateItems");
    if (types.size() != names.size() || names.size() != dictionaries.size()) {
      throw ex::InvalidArgument();
    }
    // All three lengths and every dictionary are checked before any item is created, so a bad
    // dictionary at any position leaves the store and results untouched.
    for (const VarData& dictionary : dictionaries) RequireDictionary(dictionary);
    TheStore().lastBatchSize = static_cast<int32_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      Create(types[i], names[i], parent, dictionaries[i], true);
      // results is appended to, not cleared; each record takes a fresh slot that only
      // KvtagdkTest_Reset frees.
      results.push_back(::new (TheStore().resultSlots.emplace_back().bytes) Result);
    }
  }

  VarData ReadItem(const OrbelURL& url) override {
    auto guard = Enter("ReadItem");
    return Find(url).dictionary;
  }

  WString GetItemType(const OrbelURL& url) override {
    auto guard = Enter("GetItemType");
    return Find(url).type;
  }

 private:
  // Takes the lock, counts the call and raises an injected failure.
  std::unique_lock<std::mutex> Enter(const char* operation) {
    Store& store = TheStore();
    std::unique_lock<std::mutex> guard(store.lock);
    ++store.calls[operation];
    // std::exchange clears the code before acting on it, so an injection fires once, and a code
    // without a case is dropped silently. The call is already counted, and the thrown exception
    // unlocks the guard. Example: FailNext(2) then ReadItem counts one ReadItem and raises
    // NotFound; the next ReadItem runs normally.
    switch (std::exchange(store.failure, 0)) {
      case kKvtagdkBadAttribute:
        throw BadAttribute();
      case kKvtagdkNotFound:
        throw ex::NotFound();
      case kKvtagdkNonexistent:
        throw ex::NonexistentException();
      default:
        break;
    }
    // The lock moves into the caller's guard and stays held until the operation returns.
    return guard;
  }

  static void RequireDictionary(const VarData& dictionary) {
    if (dictionary.Kind() != VarData::kDictionary) throw ex::InvalidArgument();
  }

  // operator[] adds an empty item map for machine_ when none exists, as after a reset.
  std::map<std::u16string, Item>& Items() { return TheStore().machines[machine_]; }

  Item& Find(const OrbelURL& url) {
    auto item = Items().find(Text(url));
    if (item == Items().end()) throw ex::NonexistentException();
    return item->second;
  }

  void Create(const WString& type, const WString& name, const OrbelURL& parent,
              const VarData& dictionary, bool replace) {
    RequireDictionary(dictionary);
    OrbelURL url = parent;
    // The item's key is the parent URL with the name appended after a backslash separator.
    url.AppendElement(name, u'\\');
    // try_emplace stores a new item only under a free key; an existing item is overwritten only
    // when replace is true and is otherwise kept as it was.
    auto [item, added] = Items().try_emplace(Text(url), Item{type, dictionary});
    if (!added && replace) item->second = Item{type, dictionary};
  }

  std::u16string machine_;
};

Config& LocalConfig() {
  // Made on first use and never destroyed; every call hands back the same object.
  static Config* config = new Config(u"");
  return *config;
}

// Remote configurations, made once per machine name and kept for the process's life.
std::map<std::u16string, std::unique_ptr<Config>>& RemoteConfigs() {
  static auto* configs = new std::map<std::u16string, std::unique_ptr<Config>>;
  return *configs;
}

// A null host means the local machine.
std::u16string MachineKey(const char16_t* host) { return host ? std::u16string(host) : u""; }

}  // namespace
}  // namespace kv::tagger::standin

using namespace kv::tagger::standin;

extern "C" {

kv::tagger::IConfig* kv_tagger_dk_GetLocalIConfig() { return &LocalConfig(); }

kv::tagger::IConfig* kv_tagger_dk_GetRemoteIConfig(const char16_t* host) {
  std::u16string name = MachineKey(host);
  std::lock_guard<std::mutex> guard(TheStore().lock);
  // A null or empty host answers null even though the local machine exists, and so does a name no
  // test added. RemoteConfigs is touched only under the store lock.
  if (name.empty() || !TheStore().machines.count(name)) return nullptr;
  auto& config = RemoteConfigs()[name];
  // Made once per name and never erased, so every later call returns the same pointer, even after
  // a reset and re-adding of the machine.
  if (!config) config = std::make_unique<Config>(name);
  return config.get();
}

void KvtagdkTest_Reset() {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  TheStore().machines.clear();
  TheStore().processFlags.clear();
  TheStore().calls.clear();
  TheStore().failure = 0;
  TheStore().lastBatchSize = 0;
  // Frees the memory of every record CreateItems handed out; the remote Config objects are kept.
  TheStore().resultSlots.clear();
}

void KvtagdkTest_AddMachine(const char16_t* host) {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  // operator[] adds an empty machine, or keeps an existing machine's items.
  TheStore().machines[MachineKey(host)];
}

bool KvtagdkTest_PutItem(const char16_t* host, const char16_t* url, const char16_t* type,
                         const kv::hbq::VarData* dictionary) {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  std::u16string machine = MachineKey(host);
  // The local machine is always accepted, and an existing item under the key is replaced. Unlike
  // the IConfig operations, this does not check the dictionary's kind.
  if (!machine.empty() && !TheStore().machines.count(machine)) return false;
  TheStore().machines[machine][Text(kv::hbq::OrbelURL(url))] =
      Item{kv::hbq::WString(type), *dictionary};
  return true;
}

bool KvtagdkTest_GetItem(const char16_t* host, const char16_t* url, kv::hbq::VarData* dictionary) {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  // operator[] adds an empty item map for an unknown host, so after this call that name counts as
  // a machine for kv_tagger_dk_GetRemoteIConfig.
  auto& items = TheStore().machines[MachineKey(host)];
  auto item = items.find(Text(kv::hbq::OrbelURL(url)));
  if (item == items.end()) return false;
  *dictionary = item->second.dictionary;
  return true;
}

void KvtagdkTest_SetProcessFlags(const char16_t* process, bool a, bool b) {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  // Replaces any flags the process already had.
  TheStore().processFlags[process] = {a, b};
}

void KvtagdkTest_FailNext(int32_t failure) {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  // Overwrites a failure still pending; 0 cancels it.
  TheStore().failure = failure;
}

int32_t KvtagdkTest_CallCount(const char* operation) {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  auto count = TheStore().calls.find(operation);
  // An operation never called answers 0.
  return count == TheStore().calls.end() ? 0 : count->second;
}

int32_t KvtagdkTest_LastBatchSize() {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  // 0 after a reset, or before any CreateItems call has passed its checks.
  return TheStore().lastBatchSize;
}
}
