//! Items that reach the macros through `macro_rules!`, types as deep as
//! generated code makes them, and the expressions the macros keep: each goes
//! through the real compiler, and the code generated for it runs.
//!
//! A declarative macro hands its fragments on in invisible groups, so these
//! items test every kind of fragment in the places the grammar takes it.

use velmora_env_common::{TryIntoVal, Val};

use super::function_set::call;
use super::support::round_trip;
use crate::{Host, HostError};

/// Stands for its first parameter; the second puts a comma into the generic
/// arguments of a cast.
pub type Pick<A, B> = <(A, B) as First>::Type;

pub trait First {
    type Type;
}

impl<A, B> First for (A, B) {
    type Type = A;
}

pub trait Seven {
    const N: isize;
}

impl Seven for isize {
    const N: isize = 7;
}

/// Names its parameter through a projection, which a recursive macro can wrap
/// around a type any number of times without changing it.
pub trait Id {
    type Out;
}

impl<T> Id for T {
    type Out = T;
}

pub const fn first<A, B>(a: A) -> A {
    a
}

/// Built in a discriminant with a turbofish, for its first field.
#[allow(dead_code)]
pub struct Pair<A, B> {
    pub a: A,
    pub b: B,
}

// The generated code imports `super::*`, so each block needs a parent module.
mod built {
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};
    use velmora_env_common::TryIntoVal;

    use super::Pick;
    use crate::{Host, HostError};

    macro_rules! contract_struct {
        ($(#[$m:meta])* $v:vis struct $name:ident { $($fv:vis $field:ident: $t:ty),* $(,)? }) => {
            #[contracttype]
            $(#[$m])*
            $v struct $name {
                $($fv $field: $t),*
            }
        };
    }

    contract_struct! {
        #[derive(Clone, Debug, PartialEq)]
        pub struct Reading {
            pub level: u32,
            pub(crate) tag: Option<i32>,
            note: (u32, bool),
        }
    }

    impl Reading {
        pub fn new(level: u32, tag: Option<i32>, note: (u32, bool)) -> Reading {
            Reading { level, tag, note }
        }
    }

    macro_rules! contract_enum {
        ($(#[$m:meta])* $v:vis enum $name:ident { $($variant:ident $(($t:ty))? $(= $e:expr)?),* $(,)? }) => {
            #[contracttype]
            $(#[$m])*
            $v enum $name {
                $($variant $(($t))? $(= $e)?),*
            }
        };
    }

    contract_enum! {
        #[derive(Clone, Copy, Debug, PartialEq)]
        pub enum Level { Low = 1, High = 2 + 3, Cast = 3 as Pick<isize, u8> }
    }

    contract_enum! {
        #[derive(Clone, Debug, PartialEq)]
        pub enum Sample { Empty, Count(u32), Pair((i32, Option<u64>)) }
    }

    pub trait Scale {
        fn scale(host: &Host, x: u32) -> Result<u32, HostError>;
    }

    pub trait Shift {
        fn shift(host: &Host, x: u32) -> Result<u32, HostError>;
    }

    pub struct ByPath;
    pub struct ByType;

    // The trait as a `path` fragment, then as a `ty` fragment.
    macro_rules! scale_by_path {
        ($tr:path, $ty:ty, $factor:expr) => {
            #[contractimpl]
            impl $tr for $ty {
                fn scale(_host: &Host, x: u32) -> Result<u32, HostError> {
                    Ok(x * $factor)
                }
            }
        };
    }

    macro_rules! shift_by_type {
        ($tr:ty, $ty:ty, $by:expr) => {
            #[contractimpl]
            impl $tr for $ty {
                fn shift(_host: &Host, x: u32) -> Result<u32, HostError> {
                    Ok(x << $by)
                }
            }
        };
    }

    scale_by_path!(self::Scale, ByPath, 2 + 1);
    shift_by_type!(Shift, ByType, 1 + 1);

    pub struct Mixer;

    // A method made of fragments: its attribute, visibility, name, lifetime,
    // pattern, types and body, and a constant beside it.
    macro_rules! mixer {
        (
            $self_ty:ty;
            #[$m:meta] $v:vis fn $name:ident<$l:lifetime>($p:pat, $t:ty) -> $r:ty $body:block
            const $k:ident: $kt:ty = $e:expr;
        ) => {
            #[contractimpl]
            impl $self_ty {
                const $k: $kt = $e;

                #[$m]
                $v fn $name<$l>(_host: &$l Host, $p: $t) -> Result<$r, HostError> $body
            }
        };
    }

    mixer! {
        Mixer;
        #[inline] pub fn sum<'h>((a, b), (u32, u32)) -> u32 { Ok(a + b + Self::BONUS) }
        const BONUS: u32 = 3 as Pick<u32, u8>;
    }
}

// Expressions the macros keep as written, with commas of their own.
mod kept {
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};
    use velmora_env_common::TryIntoVal;

    use super::{first, Pair, Pick, Seven};
    use crate::{Host, HostError};

    #[contracttype]
    #[derive(Clone, Copy, Debug, PartialEq)]
    pub enum Code {
        Plain = 1,
        Cast = 3 as Pick<isize, u8>,
        Turbofish = first::<isize, u8>(5),
        Qualified = <Pick<isize, u8> as Seven>::N,
        Literal = Pair::<isize, u8> { a: 9, b: 0 }.a,
        Block = {
            let x = 10;
            x + 1
        },
        Label = 'l: {
            break 'l 13;
        },
        Range = *(0..=14).end(),
    }

    pub struct Calc;

    #[contractimpl]
    impl Calc {
        const ADD: fn(u32, u32) -> u32 = |a, b| a + b;
        const CAST: u32 = 7 as Pick<u32, u8>;
        const TURBOFISH: u32 = first::<u32, u8>(2);
        const LENGTH: [u8; 2 as Pick<usize, u8>] = [1, 2];

        pub fn add(_host: &Host, a: u32, b: u32) -> Result<u32, HostError> {
            Ok((Self::ADD)(a, b) + Self::CAST * Self::TURBOFISH + Self::LENGTH.len() as u32)
        }
    }
}

// A type more than a thousand levels deep written out, and one that a
// recursive macro builds in five hundred steps through `$t:ty`, as field and
// parameter types. Both stand for `u32`: the host's conversions for a type as
// deep as that cost rustc minutes, and only the macros' part is under test.
mod deep {
    use velmora_builtin_sdk_macros::{contractimpl, contracttype};
    use velmora_env_common::TryIntoVal;

    use super::{Id, Pick};
    use crate::{Host, HostError};

    #[contracttype]
    #[derive(Clone, Debug, PartialEq)]
    #[rustfmt::skip]
    pub struct WrittenField {
        pub value: Pick<u32,
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
            u32
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
        >,
    }

    pub struct WrittenEcho;

    #[contractimpl]
    #[rustfmt::skip]
    impl WrittenEcho {
        pub fn echo(
            _host: &Host,
            value: Pick<u32,
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<
                u32
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
                >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
            >,
        ) -> Result<u32, HostError> {
            Ok(value)
        }
    }

    macro_rules! built_items {
        ($t:ty) => {
            #[contracttype]
            #[derive(Clone, Debug, PartialEq)]
            pub struct BuiltField {
                pub value: $t,
            }

            pub struct BuiltEcho;

            #[contractimpl]
            impl BuiltEcho {
                pub fn echo(_host: &Host, value: $t) -> Result<$t, HostError> {
                    Ok(value)
                }
            }
        };
    }

    /// Wraps the type in `<_ as Id>::Out` once for each token of the list,
    /// which the macros see as two more levels of nesting each time.
    macro_rules! projections_around {
        ($t:ty;) => {
            built_items!($t);
        };
        ($t:ty; $step:tt $($rest:tt)*) => {
            projections_around!(<$t as Id>::Out; $($rest)*);
        };
    }

    projections_around! {
        u32;
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x
    }
}

#[test]
fn contract_types_built_from_fragments_round_trip() -> Result<(), HostError> {
    use built::{Level, Reading, Sample};
    let host = Host::new();
    let reading = Reading::new(7, Some(-2), (3, true));
    let (val, back) = round_trip(&host, &reading)?;
    assert_eq!(back, reading);
    assert_eq!(
        host.render(val),
        "{level: 7u32, note: [3u32, true], tag: -2i32}"
    );
    for level in [Level::Low, Level::High, Level::Cast] {
        assert_eq!(round_trip(&host, &level)?.1, level);
    }
    assert_eq!(
        [
            Level::Low as isize,
            Level::High as isize,
            Level::Cast as isize
        ],
        [1, 5, 3]
    );
    for sample in [Sample::Empty, Sample::Count(4), Sample::Pair((-1, Some(9)))] {
        assert_eq!(round_trip(&host, &sample)?.1, sample);
    }
    Ok(())
}

#[test]
fn contract_impls_built_from_fragments_dispatch() -> Result<(), HostError> {
    let host = Host::new();
    let u = Val::from_u32;
    assert_eq!(call(&built::ByPath, &host, "scale", &[u(5)])?, u(15));
    assert_eq!(call(&built::ByType, &host, "shift", &[u(5)])?, u(20));
    let pair = (10u32, 20u32).try_into_val(&host)?;
    assert_eq!(call(&built::Mixer, &host, "sum", &[pair])?, u(33));
    assert!(call(&built::Mixer, &host, "sum", &[]).is_err());
    Ok(())
}

#[test]
fn kept_expressions_keep_their_values() -> Result<(), HostError> {
    use kept::Code;
    let host = Host::new();
    let codes = [
        Code::Plain,
        Code::Cast,
        Code::Turbofish,
        Code::Qualified,
        Code::Literal,
        Code::Block,
        Code::Label,
        Code::Range,
    ];
    assert_eq!(codes.map(|code| code as isize), [1, 3, 5, 7, 9, 11, 13, 14]);
    for code in codes {
        assert_eq!(round_trip(&host, &code)?.1, code);
    }
    // ADD(1, 2) + CAST * TURBOFISH + LENGTH.len()
    let u = Val::from_u32;
    assert_eq!(
        call(&kept::Calc, &host, "add", &[u(1), u(2)])?,
        u(3 + 7 * 2 + 2)
    );
    Ok(())
}

#[test]
fn deep_types_round_trip_and_dispatch() -> Result<(), HostError> {
    let host = Host::new();
    let five = Val::from_u32(5);
    let written = deep::WrittenField { value: 5 };
    let (val, back) = round_trip(&host, &written)?;
    assert_eq!(back, written);
    assert_eq!(host.render(val), "{value: 5u32}");
    assert_eq!(call(&deep::WrittenEcho, &host, "echo", &[five])?, five);

    let built = deep::BuiltField { value: 6 };
    let (val, back) = round_trip(&host, &built)?;
    assert_eq!(back, built);
    assert_eq!(host.render(val), "{value: 6u32}");
    assert_eq!(call(&deep::BuiltEcho, &host, "echo", &[five])?, five);
    Ok(())
}
