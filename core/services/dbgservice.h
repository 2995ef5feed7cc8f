// The DBG service's state: the debugging flags, its text buffer and the log of the run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/dktypes.h"
#include "diagnostics/stringoutput.h"
#include "threads/thmutex.h"

class LStrOutput;

struct DbgLogRecord {
  // Kept open for the rest of the run: Stop does not close it.
  std::unique_ptr<StringOutput> output;
  std::vector<std::string> dialogSkipList;
  std::vector<std::string> logSkipList;
  int32 maxWarningsLogged = 0;
  int32 maxPrintsLogged = 0;
  uint8 abortDialog = 0;
  // 0 not given, 1 true, 2 false.
  int32 promoteWarnings = 0;
  std::vector<std::string> emptyList;
  bool created = false;
};

struct DbgServiceState {
  uint8 debugging = 0;
  uint8 debugKeys = 0;
  LStrOutput* textBuffer = nullptr;
  ThMutex mutex = nullptr;
  DbgLogRecord log;
};

// The state; read by tests after Start.
const DbgServiceState& DbgState();

// The log names of this program: "<prefix>cur.txt" and "<prefix>log.txt".
std::string DbgCurrentLogName();
std::string DbgPreviousLogName();
