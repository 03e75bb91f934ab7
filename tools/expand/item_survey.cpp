#include "item_survey.h"

#include <optional>
#include <string_view>

namespace velmora::expand_tool {

namespace {

bool is_item_qualifier(const Token& token) {
  for (std::string_view word : {"pub", "unsafe", "default", "crate"}) {
    if (token.is_ident(word)) return true;
  }
  return false;
}

// `union` is a keyword only before the item's name.
std::optional<SurveyedKind> keyword_kind(const TokenStream& tokens, size_t pos, size_t end) {
  const Token& word = tokens[pos];
  if (word.is_ident("struct") || word.is_ident("enum")) return SurveyedKind::DeriveInput;
  if (word.is_ident("impl")) return SurveyedKind::ImplBlock;
  if (word.is_ident("union") && pos + 1 < end && tokens[pos + 1].is_ident()) {
    return SurveyedKind::DeriveInput;
  }
  return std::nullopt;
}

// The size of the attribute (`#[..]`, or `#![..]` at the start of a body)
// at `pos`, or 0.
size_t attribute_size(const TokenStream& tokens, size_t pos, size_t end) {
  if (!tokens[pos].is_punct('#')) return 0;
  const size_t bracket = pos + 1 < end && tokens[pos + 1].is_punct('!') ? pos + 2 : pos + 1;
  if (bracket >= end || !tokens[bracket].is_group_open(Delimiter::Bracket)) return 0;
  return bracket - pos + tokens[bracket].tree_size();
}

// One past the item whose keyword is at `keyword`: its `;` or its body, the
// first brace group outside angle brackets (`Foo<{ N }>` is a const generic
// argument; the `>` of `->` closes nothing).
size_t item_end(const TokenStream& tokens, size_t keyword, size_t end) {
  size_t angle_depth = 0;
  for (size_t pos = keyword; pos < end; pos += tokens[pos].tree_size()) {
    const Token& token = tokens[pos];
    if (token.is_punct(';')) return pos + 1;
    if (token.is_punct('<')) {
      ++angle_depth;
    } else if (token.is_punct('>') && angle_depth > 0 &&
               !(tokens[pos - 1].is_punct('-') && tokens[pos - 1].spacing() == Spacing::Joint)) {
      --angle_depth;
    } else if (token.is_group_open(Delimiter::Brace) && angle_depth == 0) {
      return pos + token.tree_size();
    }
  }
  return end;
}

// A group that holds no Rust to look into: `#[..]`, `#![..]`, the arguments of
// `path::m!(..)` and the body of `macro_rules! m { .. }`. The `!` of a
// macro follows a name; after `->` it is the never type (`-> ! { .. }`).
bool is_opaque_group(const TokenStream& tokens, size_t group, size_t context_begin) {
  const auto at = [&](size_t back) -> const Token* {
    return group >= context_begin + back ? &tokens[group - back] : nullptr;
  };
  const Token* before = at(1);
  if (before == nullptr) return false;
  if (tokens[group].is_group_open(Delimiter::Bracket) &&
      (before->is_punct('#') || (before->is_punct('!') && at(2) && at(2)->is_punct('#')))) {
    return true;
  }
  if (before->is_punct('!')) return at(2) && at(2)->is_ident();
  return before->is_ident() && at(2) && at(2)->is_punct('!') && at(3) &&
         at(3)->is_ident("macro_rules");
}

struct Context {
  size_t begin;  // first token inside the group (0 for the file)
  size_t end;    // one past its last
  bool items;    // whether items can stand in it: braces and the file
};

class Surveyor {
 public:
  explicit Surveyor(const TokenStream& tokens) : tokens_(tokens) {}

  std::vector<SurveyedItem> run() {
    contexts_.push_back(Context{0, tokens_.size(), true});
    while (!contexts_.empty()) {
      const Context context = contexts_.back();
      if (pos_ >= context.end) {
        leave(context);
      } else if (!context.items || !item_prefix_step(context)) {
        token_step(context);
      }
    }
    return std::move(items_);
  }

 private:
  void leave(const Context& context) {
    contexts_.pop_back();
    pos_ = context.end + 1;  // past the group's closing entry
    statement_start_ =
        context.begin > 0 && tokens_[context.begin - 1].is_group_open(Delimiter::Brace);
    prefix_begin_.reset();
  }

  // Where an item may start: takes an attribute, a qualifier or the keyword
  // that makes an item; false for any other token.
  bool item_prefix_step(const Context& context) {
    if (statement_start_ && !prefix_begin_) prefix_begin_ = pos_;
    if (!prefix_begin_) return false;
    const Token& token = tokens_[pos_];
    if (size_t attribute = attribute_size(tokens_, pos_, context.end)) {
      // An inner attribute belongs to the enclosing body, not to the item.
      const bool inner = tokens_[pos_ + 1].is_punct('!');
      pos_ += attribute;
      if (inner) prefix_begin_ = pos_;
      return true;
    }
    if (std::optional<SurveyedKind> kind = keyword_kind(tokens_, pos_, context.end)) {
      items_.push_back(
          SurveyedItem{*kind, *prefix_begin_, pos_, item_end(tokens_, pos_, context.end)});
      prefix_begin_.reset();
      statement_start_ = false;
      ++pos_;  // the item's own groups are walked like any others
      return true;
    }
    if (!is_item_qualifier(token)) return false;
    ++pos_;
    if (token.is_ident("pub") && pos_ < context.end &&
        tokens_[pos_].is_group_open(Delimiter::Parenthesis)) {
      pos_ += tokens_[pos_].tree_size();
    }
    return true;
  }

  // Any other token: a statement starts after `;` and after a brace group.
  void token_step(const Context& context) {
    const Token& token = tokens_[pos_];
    prefix_begin_.reset();
    statement_start_ = token.is_punct(';');
    if (!token.is_group_open()) {
      ++pos_;
    } else if (is_opaque_group(tokens_, pos_, context.begin)) {
      statement_start_ = token.is_group_open(Delimiter::Brace);
      pos_ += token.tree_size();
    } else {
      contexts_.push_back(
          Context{pos_ + 1, pos_ + 1 + token.inner_size(), token.is_group_open(Delimiter::Brace)});
      statement_start_ = true;
      ++pos_;
    }
  }

  const TokenStream& tokens_;
  std::vector<Context> contexts_;
  std::vector<SurveyedItem> items_;
  size_t pos_ = 0;
  bool statement_start_ = true;
  std::optional<size_t> prefix_begin_;  // of the attributes and qualifiers seen
};

}  // namespace

std::vector<SurveyedItem> survey_items(const TokenStream& tokens) {
  return Surveyor(tokens).run();
}

}  // namespace velmora::expand_tool
