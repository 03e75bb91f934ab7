#include "quote/quote.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "lex/lexer.h"
#include "tokens/ident.h"
#include "tokens/literal.h"

namespace velmora {

namespace {

// A compiled template is a flat list of operations; expansion runs through it
// without looking at any text or name.
enum class OpKind : uint8_t {
  Fixed,   // copy fixed[first, first + count): whole trees of template tokens
  Open,    // open a group of `delimiter` whose contents hold placeholders
  Close,   // close the innermost group opened by `Open`
  Slot,    // interpolate the value of slot `first`
  Repeat,  // repeat the ops up to `body_end`, drawing on repetition_slots[first, first + count)
};

struct Op {
  OpKind kind;
  Delimiter delimiter = Delimiter::None;
  bool separated = false;  // Repeat: the separator is fixed[separator]
  uint32_t separator = 0;
  uint32_t first = 0;
  uint32_t count = 0;
  uint32_t body_end = 0;
};

// Groups with placeholders inside are opened and closed at expansion time;
// templates are written by hand and never nest that deep.
constexpr size_t kMaxDynamicDepth = 32;

// The slots of one template; a binding is looked up among them by name.
constexpr size_t kMaxSlots = 16;

constexpr size_t kNoIteration = std::numeric_limits<size_t>::max();

[[noreturn]] void template_bug(const std::string& what) {
  throw std::logic_error("quote template: " + what);
}

bool is_operator_pair(char first, char second) {
  return (first == ':' && second == ':') || (first == '=' && second == '=') ||
         (first == '=' && second == '>') || (first == '-' && second == '>');
}

// Gives every token the call-site span and the emitted spacing, whatever the
// template text says.
void to_emitted_form(TokenStream& tokens) {
  for (size_t i = 0; i < tokens.size(); ++i)
    tokens[i].move_to_call_site();
  set_emitted_spacing(tokens);
}

bool starts_placeholder(const TokenStream& tokens, size_t i) {
  if (!tokens[i].is_punct('#') || i + 1 >= tokens.size()) return false;
  const Token& next = tokens[i + 1];
  return next.is_ident() || next.is_group_open(Delimiter::Parenthesis);
}

class Compiler {
 public:
  explicit Compiler(std::string_view source) {
    SpanTable spans;
    Result<TokenStream> lexed = lex(source, spans);
    if (!lexed.ok()) template_bug("does not lex: " + lexed.error().messages().front().text);
    tokens_ = std::move(lexed.value());
    to_emitted_form(tokens_);
    count_placeholders();
  }

  void compile(TokenStream& fixed, std::vector<Op>& ops, std::vector<uint32_t>& repetition_slots,
               std::vector<std::string>& slot_names) {
    fixed_ = &fixed;
    ops_ = &ops;
    repetition_slots_ = &repetition_slots;
    slot_names_ = &slot_names;
    size_t i = 0;
    while (i < tokens_.size())
      i = compile_at(i);
  }

 private:
  // An open group of the template whose close is still to come: one with
  // placeholders inside, or the parentheses of a repetition.
  struct Frame {
    bool repetition;
    size_t tokens_after_close;  // a repetition's `*`, with the separator before it
  };

  // placeholders_before_[i]: how many placeholders start before token i, so
  // that a group's contents can be asked whether they hold any.
  void count_placeholders() {
    placeholders_before_.assign(tokens_.size() + 1, 0);
    for (size_t i = 0; i < tokens_.size(); ++i) {
      placeholders_before_[i + 1] = placeholders_before_[i] + starts_placeholder(tokens_, i);
    }
  }

  bool holds_placeholder(size_t open) const {
    const size_t end = open + tokens_[open].tree_size();
    return placeholders_before_[end] != placeholders_before_[open];
  }

  // Compiles what starts at token i; returns the index of the next token.
  size_t compile_at(size_t i) {
    const Token& token = tokens_[i];
    if (token.is_group_close()) return close_frame(i);
    if (starts_placeholder(tokens_, i)) {
      return tokens_[i + 1].is_ident() ? compile_slot(i) : open_repetition(i);
    }
    if (token.is_group_open() && holds_placeholder(i)) return open_group(i);
    push_fixed(i, i + token.tree_size());
    return i + token.tree_size();
  }

