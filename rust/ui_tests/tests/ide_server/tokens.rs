//! Token trees as the IDE hands them to the server: made from source text by
//! a small lexer of the test's own, flattened into the server's FlatTree
//! (version 6) and read back from its answers, and printed in the form of
//! `velmora-expand --tokens`.

use crate::json::Json;

/// Where a token came from: a byte range of the item's text, or one of the
/// expansion's global spans.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Place {
    Text { start: u32, end: u32 },
    CallSite,
    Other(u32),
}

#[derive(Clone, Debug)]
pub enum Tree {
    Group {
        delimiter: u32, // 0 none, 1 (), 2 {}, 3 []
        open: Place,
        close: Place,
        trees: Vec<Tree>,
    },
    Literal {
        place: Place,
        symbol: String,
        kind: u32,
        suffix: Option<String>,
    },
    Punct {
        place: Place,
        c: char,
        joint: bool,
    },
    Ident {
        place: Place,
        text: String,
        raw: bool,
    },
}

pub const KIND_CHAR: u32 = 2;
pub const KIND_INTEGER: u32 = 3;
pub const KIND_FLOAT: u32 = 4;
pub const KIND_STR: u32 = 5;

/// The token trees of `source`, as the IDE hands them over. A `///` comment
/// becomes `#[doc = "..."]` spanning the comment, as rustc hands it over.
/// Enough of Rust for the test's items: no other comments, no byte or raw
/// strings.
pub fn lex(source: &str) -> Vec<Tree> {
    let bytes = source.as_bytes();
    let mut stack: Vec<(u32, u32, Vec<Tree>)> = vec![(0, 0, Vec::new())];
    let mut i = 0;
    let text = |a: usize, b: usize| source[a..b].to_string();
    let place = |a: usize, b: usize| Place::Text {
        start: a as u32,
        end: b as u32,
    };
    while i < bytes.len() {
        let c = bytes[i];
        let start = i;
        let tree = if c.is_ascii_whitespace() {
            i += 1;
            continue;
        } else if source[i..].starts_with("///") {
            i = source[i..].find('\n').map_or(bytes.len(), |n| i + n);
            let content = escape_doc(&source[start + 3..i]);
            let at = place(start, i);
            stack.last_mut().unwrap().2.push(Tree::Punct {
                place: at,
                c: '#',
                joint: false,
            });
            Tree::Group {
                delimiter: 3,
                open: at,
                close: at,
                trees: vec![
                    Tree::Ident {
                        place: at,
                        text: "doc".into(),
                        raw: false,
                    },
                    Tree::Punct {
                        place: at,
                        c: '=',
                        joint: false,
                    },
                    Tree::Literal {
                        place: at,
                        symbol: content,
                        kind: KIND_STR,
                        suffix: None,
                    },
                ],
            }
        } else if let Some(delimiter) = b"({[".iter().position(|&d| d == c) {
            stack.push((delimiter as u32 + 1, start as u32, Vec::new()));
            i += 1;
            continue;
        } else if b")}]".contains(&c) {
            i += 1;
            let (delimiter, open, trees) = stack.pop().unwrap();
            Tree::Group {
                delimiter,
                open: place(open as usize, open as usize + 1),
                close: place(start, i),
                trees,
            }
        } else if source[i..].starts_with("r#") {
            i += 2;
            while i < bytes.len() && is_ident_byte(bytes[i]) {
                i += 1;
            }
            Tree::Ident {
                place: place(start, i),
                text: text(start + 2, i),
                raw: true,
            }
        } else if c == b'\'' && !is_char_literal(bytes, i) {
            // A lifetime: its quote and its name both span the whole
            // lifetime, as rustc hands them over.
            i += 1;
            while i < bytes.len() && is_ident_byte(bytes[i]) {
                i += 1;
            }
            stack.last_mut().unwrap().2.push(Tree::Punct {
                place: place(start, i),
                c: '\'',
                joint: true,
            });
            Tree::Ident {
                place: place(start, i),
                text: text(start + 1, i),
                raw: false,
            }
        } else if c.is_ascii_digit() {
            i = number_end(bytes, i);
            let symbol = text(start, i);
            let hex = symbol.starts_with("0x");
            let float = symbol.contains('.') || (!hex && symbol.contains(['e', 'E']));
            Tree::Literal {
                place: place(start, i),
                symbol,
                kind: if float { KIND_FLOAT } else { KIND_INTEGER },
                suffix: None,
            }
        } else if is_ident_byte(c) {
            while i < bytes.len() && is_ident_byte(bytes[i]) {
                i += 1;
            }
            Tree::Ident {
                place: place(start, i),
                text: text(start, i),
                raw: false,
            }
        } else if c == b'"' || (c == b'\'' && is_char_literal(bytes, i)) {
            i = quoted_end(bytes, i);
            Tree::Literal {
                place: place(start, i),
                symbol: text(start + 1, i - 1),
                kind: if c == b'"' { KIND_STR } else { KIND_CHAR },
                suffix: None,
            }
        } else {
            i += 1;
            let next = bytes.get(i).copied().unwrap_or(b' ');
            let joint = (c == b'\'' && is_ident_byte(next))
                || (!next.is_ascii_whitespace() && is_punct_byte(next));
            Tree::Punct {
                place: place(start, i),
                c: c as char,
                joint,
            }
        };
        stack.last_mut().unwrap().2.push(tree);
    }
    assert_eq!(stack.len(), 1, "unbalanced delimiters in {}", source);
    stack.pop().unwrap().2
}

