/*
 * Holds the installed host in one atomic pointer; the release store and acquire load publish it
 * across threads.
 */
#include "editorhost.h"

#include <atomic>

namespace dk::gridedit::ui {

namespace {
std::atomic<EditorHost*> gHost{nullptr};
}  // namespace

EditorHost* CurrentEditorHost() { return gHost.load(std::memory_order_acquire); }

void SetEditorHost(EditorHost* host) { gHost.store(host, std::memory_order_release); }

}  // namespace dk::gridedit::ui
