//! Asks the compiler that loads it which code points may start and which may
//! continue an identifier. `Ident::new` applies the compiler's own rule, with
//! the compiler's own Unicode version, so tables made from its answers judge
//! identifiers exactly as that compiler does.
//!
//! gen_tables.py builds this file as a procedural macro and invokes it once;
//! the answers go to standard output, one line each:
//!
//!   start FIRST LAST       code points (inclusive, hexadecimal) that form an identifier alone
//!   continue FIRST LAST    code points that form an identifier after `_`
//!   normalized CODE        a code point whose identifier text the compiler rewrites (NFC)
extern crate proc_macro;

use proc_macro::{Ident, Span, TokenStream};

const CODE_POINTS: usize = 0x11_0000;

/// The compiler's text for the identifier `text`, or None when it refuses it.
fn as_identifier(text: &str) -> Option<String> {
    std::panic::catch_unwind(|| Ident::new(text, Span::call_site()).to_string()).ok()
}

fn rewritten(answer: &Option<String>, text: &str) -> bool {
    answer.as_deref().map_or(false, |answer| answer != text)
}

fn print_ranges(property: &str, members: &[bool]) {
    let mut code = 0;
    while code < members.len() {
        if !members[code] {
            code += 1;
            continue;
        }
        let first = code;
        while code < members.len() && members[code] {
            code += 1;
        }
        println!("{} {:X} {:X}", property, first, code - 1);
    }
}

#[proc_macro]
pub fn probe(_input: TokenStream) -> TokenStream {
    // Every refusal is a panic; keep a million of them off the terminal.
    let previous_hook = std::panic::take_hook();
    std::panic::set_hook(Box::new(|_| {}));
    let mut starts = vec![false; CODE_POINTS];
    let mut continues = vec![false; CODE_POINTS];
    // Surrogates are skipped: no text can hold them.
    for c in (0..CODE_POINTS as u32).filter_map(char::from_u32) {
        let alone = c.to_string();
        // `_` composes with no mark, so the character after it is judged as itself.
        let after_underscore = format!("_{}", c);
        let start = as_identifier(&alone);
        let after = as_identifier(&after_underscore);
        if rewritten(&start, &alone) || rewritten(&after, &after_underscore) {
            println!("normalized {:X}", c as u32);
        }
        starts[c as usize] = start.is_some();
        continues[c as usize] = after.is_some();
    }
    std::panic::set_hook(previous_hook);
    print_ranges("start", &starts);
    print_ranges("continue", &continues);
    TokenStream::new()
}
