// What tests ask of the stand-in security client beyond its entry: how the entry answers, which
// login texts load, and what the credentials it made hold.
#pragma once

#include <cstdint>

extern "C" {

// How the entry answers version 1002 (other versions always get null).
enum : std::int32_t {
  kThinauthServe = 0,            // the library interface
  kThinauthNull = 1,             // null
  kThinauthWrongVersion = 2,     // raises WrongLibraryVersion
  kThinauthOtherException = 3,   // raises NotFound
  kThinauthWrongInterface = 4,   // an object that is not ILibraryB
};

// Forgets counts and scripts.
void ThinauthTest_Reset();
void ThinauthTest_SetEntryAnswer(std::int32_t answer);
// Logins of this user do not load from now on (DeserializationError); null: every user loads.
void ThinauthTest_RefuseUser(const char* user);
// The next count loads raise a standard exception instead of reading.
void ThinauthTest_FailLoads(std::int32_t count);
// The number of loads since the last reset and the byte count of the last one.
std::int32_t ThinauthTest_LoadCount();
std::int32_t ThinauthTest_LastLoadLength();
// What a credentials object of this library holds: its user name copied with a NUL (at most
// size - 1 characters) and its length answered; -1 for the default credentials, -2 for an
// empty object that never loaded, -3 for anything else.
std::int32_t ThinauthTest_CredentialsUser(const void* credentials, char* text, std::int32_t size);
// Objects of the library alive now (interfaces, credentials, sources).
std::int32_t ThinauthTest_LiveObjects();

}  // extern "C"
