#include "derive_type/derive_type.h"

namespace velmora {

TokenStream derive_type_enum(const Token&, const std::vector<ast::Variant>&) { return {}; }

}  // namespace velmora
