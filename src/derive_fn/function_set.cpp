#include "derive_fn/function_set.h"

namespace velmora {

TokenStream derive_contract_function_set(const ast::Type&, std::vector<const ast::ImplItemFn*>) {
  return {};
}

}  // namespace velmora
