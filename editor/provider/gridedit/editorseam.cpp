// The installed editor, and the answers of a plug-in without one.
#include "gridedit/editorseam.h"

namespace dk::gridedit {

namespace {

class NoEditor final : public EditorSeam {
 public:
  bool openEditor(pz::IpzProvider3*, IUnknown*, std::vector<IUnknown*> items, ReadyFlag*,
                  IUnknown*) override {
    for (IUnknown* item : items) {
      if (item) item->Release();
    }
    return false;
  }
  bool isBusy() override { return false; }
  bool hasLoggingOrRealTime() override { return false; }
  void addProvider(pz::IpzProvider3*) override {}
  void removeProject(pz::IpzProvider3*, IUnknown*) override {}
  void itemsChanged(std::uint32_t, IUnknown**, std::uint32_t, IUnknown**, std::uint32_t,
                    IUnknown**) override {}
  bool runItemProgram(ItemProgram, IUnknown*) override { return false; }
};

NoEditor gNoEditor;
std::atomic<EditorSeam*> gEditor{nullptr};

}  // namespace

EditorSeam& Editor() {
  EditorSeam* editor = gEditor.load(std::memory_order_acquire);
  return editor ? *editor : gNoEditor;
}

void SetEditor(EditorSeam* editor) { gEditor.store(editor, std::memory_order_release); }

}  // namespace dk::gridedit
