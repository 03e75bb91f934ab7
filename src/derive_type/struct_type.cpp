// A struct travels as a host map keyed by its field names. All four items walk
// one field list, so the key at position i of `KEYS`, the value at `vals[i]`
// and the i-th comparison always belong to the same field.
#include <algorithm>
#include <string>
#include <utility>

#include "derive_type/derive_type.h"
#include "quote/quote.h"
#include "tokens/literal.h"

namespace velmora {
namespace {

// A field as the generated code names it: `member` in field access and in the
// struct expression, `key` in the map.
struct FieldName {
  QuoteValue member;
  std::string key;
};

FieldName named_field(const ast::Field& field) {
  return FieldName{*field.ident, field.ident->display_text()};
}

// A positional field is named by its position. An integer literal serves in
// `a.0`, `Self { 0: ... }` and `val.0`, where an identifier made of digits
// could not be made at all.
FieldName positional_field(size_t position) {
  return FieldName{Unsuffixed{position}, std::to_string(position)};
}

// Named fields go in the byte order of their names (raw ones with their
// "r#"), which fixes the map's key order whatever the declaration order;
// positional fields keep theirs. std::string compares bytes as unsigned, so
// a non-ASCII name sorts after every ASCII one.
std::vector<FieldName> field_names(const ast::Fields& fields) {
  std::vector<FieldName> names;
  names.reserve(fields.fields.size());
  for (size_t i = 0; i < fields.fields.size(); ++i) {
    names.push_back(fields.style == ast::FieldsStyle::Named ? named_field(fields.fields[i])
                                                            : positional_field(i));
  }
  if (fields.style == ast::FieldsStyle::Named) {
    std::stable_sort(names.begin(), names.end(),
                     [](const FieldName& a, const FieldName& b) { return a.key < b.key; });
  }
  return names;
}

// Three parallel lists, in the order in which the fields travel. The keys
// are made once, since two items list them.
struct FieldList {
  std::vector<QuoteValue> members;
  std::vector<TokenStream> keys;
  std::vector<QuoteValue> indices;
};

FieldList field_list(const ast::Fields& fields) {
  FieldList list;
  std::vector<FieldName> names = field_names(fields);
  for (size_t i = 0; i < names.size(); ++i) {
    list.members.push_back(names[i].member);
    append_string_literal(list.keys.emplace_back(), names[i].key);
    list.indices.push_back(Unsuffixed{i});
  }
  return list;
}

QuoteCall struct_compare(const Token& type, const FieldList& fields) {
  static const Template kCompare(R"(
    impl velmora_env_common::Compare<#Type> for crate::Host {
        type Error = crate::HostError;
        fn compare(&self, a: &#Type, b: &#Type) -> Result<core::cmp::Ordering, crate::HostError> {
            #(
                match self.compare(&a.#Member, &b.#Member)? {
                    core::cmp::Ordering::Equal => (),
                    unequal => return Ok(unequal)
                }
            )*
            Ok(core::cmp::Ordering::Equal)
        }
    }
  )");
  return {kCompare, {{"Type", type}, {"Member", fields.members}}};
}

QuoteCall from_map(const Token& type, const FieldList& fields) {
  static const Template kFromMap(R"(
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::MapObject> for #Type {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::MapObject) -> Result<Self, Self::Error> {
            use velmora_env_common::EnvBase;
            const KEYS: [&'static str; #N] = [#(#Key),*];
            let mut vals: [velmora_env_common::Val; #N] = [velmora_env_common::Val::VOID.to_val(); #N];
            env.map_unpack_to_slice(*val, &KEYS, &mut vals)?;
            Ok(Self { #(#Member: vals[#Index].try_into_val(env)?,)* })
        }
    }
  )");
  return {kFromMap,
          {{"Type", type},
           {"N", Unsuffixed{fields.members.size()}},
           {"Key", fields.keys},
           {"Member", fields.members},
           {"Index", fields.indices}}};
}

QuoteCall struct_from_val(const Token& type) {
  static const Template kFromVal(R"(
    impl velmora_env_common::TryFromVal<crate::Host, velmora_env_common::Val> for #Type {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &velmora_env_common::Val) -> Result<Self, Self::Error> {
            let obj: velmora_env_common::MapObject = val.try_into()?;
            obj.try_into_val(env)
        }
    }
  )");
  return {kFromVal, {{"Type", type}}};
}

QuoteCall struct_into_val(const Token& type, const FieldList& fields) {
  static const Template kIntoVal(R"(
    impl velmora_env_common::TryFromVal<crate::Host, #Type> for velmora_env_common::Val {
        type Error = crate::HostError;
        fn try_from_val(env: &crate::Host, val: &#Type) -> Result<Self, Self::Error> {
            use velmora_env_common::EnvBase;
            const KEYS: [&'static str; #N] = [#(#Key),*];
            let vals: [velmora_env_common::Val; #N] = [#(val.#Member.try_into_val(env)?),*];
            Ok(env.map_new_from_slices(&KEYS, &vals)?.into())
        }
    }
  )");
  return {kIntoVal,
          {{"Type", type},
           {"N", Unsuffixed{fields.members.size()}},
           {"Key", fields.keys},
           {"Member", fields.members}}};
}

}  // namespace

TokenStream derive_type_struct(const Token& ident, const ast::Fields& fields) {
  const FieldList list = field_list(fields);
  const QuoteCall items[] = {struct_compare(ident, list), from_map(ident, list),
                             struct_from_val(ident), struct_into_val(ident, list)};
  TokenStream out;
  expand_all(out, items);
  return out;
}

}  // namespace velmora
