// The stand-in engine's shared-variable functions over a store of variables (name, variable
// type, data-type descriptor, attributes, feature packs, validity), its configuration texts
// with the CfgGetDefault and CfgWrite pair, the zero-filling handle resize, and their test API.
#include "variablestore.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dkrt_testing.h"
#include "memory/memory.h"
#include "projectwindow/hostvariables.h"
#include "recorder.h"
#include "strings/lstr.h"

using dk::project::HostString;
using dk::project::HostStringArrayHandle;
using dk::project::VariableRef;

namespace {

// One shared variable as the store keeps it. A new one starts Network-Published and valid, with
// validation result 0 and no validation text.
struct Variable {
  std::string name;
  std::string varType = "Network-Published";
  std::string dataType;
  std::map<std::string, std::string> attributes;
  std::set<std::string> packs;
  int32 valid = 1;
  // Returned as the result of kv_variable_ValidateAttributes and set by DkrtTest_SetValidation.
  int32 validateResult = 0;
  std::string validateText;
  // Counts successful kv_variable_VariableToPropertyBag calls so a test can read them back.
  int32 propertyBagCommits = 0;
};

// The one store all calls share, used under its lock. Variables are owned here until
// ResetVariableStore. config maps Pascal key text to Pascal value text without the length bytes,
// and lists holds the first two feature-pack name lists.
struct Store {
  std::mutex lock;
  std::map<VariableRef, std::unique_ptr<Variable>> variables;
  std::map<std::string, std::string> config;
  std::vector<std::string> lists[2];
  // Only recorded for the test API; nothing here dereferences it.
  void* lastPropertyBag = nullptr;
};

Store& TheStore() {
  static Store store;
  return store;
}

// The variable of a handle, with the store locked by the caller; null for no variable.
Variable* Find(Store& s, VariableRef handle) {
  auto found = s.variables.find(handle);
  return found == s.variables.end() ? nullptr : found->second.get();
}

// A null string reads as empty. The length comes from the string, so embedded zero bytes are kept.
std::string BytesOf(const HostString* text) {
  return text ? std::string(text->c_str(), text->length()) : std::string();
}

// A Pascal text is a length byte and then that many bytes, so length 3 followed by abc gives
// "abc". Null gives an empty string.
std::string PascalBytes(const uint8* text) {
  return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

// The texts as a host string array: {count; handles}; 0, or 2 when memory is short.
MgErr MakeArray(const std::vector<std::string>& texts, HostStringArrayHandle* array) {
  // A header plus one handle per text. DSNewHClr zeroes the block, so the count starts at 0.
  uint32 size = dk::project::kHostStringArrayHeader +
                static_cast<uint32>(texts.size() * sizeof(LStrHandle));
  auto* made = reinterpret_cast<HostStringArrayHandle>(DSNewHClr(size));
  if (!made) return kMemFullErr;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    LStrHandle text = nullptr;
    if (LStrSetBytes(&text, texts[i].data(), static_cast<int32>(texts[i].size())) != kNoErr ||
        !text) {
      // A text that cannot be made is replaced by a zero-filled handle holding only a count of 0,
      // that is, an empty string.
      text = reinterpret_cast<LStrHandle>(DSNewHClr(sizeof(int32)));
    }
    dk::project::SetHostStringArrayElement(made, static_cast<int32>(i), text);
    // The count grows with each element stored, so the array never counts a slot it has not
    // filled.
    dk::project::SetHostStringArrayCount(made, static_cast<int32>(i + 1));
  }
  *array = made;
  return kNoErr;
}

// Copies at most size bytes with no terminator and answers the full length, so a result above size
// shows the text was cut. A null buffer only measures.
int32 CopyOut(const std::string& text, char* out, int32 size) {
  if (out && size > 0) {
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size));
    std::memcpy(out, text.data(), n);
  }
  return static_cast<int32>(text.size());
}

