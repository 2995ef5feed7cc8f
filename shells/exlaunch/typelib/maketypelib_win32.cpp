// Writes exlaunch's type library: the module exlaunch with its four program functions, all of
// the C calling convention with no result, and int32_t as an alias of a 32-bit integer. Run at
// build time with the file to write; the library is then bound into exlaunch's resources.
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <iterator>

namespace {

// {6A1C2B57-3E8D-4F0A-9B41-2D7E5C8F1A36}
constexpr GUID kLibraryId = {0x6a1c2b57, 0x3e8d, 0x4f0a, {0x9b, 0x41, 0x2d, 0x7e, 0x5c, 0x8f, 0x1a, 0x36}};

// kind picks the type description in Write: kText a pointer to an 8-bit char, kNumber the int32_t
// alias by value, kNumberOut a pointer to that alias; flags become the parameter's PARAMFLAG bits.
struct Parameter {
  const wchar_t* name;
  enum Kind { kText, kNumber, kNumberOut } kind;
  USHORT flags;
};

// Only the first count parameters are used; four is the most, as in ExampleDescription, and
// Write's arrays are sized to match.
struct Function {
  const wchar_t* name;
  Parameter parameters[4];
  int count;
};

constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kInOut = PARAMFLAG_FIN | PARAMFLAG_FOUT;

// The array order gives each function its index, which is both its position in the module and its
// member id; it is the same order as the exported program names in dllmain_win32.cpp.
const Function kFunctions[] = {
    {L"SoftwareName",
     {{L"name", Parameter::kText, kInOut}, {L"nameLength", Parameter::kNumber, kIn},
      {L"errorCodeOut", Parameter::kNumberOut, kInOut}},
     3},
    {L"LaunchExample",
     {{L"examplePath", Parameter::kText, kIn}, {L"commandResource", Parameter::kText, kIn},
      {L"errorCodeOut", Parameter::kNumberOut, kInOut}},
     3},
    {L"ExamplesPath",
     {{L"path", Parameter::kText, kInOut}, {L"pathLength", Parameter::kNumber, kIn},
      {L"errorCodeOut", Parameter::kNumberOut, kInOut}},
     3},
    {L"ExampleDescription",
     {{L"localPath", Parameter::kText, kIn}, {L"description", Parameter::kText, kInOut},
      {L"descriptionLength", Parameter::kNumber, kIn}, {L"errorCodeOut", Parameter::kNumberOut, kInOut}},
     4},
};

// Each step is chained with && on ok, so the first failure is printed with its HRESULT and every
// later step is skipped.
bool Check(HRESULT result, const char* what) {
  if (SUCCEEDED(result)) return true;
  std::fprintf(stderr, "maketypelib: %s failed (0x%08lx)\n", what, static_cast<unsigned long>(result));
  return false;
}

int Write(const wchar_t* file) {
  ICreateTypeLib2* library = nullptr;
  if (!Check(CreateTypeLib2(SYS_WIN32, file, &library), "CreateTypeLib2")) return 1;
  bool ok = Check(library->SetName(const_cast<LPOLESTR>(L"exlaunch")), "SetName") &&
            Check(library->SetGuid(kLibraryId), "SetGuid") && Check(library->SetVersion(1, 0), "SetVersion") &&
            Check(library->SetLcid(0), "SetLcid");

  // The alias must be referenced from the module through AddRefTypeInfo, which needs its
  // ITypeInfo; the HREFTYPE it gives is what the number description points at.
  ICreateTypeInfo* alias = nullptr;
  ok = ok && Check(library->CreateTypeInfo(const_cast<LPOLESTR>(L"int32_t"), TKIND_ALIAS, &alias), "alias");
  TYPEDESC int32Type{};
  int32Type.vt = VT_I4;
  ok = ok && Check(alias->SetTypeDescAlias(&int32Type), "SetTypeDescAlias");
  HREFTYPE int32Ref = 0;
  ITypeInfo* aliasInfo = nullptr;
  ok = ok && Check(alias->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&aliasInfo)), "alias info");

  ICreateTypeInfo* module = nullptr;
  ok = ok && Check(library->CreateTypeInfo(const_cast<LPOLESTR>(L"exlaunch"), TKIND_MODULE, &module), "module");
  ok = ok && Check(module->AddRefTypeInfo(aliasInfo, &int32Ref), "AddRefTypeInfo");

  // These descriptions point into one another (numberPointer to number, text to character), so
  // they must stay alive until the last AddFuncDesc.
  TYPEDESC number{}, numberPointer{}, character{}, text{};
  number.vt = VT_USERDEFINED;
  number.hreftype = int32Ref;
  numberPointer.vt = VT_PTR;
  numberPointer.lptdesc = &number;
  character.vt = VT_I1;
  text.vt = VT_PTR;
  text.lptdesc = &character;

  for (UINT index = 0; ok && index < std::size(kFunctions); ++index) {
    const Function& f = kFunctions[index];
    ELEMDESC parameters[4] = {};
    for (int i = 0; i < f.count; ++i) {
      const Parameter& p = f.parameters[i];
      parameters[i].tdesc = p.kind == Parameter::kText ? text : p.kind == Parameter::kNumber ? number : numberPointer;
      parameters[i].paramdesc.wParamFlags = p.flags;
    }
    FUNCDESC description{};
    // For example, ExamplesPath at index 2 gets member id 0x60000002.
    description.memid = static_cast<MEMBERID>(0x60000000 + index);
    description.funckind = FUNC_STATIC;
    description.invkind = INVOKE_FUNC;
    description.callconv = CC_CDECL;
    description.cParams = static_cast<SHORT>(f.count);
    description.lprgelemdescParam = parameters;
    description.elemdescFunc.tdesc.vt = VT_VOID;
    // ok is overwritten here, not and-ed; the loop condition still stops at the first function
    // that fails.
    ok = Check(module->AddFuncDesc(index, &description), "AddFuncDesc");
    // Slot 0 is the function's name and the parameters follow, so SoftwareName passes 4 names:
    // itself and its three parameters.
    LPOLESTR names[5] = {const_cast<LPOLESTR>(f.name)};
    for (int i = 0; i < f.count; ++i) names[i + 1] = const_cast<LPOLESTR>(f.parameters[i].name);
    ok = ok && Check(module->SetFuncAndParamNames(index, names, static_cast<UINT>(f.count + 1)), "names");
  }
  ok = ok && Check(library->SaveAllChanges(), "SaveAllChanges");
  // Any later step may have failed before its pointer was set, so each is released only when set;
  // library is set, since CreateTypeLib2 succeeded.
  if (aliasInfo) aliasInfo->Release();
  if (module) module->Release();
  if (alias) alias->Release();
  library->Release();
  return ok ? 0 : 1;
}

}  // namespace

// Exit code 2 is wrong usage, 1 a failed step and 0 a written library.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: maketypelib <file>\n");
    return 2;
  }
  return Write(argv[1]);
}
