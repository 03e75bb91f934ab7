//! The compiler's token streams into the core's buffers.

use std::fmt::Write;

use proc_macro::{Delimiter, Spacing, Span, TokenStream, TokenTree};

use crate::buffer::{
    DELIMITER_BRACE, DELIMITER_BRACKET, DELIMITER_NONE, DELIMITER_PARENTHESIS, FLAG_JOINT,
    FLAG_RAW, TAG_GROUP_CLOSE, TAG_GROUP_OPEN, TAG_IDENT, TAG_LITERAL, TAG_PUNCT,
};

/// The compiler's spans and trees behind the handles of one expansion's
/// input, indexed by handle. Handle 0 is the call site. A token's handle
/// names the token too, a group's open handle the group (its close and
/// whole handles name no tree): the core sends back by handle every input
/// tree that comes back unchanged, as `abi/abi.h` says.
pub struct InputTable {
    entries: Vec<(Span, Option<TokenTree>)>,
}

impl InputTable {
    pub fn new() -> InputTable {
        InputTable {
            entries: vec![(Span::call_site(), None)],
        }
    }

    fn add(&mut self, span: Span, tree: Option<TokenTree>) -> [u8; 4] {
        let handle = self.entries.len() as u32;
        if handle == u32::MAX {
            panic!("more than 4 billion input spans");
        }
        self.entries.push((span, tree));
        handle.to_le_bytes()
    }

    pub fn span(&self, handle: u32) -> Option<Span> {
        match self.entries.get(handle as usize) {
            Some((span, _)) => Some(*span),
            None => None,
        }
    }

    pub fn tree(&self, handle: u32) -> Option<&TokenTree> {
        match self.entries.get(handle as usize) {
            Some((_, Some(tree))) => Some(tree),
            _ => None,
        }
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

/// Appends a record with a text: its header, span handle and length, then
/// the text.
fn put_text_record(out: &mut Vec<u8>, tag: u8, flags: u8, handle: [u8; 4], text: &str) {
    if text.len() > u32::MAX as usize {
        panic!("a token text longer than 4 GiB");
    }
    let length = (text.len() as u32).to_le_bytes();
    out.extend_from_slice(&[
        tag, flags, handle[0], handle[1], handle[2], handle[3], length[0], length[1], length[2],
        length[3],
    ]);
    out.extend_from_slice(text.as_bytes());
}

/// Appends the encoding of `stream` to `out`, giving each span a fresh
/// handle in `table`. Nested groups are walked with an explicit stack,
/// whatever their depth; identifier and literal texts are printed into one
/// buffer that every token reuses.
pub fn encode(stream: TokenStream, table: &mut InputTable, out: &mut Vec<u8>) {
    let mut text = String::new();
    let mut stack = vec![stream.into_iter()];
    while let Some(trees) = stack.last_mut() {
        let tree = match trees.next() {
            Some(tree) => tree,
            None => {
                stack.pop();
                if !stack.is_empty() {
                    out.extend_from_slice(&[TAG_GROUP_CLOSE, 0]);
                }
                continue;
            }
        };
        match tree {
            TokenTree::Ident(ident) => {
                text.clear();
                // Writing to a String cannot fail.
                let _ = write!(text, "{}", ident);
                let handle = table.add(ident.span(), Some(TokenTree::Ident(ident)));
                match text.strip_prefix("r#") {
                    Some(name) => put_text_record(out, TAG_IDENT, FLAG_RAW, handle, name),
                    None => put_text_record(out, TAG_IDENT, 0, handle, &text),
                }
            }
            TokenTree::Punct(punct) => {
                let flags = if punct.spacing() == Spacing::Joint {
                    FLAG_JOINT
                } else {
                    0
                };
                // No punctuation of Rust is past ASCII; such a character goes
                // as NUL, which the core refuses, rather than truncated into
                // another one.
                let c = u8::try_from(punct.as_char()).unwrap_or(0);
                let h = table.add(punct.span(), Some(TokenTree::Punct(punct)));
                out.extend_from_slice(&[TAG_PUNCT, flags, h[0], h[1], h[2], h[3], c]);
            }
            TokenTree::Literal(literal) => {
                text.clear();
                let _ = write!(text, "{}", literal);
                let handle = table.add(literal.span(), Some(TokenTree::Literal(literal)));
                put_text_record(out, TAG_LITERAL, 0, handle, &text);
            }
            TokenTree::Group(group) => {
                let delimiter = delimiter_code(group.delimiter());
                let (open_span, close_span, whole_span) =
                    (group.span_open(), group.span_close(), group.span());
                stack.push(group.stream().into_iter());
                let o = table.add(open_span, Some(TokenTree::Group(group)));
                let c = table.add(close_span, None);
                let w = table.add(whole_span, None);
                out.extend_from_slice(&[
                    TAG_GROUP_OPEN,
                    delimiter,
                    o[0],
                    o[1],
                    o[2],
                    o[3],
                    c[0],
                    c[1],
                    c[2],
                    c[3],
                    w[0],
                    w[1],
                    w[2],
                    w[3],
                ]);
            }
        }
    }
}
