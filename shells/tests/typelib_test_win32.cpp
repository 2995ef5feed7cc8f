// exlaunch's type library, read from the built file as a program that uses it would: the
// module's four functions with the C calling convention, no result, and their parameters'
// names, types and directions.
#include "shelltest.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace shelltest;

enum Type { kText, kNumber, kNumberPointer };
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
  if (t.vt == VT_PTR && t.lptdesc->vt == VT_I1) return kText;
  if (isInt32Alias(t)) return kNumber;
  if (t.vt == VT_PTR && isInt32Alias(*t.lptdesc)) return kNumberPointer;
  return static_cast<Type>(-1);
}

TEST(ExlaunchTypeLibrary, DescribesTheProgramsAsCFunctionsOfTheModule) {
  const ExpectedFunction expected[] = {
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
  std::string file = WinPath(EXLAUNCH_FILE);
  std::wstring wideFile(file.begin(), file.end());
  ITypeLib* library = nullptr;
  ASSERT_EQ(LoadTypeLibEx(wideFile.c_str(), REGKIND_NONE, &library), S_OK);
  ITypeInfo* module = nullptr;
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    if (SUCCEEDED(library->GetTypeInfoType(i, &kind)) && kind == TKIND_MODULE) library->GetTypeInfo(i, &module);
  }
  ASSERT_NE(module, nullptr);
  BSTR moduleName = nullptr;
  module->GetDocumentation(MEMBERID_NIL, &moduleName, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::wstring(moduleName), L"exlaunch");
  SysFreeString(moduleName);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(module->GetTypeAttr(&attributes), S_OK);
  ASSERT_EQ(attributes->cFuncs, std::size(expected));
  module->ReleaseTypeAttr(attributes);

  for (UINT index = 0; index < std::size(expected); ++index) {
    const ExpectedFunction& e = expected[index];
    FUNCDESC* f = nullptr;
    ASSERT_EQ(module->GetFuncDesc(index, &f), S_OK);
    EXPECT_EQ(f->callconv, CC_CDECL) << index;
    EXPECT_EQ(f->funckind, FUNC_STATIC) << index;
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_VOID) << index;
    ASSERT_EQ(static_cast<size_t>(f->cParams), e.parameters.size()) << index;
    BSTR names[5] = {};
    UINT count = 0;
    module->GetNames(f->memid, names, 5, &count);
    ASSERT_EQ(count, e.parameters.size() + 1);
    EXPECT_EQ(std::wstring(names[0]), e.name);
    for (size_t i = 0; i < e.parameters.size(); ++i) {
      EXPECT_EQ(std::wstring(names[i + 1]), e.parameters[i].name);
      EXPECT_EQ(TypeOf(module, f->lprgelemdescParam[i].tdesc), e.parameters[i].type) << index << " " << i;
      EXPECT_EQ(f->lprgelemdescParam[i].paramdesc.wParamFlags, e.parameters[i].flags) << index << " " << i;
    }
    for (BSTR name : names) SysFreeString(name);
    module->ReleaseFuncDesc(f);
  }
  module->Release();
  library->Release();
}

}  // namespace