  size_t open_group(size_t open) {
    if (++dynamic_depth_ > kMaxDynamicDepth) template_bug("groups with placeholders nest too deep");
    ops_->push_back(Op{.kind = OpKind::Open, .delimiter = tokens_[open].delimiter()});
    frames_.push_back(Frame{false, 0});
    return open + 1;
  }

  size_t compile_slot(size_t hash) {
    const uint32_t slot = slot_index(tokens_[hash + 1]);
    ops_->push_back(Op{.kind = OpKind::Slot, .first = slot});
    if (in_repetition_) note_repetition_slot(slot);
    return hash + 2;
  }

  // Slots are numbered in the order in which their names first appear.
  uint32_t slot_index(const Token& name) {
    if (name.raw()) template_bug("`#" + name.display_text() + "`: a raw identifier names no slot");
    std::vector<std::string>& names = *slot_names_;
    for (size_t s = 0; s < names.size(); ++s) {
      if (names[s] == name.text()) return static_cast<uint32_t>(s);
    }
    if (names.size() == kMaxSlots)
      template_bug("more than " + std::to_string(kMaxSlots) + " slots");
    names.emplace_back(name.text());
    return static_cast<uint32_t>(names.size() - 1);
  }

  void note_repetition_slot(uint32_t slot) {
    std::vector<uint32_t>& named = *repetition_slots_;
    for (size_t s = repetition_first_slot_; s < named.size(); ++s) {
      if (named[s] == slot) return;
    }
    named.push_back(slot);
  }

  // `#( ... )*` or `#( ... ) sep *`.
  size_t open_repetition(size_t hash) {
    if (in_repetition_) template_bug("nested repetitions are not supported");
    const size_t after = hash + 1 + tokens_[hash + 1].tree_size();
    Op repeat{.kind = OpKind::Repeat};
    if (!is_star(after)) {
      if (after >= tokens_.size() || !tokens_[after].is_punct() || !is_star(after + 1)) {
        template_bug("`#( ... )` must be followed by `*` or by one separator and `*`");
      }
      repeat.separated = true;
      repeat.separator = static_cast<uint32_t>(fixed_->size());
      fixed_->append_range(tokens_, after, after + 1);
    }
    repetition_first_slot_ = repetition_slots_->size();
    repetition_op_ = ops_->size();
    ops_->push_back(repeat);
    in_repetition_ = true;
    frames_.push_back(Frame{true, repeat.separated ? 2u : 1u});
    return hash + 2;
  }

  bool is_star(size_t i) const { return i < tokens_.size() && tokens_[i].is_punct('*'); }

  size_t close_frame(size_t close) {
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (frame.repetition) {
      close_repetition();
    } else {
      --dynamic_depth_;
      ops_->push_back(Op{.kind = OpKind::Close});
    }
    return close + 1 + frame.tokens_after_close;
  }

  void close_repetition() {
    Op& op = (*ops_)[repetition_op_];
    op.first = static_cast<uint32_t>(repetition_first_slot_);
    op.count = static_cast<uint32_t>(repetition_slots_->size() - repetition_first_slot_);
    op.body_end = static_cast<uint32_t>(ops_->size());
    if (op.count == 0) template_bug("a repetition names no slot");
    in_repetition_ = false;
    first_mergeable_op_ = ops_->size();
  }

  void push_fixed(size_t begin, size_t end) {
    const auto at = static_cast<uint32_t>(fixed_->size());
    const auto count = static_cast<uint32_t>(end - begin);
    fixed_->append_range(tokens_, begin, end);
    if (ops_->size() > first_mergeable_op_ && ops_->back().kind == OpKind::Fixed) {
      ops_->back().count += count;
    } else {
      ops_->push_back(Op{.kind = OpKind::Fixed, .first = at, .count = count});
    }
  }

