// Host strings and host error codes through Tagbind's bound host functions.
#include "binding/hoststrings.h"

#include <cstring>
#include <limits>

#include "binding/tagbindhost.h"
#include "coretypes/codepage.h"
#include "exceptions/exceptions.h"

namespace kv::hbq::dk {
namespace {

// GetHostErrorText answers this text whenever the host gives none for a code, so a
// DKErrorException built from such a code carries it as its message.
constexpr char kUnknownErrorText[] = "Unknown error code or error text unavailable.";
// FlexDataToDkVar raises this code for a block of kFlexDataNoValueType without asking the host;
// the cast keeps the bit pattern as a negative int32.
constexpr std::int32_t kNoValueHostCode = static_cast<std::int32_t>(0x8ABC7023);

// The characters of a host string; nullptr and 0 for none, an empty one or a negative count.
const char* Characters(LStrHandle text, std::size_t* count) {
  *count = 0;
  // The checks run in order: null handle, null master pointer, then a count of zero or less. A
  // count of -5 therefore gives nothing, instead of becoming a huge size_t below.
  if (!text || !*text || (*text)->cnt <= 0) return nullptr;
  *count = static_cast<std::size_t>((*text)->cnt);
  return reinterpret_cast<const char*>((*text)->str);
}

}  // namespace

// The delegating constructor fetches the message through GetHostErrorText, so building the
// exception calls into the host for the code's text.
DKErrorException::DKErrorException(std::int32_t code)
    : DKErrorException(code, GetHostErrorText(code).c_str()) {}

String StringFromLStr(LStrHandle text) {
  std::size_t count = 0;
  const char* characters = Characters(text, &count);
  return characters ? String(characters, count) : String();
}

WString WideStringFromLStr(LStrHandle text) {
  std::size_t count = 0;
  const char* characters = Characters(text, &count);
  // Only the count bytes are widened, so embedded zero bytes are kept and bytes after the count
  // are ignored.
  return characters ? AnsiToWide(characters, characters + count) : WString();
}

// Widening and then narrowing with the same code page gives back a byte such as 0xE9 unchanged, as
// the tests check.
String ErrorTextFromLStr(LStrHandle text) { return String(WideStringFromLStr(text)); }

std::int32_t StringToLStr(const String& text, LStrHandle* handle) {
  // A host string counts its bytes in an int32, so a text longer than INT32_MAX bytes is refused
  // before the host is asked.
  if (text.length() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    KV_THROW(exception::BufferOverflow());
  }
  std::int32_t length = static_cast<std::int32_t>(text.length());
  // The uint8 element type with rank 1 sizes *handle to text.length() bytes. A failure throws
  // before the count or the bytes are written, so a null *handle stays null.
  ThrowIfDKError(tagbind::NumericArrayResize(host::kUInt8Type, 1, reinterpret_cast<UHandle*>(handle),
                                             text.length()));
  (**handle)->cnt = length;
  // No terminator is written; the count field alone gives the length. An empty text copies nothing
  // but still gets count 0.
  std::memcpy((**handle)->str, text.c_str(), text.length());
  return length;
}

std::int32_t WideStringToLStr(const WString& text, LStrHandle* handle) {
  // String(text) narrows with the ANSI code page, so "été" becomes 3 bytes and the answer is 3.
  return StringToLStr(String(text), handle);
}

String GetHostErrorText(std::int32_t hostError) {
  String result(kUnknownErrorText);
  LStrHandle text = nullptr;
  // When the lookup answers false, result keeps the unknown-error text.
  if (tagbind::GGetOneErrorCode(hostError, &text)) result = ErrorTextFromLStr(text);
  // The handle is disposed whenever one came back, whatever the lookup answered, so the caller
  // never owns it.
  if (text) tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(text));
  return result;
}

void FlexDataToDkVar(const void* buffer, std::int32_t totalSize, std::int32_t typeCode,
                     host::DkVariant** variant) {
  // This check comes first so the host never sees such a block; ThrowIfDKError throws for any
  // nonzero code.
  if (typeCode == kFlexDataNoValueType) ThrowIfDKError(kNoValueHostCode);
  ThrowIfDKError(tagbind::HBQFlexToDkVar(buffer, totalSize, variant));
}

}  // namespace kv::hbq::dk
