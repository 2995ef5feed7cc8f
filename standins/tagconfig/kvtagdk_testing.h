// The stand-in tag-configuration library: what it promises and what tests ask of it.
//
// Contract of the stand-in (where the interface leaves the meaning open):
// - Items are kept in memory, per machine, keyed by the text of their local-form URL
//   ("\\.\Process\Name"), each with a type and a property dictionary. The local machine always
//   exists; a remote machine exists once a test adds it, and the remote entry answers null for
//   any other name (also for the empty name).
// - ReadItem and GetItemType of a missing item raise NonexistentException; WriteItem of a
//   missing item too. WriteItem replaces the whole dictionary; its flag is ignored.
// - CreateItem adds the item under parent with the name. For an existing item the flag decides:
//   true replaces its type and dictionary (the commit of an edited new variable), false leaves
//   the existing item as it is (a second creation loses nothing).
// - CreateItems is CreateItem with the flag true for each position of the three lists, which
//   must be of one length (else InvalidArgument); it hands back one record per item, which
//   the caller destroys without freeing: the library keeps the memory until it is reset.
// - A dictionary argument that is not a dictionary is refused with InvalidArgument, so that an
//   empty value is never stored over a variable.
// - ProcessFlagQueryA answers the process's first flag, false for an unknown process;
//   ProcessFlagQueryB answers its second flag and raises NotFound for an unknown process.
// - An injected failure replaces the next call of any operation with its exception.
#pragma once

#include <cstdint>

#include "vardata/vardata.h"

extern "C" {

enum KvtagdkFailure : int32_t {
  kKvtagdkBadAttribute = 1,
  kKvtagdkNotFound = 2,
  kKvtagdkNonexistent = 3,
};

// Forgets every item, remote machine, process flag, failure and count.
void KvtagdkTest_Reset();
void KvtagdkTest_AddMachine(const char16_t* host);
// Stores an item on the machine (null: the local machine); false for an unknown machine.
bool KvtagdkTest_PutItem(const char16_t* host, const char16_t* url, const char16_t* type,
                         const kv::hbq::VarData* dictionary);
// Copies an item's dictionary; false when there is no such item.
bool KvtagdkTest_GetItem(const char16_t* host, const char16_t* url, kv::hbq::VarData* dictionary);
void KvtagdkTest_SetProcessFlags(const char16_t* process, bool a, bool b);
// The next call of any operation raises the failure.
void KvtagdkTest_FailNext(int32_t failure);
// Calls of the operation of that name ("ReadItem", "CreateItems", ...) on all machines.
int32_t KvtagdkTest_CallCount(const char* operation);
// The number of items in the last CreateItems call.
int32_t KvtagdkTest_LastBatchSize();
}
