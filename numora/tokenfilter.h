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
  // The window: the current token (handed out next), the next and the one after it, in a
  // ring that a shift turns by one place.
  antlr::RefToken& Current() { return window_[at_]; }
  antlr::RefToken& Next() { return window_[at_ == 2 ? 0 : at_ + 1]; }
  antlr::RefToken& AfterNext() { return window_[at_ == 0 ? 2 : at_ - 1]; }

  antlr::RefToken window_[3];
  unsigned at_ = 0;
  bool filled_ = false;
  bool commentTaken_ = false;
  std::vector<bool> bracketStack_{false};  // true: "[" open; false: "(" open
  std::vector<bool> parenStack_{false};    // top true while a "(" is open
  bool previousWasOperator_ = false;
  bool functionFile_ = false;
  std::string comment_;
};

}  // namespace numora
