#include "parse/expressions.h"

#include "parse/generics.h"
#include "parse/names.h"
#include "parse/types.h"

namespace velmora::parse {

namespace {

// `|a, b: Pick<u8, u16>|` or `||`, then `-> Type` if written; the body that
// follows is an expression like any other.
bool copy_closure_params(ParseState& p, TokenStream& out) {
  p.copy_next_tree(out);  // `|`
  while (!p.tree_is_punct('|')) {
    if (p.peek_tree() == nullptr) return p.fail_expected("`|`");
    if (p.tree_is_path_sep()) {
      p.copy(out, 2);
    } else if (p.tree_is_punct(':')) {
      p.copy_next_tree(out);
      if (!parse_type(p, out, Plus::Forbidden)) return false;
    } else {
      p.copy_next_tree(out);
    }
  }
  p.copy_next_tree(out);  // `|`
  return parse_return_type(p, out, Plus::Allowed);
}

// Whether the tree copied last leaves the expression wanting an operand:
// nothing yet, an operator, or a keyword such as `move`, `return` or `in`.
// Literals, names (`.await` and edition 2015's `async` or `try` among them),
// groups and the postfix `?` complete one.
bool wants_operand(const Token& last) {
  if (last.is_punct()) return !last.is_punct('?');
  const bool value_word = last.is_ident("true") || last.is_ident("false");
  return last.is_ident() && is_reserved_word(last) && !value_word;
}

}  // namespace

bool copy_expression(ParseState& p, char terminator, TokenStream& out) {
  if (p.peek_tree() == nullptr || p.tree_is_punct(terminator)) {
    return p.fail_expected("an expression");
  }
  bool operand_next = true;
  // The second character of an operator such as `<<`, `<=` or `||` opens
  // nothing.
  bool compound = false;
  for (const Token* tree = p.peek_tree(); tree != nullptr && !tree->is_punct(terminator);
       tree = p.peek_tree()) {
    bool ok = true;
    const bool opens = operand_next && !compound;
    compound = false;
    if (tree->is_ident("as") && !operand_next) {
      p.copy_next_tree(out);
      ok = parse_type(p, out, Plus::Forbidden);
      operand_next = false;
    } else if (tree->is_punct('|') && opens) {
      ok = copy_closure_params(p, out);
    } else if (tree->is_punct('<') && opens) {
      ok = parse_qualified_self(p, out);
    } else if (p.tree_is_path_sep() && p.tree_is_punct('<', 2)) {
      p.copy(out, 2);
      ok = parse_generic_args(p, out);
      operand_next = false;
    } else if (tree->is_ident("for") && p.tree_is_punct('<', 1)) {
      ok = parse_binder(p, out);  // a closure's `for<'a>`
    } else {
      operand_next = wants_operand(*tree);
      compound = tree->is_punct() && tree->spacing() == Spacing::Joint;
      p.copy_next_tree(out);
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace velmora::parse