// Splits on newlines and keeps empty pieces: "a\nb\n" gives "a", "b" and "". A null or empty text
// gives no lines at all.
std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines;
  if (!text || !*text) return lines;
  std::string all(text);
  std::size_t start = 0;
  for (;;) {
    std::size_t end = all.find('\n', start);
    lines.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

namespace dkrt {

// Drops every variable, so each VariableRef handed out before becomes unknown. It also clears
// config, both lists and the last property bag.
void ResetVariableStore() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.variables.clear();
  s.config.clear();
  s.lists[0].clear();
  s.lists[1].clear();
  s.lastPropertyBag = nullptr;
}

}  // namespace dkrt

// Each function counts its call and answers an injected failure without changing anything;
// an unknown variable gives 1.
#define DKRT_VARIABLE_CALL(name)                                  \
  if (auto failure = dkrt::RecordCall(name)) return *failure;     \
  Store& s = TheStore();                                          \
  std::lock_guard<std::mutex> guard(s.lock);                      \
  Variable* v = Find(s, variable);                                \
  if (!v) return kArgErr

extern "C" {

int32 kv_variable_GetVarType(VariableRef variable, LStrHandle* type) {
  DKRT_VARIABLE_CALL("kv_variable_GetVarType");
  if (!type) return kArgErr;
  // The text is copied into *type by LStrSetBytes, whose result becomes the answer.
  return LStrSetBytes(type, v->varType.data(), static_cast<int32>(v->varType.size()));
}

int32 kv_variable_SetVarType(VariableRef variable, const HostString* type) {
  DKRT_VARIABLE_CALL("kv_variable_SetVarType");
  // A null type sets an empty text.
  v->varType = BytesOf(type);
  return kNoErr;
}

int32 kv_variable_HasAttribute(VariableRef variable, const char* name, int32* flag) {
  DKRT_VARIABLE_CALL("kv_variable_HasAttribute");
  if (!name || !flag) return kArgErr;
  *flag = v->attributes.count(name) ? 1 : 0;
  return kNoErr;
}

int32 kv_variable_GetAttribute(VariableRef variable, const HostString* name, HostString* value) {
  DKRT_VARIABLE_CALL("kv_variable_GetAttribute");
  if (!value) return kArgErr;
  auto found = v->attributes.find(BytesOf(name));
  // A missing attribute gives kNotFoundErr and leaves *value unchanged.
  if (found == v->attributes.end()) return kNotFoundErr;
  *value = HostString(found->second.data(), found->second.size());
  return kNoErr;
}

int32 kv_variable_SetAttribute(VariableRef variable, const char* name, const char* value) {
  DKRT_VARIABLE_CALL("kv_variable_SetAttribute");
  if (!name || !value) return kArgErr;
  // Overwrites any existing value of the same name.
  v->attributes[name] = value;
  return kNoErr;
}

int32 kv_variable_GetDataTypeStr(VariableRef variable, HostString* descriptor) {
  DKRT_VARIABLE_CALL("kv_variable_GetDataTypeStr");
  if (!descriptor) return kArgErr;
  *descriptor = HostString(v->dataType.data(), v->dataType.size());
  return kNoErr;
}

int32 kv_variable_SetDataTypeStr(VariableRef variable, const HostString* descriptor) {
  DKRT_VARIABLE_CALL("kv_variable_SetDataTypeStr");
  v->dataType = BytesOf(descriptor);
  return kNoErr;
}

int32 kv_variable_IsFeaturePackEnabled(VariableRef variable, const HostString* pack, uint8* flag) {
  DKRT_VARIABLE_CALL("kv_variable_IsFeaturePackEnabled");
  if (!flag) return kArgErr;
  *flag = v->packs.count(BytesOf(pack)) ? 1 : 0;
  return kNoErr;
}

int32 kv_variable_SetFeaturePack(VariableRef variable, const HostString* pack) {
  DKRT_VARIABLE_CALL("kv_variable_SetFeaturePack");
  // Inserting a pack already set, or erasing one not set, changes nothing and still succeeds.
  v->packs.insert(BytesOf(pack));
  return kNoErr;
}

int32 kv_variable_UnsetFeaturePack(VariableRef variable, const HostString* pack) {
  DKRT_VARIABLE_CALL("kv_variable_UnsetFeaturePack");
  v->packs.erase(BytesOf(pack));
  return kNoErr;
}

int32 kv_variable_SetName(VariableRef variable, const char* name) {
  DKRT_VARIABLE_CALL("kv_variable_SetName");
  // An empty name is refused as well as a null one, and the old name stays.
  if (!name || !*name) return kArgErr;
  v->name = name;
  return kNoErr;
}

int32 kv_variable_VariableToPropertyBag(VariableRef variable, void* bag, const int32* ids,
                                        int32 count) {
  DKRT_VARIABLE_CALL("kv_variable_VariableToPropertyBag");
  // ids may be null only when count is 0, and a negative count is refused. The ids themselves are
  // never read; the call only counts the commit and remembers the bag.
  if (!bag || (!ids && count > 0) || count < 0) return kArgErr;
  ++v->propertyBagCommits;
  s.lastPropertyBag = bag;
  return kNoErr;
}

int32 kv_variable_ValidateAttributes(VariableRef variable, int32* valid, LStrHandle* text,
                                     int32* word) {
  DKRT_VARIABLE_CALL("kv_variable_ValidateAttributes");
  if (!valid || !text || !word) return kArgErr;
  *valid = v->valid;
  *word = 0;
  if (!v->validateText.empty()) {
    LStrSetBytes(text, v->validateText.data(), static_cast<int32>(v->validateText.size()));
  }
  return v->validateResult;
}

int32 kv_variable_GetFeaturePackNames(HostStringArrayHandle* first, HostStringArrayHandle* second,
                                      HostStringArrayHandle* third,
                                      HostStringArrayHandle* fourth) {
  if (auto failure = dkrt::RecordCall("kv_variable_GetFeaturePackNames")) return *failure;
  // All four outputs must be non-null before any of them is written.
  if (!first || !second || !third || !fourth) return kArgErr;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  HostStringArrayHandle* arrays[4] = {first, second, third, fourth};
  const std::vector<std::string> none;
  for (int i = 0; i < 4; ++i) {
    // The first two arrays come from the lists set by DkrtTest_SetFeaturePackLists, and the third
    // and fourth are always empty. If one fails, the arrays already made stay in their outputs.
    MgErr err = MakeArray(i < 2 ? s.lists[i] : none, arrays[i]);
    if (err != kNoErr) return err;
  }
  return kNoErr;
}

// Only 'P255' texts are kept: value points to a pointer to the Pascal text (reading: to a
// 256-byte buffer).
MgErr CfgGetDefault(uint32 type, ConstPStr key, void* value) {
  if (auto failure = dkrt::RecordCall("CfgGetDefault")) return *failure;
  // Any other type or a null argument reads as not found, while CfgWrite answers kArgErr for the
  // same input.
  if (type != dk::project::kConfigTextType || !key || !value) return kPrefNotFoundErr;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.config.find(PascalBytes(key));
  if (found == s.config.end()) return kPrefNotFoundErr;
  // value holds a pointer to the caller's buffer, and the text is written there with its length
  // byte first.
  uint8* buffer = *static_cast<uint8**>(value);
  buffer[0] = static_cast<uint8>(found->second.size());
  std::memcpy(buffer + 1, found->second.data(), found->second.size());
  return kNoErr;
}

MgErr CfgWrite(uint32 type, ConstPStr key, const void* value) {
  if (auto failure = dkrt::RecordCall("CfgWrite")) return *failure;
  if (type != dk::project::kConfigTextType || !key || !value) return kArgErr;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  // Key and value both lose their length byte in the store, so DkrtTest_ConfigText looks them up
  // with plain C strings.
  s.config[PascalBytes(key)] = PascalBytes(*static_cast<const uint8* const*>(value));
  return kNoErr;
}

MgErr DSSetHSzClr(UHandle handle, uint32 size) {
  if (auto failure = dkrt::RecordCall("DSSetHSzClr")) return *failure;
  if (DSCheckHandle(handle) != kNoErr) return kArgErr;
  uint32 old = DSHandleByteSize(handle);
  MgErr err = DSSetHandleSize(handle, size);
  // Only bytes gained by a successful resize are zeroed: growing from 8 to 12 clears bytes 8 to
  // 11, and shrinking keeps what remains.
  if (err == kNoErr && size > old) std::memset(*handle + old, 0, size - old);
  return err;
}

VariableRef DkrtTest_NewVariable(const char* name) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  auto made = std::make_unique<Variable>();
  made->name = name ? name : "";
  // The variable's own address becomes its handle. unique_ptr keeps that address fixed while the
  // map changes.
  auto handle = reinterpret_cast<VariableRef>(made.get());
  s.variables[handle] = std::move(made);
  return handle;
}

