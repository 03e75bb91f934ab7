#include "derive_type/derive_type.h"

namespace velmora {

TokenStream derive_type_struct(const Token&, const ast::Fields&) { return {}; }

}  // namespace velmora
