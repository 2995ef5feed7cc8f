// The stand-in engine's store of shared variables and configuration texts, behind the
// kv_variable_ functions and the Cfg pair.
#pragma once

namespace dkrt {

// Forgets every variable, configuration text and script.
void ResetVariableStore();

}  // namespace dkrt
