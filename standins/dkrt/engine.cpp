// The stand-in engine's entry points for built applications and built libraries: the function
// table runstub copies, DLLWinMain, and the client and data-space calls through which a built
// library runs its programs. A program answers the outputs a test scripted for it and keeps
// the inputs it was last called with.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "dkrt_testing.h"
#include "engine/engineentry.h"
#include "engineplatform.h"
#include "memory/memory.h"
#include "recorder.h"

namespace {

using namespace dk::shells;

// Every program has terminals 0 to 10: the test calls turn away any terminal outside that range,
// and ReserveEPDS and CallVIFromDll walk all eleven.
constexpr int32 kTerminals = 11;

// Terminal n's value: an int32, or the handle of a length-prefixed text.
union TerminalValue {
  // The number and the text handle share one field, so writing an output number over a terminal
  // replaces any handle held there, and the reverse.
  int32 number;
  LStrHandle text;
};

// The entries point into values, so a Program must not move once reserved; the std::map that holds
// them never relocates its elements.
struct Program {
  std::array<TerminalValue, kTerminals> values{};
  // ReserveEPDS fills entry n as {&values[n], 1}; the caller reads and writes the terminals
  // through these.
  std::array<TerminalEntry, kTerminals> entries{};
  // Scripted outputs are kept across calls and applied after each CallVIFromDll until the test
  // forgets the text; nothing here removes a scripted number.
  std::map<int32, std::string> outputTexts;
  std::map<int32, int32> outputNumbers;
  // What the terminals held when the program was last called.
  std::array<TerminalValue, kTerminals> lastValues{};
  // ReserveEPDS sets every flags word to 1, so any other value seen here was written by the caller
  // between reserving and calling.
  std::array<int32, kTerminals> lastFlags{};
  // Filled only from handles that DSCheckHandle accepts; otherwise each stays empty.
  std::array<std::string, kTerminals> lastTexts;
};

// Heap object whose address is handed out as the EngineClient.
struct Client {
  std::vector<std::string> names;
};

// The lock guards programs, lastNames and liveClients.
struct Engine {
  std::mutex lock;
  // Entries are made on first use by operator[]. Every caller checks ValidProgram first, so only
  // keys 0 to 3 appear.
  std::map<int32, Program> programs;
  std::vector<std::string> lastNames;
  int32 liveClients = 0;
};

// A function-local static is built on first use, whichever file's static initialisation runs
// first.
Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// The table's slots carry a mark and their index, so that a copy can be checked slot by slot.
constexpr std::array<uintptr_t, kDKRTTableSlots> MakeTable() {
  std::array<uintptr_t, kDKRTTableSlots> table{};
  // With kTableMark 0x5A000000, slot 3 holds 0x5A000003, so a copy that is shifted or only partly
  // filled differs at some slot.
  for (size_t i = 0; i < table.size(); ++i) table[i] = dkrt::kTableMark + i;
  return table;
}

// Lays out a count followed by the bytes, with no terminator. "abc" needs kLStrHeaderSize + 3
// bytes and gets cnt 3. A null handle is allocated and an existing one resized. On failure the
// handle is left unchanged, whether null or holding its old text.
void StoreText(LStrHandle& handle, const std::string& text) {
  uint32 size = static_cast<uint32>(kLStrHeaderSize + text.size());
  if (!handle) {
    handle = reinterpret_cast<LStrHandle>(DSNewHandle(size));
    if (!handle) return;
  } else if (DSSetHandleSize(reinterpret_cast<UHandle>(handle), size) != kNoErr) {
    return;
  }
  (*handle)->cnt = static_cast<int32>(text.size());
  std::memcpy((*handle)->str, text.data(), text.size());
}

bool ValidProgram(int32 program) { return program >= 0 && program < 4; }

// Copies as much of the text as fits, terminated, into a buffer of length characters; answers
// the text's whole length.
int32 CopyTerminated(const std::string& s, char* text, int32 length) {
  if (text && length > 0) {
    // Copying "ready" into length 4 writes "rea" and a NUL and answers 5. A null buffer or a
    // length of 0 or less copies nothing but still answers the full length.
    size_t n = std::min(s.size(), static_cast<size_t>(length - 1));
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
  }
  return static_cast<int32>(s.size());
}

}  // namespace