fn is_ident_byte(c: u8) -> bool {
    c.is_ascii_alphanumeric() || c == b'_'
}

fn is_punct_byte(c: u8) -> bool {
    b"~!@#$%^&*-=+|;:,<.>/?".contains(&c)
}

/// Digits, letters, `_`, a `.` before a digit and a sign after an exponent.
fn number_end(bytes: &[u8], mut i: usize) -> usize {
    while i < bytes.len() {
        let c = bytes[i];
        let exponent_sign = matches!(c, b'+' | b'-') && matches!(bytes[i - 1], b'e' | b'E');
        let fraction = c == b'.' && bytes.get(i + 1).is_some_and(u8::is_ascii_digit);
        if !(is_ident_byte(c) || exponent_sign || fraction) {
            break;
        }
        i += 1;
    }
    i
}

/// `'` starts a character literal (`'a'`, `'\n'`) when a closing `'` follows
/// the name-like run after it; else a lifetime.
fn is_char_literal(bytes: &[u8], i: usize) -> bool {
    if bytes.get(i + 1) == Some(&b'\\') {
        return true;
    }
    let mut end = i + 1;
    while end < bytes.len() && is_ident_byte(bytes[end]) {
        end += 1;
    }
    end == i + 1 || bytes.get(end) == Some(&b'\'')
}

/// Past the closing quote of the literal whose opening quote is at `i`.
fn quoted_end(bytes: &[u8], mut i: usize) -> usize {
    let quote = bytes[i];
    i += 1;
    while i < bytes.len() && bytes[i] != quote {
        i += if bytes[i] == b'\\' { 2 } else { 1 };
    }
    i + 1
}

/// A doc comment's text as the string literal rustc makes of it.
fn escape_doc(text: &str) -> String {
    let mut out = String::new();
    for c in text.chars() {
        match c {
            '"' => out.push_str("\\\""),
            '\'' => out.push_str("\\'"),
            '\\' => out.push_str("\\\\"),
            c => out.push(c),
        }
    }
    out
}

/// File 1 of edition 2021, the item's AST id, the root context of 2021.
const FILE_ID: u32 = 1 | 2 << 23;
const AST_ID: u32 = 1;
const ROOT_CONTEXT: u32 = 0xFFFF_FEFD;
/// The syntax contexts of the call, def and mixed sites.
pub const GLOBAL_CONTEXTS: [u32; 3] = [1, 2, 3];

