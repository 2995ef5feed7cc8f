// The command, menu and batch classes that providers and item UIs embed: each implements one
// interface with the framework's default answers and calls its hooks.
#pragma once

#include "provider/comobject.h"
#include "provider/interfaces.h"

namespace pz {

// Hooks of the menu-building classes have one name per class, since one object (an item UI,
// a provider) embeds all of them and each must be overridable on its own.
#define PZ_MENU_CLASS(Class, Interface, iid, method, hook)                                  \
  class Class : public Interface, public virtual CKVComObjectRoot {                          \
   public:                                                                                   \
    static const InterfaceMapEntry* interfaceMap();                                          \
    HRESULT DK_STDCALL method(std::uint32_t flags, IUnknown* target) override {              \
      if (!target) return E_POINTER;                                                         \
      int added = 0;                                                                         \
      hook(flags, target, &added);                                                           \
      return S_OK;                                                                           \
    }                                                                                        \
    virtual ~Class() = default;                                                              \
    virtual HRESULT hook(std::uint32_t flags, IUnknown* target, int* added) { return S_FALSE; } \
  }

// The interface method returns E_POINTER for a null target. Otherwise it runs the hook and returns
// S_OK whatever the hook returns, including the default S_FALSE. The count written through added
// is never read back.
PZ_MENU_CLASS(CpzMenu, IpzMenu, IID_IpzMenu, BuildMenuInto, buildMenu);
PZ_MENU_CLASS(CpzPopupMenu, IpzPopupMenu, IID_IpzPopupMenu, BuildPopupMenuInto, buildPopupMenu);
PZ_MENU_CLASS(CpzToolbar, IpzToolbar, IID_IpzToolbar, BuildToolbarInto, buildToolbar);
PZ_MENU_CLASS(CpzStatusbar, IpzStatusbar, IID_IpzStatusbar, BuildStatusbarInto, buildStatusbar);
#undef PZ_MENU_CLASS

// Unlike the menu classes above, the batch method returns the hook's own result to the caller. A
// class that does not override the hook therefore answers S_FALSE.
#define PZ_BATCH_MENU_CLASS(Class, Interface, method, hook)                                  \
  class Class : public Interface, public virtual CKVComObjectRoot {                          \
   public:                                                                                   \
    static const InterfaceMapEntry* interfaceMap();                                          \
    HRESULT DK_STDCALL method(std::uint32_t flags, IUnknown* target,                         \
                              IEnumKVIM* selection) override {                               \
      if (!target) return E_POINTER;                                                         \
      int added = 0;                                                                         \
      return hook(flags, target, selection, &added);                                         \
    }                                                                                        \
    virtual ~Class() = default;                                                              \
    virtual HRESULT hook(std::uint32_t flags, IUnknown* target, IEnumKVIM* selection,        \
                         int* added) {                                                       \
      return S_FALSE;                                                                        \
    }                                                                                        \
  }

// The hook takes the selection as well, so a popup menu can be built from the selected items.
PZ_BATCH_MENU_CLASS(CpzBatchPopupMenu, IpzBatchPopupMenu, BuildBatchPopupMenu,
                    buildBatchPopupMenu);
PZ_BATCH_MENU_CLASS(CpzBatchMenu, IpzBatchMenu, BuildBatchMenu, buildBatchMenu);
PZ_BATCH_MENU_CLASS(CpzBatchToolbar, IpzBatchToolbar, BuildBatchToolbar, buildBatchToolbar);
#undef PZ_BATCH_MENU_CLASS

// Every interface method forwards unchanged to a virtual hook. A class that embeds this one
// overrides only the hooks it needs, and all the others answer S_FALSE.
class CpzBatchCommand : public IpzBatchCommand, public virtual CKVComObjectRoot {
 public:
  // Defined in commands.cpp as a map of one offset entry for IID_IpzBatchCommand.
  static const InterfaceMapEntry* interfaceMap();
  HRESULT DK_STDCALL ExecuteBatch(CpzCommandId command, IEnumKVIM* selection) override {
    return executeBatch(command, selection);
  }
  HRESULT DK_STDCALL QueryBatchStatus(CpzCommandStatus* status, IEnumKVIM* selection) override {
    return queryBatchStatus(status, selection);
  }
  // Both words are passed on unchanged, in the same order, to the numbered hooks.
  HRESULT DK_STDCALL Batch5(Word a, Word b) override { return batchHook3(a, b); }
  HRESULT DK_STDCALL Batch6(Word a, Word b) override { return batchHook4(a, b); }

  virtual ~CpzBatchCommand() = default;
  virtual HRESULT executeBatch(CpzCommandId command, IEnumKVIM* selection) { return S_FALSE; }
  virtual HRESULT queryBatchStatus(CpzCommandStatus* status, IEnumKVIM* selection) {
    return S_FALSE;
  }
  virtual HRESULT batchHook3(Word a, Word b) { return S_FALSE; }
  virtual HRESULT batchHook4(Word a, Word b) { return S_FALSE; }
};

// Only ExecuteCommand, QueryCommandStatus and the two numbered methods reach overridable hooks.
// The state methods below answer fixed values.
class CpzCommand : public IpzCommand2, public virtual CKVComObjectRoot {
 public:
  static const InterfaceMapEntry* interfaceMap();
  HRESULT DK_STDCALL ExecuteCommand(CpzCommandId command) override { return execute(command); }
  HRESULT DK_STDCALL QueryCommandStatus(CpzCommandStatus* status) override {
    return queryStatus(status);
  }
  // With a non-null state, writes 0 to it. The answer is always S_FALSE.
  HRESULT DK_STDCALL GetCommandState(CpzCommandId command, std::uint32_t* state) override {
    if (state) *state = 0;
    return S_FALSE;
  }
  HRESULT DK_STDCALL SetCommandState(CpzCommandId command, std::uint32_t state,
                                     std::uint32_t* old) override {
    // The previous state is reported as 0 and the state passed in is dropped.
    if (old) *old = 0;
    return S_FALSE;
  }
  HRESULT DK_STDCALL Command7(Word x) override { return commandHook3(x); }
  HRESULT DK_STDCALL Command8(Word x) override { return commandHook4(x); }

  virtual ~CpzCommand() = default;
  // The table helpers in cmdtable.h also answer S_OK or S_FALSE, so an override can return their
  // result as it stands.
  virtual HRESULT execute(CpzCommandId command) { return S_FALSE; }
  virtual HRESULT queryStatus(CpzCommandStatus* status) { return S_FALSE; }
  virtual HRESULT commandHook3(Word x) { return S_FALSE; }
  virtual HRESULT commandHook4(Word x) { return S_FALSE; }
};

}  // namespace pz