extern "C" {

extern uintptr_t DKRTTable[kDKRTTableSlots];
uintptr_t DKRTTable[kDKRTTableSlots];
// Runs during this file's static initialisation, filling DKRTTable with the marked slots before
// DLLWinMain compares it.
[[maybe_unused]] static const bool gTableFilled = [] {
  constexpr auto table = MakeTable();
  std::memcpy(DKRTTable, table.data(), sizeof DKRTTable);
  return true;
}();

// Runs the application: the exit code is the number the command line starts with. It writes
// the command line to the file DKRT_WINMAIN_LOG names, and answers -2 when the main program's
// table is not a copy of the engine's and -3 when the instance is not the main program's.
int32 DLLWinMain(void* instance, const char* commandLine) {
  // RecordCall's answer is discarded here, so a scripted failure leaves DLLWinMain's result
  // unchanged.
  dkrt::RecordCall("DLLWinMain");
  // The log is written before the checks, so it exists even when the answer is -2 or -3.
  if (const char* log = std::getenv("DKRT_WINMAIN_LOG")) {
    if (FILE* file = std::fopen(log, "wb")) {
      std::fputs(commandLine ? commandLine : "", file);
      std::fclose(file);
    }
  }
  const uintptr_t* copy = dkrt::MainProgramTable();
  // The main program must export its own DKRTTable, byte for byte equal to the engine's.
  if (!copy || std::memcmp(copy, DKRTTable, sizeof DKRTTable) != 0) return -2;
  if (instance != dkrt::MainProgramInstance()) return -3;
  // std::atoi reads the leading number: "12 x" gives 12, and a command line that does not start
  // with a number gives 0.
  return commandLine ? std::atoi(commandLine) : 0;
}

int32 InitDKClient(EngineClient* client, int32 mode, ExportedVIList* list) {
  // A scripted failure answers its code before the arguments are checked, and no client is made.
  if (auto failure = dkrt::RecordCall("InitDKClient")) return *failure;
  if (!client || mode != 1 || !list || list->count < 0) return kArgErr;
  auto* made = new Client;
  // A null name becomes an empty string, so names always has list->count entries.
  for (int32 i = 0; i < list->count; ++i) made->names.emplace_back(list->names[i] ? list->names[i] : "");
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  // Each successful call replaces the names the previous one recorded.
  e.lastNames = made->names;
  ++e.liveClients;
  *client = made;
  return kNoErr;
}

int32 UninitDKClient(EngineClient client) {
  if (auto failure = dkrt::RecordCall("UninitDKClient")) return *failure;
  if (!client) return kArgErr;
  delete static_cast<Client*>(client);
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  --e.liveClients;
  return kNoErr;
}

int32 WaitDKDLLReady(EngineClient client, char* text, int32 length) {
  if (auto failure = dkrt::RecordCall("WaitDKDLLReady")) return *failure;
  // The text is copied even for a null client; only the answer reports the null.
  CopyTerminated("ready", text, length);
  return client ? kNoErr : kArgErr;
}

int32 ReserveEPDS(int32 program, EngineClient client, ReservedDataSpace* space) {
  if (auto failure = dkrt::RecordCall("ReserveEPDS")) return *failure;
  if (!client || !space || !ValidProgram(program)) return kArgErr;
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  // Reserving again sets every flags word back to 1 but keeps the terminal values.
  Program& p = e.programs[program];
  for (int32 n = 0; n < kTerminals; ++n) p.entries[n] = {&p.values[n], 1};
  // Marks the space as this program's; CallVIFromDll refuses a space whose engineWord points
  // elsewhere.
  space->engineWord = &p;
  space->terminals = p.entries.data();
  return kNoErr;
}

int32 CallVIFromDll(int32 program, EngineClient client, ReservedDataSpace* space) {
  if (auto failure = dkrt::RecordCall("CallVIFromDll")) return *failure;
  if (!client || !space || !ValidProgram(program)) return kArgErr;
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  Program& p = e.programs[program];
  if (space->engineWord != &p) return kArgErr;
  // The snapshot is taken before the outputs are applied, so the test sees the inputs as the
  // caller left them.
  for (int32 n = 0; n < kTerminals; ++n) {
    p.lastValues[n] = p.values[n];
    p.lastFlags[n] = p.entries[n].flags;
    LStrHandle h = p.values[n].text;
    p.lastTexts[n].clear();
    // The text field may hold a number rather than a handle, so it is read only when the data zone
    // knows it as a handle.
    if (DSCheckHandle(reinterpret_cast<UHandle>(h)) == kNoErr) p.lastTexts[n].assign(reinterpret_cast<const char*>((*h)->str), (*h)->cnt);
  }
  // Texts are stored first and numbers second, so a terminal scripted with both ends up holding
  // the number.
  for (const auto& [terminal, text] : p.outputTexts) StoreText(p.values[terminal].text, text);
  for (const auto& [terminal, number] : p.outputNumbers) p.values[terminal].number = number;
  return kNoErr;
}

int32 ReleaseEPDS(int32 program, EngineClient client, ReservedDataSpace* space) {
  dkrt::RecordCall("ReleaseEPDS");
  // Nothing is freed; the program's values persist into the next reservation.
  return client && space ? kNoErr : kArgErr;
}

void ReleaseThreadEC() { dkrt::RecordCall("ReleaseThreadEC"); }

void DkrtTest_SetOutputText(int32 program, int32 terminal, const char* text) {
  if (!ValidProgram(program) || terminal < 0 || terminal >= kTerminals) return;
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  Program& p = e.programs[program];
  if (text) {
    p.outputTexts[terminal] = text;
  } else {
    p.outputTexts.erase(terminal);
  }
}

void DkrtTest_SetOutputNumber(int32 program, int32 terminal, int32 value) {
  if (!ValidProgram(program) || terminal < 0 || terminal >= kTerminals) return;
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  e.programs[program].outputNumbers[terminal] = value;
}

int32 DkrtTest_LastInputText(int32 program, int32 terminal, char* text, int32 length) {
  if (!ValidProgram(program) || terminal < 0 || terminal >= kTerminals) return -1;
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  Program& p = e.programs[program];
  // A zero field answers -1. A non-zero field that was not a known handle answers 0, because its
  // saved text stayed empty.
  if (!p.lastValues[terminal].text) return -1;
  return CopyTerminated(p.lastTexts[terminal], text, length);
}

int32 DkrtTest_LastInputNumber(int32 program, int32 terminal) {
  if (!ValidProgram(program) || terminal < 0 || terminal >= kTerminals) return 0;
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  return e.programs[program].lastValues[terminal].number;
}

int32 DkrtTest_LastInputFlags(int32 program, int32 terminal) {
  if (!ValidProgram(program) || terminal < 0 || terminal >= kTerminals) return -1;
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  // Answers 0 before the program's first call, since lastFlags starts zeroed.
  return e.programs[program].lastFlags[terminal];
}

int32 DkrtTest_ClientName(int32 index, char* text, int32 length) {
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  if (index < 0 || static_cast<size_t>(index) >= e.lastNames.size()) return -1;
  return CopyTerminated(e.lastNames[index], text, length);
}

int32 DkrtTest_ClientNameCount() {
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  return static_cast<int32>(e.lastNames.size());
}

int32 DkrtTest_LiveClients() {
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.lock);
  return e.liveClients;
}

}  // extern "C"

static_assert(std::is_same_v<decltype(DLLWinMain), DLLWinMainFn>);
static_assert(std::is_same_v<decltype(InitDKClient), InitDKClientFn>);
static_assert(std::is_same_v<decltype(UninitDKClient), UninitDKClientFn>);
static_assert(std::is_same_v<decltype(WaitDKDLLReady), WaitDKDLLReadyFn>);
static_assert(std::is_same_v<decltype(ReserveEPDS), ReserveEPDSFn>);
static_assert(std::is_same_v<decltype(CallVIFromDll), CallVIFromDllFn>);
static_assert(std::is_same_v<decltype(ReleaseEPDS), ReleaseEPDSFn>);
static_assert(std::is_same_v<decltype(ReleaseThreadEC), ReleaseThreadECFn>);
