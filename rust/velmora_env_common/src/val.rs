use core::fmt;

/// The kind of a [`Val`].
///
/// The declaration order is the order in which a host ranks values of
/// different kinds when it compares them.
#[derive(Copy, Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub enum Tag {
    /// No value.
    Void,
    /// `true` or `false`.
    Bool,
    /// An unsigned 32-bit number.
    U32,
    /// A signed 32-bit number.
    I32,
    /// An unsigned 64-bit number.
    U64,
    /// A handle to a symbol, a short name kept by the host.
    Symbol,
    /// A handle to a host map from symbols to values.
    Map,
    /// A handle to a host vector of values.
    Vec,
}

/// The generic host value.
///
/// A `Val` is a tag and a body. For the primitive kinds the body is the value
/// itself; for [`Tag::Symbol`], [`Tag::Map`] and [`Tag::Vec`] it is a handle
/// that only means something to the host that handed it out, so a host must
/// check every handle it is given.
#[derive(Copy, Clone, PartialEq, Eq, Hash)]
pub struct Val {
    tag: Tag,
    body: u64,
}

impl Val {
    /// The void value, as its typed view; `Val::VOID.to_val()` is the plain value.
    pub const VOID: crate::Void = crate::Void::new();

    pub(crate) const fn from_parts(tag: Tag, body: u64) -> Val {
        Val { tag, body }
    }

    pub(crate) const fn body(&self) -> u64 {
        self.body
    }

    /// The value's kind.
    pub const fn tag(&self) -> Tag {
        self.tag
    }

    /// The boolean `b`.
    pub const fn from_bool(b: bool) -> Val {
        Val::from_parts(Tag::Bool, b as u64)
    }

    /// The unsigned 32-bit number `n`.
    pub const fn from_u32(n: u32) -> Val {
        Val::from_parts(Tag::U32, n as u64)
    }

    /// The signed 32-bit number `n`.
    pub const fn from_i32(n: i32) -> Val {
        // The body keeps the two's-complement bits, so `as_i32` restores them exactly.
        Val::from_parts(Tag::I32, n as u32 as u64)
    }

    /// The unsigned 64-bit number `n`.
    pub const fn from_u64(n: u64) -> Val {
        Val::from_parts(Tag::U64, n)
    }

    /// Whether this is the void value.
    pub const fn is_void(&self) -> bool {
        matches!(self.tag, Tag::Void)
    }

    /// The boolean, if the value is one.
    pub const fn as_bool(&self) -> Option<bool> {
        match self.tag {
            Tag::Bool => Some(self.body != 0),
            _ => None,
        }
    }

    /// The unsigned 32-bit number, if the value is one.
    pub const fn as_u32(&self) -> Option<u32> {
        match self.tag {
            Tag::U32 => Some(self.body as u32),
            _ => None,
        }
    }

    /// The signed 32-bit number, if the value is one.
    pub const fn as_i32(&self) -> Option<i32> {
        match self.tag {
            Tag::I32 => Some(self.body as u32 as i32),
            _ => None,
        }
    }

    /// The unsigned 64-bit number, if the value is one; a `u32` is not
    /// widened.
    pub const fn as_u64(&self) -> Option<u64> {
        match self.tag {
            Tag::U64 => Some(self.body),
            _ => None,
        }
    }

    /// The value itself; lets a plain `Val` stand wherever a typed view is
    /// turned into one.
    pub const fn to_val(&self) -> Val {
        *self
    }
}

impl fmt::Debug for Val {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self.tag {
            Tag::Void => f.write_str("Void"),
            Tag::Bool => write!(f, "Bool({})", self.body != 0),
            Tag::U32 => write!(f, "U32({})", self.body),
            Tag::I32 => write!(f, "I32({})", self.body as u32 as i32),
            Tag::U64 => write!(f, "U64({})", self.body),
            Tag::Symbol | Tag::Map | Tag::Vec => write!(f, "{:?}#{}", self.tag, self.body),
        }
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn primitives_round_trip_and_refuse_other_kinds() {
        assert_eq!(Val::from_i32(-7).as_i32(), Some(-7));
        assert_eq!(Val::from_i32(i32::MIN).as_i32(), Some(i32::MIN));
        assert_eq!(Val::from_u32(u32::MAX).as_u32(), Some(u32::MAX));
        assert_eq!(Val::from_u64(u64::MAX).as_u64(), Some(u64::MAX));
        assert_eq!(Val::from_bool(true).as_bool(), Some(true));
        assert_eq!(Val::from_u32(1).as_i32(), None);
        assert_eq!(Val::from_i32(1).as_u32(), None);
        assert_eq!(Val::from_u32(1).as_bool(), None);
        assert!(Val::VOID.to_val().is_void());
        assert_ne!(Val::from_u32(0), Val::VOID.to_val());
    }

    #[test]
    fn debug_names_the_kind() {
        assert_eq!(format!("{:?}", Val::from_i32(-1)), "I32(-1)");
        assert_eq!(format!("{:?}", Val::from_parts(Tag::Map, 4)), "Map#4");
    }
}
