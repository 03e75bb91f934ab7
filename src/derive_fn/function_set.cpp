#include "derive_fn/function_set.h"

#include <cstddef>
#include <utility>

#include "quote/quote.h"
#include "tokens/error.h"
#include "tokens/ident.h"
#include "tokens/literal.h"

namespace velmora {
namespace {

// The converted parameters of one method (all but the first), as three
// parallel lists in declaration order.
struct ConvertedParams {
  std::vector<QuoteValue> positions;
  std::vector<TokenStream> idents;
  std::vector<QuoteValue> types;
};

// The type that stands in for a receiver found after the first parameter, so
// that the rest of the block is still generated and checked.
const TokenStream& unit_type() {
  static const TokenStream kUnit = fixed_tokens("()");
  return kUnit;
}

QuoteValue param_type(const ast::FnArg& param, std::vector<Error>& errors) {
  if (param.is_receiver) {
    errors.push_back(Error::at(ast::span_of(param), "invalid argument type"));
    return unit_type();
  }
  return *param.ty;
}

ConvertedParams convert_params(const ast::Signature& sig, std::vector<Error>& errors) {
  ConvertedParams params;
  // The first parameter (the receiver or the host) is never an argument.
  for (size_t k = 1; k < sig.inputs.size(); ++k) {
    params.positions.push_back(UsizeLiteral{k - 1});
    append_formatted_ident(params.idents.emplace_back(), "arg", k - 1);
    params.types.push_back(param_type(sig.inputs[k], errors));
  }
  return params;
}

TokenStream method_arm(const ast::ImplItemFn& method, size_t index, std::vector<Error>& errors) {
  static const Template kArm(R"(
    #Index => {
        if args.len() == #Count {
            #(
                let #Arg: #ArgType = args
                    .get(#K)
                    .cloned()
                    .ok_or(velmora_env_common::ConversionError)?
                    .try_into_val(host)?;
            )*
            Ok(Self::#Method(host, #(#Arg,)*)?.try_into_val(host)?)
        } else {
            Err(host.err(
                crate::xdr::ScErrorType::Context,
                crate::xdr::ScErrorCode::UnexpectedSize,
                "wrong number of args to func",
                &[func.into()]
            ))
        }
    }
  )");
  const ConvertedParams params = convert_params(method.sig, errors);
  TokenStream out;
  kArm.expand(out, {{"Index", UsizeLiteral{index}},
                    {"Count", UsizeLiteral{params.idents.size()}},
                    {"Method", method.sig.ident},
                    {"Arg", params.idents},
                    {"ArgType", params.types},
                    {"K", params.positions}});
  return out;
}

TokenStream name_literal(const ast::ImplItemFn& method) {
  TokenStream out;
  append_string_literal(out, method.sig.ident.display_text());
  return out;
}

TokenStream contract_impl(const ast::Type& self_ty, const std::vector<TokenStream>& names,
                          const std::vector<TokenStream>& arms) {
  static const Template kImpl(R"(
    impl crate::builtin_contracts::BuiltinContract for #Type {
        fn call(
            &self,
            func: &velmora_env_common::Symbol,
            host: &crate::Host,
            args: &[velmora_env_common::Val],
        ) -> Result<velmora_env_common::Val, crate::HostError> {
            use velmora_env_common::EnvBase;
            use super::*;
            const FNS: &'static [&'static str] = &[#(&#Name),*];
            match u32::from(host.symbol_index_in_strs(*func, FNS)?) as usize {
                #(#Arm)*
                _ => Err(host.err(
                    crate::xdr::ScErrorType::Context,
                    crate::xdr::ScErrorCode::MissingValue,
                    "function does not exist",
                    &[func.into()]
                ))
            }
        }
    }
  )");
  TokenStream out;
  kImpl.expand(out, {{"Type", self_ty}, {"Name", names}, {"Arm", arms}});
  return out;
}

}  // namespace

TokenStream derive_contract_function_set(const ast::Type& self_ty,
                                         std::vector<const ast::ImplItemFn*> methods) {
  std::vector<Error> errors;
  std::vector<TokenStream> names;
  std::vector<TokenStream> arms;
  for (size_t i = 0; i < methods.size(); ++i) {
    names.push_back(name_literal(*methods[i]));
    arms.push_back(method_arm(*methods[i], i, errors));
  }
  if (!errors.empty()) {
    TokenStream reports;
    render_errors(errors, reports);
    return reports;
  }
  return contract_impl(self_ty, names, arms);
}

}  // namespace velmora
