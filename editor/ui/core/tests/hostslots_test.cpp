// The host interfaces called by slot number, as a host built apart calls them: the positions
// the editor relies on answer the operation they name, with the COM calling convention.
#include <gtest/gtest.h>

#include "projectwindow/projectwindow.h"

namespace dk::project {
namespace {

using dk::com::CkvComPtr;
using dk::com::S_OK;
using standin::ItemKind;
using standin::ProjectWindow;

// Calls a method by its vtable position. The object's first word points to the table of function
// pointers, slot indexes it, and the object goes first as the implicit this argument under
// DK_STDCALL. Argument types are deduced from the call, so callers spell out std::int32_t and
// pointer casts to match what the slot takes.
template <typename R, typename... A>
R CallSlot(void* object, int slot, A... args) {
  using Fn = R(DK_STDCALL*)(void*, A...);
  void** vtable = *static_cast<void***>(object);
  return reinterpret_cast<Fn>(vtable[slot])(object, args...);
}

// Fails the test on any result but S_OK, yet still returns out.
template <typename I>
CkvComPtr<I> Query(IUnknown* object, const IID& iid) {
  CkvComPtr<I> out;
  EXPECT_EQ(object->QueryInterface(iid, out.ReceiveVoid()), S_OK);
  return out;
}

// The inner scope ends every object the window created before the final check. Each reference and
// buffer the slots hand out must therefore be released or freed for the live count to return to
// its start.
TEST(HostSlotsTest, ServicesProgramsItemsChangesAndObservers) {
  int32_t live = standin::LiveObjects();
  {
    ProjectWindow window;
    window.setStandardPrograms();
    standin::Project* project = window.addProject(u"P");
    standin::ProjectItem* variable = project->item()->add(ItemKind::kVariable, u"V", 42);

    auto services = Query<IdkServiceProvider>(window.site().get(), IID_IdkServiceProvider);
    void* ui = nullptr;
    // Slot 3 of the service provider takes a service id and an interface id, both the UI services
    // id here, and writes the result through the last pointer.
    ASSERT_EQ((CallSlot<HRESULT>(services.get(), 3, &IID_IdkUIServices, &IID_IdkUIServices, &ui)),
              S_OK);
    ILoomhost* loomhost = nullptr;
    EXPECT_EQ((CallSlot<HRESULT>(ui, 34, &loomhost, static_cast<IUnknown*>(nullptr))), S_OK);
    EXPECT_EQ(loomhost, window.loomhost());
    loomhost->Release();
    static_cast<IUnknown*>(ui)->Release();

    void* projectServices = nullptr;
    CallSlot<HRESULT>(services.get(), 3, &IID_IdkProjectServices, &IID_IdkProjectServices,
                      &projectServices);
    IUnknown* program = nullptr;
    // Slot 4 of project services opens a program by path; the plain IUnknown is released once
    // IdkVI has been queried from it.
    ASSERT_EQ((CallSlot<HRESULT>(projectServices, 4, u"C:\\GDE\\GDE Get TDs.vi", &program)), S_OK);
    static_cast<IUnknown*>(projectServices)->Release();
    auto vi = Query<IdkVI>(program, IID_IdkVI);
    program->Release();
    std::int32_t flag = -1;
    EXPECT_EQ((CallSlot<HRESULT>(vi.get(), 6, std::int32_t{9}, &flag)), S_OK);
    EXPECT_EQ(flag, 0);
    void* data = nullptr;
    std::int32_t size = 0;
    // Slot 8 hands back a buffer and its size, 8 for index 2, which the caller frees with
    // CoTaskFree.
    CallSlot<HRESULT>(vi.get(), 8, std::int32_t{2}, &data, &size);
    EXPECT_EQ(size, 8);
    dk::com::CoTaskFree(data);
    BSTR* array = nullptr;
    std::uint32_t count = 0;
    // The array and each string in it are freed separately, the strings first.
    CallSlot<HRESULT>(vi.get(), 10, std::int32_t{3}, &array, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(std::u16string(array[0]), u"Double");
    for (std::uint32_t i = 0; i < count; ++i) dk::com::SysFreeString(array[i]);
    dk::com::CoTaskFree(array);
    CallSlot<HRESULT>(vi.get(), 15, std::int32_t{11}, "text", std::int32_t{0});
    CallSlot<HRESULT>(vi.get(), 18, std::int32_t{10}, std::int32_t{2}, static_cast<const void*>("ab"));
    // Slots 15 and 18 set a text and a byte input by index; slot 21 runs, and the recorded run
    // keeps both inputs under their indexes.
    EXPECT_EQ((CallSlot<HRESULT>(vi.get(), 21, std::int32_t{1}, static_cast<void*>(nullptr))), S_OK);
    ASSERT_EQ(window.runs().size(), 1u);
    EXPECT_EQ(window.runs()[0].stringInputs.at(11), "text");
    EXPECT_EQ(window.runs()[0].byteInputs.at(10), "ab");

    auto bagSource = Query<IdkPropertyBagSource>(variable->asItem(), IID_IdkPropertyBagSource);
    IUnknown* bag = nullptr;
    EXPECT_EQ((CallSlot<HRESULT>(bagSource.get(), 3, &bag)), S_OK);
    EXPECT_EQ(bag, variable->propertyBag());
    bag->Release();
    auto object = Query<IdkVariableObject>(variable->asItem(), IID_IdkVariableObject);
    DkVariableHandle handle = 0;
    CallSlot<HRESULT>(object.get(), 3, &handle);
    EXPECT_EQ(handle, 42u);

    CkvComPtr<standin::ItemChange> change(
        new standin::ItemChange(kChangeProperty, variable->asItem(), u"Units"));
    IdkProjectItemChange* record = change.get();
    std::uint32_t kind = 0;
    // Slot 3 of the change record gives its kind, 32 for the kChangeProperty record built here.
    CallSlot<HRESULT>(record, 3, &kind);
    EXPECT_EQ(kind, 32u);
    IdkProjectItem* item = nullptr;
    CallSlot<HRESULT>(record, 4, &item);
    EXPECT_EQ(item, variable->asItem());
    item->Release();
    BSTR name = nullptr;
    BSTR second = nullptr;
    // Slot 9 writes two strings, the property name first; both are freed though only the first is
    // checked.
    CallSlot<HRESULT>(record, 9, &name, &second);
    EXPECT_EQ(std::u16string(name), u"Units");
    dk::com::SysFreeString(name);
    dk::com::SysFreeString(second);

    CkvComPtr<standin::ItemHostObject> host(new standin::ItemHostObject(variable->asItem()));
    IdkItemHostObject* hostObject = host.get();
    CallSlot<HRESULT>(hostObject, 6, &item);
    EXPECT_EQ(item, variable->asItem());
    item->Release();

    // Observers by cookie.
    CkvComPtr<IUnknown> observer(new standin::PlainObject);
    IdkProject* projectInterface = project;
    std::uint32_t cookie = 0;
    // Slot 5 registers the observer and writes a cookie; slot 6 unregisters by that cookie,
    // leaving none.
    CallSlot<HRESULT>(projectInterface, 5, observer.get(), std::uint32_t{0}, std::uint32_t{0},
                      &cookie);
    EXPECT_EQ(project->observerCookies(), std::vector<std::uint32_t>{cookie});
    EXPECT_EQ((CallSlot<HRESULT>(projectInterface, 6, cookie)), S_OK);
    EXPECT_TRUE(project->observerCookies().empty());
  }
  EXPECT_EQ(standin::LiveObjects(), live);
}

}  // namespace
}  // namespace dk::project
