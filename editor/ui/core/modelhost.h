// What the variable table asks of the host adapter and of the view that shows it.
#pragma once

#include <cstdint>
#include <string>

#include "hostservices.h"

namespace dk::gridedit {

class VarListTableModel;

// The host adapter, for the variable behind a row.
class ModelHost {
 public:
  virtual ~ModelHost() = default;
  // A property's host text ("" when the variable has none).
  virtual std::u16string readProperty(const VariableInterface& variable,
                                      const std::u16string& name) = 0;
  // False when the host refuses the text; nothing is written then.
  virtual bool writeProperty(const VariableInterface& variable, const std::u16string& name,
                             const std::u16string& text) = 0;
  // Applies the written properties (and a staged rename) to the project; false when refused.
  virtual bool commitVariable(const VariableInterface& variable) = 0;
  // Reloads the variable into the other open editors.
  virtual void refreshVariable(const VariableInterface& variable) = 0;
  // Drops a rename staged for the variable, which the table now shows.
  virtual void clearPendingRename(const VariableInterface& variable) = 0;
};

// A host that keeps nothing: reads give "", writes and commits are accepted. Benchmarks and
// test hosts start from it and override what they observe.
class QuietModelHost : public ModelHost {
 public:
  std::u16string readProperty(const VariableInterface&, const std::u16string&) override {
    return {};
  }
  bool writeProperty(const VariableInterface&, const std::u16string&,
                     const std::u16string&) override {
    return true;
  }
  bool commitVariable(const VariableInterface&) override { return true; }
  void refreshVariable(const VariableInterface&) override {}
  void clearPendingRename(const VariableInterface&) override {}
};

// The view that shows the table.
class ModelView {
 public:
  virtual ~ModelView() = default;
  virtual bool showsModel(const VarListTableModel* model) const = 0;
  virtual bool isColumnHidden(int32_t column) const = 0;
};

}  // namespace dk::gridedit
