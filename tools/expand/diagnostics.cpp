/*
 * Turns the error reports in an expansion's tokens into diagnostics and renders them as text in
 * rustc's layout. Collecting settles where each error is placed, substituting the call site where
 * a report has no position of its own; rendering later looks those spans up in the span table to
 * quote the source line. Both append to a caller's vector or string, so results from several
 * expansions can accumulate.
 */
#include "diagnostics.h"

#include <algorithm>
#include <cstdint>

#include "lex/literal_check.h"
#include "tokens/error.h"

namespace velmora::expand_tool {

namespace {

// The source line around byte `offset`, without its line break.
std::string_view line_at(std::string_view source, size_t offset) {
  offset = std::min(offset, source.size());
  // The search starts before `offset` so that a line break at `offset` itself ends the line rather
  // than starting it: in "ab\ncd", offset 2 gives "ab" and offset 3 gives "cd". Offset 0 has
  // nothing before it, so `begin` is forced to 0.
  size_t begin = source.rfind('\n', offset == 0 ? 0 : offset - 1);
  begin = (begin == std::string_view::npos || offset == 0) ? 0 : begin + 1;
  size_t end = source.find('\n', offset);
  if (end == std::string_view::npos) end = source.size();
  std::string_view line = source.substr(begin, end - begin);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Display columns taken by the characters of `text`: rustc widens a tab to four.
size_t display_width(std::string_view text) {
  size_t width = 0;
  for (char c : text) {
    if (c == '\t') {
      // Must match the four spaces written by expand_tabs, or the carets drift from the text above
      // them.
      width += 4;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      // UTF-8 continuation bytes are skipped, so a two-byte character counts as one column.
      ++width;
    }
  }
  return width;
}

std::string expand_tabs(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (c == '\t') {
      out += "    ";
    } else {
      out += c;
    }
  }
  return out;
}

// Appends the position, the source line and the carets; returns the gutter
// (the width of the line number) that the lines after it line up with.
std::string render_snippet(const SourceRange& start, const SourceRange& end,
                           std::string_view source, std::string_view file_name, std::string& out) {
  std::string line_number = std::to_string(start.start.line);
  std::string gutter(line_number.size(), ' ');
  std::string_view line = line_at(source, start.start.offset);
  // `line` is a view into `source`, so the pointer difference is its byte offset there.
  size_t line_offset = static_cast<size_t>(line.data() - source.data());
  // The start can lie beyond the line's text, for example on a stripped '\r'; the limit also keeps
  // the bounds of the clamp below in order.
  size_t caret_from = std::min<size_t>(start.start.offset - line_offset, line.size());
  bool same_line = end.end.line == start.start.line && end.end.offset > start.start.offset;
  // A span that ends on a later line is underlined to the end of its first line.
  size_t caret_to = same_line ? end.end.offset - line_offset : line.size();
  caret_to = std::clamp(caret_to, caret_from, line.size());
  size_t caret_count =
      std::max<size_t>(1, display_width(line.substr(caret_from, caret_to - caret_from)));

  out += gutter + "--> " + std::string(file_name) + ":" + line_number + ":" +
         std::to_string(start.start.column + 1) + "\n";
  out += gutter + " |\n";
  out += line_number + " | " + expand_tabs(line) + "\n";
  out += gutter + " | " + std::string(display_width(line.substr(0, caret_from)), ' ') +
         std::string(caret_count, '^') + "\n";
  return gutter;
}

}  // namespace

void collect_error_reports(const TokenStream& expansion, CallSite call_site,
                           std::vector<Diagnostic>& into) {
  for (size_t i = 0; i < expansion.size();) {
    const std::optional<RenderedReport> report = report_at(expansion, i);
    if (!report) {
      // Steps over a whole group at once, so reports nested inside one are not collected.
      i += expansion[i].tree_size();
      continue;
    }
    Diagnostic diagnostic;
    diagnostic.message = string_literal_value(report->message->text());
    diagnostic.start = report->start;
    // An end without its own position collapses onto the start; if the start has none either, both
    // are then replaced by the call site.
    diagnostic.end = report->end.is_call_site() ? diagnostic.start : report->end;
    if (diagnostic.start.is_call_site()) {
      diagnostic.start = call_site.start;
      diagnostic.end = call_site.end;
    }
    into.push_back(std::move(diagnostic));
    i += report->size;
  }
}

Diagnostic expansion_failure(MacroKind kind, std::string_view message, CallSite call_site) {
  Diagnostic diagnostic;
  diagnostic.message = kind == MacroKind::DeriveContractType ? "proc-macro derive panicked"
                                                             : "custom attribute panicked";
  if (!message.empty()) diagnostic.help = "message: " + std::string(message);
  diagnostic.start = call_site.start;
  diagnostic.end = call_site.end;
  return diagnostic;
}

void render_diagnostic(const Diagnostic& diagnostic, const SpanTable& spans,
                       std::string_view file_name, std::string_view source, std::string& out) {
  out += "error: " + diagnostic.message + "\n";
  std::string gutter;
  if (spans.has(diagnostic.start)) {
    const SourceRange& start = spans.range(diagnostic.start);
    const SourceRange& end = spans.has(diagnostic.end) ? spans.range(diagnostic.end) : start;
    gutter = render_snippet(start, end, source, file_name, out);
  } else {
    out += " --> " + std::string(file_name) + "\n";
  }
  if (!diagnostic.help.empty()) out += gutter + " = help: " + diagnostic.help + "\n";
  out += '\n';
}

std::string string_literal_value(std::string_view literal) {
  // The qualifier matters: unqualified, the name would find this function and recurse.
  return lexing::string_literal_value(literal).value_or(std::string(literal));
}

}  // namespace velmora::expand_tool
