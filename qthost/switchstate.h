// The record of which user-interface thread activation is moving to: the two thread ids, the
// current state, and the logic the exported SwitchingThreads and the native event filter share.
// The calling thread's id is an argument, so that tests can drive the logic from any thread.
#pragma once

#include <cstdint>

#include "qthost/activation.h"
#include "qthost/loomhost.h"

namespace loomhost {

// The source file that Loomhost's condition reports name.
inline constexpr char kReportFile[] = "Loomhost";

// The condition that SwitchingThreads reports when neither recorded thread calls it.
inline constexpr char kUnexpectedThreadCondition[] =
    "(callingThreadId == gLoaderUIThreadId) || (callingThreadId == gQtGUIThreadId)";

// The thread that made the first GetLoomhost call; 0 for none (also once the object is gone).
std::uint32_t LoaderUIThreadId();
void SetLoaderUIThreadId(std::uint32_t threadId);
// The thread on which the native event filter first ran; 0 until then.
std::uint32_t QtGUIThreadId();

SwitchState CurrentSwitchState();

// SwitchingThreads(targetThreadId) made on the thread callingThreadId.
void SwitchThreads(std::uint32_t callingThreadId, std::uint32_t targetThreadId);

// A native event seen by the filter on the thread callingThreadId; activation is the message it
// carries, when it is an application-activation message, else null.
void NoteNativeEvent(std::uint32_t callingThreadId, const ActivationMessage* activation);

}  // namespace loomhost
