//! The host's order on values, through `Compare`:
//!
//! - `bool`, `u32`, `i32`, `u64`, `()`: their natural order;
//! - symbols: by the bytes of their texts, not by handle;
//! - `Option<T>`: `None` first, then `Some` by `T`;
//! - tuples: element by element;
//! - values: first by kind in the order of [`Tag`], then by content (maps
//!   entry by entry, key before value, vectors element by element, a prefix
//!   before the longer list).

use core::cmp::Ordering;

use velmora_env_common::{Compare, MapObject, Symbol, Tag, Val, VecObject};

use crate::object_store::ObjectStore;
use crate::{Host, HostError};

macro_rules! compare_by_ord {
    ($($ty:ty),+) => {
        $(impl Compare<$ty> for Host {
            type Error = HostError;
            fn compare(&self, a: &$ty, b: &$ty) -> Result<Ordering, HostError> {
                Ok(a.cmp(b))
            }
        })+
    };
}

compare_by_ord!(bool, u32, i32, u64, ());

impl Compare<Symbol> for Host {
    type Error = HostError;
    fn compare(&self, a: &Symbol, b: &Symbol) -> Result<Ordering, HostError> {
        let store = self.store();
        Ok(store.symbols.text(*a)?.cmp(store.symbols.text(*b)?))
    }
}

impl Compare<Val> for Host {
    type Error = HostError;
    fn compare(&self, a: &Val, b: &Val) -> Result<Ordering, HostError> {
        compare_vals(&self.store(), *a, *b)
    }
}

impl Compare<MapObject> for Host {
    type Error = HostError;
    fn compare(&self, a: &MapObject, b: &MapObject) -> Result<Ordering, HostError> {
        compare_vals(&self.store(), a.to_val(), b.to_val())
    }
}

impl Compare<VecObject> for Host {
    type Error = HostError;
    fn compare(&self, a: &VecObject, b: &VecObject) -> Result<Ordering, HostError> {
        compare_vals(&self.store(), a.to_val(), b.to_val())
    }
}

impl<T> Compare<Option<T>> for Host
where
    Host: Compare<T, Error = HostError>,
{
    type Error = HostError;
    fn compare(&self, a: &Option<T>, b: &Option<T>) -> Result<Ordering, HostError> {
        match (a, b) {
            (Some(a), Some(b)) => self.compare(a, b),
            _ => Ok(a.is_some().cmp(&b.is_some())),
        }
    }
}

macro_rules! compare_tuple {
    ($($t:ident $i:tt),+) => {
        impl<$($t),+> Compare<($($t,)+)> for Host
        where
            $(Host: Compare<$t, Error = HostError>,)+
        {
            type Error = HostError;
            fn compare(&self, a: &($($t,)+), b: &($($t,)+)) -> Result<Ordering, HostError> {
                $(match self.compare(&a.$i, &b.$i)? {
                    Ordering::Equal => {}
                    unequal => return Ok(unequal),
                })+
                Ok(Ordering::Equal)
            }
        }
    };
}

compare_tuple!(A 0);
compare_tuple!(A 0, B 1);
compare_tuple!(A 0, B 1, C 2);
compare_tuple!(A 0, B 1, C 2, D 3);

/// Recurses once per nesting level, which the store bounds by its depth limit.
fn compare_vals(store: &ObjectStore, a: Val, b: Val) -> Result<Ordering, HostError> {
    if a.tag() != b.tag() {
        store.check(a)?;
        store.check(b)?;
        return Ok(a.tag().cmp(&b.tag()));
    }
    match a.tag() {
        Tag::Void => Ok(Ordering::Equal),
        Tag::Bool => Ok(a.as_bool().cmp(&b.as_bool())),
        Tag::U32 => Ok(a.as_u32().cmp(&b.as_u32())),
        Tag::I32 => Ok(a.as_i32().cmp(&b.as_i32())),
        Tag::U64 => Ok(a.as_u64().cmp(&b.as_u64())),
        Tag::Symbol => {
            let text = |v: Val| {
                Symbol::try_from(v)
                    .map_err(HostError::from)
                    .and_then(|s| store.symbols.text(s))
            };
            Ok(text(a)?.cmp(text(b)?))
        }
        Tag::Map => {
            let entries_a = store.map(MapObject::try_from(a)?)?;
            let entries_b = store.map(MapObject::try_from(b)?)?;
            compare_lists(entries_a, entries_b, |(ka, va), (kb, vb)| {
                match store.symbols.text(*ka)?.cmp(store.symbols.text(*kb)?) {
                    Ordering::Equal => compare_vals(store, *va, *vb),
                    unequal => Ok(unequal),
                }
            })
        }
        Tag::Vec => {
            let elems_a = store.vec(VecObject::try_from(a)?)?;
            let elems_b = store.vec(VecObject::try_from(b)?)?;
            compare_lists(elems_a, elems_b, |x, y| compare_vals(store, *x, *y))
        }
    }
}

fn compare_lists<T>(
    a: &[T],
    b: &[T],
    mut compare_items: impl FnMut(&T, &T) -> Result<Ordering, HostError>,
) -> Result<Ordering, HostError> {
    for (x, y) in a.iter().zip(b) {
        match compare_items(x, y)? {
            Ordering::Equal => {}
            unequal => return Ok(unequal),
        }
    }
    Ok(a.len().cmp(&b.len()))
}
