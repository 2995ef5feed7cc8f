// The installed editor, and the answers of a plug-in without one.
#include "gridedit/editorseam.h"

namespace dk::gridedit {

namespace {

class NoEditor final : public EditorSeam {
 public:
  // Items pass to the editor in every case, so even without one each reference is released here;
  // false tells the caller that *ready stays untouched.
  bool openEditor(pz::IpzProvider3*, IUnknown*, std::vector<IdkProjectItem*> items, ReadyFlag*,
                  IUnknown*) override {
    for (IdkProjectItem* item : items) {
      if (item) item->Release();
    }
    return false;
  }
  bool isBusy() override { return false; }
  bool hasLoggingOrRealTime() override { return false; }
  void addProvider(ProjectProvider*) override {}
  void removeProject(ProjectProvider*, IdkProjectItem*) override {}
  void itemsChanged(std::uint32_t, IdkProjectItem**, std::uint32_t, IdkProjectItem**,
                    std::uint32_t, IdkProjectItemChange**) override {}
  bool runItemProgram(ItemProgram, IdkProjectItem*) override { return false; }
};

NoEditor gNoEditor;
// Release on store and acquire on load make an editor installed on one thread fully visible to
// host threads that load it.
std::atomic<EditorSeam*> gEditor{nullptr};

}  // namespace

EditorSeam& Editor() {
  EditorSeam* editor = gEditor.load(std::memory_order_acquire);
  return editor ? *editor : gNoEditor;
}

void SetEditor(EditorSeam* editor) { gEditor.store(editor, std::memory_order_release); }

}  // namespace dk::gridedit
