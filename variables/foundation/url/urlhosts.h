// What the URL code asks about machines: this machine's name and the address of a named one.
// The answers come from the foundation's host names and addresses; a test may replace them.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"

namespace kv::hbq {

struct URLHostQueries {
  // This machine's name, not qualified with the domain.
  WString (*localMachineName)();
  // The IPv4 address of a name or dotted address; NotResolvedException when there is none.
  uint32_t (*remoteHostAddress)(const WString& name);
};

const URLHostQueries& DefaultURLHostQueries();
const URLHostQueries& CurrentURLHostQueries();
// Installs queries and answers the previous ones. Change them only while no other thread
// relates URLs.
URLHostQueries SetURLHostQueries(const URLHostQueries& queries);

}  // namespace kv::hbq
