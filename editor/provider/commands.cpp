// The interface maps of the embedded command and menu classes.
#include "provider/commands.h"

namespace pz {

// Gives a class with one interface a map of one offset entry followed by the end row. The array is
// a function-local static, filled on the first call and returned from then on. Its first entry is
// an offset entry, as QueryInterfaceFromMap asserts.
#define PZ_SINGLE_MAP(Class, Interface, iid)                                               \
  const InterfaceMapEntry* Class::interfaceMap() {                                         \
    static const InterfaceMapEntry map[] = {OffsetEntryFor<Interface, Class>(iid), kEndOfMap}; \
    return map;                                                                            \
  }

PZ_SINGLE_MAP(CpzMenu, IpzMenu, IID_IpzMenu)
PZ_SINGLE_MAP(CpzPopupMenu, IpzPopupMenu, IID_IpzPopupMenu)
PZ_SINGLE_MAP(CpzToolbar, IpzToolbar, IID_IpzToolbar)
PZ_SINGLE_MAP(CpzStatusbar, IpzStatusbar, IID_IpzStatusbar)
PZ_SINGLE_MAP(CpzBatchPopupMenu, IpzBatchPopupMenu, IID_IpzBatchPopupMenu)
PZ_SINGLE_MAP(CpzBatchMenu, IpzBatchMenu, IID_IpzBatchMenu)
PZ_SINGLE_MAP(CpzBatchToolbar, IpzBatchToolbar, IID_IpzBatchToolbar)
PZ_SINGLE_MAP(CpzBatchCommand, IpzBatchCommand, IID_IpzBatchCommand)
#undef PZ_SINGLE_MAP

const InterfaceMapEntry* CpzCommand::interfaceMap() {
  // Both command IIDs map to the same IpzCommand2 sub-object. That first entry is also what an
  // IUnknown request returns.
  static const InterfaceMapEntry map[] = {
      OffsetEntryFor<IpzCommand2, CpzCommand>(IID_IpzCommand),
      OffsetEntryFor<IpzCommand2, CpzCommand>(IID_IpzCommand2),
      kEndOfMap,
  };
  return map;
}

}  // namespace pz
