//! Conversions between host values and Rust values, in both directions:
//! `T::try_from_val(&host, &val)` and `Val::try_from_val(&host, &t)`, or
//! with `TryIntoVal` in scope, `val.try_into_val(&host)` and
//! `t.try_into_val(&host)`.
//!
//! | Rust type | host value |
//! |---|---|
//! | `()` | void |
//! | `bool`, `u32`, `i32`, `u64` | the value of that kind |
//! | `Symbol`, `MapObject`, `VecObject` | the handle, checked against this host |
//! | `Val` | itself |
//! | `Option<T>` | void for `None`, else the value of `T` |
//! | tuples of 1 to 4 elements | a vector of their values |
//!
//! Every failure is a `HostError`: a value of the wrong kind is
//! `(Value, UnexpectedType)`, a vector of the wrong length for a tuple
//! `(Value, UnexpectedSize)`, a handle that names nothing `InvalidInput`.

use velmora_env_common::{MapObject, Symbol, TryFromVal, Val, VecObject};

use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

fn unexpected_type(expected: &str, val: Val) -> HostError {
    HostError::new(
        ScErrorType::Value,
        ScErrorCode::UnexpectedType,
        format!("expected {expected}, found {:?}", val.tag()),
        &[val],
    )
}

impl TryFromVal<Host, Val> for Val {
    type Error = HostError;
    fn try_from_val(_: &Host, val: &Val) -> Result<Val, HostError> {
        Ok(*val)
    }
}

impl TryFromVal<Host, Val> for () {
    type Error = HostError;
    fn try_from_val(_: &Host, val: &Val) -> Result<(), HostError> {
        if val.is_void() {
            Ok(())
        } else {
            Err(unexpected_type("void", *val))
        }
    }
}

impl TryFromVal<Host, ()> for Val {
    type Error = HostError;
    fn try_from_val(_: &Host, _: &()) -> Result<Val, HostError> {
        Ok(Val::VOID.to_val())
    }
}

/// Conversions of a primitive that a value holds in itself.
macro_rules! primitive_conversions {
    ($ty:ty, $what:literal, $to_val:path, $from_val:ident) => {
        impl TryFromVal<Host, Val> for $ty {
            type Error = HostError;
            fn try_from_val(_: &Host, val: &Val) -> Result<$ty, HostError> {
                val.$from_val().ok_or_else(|| unexpected_type($what, *val))
            }
        }

        impl TryFromVal<Host, $ty> for Val {
            type Error = HostError;
            fn try_from_val(_: &Host, v: &$ty) -> Result<Val, HostError> {
                Ok($to_val(*v))
            }
        }
    };
}

primitive_conversions!(bool, "a bool", Val::from_bool, as_bool);
primitive_conversions!(u32, "a u32", Val::from_u32, as_u32);
primitive_conversions!(i32, "an i32", Val::from_i32, as_i32);
primitive_conversions!(u64, "a u64", Val::from_u64, as_u64);

/// Conversions of a handle view; decoding checks that the handle names
/// something in this host.
macro_rules! handle_conversions {
    ($ty:ty, $what:literal) => {
        impl TryFromVal<Host, Val> for $ty {
            type Error = HostError;
            fn try_from_val(host: &Host, val: &Val) -> Result<$ty, HostError> {
                let handle = <$ty>::try_from(*val).map_err(|_| unexpected_type($what, *val))?;
                host.check_val(*val)?;
                Ok(handle)
            }
        }

        impl TryFromVal<Host, $ty> for Val {
            type Error = HostError;
            fn try_from_val(_: &Host, v: &$ty) -> Result<Val, HostError> {
                Ok(v.to_val())
            }
        }
    };
}

handle_conversions!(Symbol, "a symbol");
handle_conversions!(MapObject, "a map");
handle_conversions!(VecObject, "a vector");

impl<T> TryFromVal<Host, Val> for Option<T>
where
    T: TryFromVal<Host, Val>,
    HostError: From<T::Error>,
{
    type Error = HostError;
    fn try_from_val(host: &Host, val: &Val) -> Result<Option<T>, HostError> {
        if val.is_void() {
            Ok(None)
        } else {
            Ok(Some(T::try_from_val(host, val)?))
        }
    }
}

impl<T> TryFromVal<Host, Option<T>> for Val
where
    Val: TryFromVal<Host, T>,
    HostError: From<<Val as TryFromVal<Host, T>>::Error>,
{
    type Error = HostError;
    fn try_from_val(host: &Host, v: &Option<T>) -> Result<Val, HostError> {
        match v {
            None => Ok(Val::VOID.to_val()),
            Some(x) => Ok(<Val as TryFromVal<Host, T>>::try_from_val(host, x)?),
        }
    }
}

/// Conversions of a tuple of `$len` elements to and from a vector.
macro_rules! tuple_conversions {
    ($len:literal; $($t:ident $i:tt),+) => {
        impl<$($t),+> TryFromVal<Host, ($($t,)+)> for Val
        where
            $(Val: TryFromVal<Host, $t>, HostError: From<<Val as TryFromVal<Host, $t>>::Error>,)+
        {
            type Error = HostError;
            fn try_from_val(host: &Host, v: &($($t,)+)) -> Result<Val, HostError> {
                let elems = [$(<Val as TryFromVal<Host, $t>>::try_from_val(host, &v.$i)?),+];
                Ok(host.vec_new_from_slice(&elems)?.to_val())
            }
        }

        impl<$($t),+> TryFromVal<Host, Val> for ($($t,)+)
        where
            $($t: TryFromVal<Host, Val>, HostError: From<$t::Error>,)+
        {
            type Error = HostError;
            fn try_from_val(host: &Host, val: &Val) -> Result<Self, HostError> {
                let vec = VecObject::try_from_val(host, val)?;
                let elems = host.vec_elems(vec)?;
                if elems.len() != $len {
                    return Err(HostError::new(
                        ScErrorType::Value,
                        ScErrorCode::UnexpectedSize,
                        format!("expected a vector of {} elements, found {}", $len, elems.len()),
                        &[*val],
                    ));
                }
                Ok(($($t::try_from_val(host, &elems[$i])?,)+))
            }
        }
    };
}

tuple_conversions!(1; A 0);
tuple_conversions!(2; A 0, B 1);
tuple_conversions!(3; A 0, B 1, C 2);
tuple_conversions!(4; A 0, B 1, C 2, D 3);
