#include "file_expansion.h"

#include <memory>
#include <string>

#include "item_scan.h"
#include "options.h"

namespace velmora::expand_tool {

namespace {

// A stretch of tokens still to be walked: a whole file, an expansion's output
// or a body of items (a module, a function, an impl or trait block).
struct Frame {
  std::unique_ptr<TokenStream> owned;  // set when the frame owns its stream
  const TokenStream* tokens = nullptr;
  size_t pos = 0;
  size_t end = 0;
  size_t module_group = no_index;  // a body of items: its group in `tokens`...
  size_t output_group = no_index;  // ...and the copy being filled in the output
  unsigned depth = 0;              // expansions that led to this stream
  CallSite call_site;              // what the call-site span stands for here
};

// Where an invocation is reported: the whole attribute for an attribute
// macro, the path in the list for a derive. An invocation that an expansion
// wrote itself has no position of its own and takes that of its origin.
CallSite invocation_site(const TokenStream& tokens, const MacroAttribute& attribute,
                         CallSite origin) {
  CallSite site;
  if (attribute.kind == MacroKind::DeriveContractType) {
    site = CallSite{tokens[attribute.entry_begin].span, tokens[attribute.entry_end - 1].span};
  } else {
    site = CallSite{tokens[attribute.begin].span, tokens[attribute.begin + 1].close_span()};
  }
  return site.start.is_call_site() ? origin : site;
}

class FileExpander {
 public:
  FileExpander(const MacroNames& names, const ExpansionOutput& output)
      : names_(names), output_(output) {}

  FileExpansion run(TokenStream file) {
    push_stream(std::move(file), 0, CallSite{});
    bool wanted = true;
    while (wanted && !frames_.empty()) {
      step();
      // Back at the file's own frame, a top-level item is complete.
      if (frames_.size() <= 1 && !output_tokens_.empty()) {
        wanted = output_(output_tokens_);
        output_tokens_.clear();
      }
    }
    return std::move(result_);
  }

 private:
  void push_stream(TokenStream tokens, unsigned depth, CallSite call_site) {
    Frame frame;
    frame.owned = std::make_unique<TokenStream>(std::move(tokens));
    frame.tokens = frame.owned.get();
    frame.end = frame.tokens->size();
    frame.depth = depth;
    frame.call_site = call_site;
    frames_.push_back(std::move(frame));
  }

  void step() {
    Frame& frame = frames_.back();
    if (frame.pos >= frame.end) {
      finish_frame();
      return;
    }
    // Pushing a frame moves `frame`; what the item needs is taken first. The
    // streams themselves live on the heap and stay put.
    const TokenStream& tokens = *frame.tokens;
    unsigned depth = frame.depth;
    CallSite call_site = frame.call_site;
    ItemExtent item = next_item(tokens, frame.pos, frame.end);
    frame.pos = item.end;
    if (std::optional<MacroAttribute> attribute = first_macro_attribute(tokens, item, names_)) {
      if (depth == 0) ++result_.macro_items;
      expand_item(tokens, item, *attribute, depth, invocation_site(tokens, *attribute, call_site));
    } else if (size_t body = nested_items_body(tokens, item); body != no_index) {
      enter_body(tokens, item, body, depth, call_site);
    } else {
      output_tokens_.append_range(tokens, item.begin, item.end);
    }
  }

  void finish_frame() {
    const Frame& frame = frames_.back();
    if (frame.output_group != no_index) {
      const Token& group = (*frame.tokens)[frame.module_group];
      output_tokens_.close_group(frame.output_group, group.close_span(), group.whole_span());
    }
    frames_.pop_back();
  }

  void enter_body(const TokenStream& tokens, const ItemExtent& item, size_t body, unsigned depth,
                  CallSite call_site) {
    output_tokens_.append_range(tokens, item.begin, body);
    Frame frame;
    frame.tokens = &tokens;
    frame.pos = body + 1;
    frame.end = body + 1 + tokens[body].inner_size();
    frame.module_group = body;
    frame.output_group = output_tokens_.open_group(Delimiter::Brace, tokens[body].span);
    frame.depth = depth;
    frame.call_site = call_site;
    frames_.push_back(std::move(frame));
  }

  void expand_item(const TokenStream& tokens, const ItemExtent& item,
                   const MacroAttribute& attribute, unsigned depth, CallSite site) {
    if (depth >= expansion_depth_limit) {
      result_.diagnostics.push_back(Diagnostic{"recursion limit reached while expanding `" +
                                                   std::string(macro_display_name(attribute.kind)) +
                                                   "`",
                                               "", site.start, site.end});
      output_tokens_.append_range(tokens, item.begin, item.end);
      return;
    }
    if (attribute.kind == MacroKind::DeriveContractType) {
      // The compiler keeps the item and puts the derive's output after it.
      TokenStream kept = item_without_derive_entry(tokens, item, attribute);
      std::optional<TokenStream> generated =
          expand_invocation(attribute.kind, TokenStream(), kept.clone(), site, result_.diagnostics);
      if (generated) kept.append(std::move(*generated));
      push_stream(std::move(kept), depth + 1, site);
      return;
    }
    std::optional<TokenStream> replacement = expand_invocation(
        attribute.kind, attribute_arguments(tokens, attribute),
        item_without_attribute(tokens, item, attribute), site, result_.diagnostics);
    if (replacement) push_stream(std::move(*replacement), depth + 1, site);
  }

  const MacroNames& names_;
  const ExpansionOutput& output_;
  std::vector<Frame> frames_;
  TokenStream output_tokens_;  // the top-level item being made
  FileExpansion result_;
};

}  // namespace

FileExpansion expand_file(TokenStream file, const MacroNames& names,
                          const ExpansionOutput& output) {
  return FileExpander(names, output).run(std::move(file));
}

std::optional<TokenStream> expand_invocation(MacroKind kind, TokenStream attr, TokenStream item,
                                             CallSite call_site,
                                             std::vector<Diagnostic>& diagnostics) {
  Expansion expansion = expand(kind, std::move(attr), std::move(item));
  if (expansion.failed) {
    diagnostics.push_back(expansion_failure(kind, expansion.failure_message, call_site));
    return std::nullopt;
  }
  collect_error_reports(expansion.tokens, call_site, diagnostics);
  return std::move(expansion.tokens);
}

}  // namespace velmora::expand_tool
