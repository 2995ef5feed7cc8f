/*
 * Implements the window's host and its settings over the project adapter. Settings keys and values
 * are converted between QString and UTF-16 strings. Registering a model and adding variables hand
 * the adapter the table model's core. A local sink turns each variable the adapter adds into one
 * step of the window's progress dialog.
 */
#include "projecteditorhost.h"

#include "tableitemmodel.h"
#include "varprogressdialog.h"

namespace dk::gridedit::ui {

namespace {

// One step of the window's dialog per variable added.
class DialogSteps : public ProgressSink {
 public:
  explicit DialogSteps(VarProgressDialog* dialog) : m_dialog(dialog) {}
  // With a null dialog, each step does nothing.
  void step() override {
    if (m_dialog) m_dialog->step();
  }

 private:
  VarProgressDialog* m_dialog;
};

}  // namespace

QString AdapterSettings::readConfig(const QString& key, const QString& fallback) {
  return QString::fromStdU16String(
      m_adapter.readConfig(key.toStdU16String(), fallback.toStdU16String()));
}

void AdapterSettings::writeConfig(const QString& key, const QString& value) {
  m_adapter.writeConfig(key.toStdU16String(), value.toStdU16String());
}

ProjectEditorHost::ProjectEditorHost(ProjectsInterface& adapter, AdapterSeams& seams)
    : m_adapter(adapter), m_seams(seams), m_settings(adapter) {}

const PropertyManager& ProjectEditorHost::properties() {
  return PropertyManager::instance(m_adapter);
}

void ProjectEditorHost::registerModel(VarListTableModel* model) {
  m_adapter.registerModel(&model->core());
}

void ProjectEditorHost::unregisterModel(VarListTableModel* model) {
  m_adapter.unregisterModel(&model->core());
}

int32_t ProjectEditorHost::countVariables(dk::project::IdkProjectItem* item) {
  // A null item counts as zero variables, so it adds nothing to the window's total.
  return item ? m_adapter.countVariables(item) : 0;
}

void ProjectEditorHost::addItemVariables(dk::project::IdkProjectItem* item,
                                         VarListTableModel* model, VarProgressDialog* progress) {
  if (!item) return;
  // The sink lives on this call's stack for the length of the adding.
  DialogSteps steps(progress);
  m_adapter.addItemVariables(item, &model->core(), &steps, nullptr);
}

}  // namespace dk::gridedit::ui
