// ParseScript: lexer, filter and parser over the script; the exception table; the outputs.
#include "driver.h"

#include <antlr/ASTFactory.hpp>
#include <antlr/CharStreamIOException.hpp>
#include <antlr/MismatchedCharException.hpp>
#include <antlr/MismatchedTokenException.hpp>
#include <antlr/NoViableAltException.hpp>
#include <antlr/NoViableAltForCharException.hpp>
#include <antlr/SemanticException.hpp>
#include <antlr/TokenStreamIOException.hpp>
#include <antlr/TokenStreamRecognitionException.hpp>
#include <antlr/TokenStreamRetryException.hpp>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include "largestack.h"
#include "lexer.h"
#include "nodetable.h"
#include "parsearena.h"
#include "parser.h"
#include "qvonexception.h"
#include "tokenfilter.h"

namespace numora {
namespace {

constexpr const char* kBadAllocation = "bad allocation";

}  // namespace

ParseFailure CurrentParseFailure() {
  try {
    throw;
  } catch (antlr::CharStreamIOException& e) {
    return {3, e.toString()};
  } catch (antlr::MismatchedCharException& e) {
    return {5, e.toString()};
  } catch (antlr::MismatchedTokenException& e) {
    return {6, e.toString()};
  } catch (antlr::NoViableAltException& e) {
    return {7, e.toString()};
  } catch (antlr::NoViableAltForCharException& e) {
    return {8, e.toString()};
  } catch (antlr::SemanticException& e) {
    return {9, e.toString()};
  } catch (antlr::TokenStreamIOException& e) {
    return {11, e.toString()};
  } catch (antlr::TokenStreamRecognitionException& e) {
    return {12, e.toString()};
  } catch (antlr::TokenStreamRetryException& e) {
    return {13, e.toString()};
  } catch (antlr::CharStreamException& e) {
    return {2, e.toString()};
  } catch (antlr::RecognitionException& e) {
    return {4, e.toString()};
  } catch (antlr::TokenStreamException& e) {
    return {10, e.toString()};
  } catch (antlr::ANTLRException& e) {
    return {1, e.toString()};
  } catch (QvonException& e) {
    return {e.getCode(), e.getMessage()};
  } catch (std::bad_alloc&) {
    return {kStandardExceptionCode, kBadAllocation};
  } catch (std::exception& e) {
    return {kStandardExceptionCode, e.what()};
  } catch (...) {
    return {kStandardExceptionCode, "unknown exception"};
  }
}

namespace {

std::string OutputFailureText(MgErr err) {
  return err == kMemFullErr ? kBadAllocation : "host memory error " + std::to_string(err);
}

struct ParseJob {
  const ParseRequest& request;
  const HostMemory& host;
};

void RunParse(const ParseRequest& request, const HostMemory& host) {
  *request.code = 0;
  *request.negatedCode = 0;
  // The tokens and nodes of this parse; declared first, so released after all of them.
  ParseArena arena;
  ParseArena::Scope arenaScope(arena);
  // The tree's text form, measured once the parse has made the tree, then written straight
  // into its handle without a copy of the whole text on the way.
  std::optional<TreeTextWriter> treeText;
  std::ostringstream errorStream;
  MgErr outputError = kNoErr;
  const auto noteOutput = [&](MgErr err) {
    if (err && !outputError) outputError = err;
  };

  const LStr* script = **request.script;
  std::unique_ptr<antlr::ASTFactory> factory;
  std::unique_ptr<NumoraLexer> lexer;
  std::unique_ptr<NumoraTokenFilter> filter;
  std::unique_ptr<NumoraTokenBuffer> tokens;
  std::unique_ptr<NumoraParser> parser;
  try {
    factory = std::make_unique<antlr::ASTFactory>("QvonAST", CreateQvonAST);
    lexer = std::make_unique<NumoraLexer>(
        new ScriptInput(script->str, static_cast<size_t>(script->cnt)), std::cerr);
    lexer->ctrans_off = true;
    filter = std::make_unique<NumoraTokenFilter>(*lexer);
    tokens = std::make_unique<NumoraTokenBuffer>(*filter);
    parser = std::make_unique<NumoraParser>(*tokens);
    parser->errorStream = &errorStream;
    parser->initializeASTFactory(*factory);
    parser->setASTFactory(factory.get());
    parser->start();
    antlr::RefAST tree = parser->getAST();
    if (request.functionFlag) *request.functionFlag = filter->functionFile() ? 1 : 0;
    if (request.commentText)
      noteOutput(CopyStringToHandle(host, filter->comment(), request.commentText));
    if (request.nodeTable && tree) {
      treeText.emplace(tree);
      if (MgErr err = WriteNodeTable(tree, request.nodeTable, host)) {
        host.DisposeHandle(*request.nodeTable);
        *request.nodeTable = host.NewHandle(0);
        noteOutput(err);
      }
    }
  } catch (...) {
    const ParseFailure failure = CurrentParseFailure();
    *request.code = failure.code;
    *request.negatedCode = -failure.code;
    errorStream << failure.text << '\n';
    if (request.functionFlag) *request.functionFlag = filter && filter->functionFile() ? 1 : 0;
  }

  if (request.treeText) {
    // The text form and a line end, or nothing when no tree was written.
    const size_t length = treeText ? treeText->size() + 1 : 0;
    noteOutput(WriteStringToHandle(host, length, request.treeText, [&](char* bytes) {
      if (!treeText) return;
      treeText->Write(bytes);
      bytes[length - 1] = '\n';
    }));
  }
  // An output that could not be written turns a successful parse into a failure.
  if (outputError && *request.code == 0) {
    *request.code = kStandardExceptionCode;
    *request.negatedCode = -kStandardExceptionCode;
    errorStream << OutputFailureText(outputError) << '\n';
  }
  if (CopyStringToHandle(host, errorStream.str(), request.errorText) > kArgErr &&
      *request.code == 0) {
    *request.code = kStandardExceptionCode;
    *request.negatedCode = -kStandardExceptionCode;
  }
}

void RunParseJob(void* context) {
  const ParseJob& job = *static_cast<const ParseJob*>(context);
  try {
    RunParse(job.request, job.host);
  } catch (...) {
    // Only the output streams' own allocations can end up here.
    *job.request.code = kStandardExceptionCode;
    *job.request.negatedCode = -kStandardExceptionCode;
  }
}

}  // namespace

void ParseScript(const ParseRequest& given, const HostMemory& host) noexcept {
  if (!given.script || !*given.script || (**given.script)->cnt <= 0) return;
  // The host promises the two code pointers; without them the codes go nowhere.
  int32 unusedCode = 0;
  int32 unusedNegatedCode = 0;
  ParseRequest request = given;
  if (!request.code) request.code = &unusedCode;
  if (!request.negatedCode) request.negatedCode = &unusedNegatedCode;
  ParseJob job{request, host};
  if (RunOnLargeStack(RunParseJob, &job, kParseStackBytes)) return;
  // No thread with the parse's stack could be started: the system is out of memory.
  *request.code = kStandardExceptionCode;
  *request.negatedCode = -kStandardExceptionCode;
  CopyStringToHandle(host, "bad allocation\n", request.errorText);
}

}  // namespace numora
