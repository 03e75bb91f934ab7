//! The core's output buffer back into a compiler token stream.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

use crate::buffer::{
    malformed, Reader, DELIMITER_BRACE, DELIMITER_BRACKET, DELIMITER_NONE, DELIMITER_PARENTHESIS,
    FLAG_JOINT, FLAG_RAW, TAG_GROUP_CLOSE, TAG_GROUP_OPEN, TAG_IDENT, TAG_INPUT_GROUP,
    TAG_INPUT_TOKEN, TAG_LITERAL, TAG_PUNCT,
};
use crate::encode::InputTable;

/// A group whose close record has not been read yet.
struct OpenGroup {
    delimiter: Delimiter,
    span: Span,
    trees: Vec<TokenTree>,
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

fn span(table: &InputTable, reader: &mut Reader) -> Span {
    let handle = reader.u32();
    table
        .span(handle)
        .unwrap_or_else(|| malformed("a span handle that the input never had"))
}

fn ident(flags: u8, table: &InputTable, reader: &mut Reader) -> TokenTree {
    let span = span(table, reader);
    let name = reader.text();
    let ident = if flags & FLAG_RAW != 0 {
        Ident::new_raw(name, span)
    } else {
        Ident::new(name, span)
    };
    TokenTree::Ident(ident)
}

fn punct(flags: u8, table: &InputTable, reader: &mut Reader) -> TokenTree {
    let span = span(table, reader);
    let spacing = if flags & FLAG_JOINT != 0 {
        Spacing::Joint
    } else {
        Spacing::Alone
    };
    let mut punct = Punct::new(reader.u8() as char, spacing);
    punct.set_span(span);
    TokenTree::Punct(punct)
}

fn literal(table: &InputTable, reader: &mut Reader) -> TokenTree {
    let span = span(table, reader);
    let text = reader.text();
    let mut literal: Literal = text
        .parse()
        .unwrap_or_else(|_| panic!("the compiler refuses the literal `{}`", text));
    literal.set_span(span);
    TokenTree::Literal(literal)
}

/// The compiler's own tree that an input group or input token record stands
/// for.
fn input_tree<T: Clone + Into<TokenTree>>(found: Option<&T>, missing: &str) -> TokenTree {
    found
        .cloned()
        .map_or_else(|| malformed(missing), Into::into)
}

/// Rebuilds the stream; groups are collected on an explicit stack, whatever
/// their depth. The compiler takes one span for a new group: its whole span.
pub fn decode(bytes: &[u8], table: &InputTable) -> TokenStream {
    let mut reader = Reader::new(bytes);
    let mut top: Vec<TokenTree> = Vec::new();
    let mut open: Vec<OpenGroup> = Vec::new();
    while !reader.at_end() {
        let tag = reader.u8();
        let flags = reader.u8();
        let tree = match tag {
            TAG_IDENT => ident(flags, table, &mut reader),
            TAG_PUNCT => punct(flags, table, &mut reader),
            TAG_LITERAL => literal(table, &mut reader),
            TAG_GROUP_OPEN => {
                let delimiter = delimiter(flags);
                let _open_span = span(table, &mut reader);
                let _close_span = span(table, &mut reader);
                let span = span(table, &mut reader);
                open.push(OpenGroup {
                    delimiter,
                    span,
                    trees: Vec::new(),
                });
                continue;
            }
            TAG_GROUP_CLOSE => {
                let finished = open
                    .pop()
                    .unwrap_or_else(|| malformed("a group close without an open group"));
                let mut group =
                    Group::new(finished.delimiter, finished.trees.into_iter().collect());
                group.set_span(finished.span);
                TokenTree::Group(group)
            }
            TAG_INPUT_GROUP => input_tree(
                table.group(reader.u32()),
                "an input group that the input never had",
            ),
            TAG_INPUT_TOKEN => input_tree(
                table.token(reader.u32()),
                "an input token that the input never had",
            ),
            _ => malformed("unknown record tag"),
        };
        match open.last_mut() {
            Some(group) => group.trees.push(tree),
            None => top.push(tree),
        }
    }
    if !open.is_empty() {
        malformed("a group left open");
    }
    top.into_iter().collect()
}