  TokenStream tokens_;
  std::vector<uint32_t> placeholders_before_;
  std::vector<Frame> frames_;
  size_t dynamic_depth_ = 0;
  bool in_repetition_ = false;
  // A fixed run never reaches back into a repetition body that has closed.
  size_t first_mergeable_op_ = 0;
  size_t repetition_op_ = 0;
  size_t repetition_first_slot_ = 0;
  TokenStream* fixed_ = nullptr;
  std::vector<Op>* ops_ = nullptr;
  std::vector<uint32_t>* repetition_slots_ = nullptr;
  std::vector<std::string>* slot_names_ = nullptr;
};

// Writes a made literal or identifier, one token, unless the sink needs no
// texts: then it is spared the making and given a stand-in.
template <typename Make>
void write_made_token(TokenSink& out, Make make) {
  static const Token kStandIn;
  if (!out.needs_texts()) return out.write(kStandIn);
  make(out);
}

}  // namespace

// The values of one expansion by slot number, each slot bound exactly once.
using SlotValues = std::array<const QuoteValue*, kMaxSlots>;

struct Template::Program {
  TokenStream fixed;
  std::vector<Op> ops;
  std::vector<uint32_t> repetition_slots;
  std::vector<std::string> slot_names;
  // Per slot, the string literal that last named it at its own position.
  // Literals never change, so an address seen before is the same name; the
  // hint is shared by all threads and only ever compared. It is read and
  // written with the compiler's atomic builtins, as the arena counts are.
  mutable std::array<const char*, kMaxSlots> last_match{};

  // Each binding takes a slot of its own, so all are bound once there are as
  // many bindings as slots.
  SlotValues bind(std::span<const Binding> bindings) const {
    SlotValues values{};
    for (size_t b = 0; b < bindings.size(); ++b) {
      const std::string_view name = bindings[b].name.text();
      const QuoteValue*& value = values[slot_named(name, b)];
      if (value != nullptr) template_bug("`" + std::string(name) + "` is bound twice");
      value = &bindings[b].value;
    }
    if (bindings.size() != slot_names.size()) {
      const auto unbound = std::find(values.begin(), values.end(), nullptr) - values.begin();
      template_bug("`#" + slot_names[unbound] + "` is not bound");
    }
    return values;
  }

  // Calls mostly bind in the order in which the slots first appear, so the
  // binding's own position is tried first, and by the address of the literal
  // that last matched it before its text.
  size_t slot_named(std::string_view name, size_t position) const {
    if (position < slot_names.size()) {
      if (__atomic_load_n(&last_match[position], __ATOMIC_RELAXED) == name.data() &&
          slot_names[position].size() == name.size()) {
        return position;
      }
      if (slot_names[position] == name) {
        __atomic_store_n(&last_match[position], name.data(), __ATOMIC_RELAXED);
        return position;
      }
    }
    for (size_t s = 0; s < slot_names.size(); ++s) {
      if (slot_names[s] == name) return s;
    }
    std::string slots;
    for (const std::string& slot : slot_names)
      slots += " #" + slot;
    template_bug("`" + std::string(name) + "` is bound, but the slots are" +
                 (slots.empty() ? " none" : slots));
  }

  // Refuses a repetition given no list and a list outside a repetition,
  // before anything is written.
  void check_lists(const SlotValues& values) const {
    size_t i = 0;
    while (i < ops.size()) {
      const Op& op = ops[i];
      if (op.kind == OpKind::Repeat) {
        iteration_count(op, values);
        i = op.body_end;
        continue;
      }
      if (op.kind == OpKind::Slot && values[op.first]->is_list()) {
        template_bug("a list is interpolated outside a repetition");
      }
      ++i;
    }
  }

  void emit(TokenSink& out, const SlotValues& values) const {
    check_lists(values);
    size_t i = 0;
    while (i < ops.size()) {
      const Op& op = ops[i];
      if (op.kind == OpKind::Repeat) {
        repeat(op, i + 1, values, out);
        i = op.body_end;
      } else {
        step(op, values, kNoIteration, out);
        ++i;
      }
    }
  }

  void repeat(const Op& op, size_t body, const SlotValues& values, TokenSink& out) const {
    const size_t iterations = iteration_count(op, values);
    for (size_t n = 0; n < iterations; ++n) {
      if (n > 0 && op.separated) out.write(fixed_run(op.separator, 1), fixed);
      for (size_t i = body; i < op.body_end; ++i)
        step(ops[i], values, n, out);
    }
  }

  // The shortest list that the repetition names decides; other values repeat.
  size_t iteration_count(const Op& op, const SlotValues& values) const {
    size_t iterations = kNoIteration;
    for (size_t s = op.first; s < op.first + op.count; ++s) {
      const QuoteValue& value = *values[repetition_slots[s]];
      if (value.is_list()) iterations = std::min(iterations, value.list_size());
    }
    if (iterations == kNoIteration) template_bug("a repetition is given no list to walk");
    return iterations;
  }

  std::span<const Token> fixed_run(size_t first, size_t count) const {
    return std::span<const Token>(fixed.tokens()).subspan(first, count);
  }

