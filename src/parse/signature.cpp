#include "parse/signature.h"

#include <initializer_list>
#include <string_view>

#include "parse/attributes.h"
#include "parse/generics.h"
#include "parse/names.h"
#include "parse/types.h"

namespace velmora::parse {

namespace {

bool peek_self(const Parser& p, size_t n) {
  return p.peek_ident("self", n) && !p.peek_path_sep(n + 1);
}

// The tokens that `&self`, `&mut self`, `&'a self`, `&'a mut self` take, or 0.
size_t reference_receiver_length(const Parser& p) {
  if (!p.peek_punct('&')) return 0;
  size_t n = 1;
  if (p.peek_lifetime(n)) n += 2;
  if (p.peek_ident("mut", n)) ++n;
  return peek_self(p, n) ? n + 1 : 0;
}

// `self` and `mut self`, perhaps with `: Type`.
bool parse_value_receiver(Parser& p, ast::FnArg& arg) {
  p.eat_ident("mut", arg.pat);
  p.copy(arg.pat);  // `self`
  if (!p.peek_single_colon()) return true;
  arg.colon = p.take();
  return parse_type(p, arg.ty.emplace().tokens);
}

// `...` with whatever came before it, the last parameter.
void take_variadic(Parser& p, ast::FnArg& arg, TokenStream& variadic) {
  for (ast::Attribute& attr : arg.attrs)
    variadic.append(std::move(attr.tokens));
  variadic.append(std::move(arg.pat));
  if (arg.colon) variadic.push(*arg.colon);
  p.copy(variadic, 3);
  p.eat_punct(',', variadic);
}

// A pattern, kept as written up to the `:` after it; a `::` inside a path
// pattern does not end it.
void copy_pattern(Parser& p, TokenStream& out) {
  while (p.peek_tree() != nullptr && !p.tree_is_punct(',')) {
    if (p.tree_is_path_sep()) {
      p.copy_next_tree(out);
    } else if (p.tree_is_punct(':')) {
      break;
    }
    p.copy_next_tree(out);
  }
}

// `pattern: Type`.
bool parse_typed_param(Parser& p, ast::FnArg& arg) {
  copy_pattern(p, arg.pat);
  if (arg.pat.empty()) return p.fail_expected("a parameter pattern");
  if (!p.tree_is_punct(':')) return p.fail_expected("`:`");
  arg.colon = p.take();
  return p.peek_ellipsis() || parse_type(p, arg.ty.emplace().tokens);
}

// One parameter; a variadic one goes to `sig.variadic` and must be the last.
bool parse_param(Parser& p, ast::Signature& sig) {
  ast::FnArg arg;
  if (!parse_outer_attributes(p, arg.attrs)) return false;
  if (const size_t length = reference_receiver_length(p)) {
    arg.is_receiver = true;
    p.copy(arg.pat, length);
  } else if (peek_self(p, 0) || (p.peek_ident("mut") && peek_self(p, 1))) {
    arg.is_receiver = true;
    if (!parse_value_receiver(p, arg)) return false;
  } else if (!p.peek_ellipsis() && !parse_typed_param(p, arg)) {
    return false;
  }
  if (p.peek_ellipsis()) {
    take_variadic(p, arg, sig.variadic);
    return p.at_end() || p.fail_expected("`)` after the variadic parameter");
  }
  if (p.peek_punct(',')) {
    arg.comma = p.take();
  } else if (!p.at_end()) {
    return p.fail_expected("`,` or `)`");
  }
  sig.inputs.push_back(std::move(arg));
  return true;
}

bool parse_params(Parser& p, ast::Signature& sig) {
  if (!p.peek_group(Delimiter::Parenthesis)) return p.fail_expected("`(`");
  sig.paren_span = p.peek()->whole_span();
  return p.within_group([&] {
    while (!p.at_end()) {
      if (!parse_param(p, sig)) return false;
    }
    return true;
  });
}

// How many tokens the qualifiers that stand next take: `const`, `async`,
// `unsafe` and `extern "abi"`, in that order, each optional.
size_t qualifiers_length(const Parser& p) {
  size_t n = 0;
  for (std::string_view qualifier : {"const", "async", "unsafe"}) {
    if (p.peek_ident(qualifier, n)) ++n;
  }
  if (p.peek_ident("extern", n)) {
    ++n;
    if (p.peek(n) != nullptr && p.peek(n)->is_literal()) ++n;
  }
  return n;
}

}  // namespace

bool peek_fn(const Parser& p) {
  return p.peek_ident("fn", qualifiers_length(p));
}

bool parse_signature(Parser& p, ast::Signature& sig) {
  for (size_t n = qualifiers_length(p); n > 0 && !p.peek_ident("extern"); --n)
    p.copy(sig.qualifiers);
  if (p.peek_ident("extern")) copy_extern_abi(p, sig.qualifiers);
  if (!p.peek_ident("fn")) return p.fail_expected("`fn`");
  sig.fn_token = p.take();
  return parse_name(p, sig.ident) && parse_generic_params(p, sig.generics) &&
         parse_params(p, sig) && parse_return_type(p, sig.output, Plus::Allowed) &&
         parse_where_clause(p, sig.generics.where_clause);
}

}  // namespace velmora::parse