// field is "name", "varType", "dataType", "attr:" plus an attribute name, or "pack:" plus a pack
// name. Text fields are copied as by CopyOut, and a pack answers 0 when it is set. An unknown
// variable, field, attribute or pack gives -1.
int32 DkrtTest_VariableText(VariableRef variable, const char* field, char* out, int32 size) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  Variable* v = Find(s, variable);
  if (!v || !field) return -1;
  std::string what(field);
  if (what == "name") return CopyOut(v->name, out, size);
  if (what == "varType") return CopyOut(v->varType, out, size);
  if (what == "dataType") return CopyOut(v->dataType, out, size);
  // rfind at position 0 is a prefix test, and substr(5) drops the five-character prefix.
  if (what.rfind("attr:", 0) == 0) {
    auto found = v->attributes.find(what.substr(5));
    return found == v->attributes.end() ? -1 : CopyOut(found->second, out, size);
  }
  if (what.rfind("pack:", 0) == 0) return v->packs.count(what.substr(5)) ? 0 : -1;
  return -1;
}

void DkrtTest_SetVariableText(VariableRef variable, const char* field, const char* bytes,
                              int32 length) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  Variable* v = Find(s, variable);
  if (!v || !field) return;
  std::string what(field);
  // A null bytes pointer or a negative length gives an empty text.
  std::string text = bytes && length >= 0 ? std::string(bytes, static_cast<std::size_t>(length))
                                          : std::string();
  // For the plain text fields a negative length sets an empty text rather than removing anything.
  if (what == "name") v->name = text;
  if (what == "varType") v->varType = text;
  if (what == "dataType") v->dataType = text;
  if (what.rfind("attr:", 0) == 0) {
    // For attributes a negative length removes the entry. For packs the bytes are ignored and the
    // name comes from the field.
    if (length < 0) {
      v->attributes.erase(what.substr(5));
    } else {
      v->attributes[what.substr(5)] = text;
    }
  }
  if (what.rfind("pack:", 0) == 0) {
    if (length < 0) {
      v->packs.erase(what.substr(5));
    } else {
      v->packs.insert(what.substr(5));
    }
  }
}

