// The TR_ exports: the global lock, the reference table, the ids answered here, and the
// mapping of each export's exceptions to codes.
#include "exports/trexports.h"

#include <map>
#include <utility>

#include "binding/hoststrings.h"
#include "coretypes/criticalsection.h"
#include "exceptions/exceptions.h"
#include "exceptions/report.h"
#include "properties/vocabulary.h"
#include "references/refnummap.h"
#include "references/taggerlibrary.h"
#include "references/tagrefnum.h"
#include "references/urlcompletion.h"
#include "vardata/valueguts.h"

namespace kv::dkhbq::refnum {
namespace {

namespace ex = kv::hbq::exception;
using kv::hbq::dk::WideStringFromLStr;
using kv::hbq::dk::WideStringToLStr;

using ex::kStdFailure;
// The unit name that every report from these exports carries, next to the line number taken from
// the export's Failures.
constexpr const char* kUnit = "TagRefnum";

// The lock is a function-local static, so it is built on first use. Every export except
// TR_ResolveURL takes it before touching the reference table or a tagger configuration.
kv::hbq::CriticalSection& GlobalLock() {
  static kv::hbq::CriticalSection lock;
  return lock;
}

// Built lazily like the lock. The exports read and change it only while they hold GlobalLock.
RefnumMap<TagRefnum>& Refnums() {
  static RefnumMap<TagRefnum> map;
  return map;
}

// A fold over the pack that is true when e's dynamic type is, or derives from, any of E. With an
// empty pack it is false.
template <class... E>
bool IsOneOf(const ex::Exception& e) {
  return (... || (dynamic_cast<const E*>(&e) != nullptr));
}

// What an export says of its failures: which foundation exceptions go unreported, whether
// the library's refusal and the value library's read failure have codes of their own, and the
// line of its reports.
struct Failures {
  bool (*silent)(const ex::Exception&);
  bool badAttribute;
  bool keyError;
  uint32_t line;
};

template <class Work>
int32_t Guarded(const Failures& failures, Work work) {
  try {
    return work();
  } catch (const kv::tagger::BadAttribute& e) {
    // Only TR_SetProp sets badAttribute, so only it answers kBadAttributeCode.
    if (failures.badAttribute) return kBadAttributeCode;
    return failures.line ? ex::ReportUnexpectedStdException(e, kUnit, failures.line) : kStdFailure;
  } catch (const KeyErrorException& e) {
    if (failures.keyError) return ex::kNoValueCode;
    return failures.line ? ex::ReportUnexpectedStdException(e, kUnit, failures.line) : kStdFailure;
  } catch (const ex::Exception& e) {
    if (failures.silent(e) || failures.line == 0) return e.code();
    return ex::ReportUnexpectedException(e, kUnit, failures.line);
  } catch (const std::exception& e) {
    return failures.line ? ex::ReportUnexpectedStdException(e, kUnit, failures.line) : kStdFailure;
  } catch (...) {
    // Exceptions of no known type get kStdFailure and are never reported.
    return kStdFailure;
  }
}

// These serve as Failures::silent. Everything lets no foundation exception be reported; Nothing
// lets every one be reported.
bool Everything(const ex::Exception&) { return true; }
bool Nothing(const ex::Exception&) { return false; }
bool SetPropSilent(const ex::Exception& e) {
  return IsOneOf<ex::NotImplemented, ex::InvalidRefnum, ex::InvalidArgument, ex::BadType,
                 kv::dkhbq::exception::RequestWholePropEnabled,
                 kv::dkhbq::exception::VariableVersionMismatch>(e);
}
bool GetPropSilent(const ex::Exception& e) {
  return IsOneOf<ex::NotImplemented, ex::InvalidRefnum, ex::InvalidArgument,
                 kv::dkhbq::exception::VariableVersionMismatch>(e);
}
bool CommitSilent(const ex::Exception& e) { return IsOneOf<ex::NullRefnum>(e); }

// Silent failures without report lines: every foundation exception keeps its code.
constexpr Failures kQuiet{Everything, false, false, 0};

// A null handle pointer is passed on as a null handle.
WString TextOf(LStrHandle* text) { return WideStringFromLStr(text ? *text : nullptr); }

WString MachineFormText(const TagRefnum& ref) {
  return MachineFormURL(ref.GetMachine(), ref.GetURL()).GetString();
}

// Folds only ASCII A–Z, and b must end with a zero. "Tag" against u"tag" runs i to 3, where b[3]
// is 0, giving true. "Tags" stops at i=3 with i != 4, giving false.
bool EqualsIgnoringCase(const WString& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.length() && b[i]; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return i == a.length() && !b[i];
}

// held keeps a reference on ref for the whole call, across Grow and Add. The table grows only when
// full, so Add always finds a slot.
int32_t AddToTable(TagRefnum* ref) {
  kv::hbq::RefPtr<TagRefnum> held(ref);
  if (!Refnums().HasFreeSlot()) Refnums().Grow();
  return Refnums().Add(ref);
}

// One batch of CreateItems: the machine and parent the references share.
struct BatchKey {
  WString machine;
  OrbelURL parent;
  bool operator<(const BatchKey& other) const {
    if (machine != other.machine) return machine < other.machine;
    return parent < other.parent;
  }
};
// Three parallel vectors: the entries at one index describe one reference.
struct Batch {
  kv::hbq::Vector<WString> types;
  kv::hbq::Vector<WString> names;
  kv::hbq::Vector<VarData> dictionaries;
};

}  // namespace
}  // namespace kv::dkhbq::refnum

