// The conversion that the struct and the enum generators both write.
#pragma once

#include "quote/quote.h"
#include "tokens/token.h"
#include "tokens/token_sink.h"

namespace velmora {

// `TryFromVal<Host, Val>` for `type`, which travels as the host object named
// by `object` (`MapObject`, `VecObject`): the value converts to that object,
// and the object to the type.
inline void write_from_val(const Token& type, const TokenStream& object, TokenSink& out) {
  static const Template kFromVal(R"(
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for #Type {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val) -> Result<Self, Self::Error> {
            let obj: velmora_env_common::#Object = val.try_into()?;
            obj.try_into_val(env)
        }
    }
  )");
  kFromVal.expand(out, {{"Type", type}, {"Object", object}});
}

}  // namespace velmora
