#include "derive_fn/function_set.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "quote/quote.h"
#include "tokens/error.h"

namespace velmora {
namespace {

// `#[cfg(...)]`, also when a declarative macro wrote the attribute's contents
// as a fragment (`#[$meta]`, which arrives in an invisible group).
bool is_cfg_attribute(const ast::Attribute& attr) {
  const TokenStream tokens = ast::emitted(attr);
  if (tokens.size() < 2 || !tokens[0].is_punct('#') ||
      !tokens[1].is_group_open(Delimiter::Bracket)) {
    return false;
  }
  size_t first = 2;
  size_t end = first + tokens[1].inner_size();
  while (first < end && tokens[first].is_group_open(Delimiter::None) &&
         first + tokens[first].tree_size() == end) {
    end = first + 1 + tokens[first].inner_size();
    ++first;
  }
  return end - first >= 2 && tokens[first].is_ident("cfg") &&
         tokens[first + 1].is_group_open(Delimiter::Parenthesis) &&
         first + 1 + tokens[first + 1].tree_size() == end;
}

using CfgList = std::vector<const ast::Attribute*>;

// An attribute macro sees a method before its `#[cfg]` attributes are
// applied; repeated on the method's arm, they remove the arm wherever they
// remove the method, and a call by its name then finds no function.
CfgList cfg_attributes(const ast::ImplItemFn& method) {
  CfgList cfgs;
  for (const ast::Attribute& attr : method.attrs) {
    if (is_cfg_attribute(attr)) cfgs.push_back(&attr);
  }
  return cfgs;
}

// Methods that share a name, which `#[cfg]` leaves one of, each answer at every
// position of the name in FNS: whichever of them the host's lookup gives, the
// method that remains answers there. Every other method answers at its own.
class SharedNames {
 public:
  SharedNames(const std::vector<const ast::ImplItemFn*>& methods,
              const std::vector<CfgList>& cfgs) {
    if (std::ranges::all_of(cfgs, [](const CfgList& list) { return list.empty(); })) return;
    std::unordered_map<std::string, std::vector<size_t>> by_name;
    for (size_t i = 0; i < methods.size(); ++i)
      by_name[methods[i]->sig.ident.display_text()].push_back(i);
    for (auto& [name, positions] : by_name) {
      const bool picked =
          std::ranges::any_of(positions, [&](size_t i) { return !cfgs[i].empty(); });
      if (positions.size() > 1 && picked) positions_.emplace(name, std::move(positions));
    }
  }

  // The positions of the method's name when it shares them, in order; else
  // none.
  std::span<const size_t> shared_positions(const ast::ImplItemFn& method) const {
    if (positions_.empty()) return {};
    const auto found = positions_.find(method.sig.ident.display_text());
    return found == positions_.end() ? std::span<const size_t>() : found->second;
  }

 private:
  std::unordered_map<std::string, std::vector<size_t>> positions_;
};

void write_method_arm(const ast::ImplItemFn& method, std::span<const size_t> positions,
                      const CfgList& cfgs, TokenSink& out) {
  static const Template kArm(R"(
    #(#Cfg)*
    #Index #(| #Also)* => {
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
  // The first parameter (the receiver or the host) is never an argument;
  // element k of each list comes from parameter k + 1.
  const std::span<const ast::FnArg> inputs = method.sig.inputs;
  const size_t count = inputs.empty() ? 0 : inputs.size() - 1;
  const auto arg = [](size_t k, TokenSink& to) {
    QuoteValue(NumberedIdent{"arg", k}).write_to(to);
  };
  const auto type = [&inputs](size_t k, TokenSink& to) {
    QuoteValue(*inputs[k + 1].ty).write_to(to);
  };
  const auto position = [](size_t k, TokenSink& to) { QuoteValue(UsizeLiteral{k}).write_to(to); };
  const auto cfg = [&cfgs](size_t k, TokenSink& to) { QuoteValue(*cfgs[k]).write_to(to); };
  const auto also = [&positions](size_t k, TokenSink& to) {
    QuoteValue(UsizeLiteral{positions[k + 1]}).write_to(to);
  };
  kArm.expand(out, {{"Cfg", lazy_list(cfgs.size(), cfg)},
                    {"Index", UsizeLiteral{positions[0]}},
                    {"Also", lazy_list(positions.size() - 1, also)},
                    {"Count", UsizeLiteral{count}},
                    {"Method", method.sig.ident},
                    {"Arg", lazy_list(count, arg)},
                    {"ArgType", lazy_list(count, type)},
                    {"K", lazy_list(count, position)}});
}

// A receiver after the first parameter has no argument to come from.
std::vector<Error> misplaced_receivers(const std::vector<const ast::ImplItemFn*>& methods) {
  // Collects every misplaced receiver instead of stopping at the first, in method order and then
  // parameter order.
  std::vector<Error> errors;
  for (const ast::ImplItemFn* method : methods) {
    const std::span<const ast::FnArg> inputs = method->sig.inputs;
    for (size_t k = 1; k < inputs.size(); ++k) {
      if (inputs[k].is_receiver) {
        errors.push_back(Error::at(ast::span_of(inputs[k]), "invalid argument type"));
      }
    }
  }
  return errors;
}

}  // namespace

void derive_contract_function_set(const ast::Type& self_ty,
                                  const std::vector<const ast::ImplItemFn*>& methods,
                                  TokenSink& out) {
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
  const std::vector<Error> errors = misplaced_receivers(methods);
  if (!errors.empty()) return render_errors(errors, out);
  const auto name = [&methods](size_t i, TokenSink& to) {
    const std::string text = methods[i]->sig.ident.display_text();
    QuoteValue(StringLiteral{text}).write_to(to);
  };
  std::vector<CfgList> cfgs;
  cfgs.reserve(methods.size());
  for (const ast::ImplItemFn* method : methods)
    cfgs.push_back(cfg_attributes(*method));
  const SharedNames shared(methods, cfgs);
  const auto arm = [&](size_t i, TokenSink& to) {
    const std::span<const size_t> positions = shared.shared_positions(*methods[i]);
    write_method_arm(*methods[i], positions.empty() ? std::span(&i, 1) : positions, cfgs[i], to);
  };
  write_sized(out, [&](TokenSink& to) {
    kImpl.expand(to, {{"Type", self_ty},
                      {"Name", lazy_list(methods.size(), name)},
                      {"Arm", lazy_list(methods.size(), arm)}});
  });
}

}  // namespace velmora
