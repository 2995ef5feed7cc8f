// exlaunch's type library, read from the built file as a program that uses it would: the
// module's four functions with the C calling convention, no result, and their parameters'
// names, types and directions, and the library and entry that each is bound to.
#include "shelltest.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace shelltest;

// The three parameter types the expected table can name.
enum Type { kText, kNumber, kNumberPointer };
// The flags of an input-only parameter, and below, of one passed in and out.
constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kInOut = PARAMFLAG_FIN | PARAMFLAG_FOUT;

struct ExpectedParameter {
  const wchar_t* name;
  Type type;
  USHORT flags;
};
struct ExpectedFunction {
  const wchar_t* name;
  std::vector<ExpectedParameter> parameters;
};

// The type behind a parameter: char* for text, the int32_t alias of a 32-bit integer, or a
// pointer to that alias.
Type TypeOf(ITypeInfo* module, const TYPEDESC& t) {
  // Matches a user-defined type only when it is an alias named int32_t for VT_I4; every reference
  // taken is released before returning.
  auto isInt32Alias = [&](const TYPEDESC& d) {
    if (d.vt != VT_USERDEFINED) return false;
    ITypeInfo* alias = nullptr;
    if (FAILED(module->GetRefTypeInfo(d.hreftype, &alias))) return false;
    BSTR name = nullptr;
    alias->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    TYPEATTR* attributes = nullptr;
    alias->GetTypeAttr(&attributes);
    bool match = name && std::wstring(name) == L"int32_t" && attributes->typekind == TKIND_ALIAS &&
                 attributes->tdescAlias.vt == VT_I4;
    alias->ReleaseTypeAttr(attributes);
    SysFreeString(name);
    alias->Release();
    return match;
  };
  // Text is a pointer to VT_I1, that is, char*.
  if (t.vt == VT_PTR && t.lptdesc->vt == VT_I1) return kText;
  if (isInt32Alias(t)) return kNumber;
  if (t.vt == VT_PTR && isInt32Alias(*t.lptdesc)) return kNumberPointer;
  // An unrecognised type is given a value outside the enum, so it never equals an expected type.
  return static_cast<Type>(-1);
}

// Listed in the type library's function order, since function i is compared with entry i.
const ExpectedFunction kExpected[] = {
    {L"SoftwareName", {{L"name", kText, kInOut}, {L"nameLength", kNumber, kIn}, {L"errorCodeOut", kNumberPointer, kInOut}}},
    {L"LaunchExample",
     {{L"examplePath", kText, kIn}, {L"commandResource", kText, kIn}, {L"errorCodeOut", kNumberPointer, kInOut}}},
    {L"ExamplesPath", {{L"path", kText, kInOut}, {L"pathLength", kNumber, kIn}, {L"errorCodeOut", kNumberPointer, kInOut}}},
    {L"ExampleDescription",
     {{L"localPath", kText, kIn},
      {L"description", kText, kInOut},
      {L"descriptionLength", kNumber, kIn},
      {L"errorCodeOut", kNumberPointer, kInOut}}},
};

// The built library's type library and its module.
class ExlaunchTypeLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is widened one byte per character, which keeps ASCII paths intact.
    std::wstring wideFile(file_.begin(), file_.end());
    // REGKIND_NONE reads the library without registering it on the machine.
    ASSERT_EQ(LoadTypeLibEx(wideFile.c_str(), REGKIND_NONE, &library_), S_OK);
    for (UINT i = 0; i < library_->GetTypeInfoCount(); ++i) {
      TYPEKIND kind;
      // The module's type info is kept, and TearDown releases it.
      if (SUCCEEDED(library_->GetTypeInfoType(i, &kind)) && kind == TKIND_MODULE) library_->GetTypeInfo(i, &module_);
    }
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_) module_->Release();
    if (library_) library_->Release();
  }

  const std::string file_ = WinPath(EXLAUNCH_FILE);
  ITypeLib* library_ = nullptr;
  ITypeInfo* module_ = nullptr;
};