using namespace kv::dkhbq::refnum;
namespace ex = kv::hbq::exception;

extern "C" {

// Takes no lock. A nonzero resolve code is returned as it is, with url left unwritten.
int32_t TR_ResolveURL(LStrHandle* text, void* context, LStrHandle* url) {
  return Guarded(kQuiet, [&] {
    WString machine;
    OrbelURL resolved;
    int32_t code = ResolvePotentialURL(TextOf(text), machine, resolved, context, false);
    if (code != 0) return code;
    WideStringToLStr(MachineFormURL(machine, resolved).GetString(), url);
    return 0;
  });
}

// refnum is zeroed before Guarded, so it stays 0 on every failure. An empty name also returns
// success with refnum 0.
int32_t TR_Open(LStrHandle* text, int32_t* refnum, void* context) {
  *refnum = 0;
  return Guarded(kQuiet, [&] {
    kv::hbq::ScopedLock guard(GlobalLock());
    WString name = TextOf(text);
    if (name.empty()) return 0;
    WString machine;
    OrbelURL url;
    int32_t code = ResolvePotentialURL(name, machine, url, context, true);
    if (code != 0) return code;
    *refnum = AddToTable(new TagRefnum(machine, url));
    return 0;
  });
}

int32_t TR_Create(LStrHandle* process, LStrHandle* name, int32_t* refnum, LStrHandle* url) {
  *refnum = 0;
  return Guarded(kQuiet, [&] {
    kv::hbq::ScopedLock guard(GlobalLock());
    WString processName = TextOf(process);
    WString variableName = TextOf(name);
    // url is written in machine form before the item is created, so the caller has it even when
    // CreateItem throws.
    OrbelURL machineForm(u"\\\\localhost\\");
    machineForm.AppendElement(processName, u'\\');
    machineForm.AppendElement(variableName, u'\\');
    WideStringToLStr(machineForm.GetString(), url);

    // The item is created under parent, and the reference keeps parent plus the variable name,
    // both in the "\\." local form.
    OrbelURL parent(u"\\\\.");
    parent.AppendElement(processName, u'\\');
    OrbelURL local = parent;
    local.AppendElement(variableName, u'\\');
    // The reference is added to the table only after CreateItem succeeds. A throw there leaves
    // refnum at 0.
    kv::hbq::RefPtr<TagRefnum> ref(new TagRefnum(WString(u"localhost"), local));
    VarData dictionary = VarData::NewDictionary();
    SetPropertyValue(dictionary, VarData(u"DataType"), VarData(u"Numeric"));
    GetTaggerIConfig(WString(u"localhost"))
        ->CreateItem(WString(u"Tag"), variableName, parent, dictionary, false);
    *refnum = AddToTable(ref.Get());
    return 0;
  });
}

int32_t TR_Close(int32_t refnum) {
  return Guarded({Nothing, false, false, 1014}, [&] {
    kv::hbq::ScopedLock guard(GlobalLock());
    Refnums().Remove(refnum);
    return 0;
  });
}

// The code Guarded returns is discarded, so any failure answers 0. Nonexistent and not-found items
// fail without a report.
uint8_t TR_CheckNVLoaded(LStrHandle* text) {
  uint8_t answer = 0;
  Guarded({[](const ex::Exception& e) {
             return IsOneOf<ex::NonexistentException, ex::NotFound>(e);
           },
           false, false, 1056},
          [&] {
            OrbelURL parsed(TextOf(text));
            uint32_t count = parsed.ElementCount();
            WString machine;
            OrbelURL url(u"\\\\.");
            // A single element is a variable of the default process on localhost.
            if (count == 1) {
              machine = WString(u"localhost");
              url = OrbelURL(WString(u"\\\\.\\") + GetDefaultProcessName());
              url.AppendPath(parsed, u'\\');
            } else if (count >= 2 && parsed.GetKind() == kv::hbq::kURLMachine) {
              machine = parsed[0].GetName();
              // The range covers elements 1 to count-1. Elements M, P, V give machine M and path
              // P\V under "\\.". Other shapes answer 0.
              url.AppendPath(OrbelURL(&parsed[1], &parsed[0] + count, kv::hbq::kURLRelative), u'\\');
            } else {
              return 0;
            }
            // Parsing runs unlocked; only the configuration query holds the lock.
            kv::hbq::ScopedLock guard(GlobalLock());
            answer = EqualsIgnoringCase(GetTaggerIConfig(machine)->GetItemType(url), u"tag") ? 1 : 0;
            return 0;
          });
  return answer;
}

int32_t TR_Meth_NewVariable(int32_t refnum, uint32_t dataType) {
  return Guarded({Nothing, false, false, 1091}, [&] {
    kv::hbq::ScopedLock guard(GlobalLock());
    kv::hbq::RefPtr<TagRefnum> ref = Refnums().Lookup(refnum);
    // Lookup comes first, so a bad refnum fails before the type range is checked. A type above
    // kAnsiTextType returns 1 and leaves the reference unchanged.
    if (dataType > static_cast<uint32_t>(kAnsiTextType)) return 1;
    ref->StartNewVariable(PrototypeForDataTypeIndex(static_cast<int32_t>(dataType)));
    return 0;
  });
}

int32_t TR_SetProp(int32_t refnum, int32_t id, void* data) {
  return Guarded({SetPropSilent, true, false, 820}, [&] {
    kv::hbq::ScopedLock guard(GlobalLock());
    kv::hbq::RefPtr<TagRefnum> ref = Refnums().Lookup(refnum);
    if (id == kLocalEditId) {
      // Only the value 1 turns local edit on; any other int16 turns it off.
      ref->SetLocalEdit(*static_cast<const int16_t*>(data) == 1);
    } else {
      ref->SetProperty(id, data);
    }
    return 0;
  });
}

int32_t TR_GetProp(int32_t refnum, int32_t id, void* data) {
  return Guarded({GetPropSilent, false, true, 903}, [&] {
    kv::hbq::ScopedLock guard(GlobalLock());
    kv::hbq::RefPtr<TagRefnum> ref = Refnums().Lookup(refnum);
    // data is read as a text handle for the URL and name ids, as a byte for the two flags, and is
    // otherwise handed to GetProperty.
    LStrHandle* text = static_cast<LStrHandle*>(data);
    OrbelURL url = ref->GetURL();
    switch (id) {
      case kMachineURLId:
        WideStringToLStr(MachineFormText(*ref), text);
        break;
      case kNetworkURLId:
        // The network form is the machine form with "ybx:" in front.
        WideStringToLStr(WString(u"ybx:") + MachineFormText(*ref), text);
        break;
      case kProcessFlagBId:
        *static_cast<uint8_t*>(data) = ref->QueryProcessFlagB() ? 1 : 0;
        break;
      case kProcessFlagAId:
        *static_cast<uint8_t*>(data) = ref->QueryProcessFlagA() ? 1 : 0;
        break;
      case kVariableNameId:
        WideStringToLStr(url[url.ElementCount() - 1].GetName(), text);
        break;
      case kProcessNameId:
        WideStringToLStr(url[0].GetName(), text);
        break;
      default:
        ref->GetProperty(id, data);
        break;
    }
    return 0;
  });
}

int32_t TR_CommitMultiple(TRRefnumArrayHandle refnums) {
  return Guarded({CommitSilent, false, false, 1157}, [&] {
    kv::hbq::ScopedLock guard(GlobalLock());
    // A null handle gives a count of 0: nothing is committed, and the result is 0.
    int32_t count = refnums && *refnums ? (*refnums)->count : 0;
    kv::hbq::Vector<kv::hbq::RefPtr<TagRefnum>> refs;
    std::map<BatchKey, Batch> batches;
    for (int32_t i = 0; i < count; ++i) {
      // All lookups finish before any CreateItems runs, so one bad refnum throws before anything
      // is written.
      kv::hbq::RefPtr<TagRefnum> ref = Refnums().Lookup((*refnums)->refnums[i]);
      refs.push_back(ref);
      // Only edited references carry a dictionary; the others keep what is stored.
      if (ref->Cache().Kind() != VarData::kDictionary) continue;
      OrbelURL url = ref->GetURL();
      // operator[] builds an empty Batch the first time a key is seen.
      Batch& batch = batches[BatchKey{ref->GetMachine(), ParentURL(url)}];
      batch.types.push_back(WString(u"Tag"));
      batch.names.push_back(url[url.ElementCount() - 1].GetName());
      batch.dictionaries.push_back(ref->Cache());
    }
    // One CreateItems call per machine and parent pair, with each batch's vectors in matching
    // order.
    for (auto& [key, batch] : batches) {
      kv::hbq::Vector<kv::tagger::ICreateResult*> results;
      GetTaggerIConfig(key.machine)
          ->CreateItems(batch.types, batch.names, key.parent, batch.dictionaries, results);
      for (kv::tagger::ICreateResult* result : results) result->~ICreateResult();
    }
    // Every listed reference ends its edit, edited or not, but only after every batch is created.
    // If a CreateItems call throws, no reference ends its edit.
    for (const kv::hbq::RefPtr<TagRefnum>& ref : refs) ref->EndEdit();
    return 0;
  });
}
}
