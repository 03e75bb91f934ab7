//! The core's output buffer back into a compiler token stream.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

use crate::buffer::{
    malformed, text_at, u32_at, DELIMITER_BRACE, DELIMITER_BRACKET, DELIMITER_NONE,
    DELIMITER_PARENTHESIS, FLAG_JOINT, FLAG_RAW, FLAG_RESPANNED, TAG_GROUP_CLOSE, TAG_GROUP_OPEN,
    TAG_IDENT, TAG_INPUT_GROUP, TAG_INPUT_TOKEN, TAG_LITERAL, TAG_PUNCT, TAG_SOURCE_TEXT,
    TAG_TEXT_RUN,
};
use crate::encode::InputTable;

/// The contents of a group being read (or of the whole result): trees one
/// by one, and the streams that text runs give, spliced in between.
struct Level {
    delimiter: Delimiter,
    span: Span,
    trees: Vec<TokenTree>,
    streams: Vec<TokenStream>,
}

impl Level {
    fn new() -> Level {
        Level {
            delimiter: Delimiter::None,
            span: Span::call_site(),
            trees: Vec::new(),
            streams: Vec::new(),
        }
    }

    fn push_stream(&mut self, stream: TokenStream) {
        self.flush_trees();
        self.streams.push(stream);
    }

    fn flush_trees(&mut self) {
        match self.trees.len() {
            0 => {}
            1 => {
                let tree = self.trees.pop().unwrap();
                self.streams.push(TokenStream::from(tree));
            }
            _ => {
                let trees: TokenStream = self.trees.drain(..).collect();
                self.streams.push(trees);
            }
        }
    }

    /// The level's contents, leaving it empty for the next group at its
    /// depth.
    fn take(&mut self) -> TokenStream {
        if self.streams.is_empty() {
            return self.trees.drain(..).collect();
        }
        self.flush_trees();
        if self.streams.len() == 1 {
            return self.streams.pop().unwrap();
        }
        self.streams.drain(..).collect()
    }
}

fn delimiter(code: u8) -> Delimiter {
    match code {
        DELIMITER_PARENTHESIS => Delimiter::Parenthesis,
        DELIMITER_BRACE => Delimiter::Brace,
        DELIMITER_BRACKET => Delimiter::Bracket,
        DELIMITER_NONE => Delimiter::None,
        _ => malformed("unknown delimiter"),
    }
}

fn span(table: &InputTable, bytes: &[u8], at: usize) -> Span {
    match table.span(u32_at(bytes, at)) {
        Some(span) => span,
        None => malformed("a span handle that the input never had"),
    }
}

/// The contents of each run of the source text record, in order: the
/// compiler parses the whole text at once.
fn text_runs(text: &str) -> std::vec::IntoIter<TokenStream> {
    let parsed: TokenStream = match text.parse() {
        Ok(parsed) => parsed,
        Err(_) => malformed("the source text does not parse"),
    };
    let mut runs = Vec::new();
    for tree in parsed {
        match tree {
            TokenTree::Group(group) => runs.push(group.stream()),
            _ => malformed("the source text is not a sequence of groups"),
        }
    }
    runs.into_iter()
}

/// Rebuilds the stream. Groups are read on an explicit stack of levels,
/// whatever their depth, each level kept for the next group at its depth.
/// The compiler takes one span for a new group: its whole span.
pub fn decode(bytes: &[u8], table: &InputTable) -> TokenStream {
    let mut pos = 0;
    let mut runs = Vec::new().into_iter();
    if !bytes.is_empty() && bytes[0] == TAG_SOURCE_TEXT {
        let len = u32_at(bytes, 2) as usize;
        runs = text_runs(text_at(bytes, 6, len));
        pos = 6 + len;
    }
    let mut levels = vec![Level::new()];
    let mut depth = 0;
    while pos < bytes.len() {
        if bytes.len() - pos < 2 {
            malformed("a record runs past the end of the buffer");
        }
        let tag = bytes[pos];
        let flags = bytes[pos + 1];
        let tree = match tag {
            TAG_IDENT => {
                let len = u32_at(bytes, pos + 6) as usize;
                let name = text_at(bytes, pos + 10, len);
                let span = span(table, bytes, pos + 2);
                pos += 10 + len;
                TokenTree::Ident(if flags & FLAG_RAW != 0 {
                    Ident::new_raw(name, span)
                } else {
                    Ident::new(name, span)
                })
            }
            TAG_PUNCT => {
                if bytes.len() - pos < 7 {
                    malformed("a record runs past the end of the buffer");
                }
                let spacing = if flags & FLAG_JOINT != 0 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(bytes[pos + 6] as char, spacing);
                punct.set_span(span(table, bytes, pos + 2));
                pos += 7;
                TokenTree::Punct(punct)
            }
            TAG_LITERAL => {
                let len = u32_at(bytes, pos + 6) as usize;
                let text = text_at(bytes, pos + 10, len);
                let mut literal: Literal = text
                    .parse()
                    .unwrap_or_else(|_| panic!("the compiler refuses the literal `{}`", text));
                literal.set_span(span(table, bytes, pos + 2));
                pos += 10 + len;
                TokenTree::Literal(literal)
            }
            TAG_GROUP_OPEN => {
                let span = span(table, bytes, pos + 10);
                pos += 14;
                depth += 1;
                if depth == levels.len() {
                    levels.push(Level::new());
                }
                levels[depth].delimiter = delimiter(flags);
                levels[depth].span = span;
                continue;
            }
            TAG_GROUP_CLOSE => {
                if depth == 0 {
                    malformed("a group close without an open group");
                }
                let level = &mut levels[depth];
                let mut group = Group::new(level.delimiter, level.take());
                group.set_span(level.span);
                pos += 2;
                depth -= 1;
                TokenTree::Group(group)
            }
            TAG_INPUT_GROUP | TAG_INPUT_TOKEN => {
                let tree = table.tree(u32_at(bytes, pos + 2));
                pos += 6;
                match (tag, tree) {
                    (TAG_INPUT_GROUP, Some(TokenTree::Group(group))) => {
                        let mut group = group.clone();
                        if flags & FLAG_RESPANNED != 0 {
                            let whole = group.span();
                            group.set_span(whole);
                        }
                        TokenTree::Group(group)
                    }
                    (TAG_INPUT_TOKEN, Some(TokenTree::Group(_))) | (_, None) => {
                        malformed("an input tree that the input never had")
                    }
                    (TAG_INPUT_TOKEN, Some(token)) => token.clone(),
                    _ => malformed("an input group that the input never had"),
                }
            }
            TAG_TEXT_RUN => {
                pos += 2;
                match runs.next() {
                    Some(run) => levels[depth].push_stream(run),
                    None => malformed("a text run without text"),
                }
                continue;
            }
            _ => malformed("unknown record tag"),
        };
        levels[depth].trees.push(tree);
    }
    if depth != 0 {
        malformed("a group left open");
    }
    levels[0].take()
}
