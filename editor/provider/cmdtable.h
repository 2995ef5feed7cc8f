// Command tables: from a command id to the member functions of the class that handles it,
// in the batch form (provider, with the selection) and the item form (item UI).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

#include "provider/interfaces.h"

namespace pz {

// A command GUID with the range of numbers a row answers.
struct CommandKey {
  GUID command;
  std::uint32_t first;
  std::uint32_t last;
};

// By the 16 GUID bytes, then by the numbers.
struct CommandKeyLess {
  bool operator()(const CommandKey& a, const CommandKey& b) const {
    int order = std::memcmp(&a.command, &b.command, sizeof(GUID));
    if (order != 0) return order < 0;
    return std::tie(a.first, a.last) < std::tie(b.first, b.last);
  }
};

// Batch commands of provider class T: the first handler form present is used.
template <class T>
struct PraxoBatchCmdEntry {
  void (T::*executeSelection)(IEnumKVIM* selection) = nullptr;
  void (T::*executeNumber)(std::uint32_t number, IEnumKVIM* selection) = nullptr;
  void (T::*statusRecord)(CpzCommandStatus* status, IEnumKVIM* selection) = nullptr;
  void (T::*statusEnabled)(CpzCommandStatus* status, IEnumKVIM* selection) = nullptr;
  void (T::*statusNumber)(std::uint32_t number, IEnumKVIM* selection) = nullptr;
  void (T::*statusEnabledNumber)(CpzCommandStatus* status, std::uint32_t number,
                                 IEnumKVIM* selection) = nullptr;
  std::uint32_t initialState = 0;
};

// Item commands of item-UI class T.
template <class T>
struct PraxoCmdEntry {
  void (T::*executePlain)() = nullptr;
  void (T::*executeNumber)(std::uint32_t number) = nullptr;
  void (T::*statusRecord)(CpzCommandStatus* status) = nullptr;
  void (T::*statusEnabled)(CpzCommandStatus* status) = nullptr;
  void (T::*statusNumber)(std::uint32_t number) = nullptr;
  void (T::*statusEnabledNumber)(CpzCommandStatus* status, std::uint32_t number) = nullptr;
  std::uint32_t initialState = 0;
};

// Rows are added by the handling class's static initialisers and only read afterwards.
template <class Entry>
class CommandTable {
 public:
  void add(const GUID& command, std::uint32_t first, std::uint32_t last, const Entry& entry) {
    rows_.insert_or_assign(CommandKey{command, first, last}, entry);
  }
  // The row for command whose range holds number, or null.
  const Entry* find(const GUID& command, std::uint32_t number) const {
    for (auto it = rows_.lower_bound(CommandKey{command, 0, 0});
         it != rows_.end() && it->first.command == command; ++it) {
      if (it->first.first <= number && number <= it->first.last) return &it->second;
    }
    return nullptr;
  }
  const std::map<CommandKey, Entry, CommandKeyLess>& rows() const { return rows_; }

 private:
  std::map<CommandKey, Entry, CommandKeyLess> rows_;
};

// The execute and status steps of a batch table: S_OK when the table holds the command
// (a row without handlers calls nothing), S_FALSE otherwise.
template <class T>
HRESULT ExecuteFromTable(const CommandTable<PraxoBatchCmdEntry<T>>& table, T* object,
                         const CpzCommandId& command, IEnumKVIM* selection) {
  const PraxoBatchCmdEntry<T>* row = table.find(command.command, command.number);
  if (!row) return S_FALSE;
  if (row->executeSelection) {
    (object->*row->executeSelection)(selection);
  } else if (row->executeNumber) {
    (object->*row->executeNumber)(command.number, selection);
  }
  return S_OK;
}

template <class T>
HRESULT StatusFromTable(const CommandTable<PraxoBatchCmdEntry<T>>& table, T* object,
                        CpzCommandStatus* status, IEnumKVIM* selection) {
  const PraxoBatchCmdEntry<T>* row = table.find(status->command, status->number);
  if (!row) return S_FALSE;
  if (row->statusRecord) {
    (object->*row->statusRecord)(status, selection);
  } else if (row->statusEnabled) {
    status->flags |= kCommandEnabled;
    (object->*row->statusEnabled)(status, selection);
  } else if (row->statusNumber) {
    (object->*row->statusNumber)(status->number, selection);
  } else if (row->statusEnabledNumber) {
    status->flags |= kCommandEnabled;
    (object->*row->statusEnabledNumber)(status, status->number, selection);
  }
  return S_OK;
}

template <class T>
HRESULT ExecuteFromTable(const CommandTable<PraxoCmdEntry<T>>& table, T* object,
                         const CpzCommandId& command) {
  const PraxoCmdEntry<T>* row = table.find(command.command, command.number);
  if (!row) return S_FALSE;
  if (row->executePlain) {
    (object->*row->executePlain)();
  } else if (row->executeNumber) {
    (object->*row->executeNumber)(command.number);
  }
  return S_OK;
}

template <class T>
HRESULT StatusFromTable(const CommandTable<PraxoCmdEntry<T>>& table, T* object,
                        CpzCommandStatus* status) {
  const PraxoCmdEntry<T>* row = table.find(status->command, status->number);
  if (!row) return S_FALSE;
  if (row->statusRecord) {
    (object->*row->statusRecord)(status);
  } else if (row->statusEnabled) {
    status->flags |= kCommandEnabled;
    (object->*row->statusEnabled)(status);
  } else if (row->statusNumber) {
    (object->*row->statusNumber)(status->number);
  } else if (row->statusEnabledNumber) {
    status->flags |= kCommandEnabled;
    (object->*row->statusEnabledNumber)(status, status->number);
  }
  return S_OK;
}

}  // namespace pz
