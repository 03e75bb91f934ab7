// A struct travels as a host map keyed by its field names. All four items walk
// one field list, so the key at position i of `KEYS`, the value at `vals[i]`
// and the i-th comparison always belong to the same field.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "derive_type/derive_type.h"
#include "derive_type/from_val.h"
#include "quote/quote.h"

namespace velmora {
namespace {

// The fields in the order in which they travel. Named fields go in the byte
// order of their names (raw ones with their "r#"), which fixes the map's key
// order whatever the declaration order; positional fields keep theirs.
// std::string compares bytes as unsigned, so a non-ASCII name sorts after
// every ASCII one. Only the order is held: each item's tokens for a field are
// made when its template reaches the field.
class FieldOrder {
 public:
  explicit FieldOrder(const ast::Fields& fields) : fields_(fields.fields) {
    if (fields.style != ast::FieldsStyle::Named) return;
    order_.resize(fields_.size());
    for (size_t i = 0; i < order_.size(); ++i)
      order_[i] = static_cast<uint32_t>(i);
    std::stable_sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      return key_less(*fields_[a].ident, *fields_[b].ident);
    });
  }

  size_t size() const { return fields_.size(); }

  // How the generated code names field i: by its name in field access and in
  // the struct expression, or by its position, an integer literal that
  // serves in `a.0`, `Self { 0: ... }` and `val.0`, where an identifier made
  // of digits could not be made at all.
  QuoteValue member(size_t i) const {
    if (order_.empty()) return Unsuffixed{i};
    return *fields_[order_[i]].ident;
  }

  // The map key of field i.
  std::string key(size_t i) const {
    if (order_.empty()) return std::to_string(i);
    return fields_[order_[i]].ident->display_text();
  }

 private:
  // Names compare as they print; a raw name and a plain one alone need the
  // "r#" written out.
  static bool key_less(const Token& a, const Token& b) {
    if (a.raw() == b.raw()) return a.text() < b.text();
    return a.display_text() < b.display_text();
  }

  std::span<const ast::Field> fields_;
  std::vector<uint32_t> order_;  // empty for positional fields
};

// What the items walk: element i of each list is made from field i.
struct FieldLists {
  size_t count;
  QuoteValue members;
  QuoteValue keys;
  QuoteValue indices;
};

void struct_compare(const Token& type, const FieldLists& fields, TokenSink& out) {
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
  kCompare.expand(out, {{"Type", type}, {"Member", fields.members}});
}

void from_map(const Token& type, const FieldLists& fields, TokenSink& out) {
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
  kFromMap.expand(out, {{"Type", type},
                        {"N", Unsuffixed{fields.count}},
                        {"Key", fields.keys},
                        {"Member", fields.members},
                        {"Index", fields.indices}});
}

void struct_into_val(const Token& type, const FieldLists& fields, TokenSink& out) {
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
  kIntoVal.expand(out, {{"Type", type},
                        {"N", Unsuffixed{fields.count}},
                        {"Key", fields.keys},
                        {"Member", fields.members}});
}

}  // namespace

void derive_type_struct(const Token& ident, const ast::Fields& fields, TokenSink& out) {
  const FieldOrder order(fields);
  const auto member = [&order](size_t i, TokenSink& to) { order.member(i).write_to(to); };
  const auto key = [&order](size_t i, TokenSink& to) {
    const std::string text = order.key(i);
    QuoteValue(StringLiteral{text}).write_to(to);
  };
  const auto index = [](size_t i, TokenSink& to) { QuoteValue(Unsuffixed{i}).write_to(to); };
  static const TokenStream kMapObject = fixed_tokens("MapObject");
  const FieldLists lists{order.size(), lazy_list(order.size(), member),
                         lazy_list(order.size(), key), lazy_list(order.size(), index)};
  write_sized(out, [&](TokenSink& to) {
    struct_compare(ident, lists, to);
    from_map(ident, lists, to);
    write_from_val(ident, kMapObject, to);
    struct_into_val(ident, lists, to);
  });
}

}  // namespace velmora