  void step(const Op& op, const SlotValues& values, size_t iteration, TokenSink& out) const {
    const Span call_site = Span::call_site();
    switch (op.kind) {
      case OpKind::Fixed:
        out.write(fixed_run(op.first, op.count), fixed);
        break;
      case OpKind::Open:
        out.open_group(op.delimiter, call_site, call_site, call_site);
        break;
      case OpKind::Close:
        out.close_group();
        break;
      case OpKind::Slot: {
        const QuoteValue& value = *values[op.first];
        if (value.is_list()) {
          value.element(iteration).write_to(out);
        } else {
          value.write_to(out);
        }
        break;
      }
      case OpKind::Repeat:
        break;  // never nested: the compiler refuses it
    }
  }
};

QuoteValue::QuoteValue(const Token& token) : kind_(Kind::Token), token_(&token) {
  if (token.is_group_open() || token.is_group_close()) {
    template_bug("a group's delimiter is bound as a token");
  }
}

size_t QuoteValue::list_size() const {
  switch (kind_) {
    case Kind::Fragments:
      return fragments_.size();
    case Kind::Lazy:
      return lazy_.count;
    case Kind::Values:
      return values_.size();
    default:
      template_bug("a value that is no list is walked as one");
  }
}

QuoteValue QuoteValue::element(size_t i) const {
  switch (kind_) {
    case Kind::Fragments:
      return QuoteValue(fragments_[i]);
    case Kind::Lazy:
      return QuoteValue(LazyElement{lazy_.write, lazy_.call, i});
    case Kind::Values:
      if (values_[i].is_list()) template_bug("a list is an element of a list");
      return values_[i];
    default:
      template_bug("a value that is no list is walked as one");
  }
}

void QuoteValue::write_to(TokenSink& out) const {
  switch (kind_) {
    case Kind::Fragment:
      return out.write(*fragment_);
    case Kind::Token:
      return out.write(*token_);
    case Kind::Unsuffixed:
      return write_made_token(
          out, [this](TokenSink& made) { append_unsuffixed_integer(made, unsuffixed_.value); });
    case Kind::Usize:
      return write_made_token(
          out, [this](TokenSink& made) { append_usize_integer(made, usize_.value); });
    case Kind::String:
      return write_made_token(
          out, [this](TokenSink& made) { append_string_literal(made, string_.text); });
    case Kind::Ident:
      return write_made_token(out, [this](TokenSink& made) {
        append_formatted_ident(made, ident_.prefix, ident_.number);
      });
    case Kind::Node:
      return node_.emit(node_.node, out);
    case Kind::LazyElement:
      return lazy_element_.call(lazy_element_.write, lazy_element_.index, out);
    case Kind::Fragments:
    case Kind::Values:
    case Kind::Lazy:
      template_bug("a list is appended as one value");
  }
}

Template::Template(std::string_view source) {
  Program program;
  Compiler(source).compile(program.fixed, program.ops, program.repetition_slots,
                           program.slot_names);
  program_ = new Program(std::move(program));
}

Template::~Template() {
  delete program_;
}

Template::Template(Template&& other) noexcept : program_(std::exchange(other.program_, nullptr)) {}

Template& Template::operator=(Template&& other) noexcept {
  std::swap(program_, other.program_);
  return *this;
}

void Template::expand(TokenSink& out, std::initializer_list<Binding> bindings) const {
  expand(out, std::span<const Binding>(bindings.begin(), bindings.size()));
}

void Template::expand(TokenSink& out, std::span<const Binding> bindings) const {
  program_->emit(out, program_->bind(bindings));
}

void set_emitted_spacing(TokenStream& tokens) {
  bool second_of_pair = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& token = tokens[i];
    if (!token.is_punct()) continue;
    const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
    bool joint = false;
    if (second_of_pair) {
      second_of_pair = false;
    } else if (token.punct() == '\'') {
      joint = next != nullptr && next->is_ident();
    } else if (token.spacing() == Spacing::Joint && next != nullptr && next->is_punct() &&
               is_operator_pair(token.punct(), next->punct())) {
      joint = second_of_pair = true;
    }
    token.set_spacing(joint ? Spacing::Joint : Spacing::Alone);
  }
}

TokenStream fixed_tokens(std::string_view source) {
  TokenStream out;
  StreamSink sink(out);
  Template(source).expand(sink, {});
  return out;
}

}  // namespace velmora