// Changes what kv_variable_ValidateAttributes reports for this variable; an unknown variable is
// ignored.
void DkrtTest_SetValidation(VariableRef variable, int32 valid, int32 result, const char* text) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  if (Variable* v = Find(s, variable)) {
    v->valid = valid;
    v->validateResult = result;
    v->validateText = text ? text : "";
  }
}

// -1 marks an unknown variable, apart from a real count of 0.
int32 DkrtTest_PropertyBagCommits(VariableRef variable) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  Variable* v = Find(s, variable);
  return v ? v->propertyBagCommits : -1;
}

void* DkrtTest_LastPropertyBag() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.lastPropertyBag;
}

void DkrtTest_SetFeaturePackLists(const char* first, const char* second) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  // Each argument is one list with one name per line, split as Lines does.
  s.lists[0] = Lines(first);
  s.lists[1] = Lines(second);
}

int32 DkrtTest_ConfigText(const char* key, char* out, int32 size) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  // A null key looks up the empty key.
  auto found = s.config.find(key ? key : "");
  return found == s.config.end() ? -1 : CopyOut(found->second, out, size);
}

void DkrtTest_SetConfigText(const char* key, const char* value) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!key) return;
  // A null value removes the key instead of storing one.
  if (value) {
    s.config[key] = value;
  } else {
    s.config.erase(key);
  }
}

}  // extern "C"
