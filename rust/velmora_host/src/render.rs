//! Text forms of values and errors, for people: `7u32`, `-2i32`, `alice`,
//! `{amount: 5u64, to: alice}`, `[Token, usdc]`.

use core::fmt::Write;

use velmora_env_common::{MapObject, Symbol, Tag, Val, VecObject};

use crate::object_store::ObjectStore;
use crate::{Host, HostError};

impl Host {
    /// The text form of a value. A handle that names nothing in this host
    /// shows as `<invalid …>`.
    pub fn render(&self, val: Val) -> String {
        let mut out = String::new();
        render_into(&self.store(), val, &mut out);
        out
    }

    /// The error's text with its values rendered through this host.
    pub fn render_error(&self, error: &HostError) -> String {
        let mut out = format!("{}: {}", error.error(), error.message());
        if !error.args().is_empty() {
            let args: std::vec::Vec<String> =
                error.args().iter().map(|v| self.render(*v)).collect();
            let _ = write!(out, " [{}]", args.join(", "));
        }
        out
    }
}

fn render_into(store: &ObjectStore, val: Val, out: &mut String) {
    if render_valid(store, val, out).is_none() {
        let _ = write!(out, "<invalid {val:?}>");
    }
}

/// `None` when a handle names nothing in the store. Recurses once per nesting
/// level, which the store bounds by its depth limit.
fn render_valid(store: &ObjectStore, val: Val, out: &mut String) -> Option<()> {
    match val.tag() {
        Tag::Void => out.push_str("void"),
        Tag::Bool => out.push_str(if val.as_bool()? { "true" } else { "false" }),
        Tag::U32 => write!(out, "{}u32", val.as_u32()?).ok()?,
        Tag::I32 => write!(out, "{}i32", val.as_i32()?).ok()?,
        Tag::U64 => write!(out, "{}u64", val.as_u64()?).ok()?,
        Tag::Symbol => out.push_str(store.symbols.text(Symbol::try_from(val).ok()?).ok()?),
        Tag::Map => {
            let entries = store.map(MapObject::try_from(val).ok()?).ok()?;
            render_list(out, ('{', '}'), entries, |out, (key, v)| {
                out.push_str(store.symbols.text(*key).ok()?);
                out.push_str(": ");
                render_into(store, *v, out);
                Some(())
            })?
        }
        Tag::Vec => {
            let elems = store.vec(VecObject::try_from(val).ok()?).ok()?;
            render_list(out, ('[', ']'), elems, |out, v| {
                render_into(store, *v, out);
                Some(())
            })?
        }
    }
    Some(())
}

fn render_list<T>(
    out: &mut String,
    (open, close): (char, char),
    items: &[T],
    mut render_item: impl FnMut(&mut String, &T) -> Option<()>,
) -> Option<()> {
    out.push(open);
    for (i, item) in items.iter().enumerate() {
        if i > 0 {
            out.push_str(", ");
        }
        render_item(out, item)?;
    }
    out.push(close);
    Some(())
}
