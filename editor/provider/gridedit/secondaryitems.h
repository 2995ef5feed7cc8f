// Gridedit's item UIs: GDESecondaryItem on shared variables and GDELibSecondaryItem on project
// libraries. Each adds the editor's entries to the item's popup menu, carries out its
// commands (the editor on the item, the library's host programs) and keeps a state word per
// command, whose changes it reports to the explorer.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>

#include "gridedit/editorseam.h"
#include "provider/cmdtable.h"
#include "provider/itemui.h"

namespace dk::gridedit {

using dk::com::HRESULT;

// One command of an item UI's popup menu, in menu order: its GUID and its text id.
struct ItemCommand {
  pz::GUID command;
  std::uint32_t textId;
};

inline constexpr pz::GUID kVariableEditCommand =
    dk::com::MakeGuid("{87463ADE-F0AD-412E-99D0-62A175E981E8}");
inline constexpr pz::GUID kLibraryEditCommand =
    dk::com::MakeGuid("{4C30B766-9A31-4F9F-8A5F-B3F39DB1428A}");
inline constexpr pz::GUID kCreateVariablesCommand =
    dk::com::MakeGuid("{87887F1D-2496-4382-9E7A-04E9CEE6B339}");
inline constexpr pz::GUID kCreateBoundVariablesCommand =
    dk::com::MakeGuid("{216F6D1A-D477-4FC2-BD2C-91237A8F29DD}");
inline constexpr pz::GUID kExportVariablesCommand =
    dk::com::MakeGuid("{9CB3DCB5-5B20-4739-B17E-7979DBCB4C4D}");
inline constexpr pz::GUID kImportVariablesCommand =
    dk::com::MakeGuid("{ECBE7832-8F8E-494A-9D46-260B8FBEAB60}");

// The first extra word of every command record; the second is kMenuTextWordBase + text id.
inline constexpr std::uint32_t kMenuCommandWord = 3;
inline constexpr std::uint32_t kMenuTextWordBase = 60001;

// A state word per command.
using StateTable = std::map<pz::CommandKey, std::uint32_t, pz::CommandKeyLess>;

// What both item UIs share: the ready flag, opening the editor on the item, the status test,
// the popup records and the per-object command states.
class GDEItemUI : public pz::CpzItemUI {
 public:
  // IpzCommand2 positions 5 and 6: the item's own state words for its commands.
  HRESULT DK_STDCALL GetCommandState(pz::CpzCommandId command, std::uint32_t* state) override;
  HRESULT DK_STDCALL SetCommandState(pz::CpzCommandId command, std::uint32_t state,
                                     std::uint32_t* old) override;

  // Handlers.
  void openEditor();
  void readyStatus(pz::CpzCommandStatus* status);

  bool ready() const { return ready_.load(); }
  // The project item of the item's bound object (counted), or null.
  dk::com::CkvComPtr<IdkProjectItem> projectItem();

 protected:
  // The class's commands with their initial state words, for the state table.
  virtual StateTable initialStates() = 0;

  // The separator, then a record for each command, into the popup target.
  void appendEntries(std::uint32_t flags, IUnknown* target, std::span<const ItemCommand> commands,
                     int* added);

  ReadyFlag ready_{true};

 private:
  // The state word of a known command, the table filled on first use; null for others.
  // Call under stateLock_.
  std::uint32_t* stateWord(const pz::CpzCommandId& command);

  std::mutex stateLock_;
  StateTable states_;
  bool statesFilled_ = false;
};

// Command dispatch of an item UI class T through its table T::commandTable().
template <class T>
class GDECommandItem : public GDEItemUI {
 public:
  HRESULT execute(pz::CpzCommandId command) override {
    return pz::ExecuteFromTable(T::commandTable(), static_cast<T*>(this), command);
  }
  HRESULT queryStatus(pz::CpzCommandStatus* status) override {
    return pz::StatusFromTable(T::commandTable(), static_cast<T*>(this), status);
  }

 protected:
  StateTable initialStates() override {
    StateTable states;
    for (const auto& [key, row] : T::commandTable().rows()) states.emplace(key, row.initialState);
    return states;
  }
};

class GDESecondaryItem : public GDECommandItem<GDESecondaryItem> {
 public:
  static const pz::CommandTable<pz::PraxoCmdEntry<GDESecondaryItem>>& commandTable();
  static std::span<const ItemCommand> menuCommands();

  HRESULT buildPopupMenu(std::uint32_t flags, IUnknown* target, int* added) override;
};

class GDELibSecondaryItem : public GDECommandItem<GDELibSecondaryItem> {
 public:
  static const pz::CommandTable<pz::PraxoCmdEntry<GDELibSecondaryItem>>& commandTable();
  static std::span<const ItemCommand> menuCommands();

  HRESULT buildPopupMenu(std::uint32_t flags, IUnknown* target, int* added) override;

  // Host-program handlers.
  void createVariables() { runThenEdit(ItemProgram::kCreateVariables); }
  void createBoundVariables() { runThenEdit(ItemProgram::kCreateBoundVariables); }
  void importVariables() { runThenEdit(ItemProgram::kImportVariables); }
  void exportVariables();

 private:
  // The program's answer for the library's project item; false without one.
  bool runProgram(ItemProgram program);
  // Runs the program and opens the editor on the library unless it answers true.
  void runThenEdit(ItemProgram program);
};

}  // namespace dk::gridedit
