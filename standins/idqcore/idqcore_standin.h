// The stand-in search service: how each of its functions is called, what it answers, and the
// test interface it exports besides the service's own entries.
#pragma once

#include <cstddef>
#include <cstdint>

// The service's 69 functions, X(rest, convention, argument count); Ski<rest> is the exported
// name. Every function takes 32-bit words and returns one. The conventions vary so that every
// kind of caller meets the proxy: the callee cleans the stack (Stdcall, Fastcall) or the caller
// does (Cdecl, Regparm), and arguments travel on the stack, in ECX and EDX (Fastcall) or in EAX,
// EDX and ECX (Regparm).
#define IDQCORE_FUNCTIONS(X)                                        \
  X(IdClose, Stdcall, 1)                                            \
  X(IdDocumentCancel, Stdcall, 1)                                   \
  X(IdDocumentCheck, Stdcall, 2)                                    \
  X(IdDocumentClose, Stdcall, 1)                                    \
  X(IdDocumentGetCertified, Stdcall, 2)                             \
  X(IdDocumentGetCodeSetCount, Stdcall, 2)                          \
  X(IdDocumentGetCodeSetFileType, Stdcall, 4)                       \
  X(IdDocumentGetCodeSetNote, Stdcall, 4)                           \
  X(IdDocumentGetCodeSetPrimaryFile, Stdcall, 4)                    \
  X(IdDocumentGetCodeSetRequiredSoftware, Stdcall, 5)               \
  X(IdDocumentGetCodeSetRequiredSoftwareCount, Stdcall, 3)          \
  X(IdDocumentGetCodeSetRequiredSoftwareFlavor, Cdecl, 5)           \
  X(IdDocumentGetCodeSetRequiredSoftwareMaxVersion, Cdecl, 5)       \
  X(IdDocumentGetCodeSetRequiredSoftwareMinVersion, Cdecl, 5)       \
  X(IdDocumentGetCodeSetRequiredSoftwarePrimary, Cdecl, 4)          \
  X(IdDocumentGetCodeSetRequiredSoftwareType, Cdecl, 5)             \
  X(IdDocumentGetCodeSetType, Stdcall, 4)                           \
  X(IdDocumentGetDriverRevision, Stdcall, 3)                        \
  X(IdDocumentGetInterface, Fastcall, 4)                            \
  X(IdDocumentGetInterfaceCount, Fastcall, 2)                       \
  X(IdDocumentGetModelCount, Fastcall, 1)                           \
  X(IdDocumentGetModelDescription, Stdcall, 4)                      \
  X(IdDocumentGetModelInstrumentType, Stdcall, 4)                   \
  X(IdDocumentGetModelManufacturer, Regparm, 5)                     \
  X(IdDocumentGetModelManufacturerCount, Regparm, 3)                \
  X(IdDocumentGetModelModel, Regparm, 4)                            \
  X(IdDocumentGetKvSupported, Stdcall, 2)                           \
  X(IdDocumentGetOS, Cdecl, 4)                                      \
  X(IdDocumentGetOSCount, Cdecl, 2)                                 \
  X(IdDocumentGetPrefix, Stdcall, 3)                                \
  X(IdDocumentGetRequiredSupportSoftware, Stdcall, 4)               \
  X(IdDocumentGetRequiredSupportSoftwareCount, Stdcall, 2)          \
  X(IdDocumentGetRequiredSupportSoftwareMaxVersion, Stdcall, 4)     \
  X(IdDocumentGetRequiredSupportSoftwareMinVersion, Stdcall, 4)     \
  X(IdDocumentGetRequiredSupportSoftwareType, Stdcall, 4)           \
  X(IdDocumentGetTechnology, Stdcall, 3)                            \
  X(IdDocumentOpen, Stdcall, 3)                                     \
  X(IdDocumentSubmit, Stdcall, 2)                                   \
  X(IdGetDownloadedCount, Cdecl, 1)                                 \
  X(IdGetDownloadedId, Cdecl, 3)                                    \
  X(IdGetDownloadedPath, Cdecl, 3)                                  \
  X(IdGetDownloadedRevision, Cdecl, 3)                              \
  X(IdGetDownloadedTitle, Cdecl, 3)                                 \
  X(IdInstall, Stdcall, 5)                                          \
  X(IdInstallCancel, Stdcall, 1)                                    \
  X(IdInstallCheck, Stdcall, 2)                                     \
  X(IdOpen, Stdcall, 2)                                             \
  X(IdPing, Cdecl, 0)                                               \
  X(IdQueryAddTerm, Stdcall, 3)                                     \
  X(IdQueryAddText, Stdcall, 3)                                     \
  X(IdQueryCancel, Stdcall, 1)                                      \
  X(IdQueryCheck, Stdcall, 2)                                       \
  X(IdQueryCloseGroup, Stdcall, 1)                                  \
  X(IdQueryGetDescription, Stdcall, 4)                              \
  X(IdQueryGetHitCount, Stdcall, 2)                                 \
  X(IdQueryGetId, Stdcall, 4)                                       \
  X(IdQueryGetMetadata, Cdecl, 5)                                   \
  X(IdQueryGetMetadataCount, Cdecl, 3)                              \
  X(IdQueryGetRating, Fastcall, 3)                                  \
  X(IdQueryGetTitle, Stdcall, 4)                                    \
  X(IdQueryGetTotalNumRatings, Fastcall, 2)                         \
  X(IdQueryGetType, Regparm, 3)                                     \
  X(IdQueryOpenGroup, Stdcall, 2)                                   \
  X(IdQueryRequestMetadata, Cdecl, 4)                               \
  X(IdQueryReset, Stdcall, 1)                                       \
  X(IdQuerySubmit, Stdcall, 2)                                      \
  X(IdSetInstallMacro, Stdcall, 2)                                  \
  X(IdUninstall, Stdcall, 2)                                        \
  X(DkOpenStub, Stdcall, 0)

