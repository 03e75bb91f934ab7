//! Typed views of a [`Val`]: each wraps a value of one fixed [`Tag`].

use crate::{ConversionError, Tag, Val};

/// Declares a copyable view of the values with one tag, convertible into a
/// [`Val`] with `into` and out of one with `try_into`.
macro_rules! tagged_view {
    ($(#[$doc:meta])* $name:ident, $tag:expr) => {
        $(#[$doc])*
        #[derive(Copy, Clone, Debug, PartialEq, Eq, Hash)]
        pub struct $name(Val);

        impl $name {
            /// The plain value behind the view.
            pub const fn to_val(&self) -> Val {
                self.0
            }
        }

        impl From<$name> for Val {
            fn from(v: $name) -> Val {
                v.0
            }
        }

        impl From<&$name> for Val {
            fn from(v: &$name) -> Val {
                v.0
            }
        }

        impl TryFrom<Val> for $name {
            type Error = ConversionError;
            fn try_from(v: Val) -> Result<Self, ConversionError> {
                if v.tag() == $tag {
                    Ok($name(v))
                } else {
                    Err(ConversionError)
                }
            }
        }

        impl TryFrom<&Val> for $name {
            type Error = ConversionError;
            fn try_from(v: &Val) -> Result<Self, ConversionError> {
                $name::try_from(*v)
            }
        }
    };
}

/// Declares the handle constructor and accessor of a view whose body is a
/// host handle.
macro_rules! handle_view {
    ($name:ident, $tag:expr) => {
        impl $name {
            /// The view of handle `handle`; only the host that issued the
            /// handle can tell whether it names anything.
            pub const fn from_handle(handle: u32) -> $name {
                $name(Val::from_parts($tag, handle as u64))
            }

            /// The handle that the host issued for the object.
            pub const fn handle(&self) -> u32 {
                self.0.body() as u32
            }
        }
    };
}

tagged_view!(
    /// The void value: what a function without a result returns and what an
    /// unfilled slot of a value array holds.
    Void,
    Tag::Void
);

impl Void {
    pub(crate) const fn new() -> Void {
        Void(Val::from_parts(Tag::Void, 0))
    }
}

tagged_view!(
    /// A `u32` carried as a host value, as the host's index results are.
    U32Val,
    Tag::U32
);

impl From<u32> for U32Val {
    fn from(n: u32) -> U32Val {
        U32Val(Val::from_u32(n))
    }
}

impl From<U32Val> for u32 {
    fn from(v: U32Val) -> u32 {
        v.0.body() as u32
    }
}

tagged_view!(
    /// The handle of a symbol interned by the host; two handles from one host
    /// are equal exactly when their texts are.
    Symbol,
    Tag::Symbol
);
handle_view!(Symbol, Tag::Symbol);

tagged_view!(
    /// The handle of a map kept by the host.
    MapObject,
    Tag::Map
);
handle_view!(MapObject, Tag::Map);

tagged_view!(
    /// The handle of a vector kept by the host.
    VecObject,
    Tag::Vec
);
handle_view!(VecObject, Tag::Vec);

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn views_accept_only_their_own_tag() {
        let map: Val = MapObject::from_handle(3).into();
        assert_eq!(MapObject::try_from(map), Ok(MapObject::from_handle(3)));
        assert_eq!(VecObject::try_from(&map), Err(ConversionError));
        assert_eq!(Symbol::try_from(Val::from_u32(3)), Err(ConversionError));
        let sym = Symbol::from_handle(9);
        let from_ref: Val = (&sym).into();
        assert_eq!(from_ref, sym.to_val());
        assert_eq!(sym.handle(), 9);
    }

    #[test]
    fn u32_view_round_trips() {
        assert_eq!(u32::from(U32Val::from(u32::MAX)), u32::MAX);
        assert_eq!(U32Val::try_from(Val::from_u32(5)).map(u32::from), Ok(5));
        assert_eq!(U32Val::try_from(Val::from_i32(5)), Err(ConversionError));
    }
}
