//! The compiler's token streams into the core's buffers.

use proc_macro::{Delimiter, Group, Spacing, Span, TokenStream, TokenTree};

use crate::buffer::{
    Writer, DELIMITER_BRACE, DELIMITER_BRACKET, DELIMITER_NONE, DELIMITER_PARENTHESIS, FLAG_JOINT,
    FLAG_RAW, TAG_GROUP_CLOSE, TAG_GROUP_OPEN, TAG_IDENT, TAG_LITERAL, TAG_PUNCT,
};

/// The compiler's spans, groups, identifiers and literals behind the handles
/// of one expansion's input. Handle 0 is the call site; every other handle
/// indexes `spans`.
pub struct InputTable {
    spans: Vec<Span>,
    /// The input groups by the handle of their open span, in rising order.
    groups: Vec<(u32, Group)>,
    /// The input identifiers and literals by the handle of their span, in
    /// rising order. The core sends back by handle those that no macro could
    /// make (`$crate`, and what an IDE's server hands over while the user
    /// types: `0x`, `r#crate`), which only it can tell, as `abi/abi.h` says.
    tokens: Vec<(u32, TokenTree)>,
}

fn by_handle<T>(entries: &[(u32, T)], handle: u32) -> Option<&T> {
    let found = entries.binary_search_by_key(&handle, |(key, _)| *key);
    found.ok().map(|index| &entries[index].1)
}

impl InputTable {
    pub fn new() -> InputTable {
        InputTable {
            spans: vec![Span::call_site()],
            groups: Vec::new(),
            tokens: Vec::new(),
        }
    }

    fn add(&mut self, span: Span) -> u32 {
        let handle = u32::try_from(self.spans.len()).expect("more than 4 billion input spans");
        self.spans.push(span);
        handle
    }

    pub fn span(&self, handle: u32) -> Option<Span> {
        self.spans.get(handle as usize).copied()
    }

    pub fn group(&self, open_handle: u32) -> Option<&Group> {
        by_handle(&self.groups, open_handle)
    }

    pub fn token(&self, handle: u32) -> Option<&TokenTree> {
        by_handle(&self.tokens, handle)
    }
}

fn delimiter_code(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => DELIMITER_PARENTHESIS,
        Delimiter::Brace => DELIMITER_BRACE,
        Delimiter::Bracket => DELIMITER_BRACKET,
        Delimiter::None => DELIMITER_NONE,
    }
}

/// Encodes `stream`, giving each span a fresh handle in `table`. Nested
/// groups are walked with an explicit stack, whatever their depth.
pub fn encode(stream: TokenStream, table: &mut InputTable) -> Vec<u8> {
    let mut out = Writer::new();
    let mut stack = vec![stream.into_iter()];
    while let Some(trees) = stack.last_mut() {
        let tree = match trees.next() {
            Some(tree) => tree,
            None => {
                stack.pop();
                if !stack.is_empty() {
                    out.header(TAG_GROUP_CLOSE, 0);
                }
                continue;
            }
        };
        match tree {
            TokenTree::Ident(ident) => {
                let text = ident.to_string();
                let (flags, name) = match text.strip_prefix("r#") {
                    Some(name) => (FLAG_RAW, name),
                    None => (0, text.as_str()),
                };
                let handle = table.add(ident.span());
                out.header(TAG_IDENT, flags);
                out.u32(handle);
                out.text(name);
                table.tokens.push((handle, TokenTree::Ident(ident)));
            }
            TokenTree::Punct(punct) => {
                let joint = punct.spacing() == Spacing::Joint;
                out.header(TAG_PUNCT, if joint { FLAG_JOINT } else { 0 });
                out.u32(table.add(punct.span()));
                // No punctuation of Rust is past ASCII; such a character goes
                // as NUL, which the core refuses, rather than truncated into
                // another one.
                out.u8(u8::try_from(punct.as_char()).unwrap_or(0));
            }
            TokenTree::Literal(literal) => {
                let handle = table.add(literal.span());
                out.header(TAG_LITERAL, 0);
                out.u32(handle);
                out.text(&literal.to_string());
                table.tokens.push((handle, TokenTree::Literal(literal)));
            }
            TokenTree::Group(group) => {
                out.header(TAG_GROUP_OPEN, delimiter_code(group.delimiter()));
                let open = table.add(group.span_open());
                out.u32(open);
                out.u32(table.add(group.span_close()));
                out.u32(table.add(group.span()));
                stack.push(group.stream().into_iter());
                table.groups.push((open, group));
            }
        }
    }
    out.bytes
}