TEST_F(ExlaunchTypeLibrary, DescribesTheProgramsAsCFunctionsOfTheModule) {
  BSTR moduleName = nullptr;
  module_->GetDocumentation(MEMBERID_NIL, &moduleName, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::wstring(moduleName), L"exlaunch");
  SysFreeString(moduleName);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(module_->GetTypeAttr(&attributes), S_OK);
  // The module must hold exactly the four expected functions.
  ASSERT_EQ(attributes->cFuncs, std::size(kExpected));
  module_->ReleaseTypeAttr(attributes);

  for (UINT index = 0; index < std::size(kExpected); ++index) {
    const ExpectedFunction& e = kExpected[index];
    FUNCDESC* f = nullptr;
    ASSERT_EQ(module_->GetFuncDesc(index, &f), S_OK);
    // Each function must use the C calling convention, be static and return nothing.
    EXPECT_EQ(f->callconv, CC_CDECL) << index;
    EXPECT_EQ(f->funckind, FUNC_STATIC) << index;
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_VOID) << index;
    ASSERT_EQ(static_cast<size_t>(f->cParams), e.parameters.size()) << index;
    // Five names fit the largest function: its own name plus four parameters.
    BSTR names[5] = {};
    UINT count = 0;
    module_->GetNames(f->memid, names, 5, &count);
    ASSERT_EQ(count, e.parameters.size() + 1);
    EXPECT_EQ(std::wstring(names[0]), e.name);
    for (size_t i = 0; i < e.parameters.size(); ++i) {
      EXPECT_EQ(std::wstring(names[i + 1]), e.parameters[i].name);
      EXPECT_EQ(TypeOf(module_, f->lprgelemdescParam[i].tdesc), e.parameters[i].type) << index << " " << i;
      EXPECT_EQ(f->lprgelemdescParam[i].paramdesc.wParamFlags, e.parameters[i].flags) << index << " " << i;
    }
    // Unfilled slots are null, and SysFreeString ignores null.
    for (BSTR name : names) SysFreeString(name);
    module_->ReleaseFuncDesc(f);
  }
}

// A caller that binds through the type library loads the library the module names and finds
// each function there by the entry's name or, without one, by its export ordinal.
TEST_F(ExlaunchTypeLibrary, BindsEachFunctionToItsExportInExlaunchDll) {
  // DONT_RESOLVE_DLL_REFERENCES maps the file without running its entry point or loading its
  // imports, so only its exports are read.
  HMODULE exports = LoadLibraryExA(file_.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(exports, nullptr);
  for (UINT index = 0; index < std::size(kExpected); ++index) {
    std::wstring wideName = kExpected[index].name;
    std::string name(wideName.begin(), wideName.end());
    FUNCDESC* f = nullptr;
    ASSERT_EQ(module_->GetFuncDesc(index, &f), S_OK);
    BSTR dll = nullptr;
    BSTR entry = nullptr;
    WORD ordinal = 0;
    // Yields the DLL name plus either an entry name or, without one, an ordinal.
    EXPECT_EQ(module_->GetDllEntry(f->memid, INVOKE_FUNC, &dll, &entry, &ordinal), S_OK) << name;
    module_->ReleaseFuncDesc(f);
    EXPECT_EQ(std::wstring(dll ? dll : L""), L"exlaunch.dll") << name;
    std::string entryName = entry ? std::string(entry, entry + SysStringLen(entry)) : "";
    // Binds the way a caller of the type library would: by entry name if there is one, otherwise
    // by ordinal.
    FARPROC bound = GetProcAddress(exports, entry ? entryName.c_str() : MAKEINTRESOURCEA(ordinal));
    EXPECT_NE(bound, nullptr) << name << " entry \"" << entryName << "\" ordinal " << ordinal;
    // The address bound through the type library must equal the export under the function's own
    // name.
    EXPECT_EQ(bound, GetProcAddress(exports, name.c_str())) << name;
    SysFreeString(dll);
    SysFreeString(entry);
  }
  FreeLibrary(exports);
}

}  // namespace
