#include "parse/signature.h"

#include <initializer_list>
#include <string_view>

#include "parse/attributes.h"
#include "parse/generics.h"
#include "parse/names.h"
#include "parse/node_store.h"
#include "parse/types.h"

namespace velmora::parse {

namespace {

bool peek_self(const ParseState& p, size_t n) {
  return p.peek_ident("self", n) && !p.peek_path_sep(n + 1);
}

// The tokens that `&self`, `&mut self`, `&'a self`, `&'a mut self` take, or 0.
size_t reference_receiver_length(const ParseState& p) {
  if (!p.peek_punct('&')) return 0;
  size_t n = 1;
  if (p.peek_lifetime(n)) n += 2;
  if (p.peek_ident("mut", n)) ++n;
  return peek_self(p, n) ? n + 1 : 0;
}

// `self` and `mut self`, perhaps with `: Type`.
bool parse_value_receiver(ParseState& p, ast::FnArg& arg) {
  const bool receiver = p.keep(arg.pat, [&](TokenStream& out) {
    p.eat_ident("mut", out);
    p.copy(out);  // `self`
    return true;
  });
  if (!receiver || !p.peek_single_colon()) return receiver;
  arg.colon = p.take();
  return parse_type(p, arg.ty.emplace());
}

// `...` with whatever came before it since `start`, and every parameter
// after it as written: rustc reads a variadic anywhere in the list and
// refuses one that is not the last only after expansion.
bool parse_variadic(ParseState& p, const TokenCursor& start, const ast::FnArg& arg,
                    ast::Tokens& variadic) {
  return p.keep(variadic, start, [&](TokenStream& out) {
    StreamSink part(out);
    for (const ast::Attribute& attr : arg.attrs)
      ast::emit(attr, part);
    ast::emit(arg.pat, part);
    if (arg.colon) out.push(*arg.colon, p.input());
    p.copy_trees_until(out, [] { return false; });
    return true;
  });
}

// A pattern, kept as written up to the `:` after it; a `::` inside a path
// pattern does not end it.
void copy_pattern(ParseState& p, TokenStream& out) {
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
bool parse_typed_param(ParseState& p, ast::FnArg& arg) {
  const bool pattern = p.keep(arg.pat, [&](TokenStream& out) {
    copy_pattern(p, out);
    return true;
  });
  if (!pattern) return false;
  if (arg.pat.empty()) return p.fail_expected("a parameter pattern");
  if (!p.tree_is_punct(':')) return p.fail_expected("`:`");
  arg.colon = p.take();
  return p.peek_ellipsis() || parse_type(p, arg.ty.emplace());
}

bool parse_reference_receiver(ParseState& p, size_t length, ast::FnArg& arg) {
  return p.keep(arg.pat, [&](TokenStream& out) {
    p.copy(out, length);
    return true;
  });
}

// One parameter, added to `params`; a variadic one goes to `sig.variadic`
// with the rest of the list.
bool parse_param(ParseState& p, std::vector<ast::FnArg>& params, ast::Signature& sig) {
  const TokenCursor start = p.position();
  ast::FnArg arg;
  if (!parse_outer_attributes(p, arg.attrs)) return false;
  if (const size_t length = reference_receiver_length(p)) {
    arg.is_receiver = true;
    if (!parse_reference_receiver(p, length, arg)) return false;
  } else if (peek_self(p, 0) || (p.peek_ident("mut") && peek_self(p, 1))) {
    arg.is_receiver = true;
    if (!parse_value_receiver(p, arg)) return false;
  } else if (!p.peek_ellipsis() && !parse_typed_param(p, arg)) {
    return false;
  }
  if (p.peek_ellipsis()) return parse_variadic(p, start, arg, sig.variadic);
  if (p.peek_punct(',')) {
    arg.comma = p.take();
  } else if (!p.at_end()) {
    return p.fail_expected("`,` or `)`");
  }
  params.push_back(std::move(arg));
  return true;
}

bool parse_params(ParseState& p, ParamLists& lists, ast::Signature& sig) {
  if (!p.peek_group(Delimiter::Parenthesis)) return p.fail_expected("`(`");
  sig.paren_span = p.peek()->whole_span();
  std::vector<ast::FnArg>& parsing = lists.parsing;
  parsing.reserve(p.count_commas_in_group() + 1);
  const bool parsed = p.within_group([&] {
    while (!p.at_end()) {
      if (!parse_param(p, parsing, sig)) return false;
    }
    return true;
  });
  sig.inputs = lists.store.add(parsing);
  return parsed;
}

// How many tokens the qualifiers that stand next take: `const`, `async`,
// `unsafe` and `extern "abi"`, in that order, each optional.
size_t qualifiers_length(const ParseState& p) {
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

// `const`, `async`, `unsafe` and `extern "abi"`, as few functions have them.
bool parse_qualifiers(ParseState& p, ast::Tokens& qualifiers) {
  const size_t length = qualifiers_length(p);
  if (length == 0) return true;
  return p.keep(qualifiers, [&](TokenStream& out) {
    for (size_t n = length; n > 0 && !p.peek_ident("extern"); --n)
      p.copy(out);
    if (p.peek_ident("extern")) copy_extern_abi(p, out);
    return true;
  });
}

bool parse_output(ParseState& p, ast::Tokens& output) {
  if (!p.peek_arrow()) return true;
  return p.keep(output, [&](TokenStream& out) { return parse_return_type(p, out, Plus::Allowed); });
}

}  // namespace

bool peek_fn(const ParseState& p) {
  return p.peek_ident("fn", qualifiers_length(p));
}

bool parse_signature(ParseState& p, ParamLists& params, ast::Signature& sig) {
  if (!parse_qualifiers(p, sig.qualifiers)) return false;
  if (!p.peek_ident("fn")) return p.fail_expected("`fn`");
  sig.fn_token = p.take();
  return parse_name(p, sig.ident) && parse_generic_params(p, sig.generics) &&
         parse_params(p, params, sig) && parse_output(p, sig.output) &&
         parse_where_clause(p, sig.generics.where_clause);
}

}  // namespace velmora::parse