pub fn global_spans() -> Vec<u32> {
    GLOBAL_CONTEXTS
        .iter()
        .flat_map(|&context| [FILE_ID, AST_ID, 0, 0, context])
        .collect()
}

/// `tree` with every token named `name` replaced by `token` at its place.
pub fn replace_ident(trees: &[Tree], name: &str, token: &Tree) -> Vec<Tree> {
    trees
        .iter()
        .map(|tree| match tree {
            Tree::Ident { place, text, .. } if text == name => token.placed(*place),
            Tree::Group {
                delimiter,
                open,
                close,
                trees,
            } => Tree::Group {
                delimiter: *delimiter,
                open: *open,
                close: *close,
                trees: replace_ident(trees, name, token),
            },
            other => other.clone(),
        })
        .collect()
}

impl Tree {
    /// The token (no group) at another place.
    pub fn placed(&self, at: Place) -> Tree {
        let mut moved = self.clone();
        match &mut moved {
            Tree::Literal { place, .. } | Tree::Punct { place, .. } | Tree::Ident { place, .. } => {
                *place = at
            }
            Tree::Group { .. } => panic!("a group has two places"),
        }
        moved
    }
}

fn span_index(place: Place, spans: &mut Vec<u32>) -> u32 {
    match place {
        Place::CallSite => 0,
        Place::Other(index) => index,
        // Each span once, as rust-analyzer keeps its table: the server
        // numbers the spans of its answer by the table it was given with
        // duplicates left out.
        Place::Text { start, end } => {
            let span = [FILE_ID, AST_ID, start, end, ROOT_CONTEXT];
            let index = spans.chunks(5).position(|entry| entry == span);
            index.unwrap_or_else(|| {
                spans.extend(span);
                spans.len() / 5 - 1
            }) as u32
        }
    }
}

/// Flattens `trees` breadth-first, as the server's FlatTree wants them.
pub fn flatten(trees: &[Tree], spans: &mut Vec<u32>) -> Json {
    let mut rows = FlatRows::default();
    rows.subtree.extend([0, 0, 0, 0, 0]);
    let mut queue = std::collections::VecDeque::from([(0usize, trees)]);
    while let Some((row, children)) = queue.pop_front() {
        let first = rows.token_tree.len() as u32;
        for child in children {
            let tag = match child {
                Tree::Group {
                    delimiter,
                    open,
                    close,
                    trees,
                } => {
                    let index = rows.subtree.len() / 5;
                    let (open, close) = (span_index(*open, spans), span_index(*close, spans));
                    rows.subtree.extend([open, close, *delimiter, 0, 0]);
                    queue.push_back((index, trees));
                    (index as u32) << 2
                }
                Tree::Literal {
                    place,
                    symbol,
                    kind,
                    suffix,
                } => {
                    let index = rows.literal.len() as u32 / 4;
                    let span = span_index(*place, spans);
                    let text = rows.text(symbol);
                    let suffix = suffix.as_deref().map_or(u32::MAX, |s| rows.text(s));
                    rows.literal.extend([span, text, *kind, suffix]);
                    index << 2 | 1
                }
                Tree::Punct { place, c, joint } => {
                    let index = rows.punct.len() as u32 / 3;
                    let span = span_index(*place, spans);
                    rows.punct.extend([span, *c as u32, u32::from(*joint)]);
                    index << 2 | 2
                }
                Tree::Ident { place, text, raw } => {
                    let index = rows.ident.len() as u32 / 3;
                    let span = span_index(*place, spans);
                    let text = rows.text(text);
                    rows.ident.extend([span, text, u32::from(*raw)]);
                    index << 2 | 3
                }
            };
            rows.token_tree.push(tag);
        }
        rows.subtree[row * 5 + 3] = first;
        rows.subtree[row * 5 + 4] = rows.token_tree.len() as u32;
    }
    Json::object([
        ("subtree", Json::numbers(&rows.subtree)),
        ("literal", Json::numbers(&rows.literal)),
        ("punct", Json::numbers(&rows.punct)),
        ("ident", Json::numbers(&rows.ident)),
        ("token_tree", Json::numbers(&rows.token_tree)),
        (
            "text",
            Json::Array(rows.texts.iter().map(|t| Json::string(t)).collect()),
        ),
    ])
}

