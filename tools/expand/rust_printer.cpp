#include "rust_printer.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace velmora::expand_tool {

namespace {

enum class Gap { None, Space, Newline };

// Deeper nesting is printed at this depth: indenting every line of a deeply
// nested input by its full depth would make the output quadratic in size.
constexpr size_t max_indent = 32;

// Keywords after which a parenthesis or bracket opens an expression or a
// pattern rather than an argument list.
bool is_keyword_before_group(const Token& token) {
  for (std::string_view word : {"as",     "box",    "break",  "const", "else",  "for",  "if",
                                "impl",   "in",     "let",    "match", "move",  "mut",  "ref",
                                "return", "static", "unsafe", "where", "while", "yield"}) {
    if (token.is_ident(word)) return true;
  }
  return false;
}

// `dyn` is a keyword before a bound that begins with a name, a lifetime or
// `?`; elsewhere it is edition 2015's name, as in `dyn::Foo`, `dyn: u8` or
// `fn dyn()`.
bool is_dyn_keyword(const Token& token, const Token& following) {
  return token.is_ident("dyn") &&
         (following.is_ident() || following.is_punct('\'') || following.is_punct('?'));
}

bool is_open(const Token& token, Delimiter delimiter) {
  return token.is_group_open(delimiter);
}

bool is_close(const Token& token, Delimiter delimiter) {
  return token.is_group_close() && token.delimiter() == delimiter;
}

bool is_alone(const Token& token, char c) {
  return token.is_punct(c) && token.spacing() == Spacing::Alone;
}

// Tokens that end an operand, after which `.`, `::`, `!` or an argument list
// (the `following` token) belong to the same expression or path and need no
// space.
bool ends_operand(const Token& token, const Token& following) {
  if (token.is_ident()) {
    return !is_keyword_before_group(token) && !is_dyn_keyword(token, following);
  }
  return token.is_group_close() && token.delimiter() != Delimiter::None;
}

// Whether `token` is a `>`: a joint `>` before another is where generic lists
// close together.
bool is_closing_angle(const Token* token) {
  return token != nullptr && token->is_punct('>');
}

class RustPrinter {
 public:
  std::string finish() {
    if (!out_.empty() && !out_.ends_with('\n')) out_ += '\n';
    return std::move(out_);
  }

  // `next` is the token after `token`, or null at the end.
  void print(const Token& token, const Token* next) {
    next_ = next;
    bool closes_attribute = token.is_group_close() && close_scope(token);
    Gap gap = gap_before(token);
    separate(gap);
    write(token);
    if (token.is_group_open()) open_scope(token);
    binds_next_ = binds_to_next(token, gap);
    track_angles(token);
    closed_attribute_ = closes_attribute;
    previous_ = &token;
  }

 private:
  // A literal before a method call or a member, as in `t.0.f()`: printed as
  // `0.f` it stays an integer, where `0.1` or `1..f` would not.
  bool ends_member(const Token& prev) const {
    return prev.is_literal() && !prev.text().ends_with('.') && next_ != nullptr &&
           next_->is_ident();
  }

  struct Scope {
    Delimiter delimiter;
    bool attribute = false;  // the bracket group of `#[...]` or `#![...]`
    // Generic lists open in this scope: their commas stay on the line. A `<`
    // that is a comparison leaves it raised until the statement ends.
    size_t angle_depth = 0;
  };

  Gap gap_before(const Token& token) const {
    if (previous_ == nullptr) return Gap::None;
    const Token& prev = *previous_;
    if (prev.is_punct() && prev.spacing() == Spacing::Joint) return Gap::None;
    if (is_close(token, Delimiter::Brace)) {
      return is_open(prev, Delimiter::Brace) ? Gap::None : Gap::Newline;
    }
    if (line_ends_after_previous(token)) return Gap::Newline;
    if (prev.is_punct() && token.is_punct() && !may_touch(prev, token)) return Gap::Space;
    return tight(prev, token) ? Gap::None : Gap::Space;
  }

  // An alone character printed right before `,` or `;`, or the `#` of an
  // inner doc attribute before its `!`, lexes back as joint, but no operator
  // is made of them, so nothing reads them differently; a lifetime's `'` is no
  // operator character at all.
  bool may_touch(const Token& prev, const Token& token) const {
    if (token.is_punct(',') || token.is_punct(';')) return true;
    if (token.is_punct('\'')) return binds_next_;
    if (prev.is_punct('#')) return token.is_punct('!');
    if (is_alone(prev, '?')) return token.is_punct('.') || token.is_punct('?');
    // After `::` (`use a::*`, `a::<T>`); a third `:` would read as another `::`.
    return prev.is_punct(':') && binds_next_ && !token.is_punct(':');
  }

  bool line_ends_after_previous(const Token& token) const {
    const Token& prev = *previous_;
    bool statement_level = scopes_.back().delimiter == Delimiter::Brace;
    if (statement_level && is_alone(prev, ';')) return true;
    // One field, variant or arm per line.
    // (A closing delimiter has left its scope already; its comma stays.)
    if (statement_level && is_alone(prev, ',') && scopes_.back().angle_depth == 0 &&
        !token.is_group_close()) {
      return true;
    }
    if (is_open(prev, Delimiter::Brace)) return true;
    if (statement_level && closed_attribute_) return true;
    if (!is_close(prev, Delimiter::Brace)) return false;
    bool continues = token.is_punct(',') || token.is_punct(';') || token.is_punct('.') ||
                     token.is_punct('?') || token.is_ident("else") ||
                     is_close(token, Delimiter::Parenthesis) || is_close(token, Delimiter::Bracket);
    return !continues;
  }

