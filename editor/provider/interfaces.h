// The interfaces the provider framework implements, with their ids, in slot order. Positions
// whose meaning lies with the host take pointer-sized words ("Word"), so that the stdcall
// argument size matches the host's.
#pragma once

#include <cstdint>

#include "explorer/pzhost.h"
#include "provider/comtypes.h"
#include "provider/records.h"

// Every interface method returns HRESULT under DK_STDCALL and is pure virtual. The macro is
// undefined at the end of the file, so including files do not see it.
#define PZ_METHOD(name, ...) virtual HRESULT DK_STDCALL name(__VA_ARGS__) = 0

namespace pz {

using Word = std::uintptr_t;

// Each IID is built at compile time from its registry text, so the constants can appear in
// constant expressions and static initialisers.
inline constexpr IID IID_IpzProvider = MakeGuid("{b7352ce0-daef-11d2-954b-006097b77fc1}");
inline constexpr IID IID_IpzProvider2 = MakeGuid("{e047c79c-91eb-4cb0-afee-bec28df50ea1}");
inline constexpr IID IID_IpzProvider3 = MakeGuid("{a85b2124-afda-4e38-931e-b9e4aca22bdd}");
inline constexpr IID IID_IpzQuestionableProvider =
    MakeGuid("{b410a108-717c-4dec-9b21-763c17eb459a}");
inline constexpr IID IID_IpzpcExpert = MakeGuid("{050c6d4f-78b6-4e03-886c-1b583061a7ae}");
inline constexpr IID IID_IpzpcExpert2 = MakeGuid("{4e3eab00-ea1d-11d7-95ed-000795b9843f}");
inline constexpr IID IID_IpzObjectDeleter = MakeGuid("{7576ff69-04d3-4d82-b0a5-15d1cee718d9}");
inline constexpr IID IID_IpzReportable = MakeGuid("{392574d4-4d33-4bec-898a-0a80be0255f8}");
inline constexpr IID IID_IpzTechSupport = MakeGuid("{dd4bd904-ba32-4bfa-aa5e-b497c0037e26}");
inline constexpr IID IID_IpzBatchPopupMenu = MakeGuid("{6beb13c8-6cce-4018-860c-ae3d08bcd657}");
inline constexpr IID IID_IpzBatchMenu = MakeGuid("{6077a330-e00b-49c1-b7b2-ec2ebcdb169e}");
inline constexpr IID IID_IpzBatchToolbar = MakeGuid("{c12d63cb-6d69-4fd0-8487-6101d954007e}");
inline constexpr IID IID_IpzBatchCommand = MakeGuid("{adeddfef-8b89-4df3-a783-6771577f1a14}");
inline constexpr IID IID_IpzCommand = MakeGuid("{89f2a0a9-2e9a-42dc-8c72-6203687e283e}");
inline constexpr IID IID_IpzCommand2 = MakeGuid("{44480842-4c1a-4431-b745-7bc9677d6ed5}");
inline constexpr IID IID_IpzMenu = MakeGuid("{983654e4-10ea-48d9-8b40-2667c8647f33}");
inline constexpr IID IID_IpzPopupMenu = MakeGuid("{b9eeaaff-a33e-45b0-a3ea-48cc642b2204}");
inline constexpr IID IID_IpzToolbar = MakeGuid("{797ac146-d70b-4cfb-a3e6-3901dbf5ea94}");
inline constexpr IID IID_IpzStatusbar = MakeGuid("{fbb9203c-506f-4ce6-9377-ac30d74b7216}");
inline constexpr IID IID_IpzItemUI = MakeGuid("{068ceea0-d809-11d2-954b-006097b77fc1}");
inline constexpr IID IID_IpzItemUI2 = MakeGuid("{eb0bb83e-b1ec-48e6-b6da-4c7717df711e}");
inline constexpr IID IID_IpzItemUI3 = MakeGuid("{b62f77ea-fb68-4e99-9f8c-64a07ac20c53}");
inline constexpr IID IID_IpzItemUI4 = MakeGuid("{f61a1ed0-a03d-4236-8f05-300d5ab4d91b}");
inline constexpr IID IID_IpzItemUI5 = MakeGuid("{4c163c4a-c6d2-497b-9005-7e823dfb8019}");
inline constexpr IID IID_IpzBindable = MakeGuid("{d90e2bd6-3ef6-463c-a783-5bc307b7a4f6}");
inline constexpr IID IID_IpzPersistableItem = MakeGuid("{3a95b318-2fe2-44b3-af29-9fde042f89e6}");
inline constexpr IID IID_IpzPersistableItem2 =
    MakeGuid("{009b8c2b-b205-423d-b348-be5debd72174}");
inline constexpr IID IID_IEnumKVIM = MakeGuid("{827d9992-2923-4779-8f59-4282fe78d4f5}");
inline constexpr IID IID_IpzEnumItemUIAttributes =
    MakeGuid("{8916edba-9ecf-4b75-8957-916caf1dca08}");
inline constexpr IID IID_IEnumFORMATETC = MakeGuid("{00000103-0000-0000-C000-000000000046}");

// The value has its top bit set, so as an HRESULT it is negative and fails every `>= 0` success
// check, such as those in itemclass.h.
inline constexpr HRESULT PZ_E_UNSUPPORTED = static_cast<HRESULT>(0x80040413);

// Methods follow IUnknown's three in declaration order, and that order is the slot the host calls.
// Inserting, removing or reordering a method shifts every later slot.
struct IpzProvider3 : IUnknown {
  // The site and host come in as IUnknown. The two unused positions are words, so the pushed
  // argument size stays the host's.
  PZ_METHOD(Initialize, IUnknown* site, Word unused1, IUnknown* host, Word unused2);
  PZ_METHOD(Terminate);
  PZ_METHOD(GetModuleValue, std::uint32_t* out);
  PZ_METHOD(SetModuleValue, std::uint32_t value);
  PZ_METHOD(Provider7, Word a, Word b, Word c);
  PZ_METHOD(Provider8, Word a, Word b, Word c, Word d, Word e, Word f);
  PZ_METHOD(Provider9, Word x, std::uint32_t* out);
  // On success the caller owns the returned array; the library test frees it with PlainTaskMemFree
  // after reading count entries.
  PZ_METHOD(GetItemClasses, GUID** classes, std::uint32_t* count);
  PZ_METHOD(GetProviderInfo, PzProviderInfo* info);
  PZ_METHOD(Provider12, std::uint32_t* a, std::uint32_t* b, Word x);
  // The item infos of itemclass.h hand outer to CKVComPolyObject::CreateInstance, so a non-null
  // outer aggregates the new item UI.
  PZ_METHOD(CreateItemUI, const CKVIM* moniker, IUnknown* outer, IUnknown** out);
  // index picks among the secondary infos that can bind the moniker to primary.
  // ItemClassRegistry::createSecondary skips that many before creating one, so 0 asks for the
  // first.
  PZ_METHOD(CreateSecondaryItemUI, const CKVIM* moniker, IUnknown* primary, std::uint32_t index,
            IUnknown* outer, IUnknown** out);
  // The provider-end test sets a recording callback here before attaching projects and creating
  // item UIs.
  PZ_METHOD(SetHostCallback, IUnknown* callback);
  PZ_METHOD(GetNameOf, const GUID* id, BSTR* out);
  PZ_METHOD(GetCommandDescriptors, PzCommandDescriptorRecord** array, std::uint32_t* count);
  PZ_METHOD(Provider18, Word x, IUnknown** out);
  PZ_METHOD(Provider19);
  PZ_METHOD(Provider20, Word a, Word b);
  PZ_METHOD(GetHostServices, IUnknown** out);
  PZ_METHOD(GetSite, IUnknown** out);
};

// One count covers both returned arrays, ids and values.
struct IpzQuestionableProvider : IUnknown {
  PZ_METHOD(GetQuestionableItems, GUID** ids, std::uint32_t** values, std::uint32_t* count);
};

// Only the second expert interface has a declared layout, though both expert IIDs are defined. It
// derives straight from IUnknown, so Expert3 takes the first slot after IUnknown's three.
struct IpzpcExpert2 : IUnknown {
  PZ_METHOD(Expert3);
  PZ_METHOD(GetExpertInfo, PzExpertInfo* info);
  PZ_METHOD(Expert5, Word a);
  PZ_METHOD(Expert6, Word a, Word b);
  PZ_METHOD(Expert7, Word a, Word b);
  PZ_METHOD(Expert8, Word a, Word b, Word c, Word d, Word e);
  PZ_METHOD(Expert9, Word a, Word b, Word c, Word d, Word e, Word f);
  PZ_METHOD(Expert10);
  PZ_METHOD(Expert11, Word a, const CKVIM* item, Word c);
  PZ_METHOD(Expert12, Word a, Word b);
  PZ_METHOD(Expert13, Word a, Word b);
  PZ_METHOD(Expert14, Word a, Word b, Word c, Word d);
  PZ_METHOD(Expert15, Word a, Word b, Word c, Word d, Word e, Word f);
  PZ_METHOD(Expert16, Word a, Word b, Word c);
  PZ_METHOD(Expert17, Word a, Word b, Word c, Word d, Word e, Word f);
  PZ_METHOD(Expert18, Word a, Word b, Word c);
  PZ_METHOD(Expert19);
  PZ_METHOD(Expert20, Word x);
  PZ_METHOD(Expert21, Word a, Word b);
  // The item number comes by pointer to a 32-bit value, not as a word.
  PZ_METHOD(Expert22, Word a, const std::uint32_t* itemNumber, Word c);
  PZ_METHOD(Expert23, Word a, Word b, Word c);
  PZ_METHOD(Expert24, Word a, Word b);
};

struct IpzObjectDeleter : IUnknown {
  PZ_METHOD(Deleter3, Word a, Word b, Word c);
  PZ_METHOD(Deleter4, Word a, Word b, Word c);
};

struct IpzReportable : IUnknown {
  PZ_METHOD(Report3, Word a, Word b, Word c, Word d);
  PZ_METHOD(ReportName, BSTR* out);
  PZ_METHOD(ReportIcon, std::uint32_t kind, HICON* out);
};

struct IpzTechSupport : IUnknown {
  PZ_METHOD(Support3, Word a, Word b);
  PZ_METHOD(Support4, Word a, Word b, Word c, Word d);
};

// The moniker enumerator: a selection of items.
struct IEnumKVIM : IUnknown {
  // Laid out like the standard COM enumerators: Next, Skip, Reset and Clone follow IUnknown's
  // three slots.
  PZ_METHOD(Next, std::uint32_t count, CKVIM* out, std::uint32_t* fetched);
  PZ_METHOD(Skip, std::uint32_t count);
  PZ_METHOD(Reset);
  PZ_METHOD(Clone, IEnumKVIM** out);
};

struct IpzEnumItemUIAttributes : IUnknown {
  PZ_METHOD(Next, std::uint32_t count, IpzItemUIAttribute** out, std::uint32_t* fetched);
  PZ_METHOD(Skip, std::uint32_t count);
  PZ_METHOD(Reset);
  PZ_METHOD(Clone, IpzEnumItemUIAttributes** out);
};

// Has the same four slots as the moniker enumerator, over OLE FORMATETC records;
// IpzItemUI5::EnumFormatEtc hands one out.
struct IEnumFORMATETC : IUnknown {
  PZ_METHOD(Next, std::uint32_t count, FORMATETC* out, std::uint32_t* fetched);
  PZ_METHOD(Skip, std::uint32_t count);
  PZ_METHOD(Reset);
  PZ_METHOD(Clone, IEnumFORMATETC** out);
};

// Each batch builder gets the target to fill and the selection as a moniker enumerator rather than
// a single moniker.
struct IpzBatchPopupMenu : IUnknown {
  PZ_METHOD(BuildBatchPopupMenu, std::uint32_t flags, IUnknown* target, IEnumKVIM* selection);
};
struct IpzBatchMenu : IUnknown {
  PZ_METHOD(BuildBatchMenu, std::uint32_t flags, IUnknown* target, IEnumKVIM* selection);
};
struct IpzBatchToolbar : IUnknown {
  PZ_METHOD(BuildBatchToolbar, std::uint32_t flags, IUnknown* target, IEnumKVIM* selection);
};

// ExecuteBatch and QueryBatchStatus take the same command arguments as the single-item Execute and
// QueryStatus of IpzItemUI5, with a selection added.
struct IpzBatchCommand : IUnknown {
  PZ_METHOD(ExecuteBatch, CpzCommandId command, IEnumKVIM* selection);
  PZ_METHOD(QueryBatchStatus, CpzCommandStatus* status, IEnumKVIM* selection);
  PZ_METHOD(Batch5, Word a, Word b);
  PZ_METHOD(Batch6, Word a, Word b);
};

struct IpzCommand : IUnknown {
  PZ_METHOD(ExecuteCommand, CpzCommandId command);
  PZ_METHOD(QueryCommandStatus, CpzCommandStatus* status);
};
// Inheriting IpzCommand puts its two methods first, so GetCommandState takes the slot after
// QueryCommandStatus.
struct IpzCommand2 : IpzCommand {
  PZ_METHOD(GetCommandState, CpzCommandId command, std::uint32_t* state);
  // The provider-end test calls this with state 0 and a null old, from a thread other than the one
  // that ends the provider.
  PZ_METHOD(SetCommandState, CpzCommandId command, std::uint32_t state, std::uint32_t* old);
  PZ_METHOD(Command7, Word x);
  PZ_METHOD(Command8, Word x);
};

struct IpzMenu : IUnknown {
  PZ_METHOD(BuildMenuInto, std::uint32_t flags, IUnknown* target);
};
struct IpzPopupMenu : IUnknown {
  PZ_METHOD(BuildPopupMenuInto, std::uint32_t flags, IUnknown* target);
};
struct IpzToolbar : IUnknown {
  PZ_METHOD(BuildToolbarInto, std::uint32_t flags, IUnknown* target);
};
struct IpzStatusbar : IUnknown {
  PZ_METHOD(BuildStatusbarInto, std::uint32_t flags, IUnknown* target);
};

// Derives directly from IUnknown rather than from the earlier item UI interfaces, so its 46
// methods occupy the slots from the fourth on.
struct IpzItemUI5 : IUnknown {
  PZ_METHOD(GetName, BSTR* out);
  PZ_METHOD(ItemUI4, Word x);
  PZ_METHOD(GetIcon, std::uint32_t kind, HICON* out);
  PZ_METHOD(GetId, GUID* out);
  PZ_METHOD(ItemUI7, Word flags, CKVIM** monikers, std::uint32_t* count);
  PZ_METHOD(ItemUI8, Word a, Word b, Word c, Word d, Word e, Word f, std::uint32_t* out);
  // GetData, EnumFormatEtc and QueryGetData use the OLE data-transfer types FORMATETC and
  // STGMEDIUM.
  PZ_METHOD(GetData, FORMATETC* format, STGMEDIUM* medium);
  PZ_METHOD(EnumFormatEtc, std::uint32_t direction, IEnumFORMATETC** out);
  PZ_METHOD(QueryGetData, FORMATETC* format);
  // In the library tests, with no editor window this returns S_OK at once, and the command stays
  // enabled.
  PZ_METHOD(Execute, CpzCommandId command);
  // target is a menu target passed as IUnknown. In the library test, a library built without the
  // editor leaves it empty.
  PZ_METHOD(BuildPopupMenu, std::uint32_t flags, IUnknown* target);
  PZ_METHOD(BuildMenu, std::uint32_t flags, IUnknown* target);
  PZ_METHOD(BuildStatusbar, std::uint32_t flags, IUnknown* target);
  PZ_METHOD(BuildToolbar, std::uint32_t flags, IUnknown* target);
  PZ_METHOD(GetFlags, std::uint32_t* out);
  PZ_METHOD(SetFlags, std::uint32_t flags);
  PZ_METHOD(Notify, std::uint32_t code, Word value);
  PZ_METHOD(OnKey, std::uint32_t message, std::uint32_t key, Word x);
  PZ_METHOD(GetHelp, std::uint32_t kind, BSTR* text, std::uint32_t* number);
  // The caller sets status->command and the call fills status->flags; the library test sees
  // kCommandEnabled.
  PZ_METHOD(QueryStatus, CpzCommandStatus* status);
  PZ_METHOD(ItemUI23, Word x);
  // The provider-end test calls this from another thread while the host terminates the provider.
  PZ_METHOD(Delete, std::int32_t value);
  PZ_METHOD(ItemUI25, IUnknown** out);
  PZ_METHOD(ItemUI26, std::uint32_t* a, std::uint32_t* b);
  PZ_METHOD(ItemUI27, std::uint32_t* a, std::uint32_t* b);
  PZ_METHOD(ItemUI28, Word a, Word b, Word c);
  PZ_METHOD(GetValues, Word x, std::uint32_t** values, std::uint32_t* count);
  PZ_METHOD(GetMoniker, CKVIM* out);
  PZ_METHOD(ItemUI31, Word x, Word* out);
  PZ_METHOD(ItemUI32, Word x, Word* out);
  PZ_METHOD(ItemUI33, Word x);
  PZ_METHOD(ItemUI34, Word a, Word b);
  PZ_METHOD(ItemUI35, Word a, Word b);
  PZ_METHOD(ItemUI36, Word x);
  PZ_METHOD(ItemUI37, Word a, Word b);
  PZ_METHOD(ItemUI38, Word* out);
  PZ_METHOD(ItemUI39);
  PZ_METHOD(ItemUI40, std::uint32_t* a, std::uint32_t* b);
  PZ_METHOD(GetAttributes, IpzEnumItemUIAttributes** out);
  PZ_METHOD(ItemUI42, Word x);
  PZ_METHOD(ItemUI43, Word x);
  PZ_METHOD(ItemUI44, Word x, Word* out);
  PZ_METHOD(GetProvider, IUnknown** out);
  PZ_METHOD(ItemUI46, Word x);
  PZ_METHOD(ItemUI47, Word a, Word b);
  PZ_METHOD(ItemUI48, Word x);
};

// GetBoundMoniker writes into a caller-supplied moniker rather than returning an allocated one.
struct IpzBindable : IUnknown {
  PZ_METHOD(GetBoundMoniker, CKVIM* out);
  PZ_METHOD(Bindable4, Word* out);
  PZ_METHOD(Bindable5, Word x);
  PZ_METHOD(Bindable6);
};

// Only the second persistable interface has a declared layout, though both IIDs are defined.
struct IpzPersistableItem2 : IUnknown {
  PZ_METHOD(Persist3);
  PZ_METHOD(Persist4);
  PZ_METHOD(Persist5);
  PZ_METHOD(Persist6);
};

}  // namespace pz

#undef PZ_METHOD
