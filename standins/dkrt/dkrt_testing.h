// The stand-in run-time engine's test API: what it recorded, answers it is told to give, and
// failures it is told to inject. A test finds these by name in the loaded engine.
#pragma once

#include <cstdint>

#include "base/dktypes.h"
#include "binding/hostruntime.h"

extern "C" {

// Forgets every record, script and failure, and frees the variants, user events and cleanup
// procedures the engine holds.
void DkrtTest_Reset();
// How many times the named host function has been called since the last reset.
int32 DkrtTest_CallCount(const char* name);
// The next call of the named host function fails: it answers result (functions that answer a
// Boolean answer false, those that answer an object answer none) and changes nothing.
void DkrtTest_FailNext(const char* name, int32 result);
// The call of the named host function after the next skip calls fails as with FailNext.
void DkrtTest_FailAfter(const char* name, int32 skip, int32 result);
// The text GGetOneErrorCode gives for code; a null text forgets it.
void DkrtTest_SetErrorText(int32 code, const char* text);
// The handle GGetOneErrorCode last filled in, or none.
LStrHandle DkrtTest_LastErrorTextHandle();
// The machine name ResolveMachineAliasProgrammatic gives for alias.
void DkrtTest_SetMachineAlias(const char* alias, const char* machine);
// A user event whose data is dataSize bytes; PostDKUserEvent copies that many bytes.
kv::hbq::dk::host::UserEventRef DkrtTest_NewUserEvent(int32 dataSize);
// Takes the oldest posted event data of the event into data: 1, or 0 when none is queued.
int32 DkrtTest_TakeUserEvent(kv::hbq::dk::host::UserEventRef event, void* data);
// Posts to the event keep, beside the data, the FlexData block of the variant whose address
// the data holds at offset (none for a null or unknown variant).
void DkrtTest_SetUserEventVariant(kv::hbq::dk::host::UserEventRef event, int32 offset);
// The block kept with the event data that DkrtTest_TakeUserEvent took last: its size (0 when
// none), with up to capacity bytes copied into flexData.
int32 DkrtTest_TakenEventValue(void* flexData, int32 capacity);
// 0: posts to the event are counted but not queued; 1 (as made): queued.
void DkrtTest_KeepUserEvents(kv::hbq::dk::host::UserEventRef event, int32 keep);
// Posts the event accepted since it was made.
int32 DkrtTest_UserEventPosts(kv::hbq::dk::host::UserEventRef event);
// Calls every installed cleanup procedure with its data, as the host does when the calling
// program is cleaned up; answers how many were called.
int32 DkrtTest_RunCleanupProcs();
int32 DkrtTest_CleanupProcCount();
// Ends the owner of data as the host does: its cleanup procedures are taken off the list and
// called; answers how many were called.
int32 DkrtTest_FireCleanup(void* data);
// Variants made and not yet destroyed, and the size of one's FlexData (-1 when not live).
int32 DkrtTest_LiveVariants();
int32 DkrtTest_VariantSize(const kv::hbq::dk::host::DkVariant* variant);
// The object CreateDKClassInstance answers for the class (none: forget it).
void DkrtTest_SetClassInstance(int32 classNumber, void* object);

// Handles of the application zone not yet disposed.
int32 DkrtTest_LiveAppHandles();
// Live handles of the data zone (the application zone's among them), as the calling thread
// sees them: exact while no other thread uses the zone.
int32 DkrtTest_LiveDataHandles();
// The next skip heap requests of the data zone succeed and the count after them fail; a
// count of 0 stops failing.
void DkrtTest_FailHeapRequests(int32 skip, int32 count);
// Occurrences: a new one, waiting on one (1 fired, 0 timed out, -1 no such occurrence; a
// firing is kept until a wait takes it), and disposing of one, after which Occur answers 1.
uint32 DkrtTest_NewOccurrence();
int32 DkrtTest_WaitOccurrence(uint32 occurrence, int32 milliseconds);
void DkrtTest_DisposeOccurrence(uint32 occurrence);
// The type descriptor GetSetDKInfo gives as the calling node's.
void DkrtTest_SetNodeTypeDescriptor(const void* typeDescriptor);
// DBPrintf lines written, and the last one (its length answered).
int32 DkrtTest_DiagnosticCount();
int32 DkrtTest_LastDiagnostic(char* text, int32 size);

// Built libraries' programs (numbers 0 to 3): the text or number a call leaves in an output
// terminal (a null text forgets it), and what the last call found in a terminal: its text
// (the text's length, -1 without a handle), its number, and its entry's flags word, which the
// engine sets to 1 when it reserves the data space.
void DkrtTest_SetOutputText(int32 program, int32 terminal, const char* text);
void DkrtTest_SetOutputNumber(int32 program, int32 terminal, int32 value);
int32 DkrtTest_LastInputText(int32 program, int32 terminal, char* text, int32 length);
int32 DkrtTest_LastInputNumber(int32 program, int32 terminal);
int32 DkrtTest_LastInputFlags(int32 program, int32 terminal);
// The program names the last InitDKClient was given (-1 past the end), their count, and the
// clients started and not released.
int32 DkrtTest_ClientName(int32 index, char* text, int32 length);
int32 DkrtTest_ClientNameCount();
int32 DkrtTest_LiveClients();

// The shared-variable store behind the kv_variable_ functions. A new variable with the name
// (variable type "Network-Published", valid, no attributes); its handle.
std::uintptr_t DkrtTest_NewVariable(const char* name);
// A field of the variable: "name", "varType", "dataType", "attr:<name>" or "pack:<name>" (0
// when enabled). Answers the length (copying at most size bytes), -1 when there is none.
int32 DkrtTest_VariableText(std::uintptr_t variable, const char* field, char* out, int32 size);
// Sets a field (for attributes and packs a negative length removes it).
void DkrtTest_SetVariableText(std::uintptr_t variable, const char* field, const char* bytes,
                              int32 length);
// What kv_variable_ValidateAttributes gives: the valid flag, its result and a text (none when
// empty).
void DkrtTest_SetValidation(std::uintptr_t variable, int32 valid, int32 result, const char* text);
// Successful kv_variable_VariableToPropertyBag calls for the variable, and the last bag given.
int32 DkrtTest_PropertyBagCommits(std::uintptr_t variable);
void* DkrtTest_LastPropertyBag();
// The first two lists of kv_variable_GetFeaturePackNames, one name a line.
void DkrtTest_SetFeaturePackLists(const char* first, const char* second);
// Configuration texts kept by CfgWrite and given by CfgGetDefault ('P255').
int32 DkrtTest_ConfigText(const char* key, char* out, int32 size);
void DkrtTest_SetConfigText(const char* key, const char* value);

}  // extern "C"
