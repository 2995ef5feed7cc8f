// NumoraTokenFilter: gives whitespace its meaning, drops comments and continuations, keeps the
// leading comment, reads "end" inside parentheses as a name, and notes function files.
#pragma once

#include <antlr/TokenStream.hpp>
#include <string>
#include <vector>

namespace numora {

class NumoraTokenFilter : public antlr::TokenStream {
 public:
  explicit NumoraTokenFilter(antlr::TokenStream& input);

  antlr::RefToken nextToken() override;

  bool functionFile() const { return functionFile_; }
  const std::string& comment() const { return comment_; }

 private:
  void Shift();
  void WhitespaceRule();
  void CommentRule();
  static int Type(const antlr::RefToken& t) { return t ? t->getType() : 0; }

  antlr::TokenStream& input_;
  antlr::RefToken current_;
  antlr::RefToken next_;
  antlr::RefToken afterNext_;
  bool filled_ = false;
  bool commentTaken_ = false;
  std::vector<bool> bracketStack_{false};  // true: "[" open; false: "(" open
  std::vector<bool> parenStack_{false};    // top true while a "(" is open
  bool previousWasOperator_ = false;
  bool functionFile_ = false;
  std::string comment_;
};

}  // namespace numora