namespace idqcore {

enum class Convention : uint32_t { Stdcall, Cdecl, Fastcall, Regparm };

inline constexpr uint32_t kMaxArguments = 5;
inline constexpr size_t kMaxFunctionName = 64;

// One recorded call, as the test interface hands it out.
struct CallRecord {
  uint32_t argumentCount;
  uint32_t arguments[kMaxArguments];
  char function[kMaxFunctionName];  // the exported name, zero-terminated
};
static_assert(sizeof(CallRecord) == 88);
static_assert(offsetof(CallRecord, arguments) == 4);
static_assert(offsetof(CallRecord, function) == 24);

// What a service function answers: FNV-1a over its exported name and then its arguments' bytes,
// so that a result tells which function ran and with which arguments.
inline uint32_t answerFor(const char* function, const uint32_t* arguments, uint32_t count) {
  uint32_t hash = 2166136261u;
  auto mix = [&hash](uint8_t byte) { hash = (hash ^ byte) * 16777619u; };
  for (const char* p = function; *p != '\0'; ++p) mix(static_cast<uint8_t>(*p));
  for (uint32_t i = 0; i < count; ++i) {
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(arguments[i] >> shift));
  }
  return hash;
}

// The test interface, exported as plain cdecl functions under these names.
inline constexpr char kCallCountExport[] = "IdqStandinCallCount";
inline constexpr char kLastCallExport[] = "IdqStandinLastCall";
inline constexpr char kPostDelayLoadCountExport[] = "IdqStandinPostDelayLoadCount";
inline constexpr char kPostDelayLoadPeakExport[] = "IdqStandinPostDelayLoadPeak";
inline constexpr char kHoldPostDelayLoadExport[] = "IdqStandinHoldPostDelayLoad";

// Calls of the service functions recorded since the library was loaded.
using CallCountFunction = uint32_t (*)();
// Copies the latest call into record; false when there has been none.
using LastCallFunction = bool (*)(CallRecord* record);
// Calls of kvPostDelayLoad since the library was loaded.
using PostDelayLoadCountFunction = uint32_t (*)();
// The most threads that were inside kvPostDelayLoad at one time.
using PostDelayLoadPeakFunction = uint32_t (*)();
// From now on kvPostDelayLoad returns only once `callers` calls of it have arrived, or after
// timeoutMilliseconds: lets a test make two loading threads meet there.
using HoldPostDelayLoadFunction = void (*)(uint32_t callers, uint32_t timeoutMilliseconds);

}  // namespace idqcore
