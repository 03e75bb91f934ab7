/*
 * Cuts each surveyed item out of the file's tokens, runs the matching parser on the copy, and
 * either counts it or records a line saying why it was refused. One refusal doesn't stop the
 * check, since every item is parsed on its own.
 */
#include "item_check.h"

#include "item_survey.h"
#include "parse/parser.h"
#include "source_input.h"

namespace velmora::expand_tool {

namespace {

// The parser's message, and where it stopped when the error has a position.
std::string refusal_reason(const Error& error, const SpanTable& spans) {
  // Only the first message is used; columns are stored from 0 and shown from 1.
  const std::vector<ErrorMessage>& messages = error.messages();
  if (messages.empty()) return "refused without a message";
  std::string reason = messages.front().text;
  if (spans.has(messages.front().start)) {
    const SourcePosition& at = spans.range(messages.front().start).start;
    reason += " at " + std::to_string(at.line) + ":" + std::to_string(at.column + 1);
  }
  return reason;
}

// The parser's error for the item, or nothing when it parses.
std::optional<Error> parse_error(const TokenStream& item, SurveyedKind kind) {
  // Whatever isn't an impl block goes to the derive-input parser.
  if (kind == SurveyedKind::ImplBlock) {
    Result<ast::ItemImpl> parsed = parse_item_impl(item);
    if (!parsed.ok()) return std::move(parsed.error());
  } else {
    Result<ast::DeriveInput> parsed = parse_derive_input(item);
    if (!parsed.ok()) return std::move(parsed.error());
  }
  return std::nullopt;
}

}  // namespace

ItemCheck check_items(const TokenStream& tokens, const SpanTable& spans,
                      std::string_view file_name) {
  ItemCheck check;
  for (const SurveyedItem& found : survey_items(tokens)) {
    TokenStream item;
    item.append_range(tokens, found.begin, found.end);
    std::optional<Error> error = parse_error(item, found.kind);
    if (!error) {
      ++check.parsed;
      continue;
    }
    const Token& keyword = tokens[found.keyword];
    // The keyword's range is read without asking `has` first, so `tokens` must have been lexed
    // into this same `spans`.
    check.refusals.push_back(format_position(file_name, spans.range(keyword.span).start) + ": " +
                             std::string(keyword.text()) +
                             " refused: " + refusal_reason(*error, spans));
  }
  return check;
}

}  // namespace velmora::expand_tool
