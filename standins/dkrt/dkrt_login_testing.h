// The stand-in engine's login source (class 9 of CreateDKClassInstance) and its test API.
#pragma once

#include <cstdint>

extern "C" {

// The engine's one login source; CreateDKClassInstance(9) answers it once a test installs it
// with DkrtTest_SetClassInstance(9, DkrtTest_LoginSource()).
void* DkrtTest_LoginSource();
// The login text (length bytes; -1: up to the NUL); it starts empty.
void DkrtTest_SetLogin(const char* text, std::int32_t length);
// The length GetLoginLength reports from now on (-1: the text's own).
void DkrtTest_SetReportedLoginLength(std::int32_t length);
// GetLoginLength (which 0) or GetLoginText (which 1) answers result from now on (0: works).
void DkrtTest_FailLogin(std::int32_t which, std::int32_t result);
// Calls every registered login-change callback; answers how many were called.
std::int32_t DkrtTest_FireLoginChange();
// Registered callbacks, and references held on the source beyond the engine's own.
std::int32_t DkrtTest_LoginCallbacks();
std::int32_t DkrtTest_LoginSourceReferences();
// The capacity of the buffer the last GetLoginText was lent (-1: none yet).
std::int32_t DkrtTest_LastLoginCapacity();
// Forgets the text, scripts and registrations.
void DkrtTest_ResetLogin();

}  // extern "C"
