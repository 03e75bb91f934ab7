/*
 * Filters an impl block's items down to pointers into that block, valid only while its item list
 * stands.
 */
#include "lib/entries.h"

namespace velmora {

std::vector<const ast::ImplItemFn*> get_methods(const ast::ItemImpl& block) {
  std::vector<const ast::ImplItemFn*> methods;
  for (const ast::ImplItem& item : block.items) {
    if (item.kind == ast::ImplItemKind::Fn) methods.push_back(&item.fn);
  }
  return methods;
}

}  // namespace velmora