#[derive(Default)]
struct FlatRows {
    subtree: Vec<u32>,
    literal: Vec<u32>,
    punct: Vec<u32>,
    ident: Vec<u32>,
    token_tree: Vec<u32>,
    texts: Vec<String>,
}

impl FlatRows {
    fn text(&mut self, text: &str) -> u32 {
        self.texts.push(text.to_string());
        self.texts.len() as u32 - 1
    }
}

/// The token trees of an answer's FlatTree, their places read from the
/// answer's span table (`spans`, 5 numbers per span).
pub fn unflatten(tree: &Json, spans: &[u32]) -> Result<Vec<Tree>, String> {
    let field = |name: &str| {
        tree.get(name)
            .and_then(Json::as_numbers)
            .ok_or_else(|| format!("the answer's tree has no `{}` numbers", name))
    };
    let flat = Unflatten {
        subtree: field("subtree")?,
        literal: field("literal")?,
        punct: field("punct")?,
        ident: field("ident")?,
        token_tree: field("token_tree")?,
        texts: tree
            .get("text")
            .and_then(Json::as_array)
            .ok_or("the answer's tree has no texts")?
            .iter()
            .map(|t| t.as_str().unwrap_or_default().to_string())
            .collect(),
        spans,
    };
    flat.children(0)
}

struct Unflatten<'a> {
    subtree: Vec<u32>,
    literal: Vec<u32>,
    punct: Vec<u32>,
    ident: Vec<u32>,
    token_tree: Vec<u32>,
    texts: Vec<String>,
    spans: &'a [u32],
}

impl Unflatten<'_> {
    fn at(numbers: &[u32], index: usize) -> Result<u32, String> {
        numbers
            .get(index)
            .copied()
            .ok_or_else(|| format!("index {} out of range", index))
    }

    fn place(&self, index: u32) -> Result<Place, String> {
        let entry = self
            .spans
            .get(index as usize * 5..index as usize * 5 + 5)
            .ok_or_else(|| format!("span {} out of range", index))?;
        Ok(match GLOBAL_CONTEXTS.iter().position(|&c| c == entry[4]) {
            Some(0) => Place::CallSite,
            Some(_) => Place::Other(index),
            None => Place::Text {
                start: entry[2],
                end: entry[3],
            },
        })
    }

    fn text(&self, index: u32) -> Result<String, String> {
        self.texts
            .get(index as usize)
            .cloned()
            .ok_or_else(|| format!("text {} out of range", index))
    }

    fn children(&self, row: usize) -> Result<Vec<Tree>, String> {
        let (first, last) = (
            Self::at(&self.subtree, row * 5 + 3)?,
            Self::at(&self.subtree, row * 5 + 4)?,
        );
        (first..last)
            .map(|i| self.tree(Self::at(&self.token_tree, i as usize)?))
            .collect()
    }

    fn tree(&self, tag: u32) -> Result<Tree, String> {
        let index = (tag >> 2) as usize;
        Ok(match tag & 3 {
            0 => Tree::Group {
                open: self.place(Self::at(&self.subtree, index * 5)?)?,
                close: self.place(Self::at(&self.subtree, index * 5 + 1)?)?,
                delimiter: Self::at(&self.subtree, index * 5 + 2)?,
                trees: self.children(index)?,
            },
            1 => {
                let suffix = Self::at(&self.literal, index * 4 + 3)?;
                Tree::Literal {
                    place: self.place(Self::at(&self.literal, index * 4)?)?,
                    symbol: self.text(Self::at(&self.literal, index * 4 + 1)?)?,
                    kind: Self::at(&self.literal, index * 4 + 2)?,
                    suffix: (suffix != u32::MAX)
                        .then(|| self.text(suffix))
                        .transpose()?,
                }
            }
            2 => Tree::Punct {
                place: self.place(Self::at(&self.punct, index * 3)?)?,
                c: char::from_u32(Self::at(&self.punct, index * 3 + 1)?).ok_or("a punct char")?,
                joint: Self::at(&self.punct, index * 3 + 2)? == 1,
            },
            _ => Tree::Ident {
                place: self.place(Self::at(&self.ident, index * 3)?)?,
                text: self.text(Self::at(&self.ident, index * 3 + 1)?)?,
                raw: Self::at(&self.ident, index * 3 + 2)? == 1,
            },
        })
    }
}