  // Whether `token`, printed after `gap`, belongs to what follows it: the
  // member after `a.`, the segment after `::`, the operand of a prefix
  // operator, the arguments of a generic list.
  bool binds_to_next(const Token& token, Gap gap) const {
    if (!token.is_punct() || token.spacing() != Spacing::Alone) return false;
    bool after_operand = previous_ != nullptr && ends_operand(*previous_, token);
    switch (token.punct()) {
      case '.':
        // Tight after its operand, not after `(` or within `..`.
        return gap == Gap::None && previous_ != nullptr && !previous_->is_group_open() &&
               (!previous_->is_punct() || is_alone(*previous_, '?'));
      case ':':
        return previous_ != nullptr && previous_->is_punct(':') &&
               previous_->spacing() == Spacing::Joint;
      case '&':
      case '*':
      case '-':
      case '!':
        // After a joint character it ends an operator (`&&`, `->`), prefixes nothing.
        return previous_ == nullptr ||
               !(after_operand || previous_->is_literal() ||
                 (previous_->is_punct() && previous_->spacing() == Spacing::Joint));
      case '<':
        return previous_ != nullptr && previous_->is_ident();
      default:
        return false;
    }
  }

  void track_angles(const Token& token) {
    size_t& depth = scopes_.back().angle_depth;
    if (is_alone(token, '<') && binds_next_) {
      ++depth;
    } else if (token.is_punct(';')) {
      depth = 0;
    } else if (token.is_punct('>') && depth > 0 && !ends_arrow(*previous_)) {
      --depth;
    }
  }

  // The `-` of `->` or the `=` of `=>`.
  static bool ends_arrow(const Token& token) {
    return (token.is_punct('-') || token.is_punct('=')) && token.spacing() == Spacing::Joint;
  }

  // Pairs that read better without a space; none of them can merge into
  // another token when printed together.
  bool tight(const Token& prev, const Token& token) const {
    if (binds_next_) return true;
    if (prev.is_punct('#') && token.is_punct('!')) return true;
    if (token.is_punct(',') || token.is_punct(';')) return true;
    if (is_open(prev, Delimiter::Parenthesis) || is_open(prev, Delimiter::Bracket)) return true;
    if (is_close(token, Delimiter::Parenthesis) || is_close(token, Delimiter::Bracket)) return true;
    // A generic list closes tight, several at once as `>>`; `>=` keeps its
    // space, a shift `>>` prints like two lists closing.
    if (token.is_punct('>') && (token.spacing() == Spacing::Alone || is_closing_angle(next_))) {
      return !prev.is_punct();
    }
    if (is_alone(token, '<')) return prev.is_ident();
    if (is_alone(token, '?')) {
      return ends_operand(prev, token) || prev.is_literal() || is_alone(prev, '?');
    }
    if (is_alone(token, '.')) {
      return ends_operand(prev, token) || is_alone(prev, '?') || ends_member(prev);
    }
    if (token.is_punct(':')) return ends_operand(prev, token);
    if (is_alone(token, '!') && prev.is_ident()) return ends_operand(prev, token);
    bool argument_list =
        is_open(token, Delimiter::Parenthesis) || is_open(token, Delimiter::Bracket);
    if (!argument_list) return false;
    return prev.is_punct('#') || prev.is_punct('!') || ends_operand(prev, token);
  }

  void separate(Gap gap) {
    if (gap == Gap::Newline) {
      out_ += '\n';
      out_.append(4 * std::min(indent_, max_indent), ' ');
    } else if (gap == Gap::Space) {
      out_ += ' ';
    }
  }

  void write(const Token& token) {
    switch (token.kind()) {
      case TokenKind::Ident:
        out_ += token.display_text();
        break;
      case TokenKind::Punct:
        out_ += token.punct();
        break;
      case TokenKind::Literal:
        out_ += token.text();
        break;
      case TokenKind::GroupOpen:
      case TokenKind::GroupClose:
        out_ += delimiter_text(token);
        break;
    }
  }

  void open_scope(const Token& token) {
    bool attribute = token.delimiter() == Delimiter::Bracket && previous_ != nullptr &&
                     (previous_->is_punct('#') || previous_->is_punct('!'));
    scopes_.push_back(Scope{token.delimiter(), attribute, 0});
    if (token.delimiter() == Delimiter::Brace) ++indent_;
  }

  // Returns whether the group closed was an attribute's.
  bool close_scope(const Token& token) {
    if (token.delimiter() == Delimiter::Brace && indent_ > 0) --indent_;
    if (scopes_.size() == 1) return false;
    bool attribute = scopes_.back().attribute;
    scopes_.pop_back();
    return attribute;
  }

  // Invisible groups (which only input carries) print as their contents.
  static std::string_view delimiter_text(const Token& token) {
    return token.is_group_open() ? open_text(token.delimiter()) : close_text(token.delimiter());
  }

  std::string out_;
  // The file itself is the outermost scope, read like the inside of braces.
  std::vector<Scope> scopes_{Scope{Delimiter::Brace}};
  size_t indent_ = 0;
  const Token* previous_ = nullptr;
  bool closed_attribute_ = false;
  bool binds_next_ = false;  // the previous token belongs to the next
  const Token* next_ = nullptr;
};

}  // namespace

std::string print_rust(const TokenStream& tokens) {
  RustPrinter printer;
  for (size_t i = 0; i < tokens.size(); ++i) {
    printer.print(tokens[i], i + 1 < tokens.size() ? &tokens[i + 1] : nullptr);
  }
  return printer.finish();
}

}  // namespace velmora::expand_tool
