// Loomhost: the process's one ILoomhost, with its Qt GUI thread and the host's client.
#pragma once

#include <atomic>
#include <cstdint>

#include "qthost/loomhost.h"
#include "qthost/uithread.h"

namespace loomhost {

class Loomhost final : public ILoomhost {
 public:
  // The object holds one reference of its own, and one on client when there is one. Start()
  // then starts the Qt GUI thread.
  explicit Loomhost(ILoomhostClient* client);
  Loomhost(const Loomhost&) = delete;
  Loomhost& operator=(const Loomhost&) = delete;

  bool Start() { return thread_.Start(); }
  // Deletes an object whose thread could not be started and that was never handed out.
  static void DiscardUnstarted(Loomhost* host) { delete host; }

  dk::com::HRESULT DK_STDCALL QueryInterface(const dk::com::IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override;
  // Never releases the object's own reference: a surplus Release is reported and changes
  // nothing, since GetLoomhost hands the object out for as long as the process lives.
  std::uint32_t DK_STDCALL Release() override;

  dk::com::HRESULT DK_STDCALL CreateWidget(WidgetFactory factory, QWidget** out) override;
  dk::com::HRESULT DK_STDCALL FindDropTarget(WId window, IQtDropTarget** out) override;
  dk::com::HRESULT DK_STDCALL IsQtThread(int* out) override;
  dk::com::HRESULT DK_STDCALL GetSwitchState(int* out) override;

 private:
  ~Loomhost() {
    if (client_ != nullptr) client_->Release();
  }

  std::atomic<std::int32_t> references_{1};
  QtUserInterfaceThread thread_;
  ILoomhostClient* client_;
};

// The condition reported for a Release that would drop the object's own reference.
inline constexpr char kSurplusReleaseCondition[] = "references > 1";

}  // namespace loomhost