/// A literal as written: its symbol inside the quotes, prefix and hashes of
/// its kind, then its suffix.
fn literal_text(symbol: &str, kind: u32, suffix: &Option<String>) -> String {
    let hashes = "#".repeat((kind >> 8) as usize);
    let written = match kind & 0xFF {
        1 => format!("b'{}'", symbol),
        2 => format!("'{}'", symbol),
        5 => format!("\"{}\"", symbol),
        6 => format!("r{0}\"{1}\"{0}", hashes, symbol),
        7 => format!("b\"{}\"", symbol),
        8 => format!("br{0}\"{1}\"{0}", hashes, symbol),
        9 => format!("c\"{}\"", symbol),
        10 => format!("cr{0}\"{1}\"{0}", hashes, symbol),
        _ => symbol.to_string(),
    };
    written + suffix.as_deref().unwrap_or("")
}

/// `line:column-line:column` of a place in `source` (lines from 1, columns
/// from 0), as the tool prints a span.
fn place_text(place: Place, source: &str) -> String {
    let position = |offset: u32| {
        let before = &source[..offset as usize];
        let line = before.matches('\n').count() + 1;
        let column = before.len() - before.rfind('\n').map_or(0, |n| n + 1);
        format!("{}:{}", line, column)
    };
    match place {
        Place::CallSite => "call_site".to_string(),
        Place::Other(index) => format!("global_{}", index),
        Place::Text { start, end } => format!("{}-{}", position(start), position(end)),
    }
}

/// The trees in the tool's token dump, one tree per line, with a group's
/// open and close spans (the server keeps no whole span of a group).
pub fn dump(trees: &[Tree], source: &str) -> String {
    let mut out = String::new();
    dump_into(trees, source, 0, &mut out);
    out
}

fn dump_into(trees: &[Tree], source: &str, depth: usize, out: &mut String) {
    for tree in trees {
        out.push_str(&"  ".repeat(depth));
        let line = match tree {
            Tree::Group {
                delimiter,
                open,
                close,
                trees,
            } => {
                let mark = ["_", "(", "{", "["][*delimiter as usize % 4];
                out.push_str(&format!(
                    "group {} {} {}\n",
                    mark,
                    place_text(*open, source),
                    place_text(*close, source)
                ));
                dump_into(trees, source, depth + 1, out);
                continue;
            }
            Tree::Literal {
                place,
                symbol,
                kind,
                suffix,
            } => format!(
                "literal {} {}",
                literal_text(symbol, *kind, suffix),
                place_text(*place, source)
            ),
            Tree::Punct { place, c, joint } => format!(
                "punct {} {} {}",
                c,
                if *joint { "joint" } else { "alone" },
                place_text(*place, source)
            ),
            Tree::Ident { place, text, raw } => format!(
                "ident {}{} {}",
                if *raw { "r#" } else { "" },
                text,
                place_text(*place, source)
            ),
        };
        out.push_str(&line);
        out.push('\n');
    }
}

/// The tool's dump in the same form: a group line without its whole span.
pub fn normalize_tool_dump(dump: &str) -> String {
    dump.lines()
        .map(|line| {
            let trimmed = line.trim_start();
            if !trimmed.starts_with("group ") {
                return format!("{}\n", line);
            }
            let fields: Vec<&str> = trimmed.split(' ').collect();
            let indent = &line[..line.len() - trimmed.len()];
            format!("{}{}\n", indent, fields[..fields.len() - 1].join(" "))
        })
        .collect()
}
