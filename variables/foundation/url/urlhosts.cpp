// The host queries of the URL code and their replacement for tests.
#include "url/urlhosts.h"

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"

namespace kv::hbq {
namespace {

WString LocalMachineName() { return WString(u"localhost"); }

uint32_t RemoteHostAddress(const WString& name) { KV_THROW(osdep::NotResolvedException()); }

constexpr URLHostQueries kDefaultQueries = {&LocalMachineName, &RemoteHostAddress};
URLHostQueries gQueries = kDefaultQueries;

}  // namespace

const URLHostQueries& DefaultURLHostQueries() { return kDefaultQueries; }

const URLHostQueries& CurrentURLHostQueries() { return gQueries; }

URLHostQueries SetURLHostQueries(const URLHostQueries& queries) {
  URLHostQueries previous = gQueries;
  gQueries = queries;
  return previous;
}

}  // namespace kv::hbq
