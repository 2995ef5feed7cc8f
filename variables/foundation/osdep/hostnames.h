// Host names and addresses: whether a name or an IPv4 address is this machine, this
// machine's name, and the address of a named machine or the name of an address.
#pragma once

#include "coretypes/stringbase.h"
#include "osdep/resolver.h"

namespace kv::hbq::osdep {

// 0 is not; 127.0.0.1 to 127.255.255.254 are, without asking the cache; others ask it.
bool IsLocalAddress(IPv4Address address);
// A name or a dotted address; empty texts and texts longer than 512 characters are not.
bool IsLocalHost(const WString& nameOrAddress);
// The address of a named machine (127.0.0.1 for this machine); NotResolvedException when
// the name is not known.
IPv4Address GetRemoteHostAddress(const WString& nameOrAddress);
// The name of an address (this machine's name for a local one), qualified with the TCP/IP
// domain when asked; NotResolvedException when no name is known.
String GetRemoteHostName(IPv4Address address, bool qualify);
// The same for a dotted address; an empty, overlong or undotted text raises
// NotResolvedException.
String GetRemoteHostName(const char* dottedAddress, bool qualify);
// The registry's machine name, else the system's host name, else "localhost".
WString GetLocalMachineName(bool qualify);
// The system's host name cut to its first word (qualified when asked), else the computer
// name cut likewise (never qualified); false when neither is known.
bool GetLocalHostName(bool qualify, WString* name);
// The value "MachineName" under the maker's key Orbel; false when it cannot be read.
bool GetMachineNameSetting(WString* name);
// A name without a "." followed by "." and the TCP/IP domain, when the system has one.
WString QualifyHostName(const WString& name);
// The text from its first character that is not a blank or tab up to the next one.
String TrimToFirstWord(const String& text);
WString TrimToFirstWordWide(const WString& text);

}  // namespace kv::hbq::osdep
