//! Helpers shared by the tests of generated types.

use core::cmp::Ordering;
use core::fmt::Debug;

use velmora_env_common::{Compare, TryFromVal, TryIntoVal, Val};

use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

/// Fails unless `result` is the host error of `error_type` and `code`.
pub(super) fn expect_error<T: Debug>(
    result: Result<T, HostError>,
    error_type: ScErrorType,
    code: ScErrorCode,
) {
    match result {
        Ok(value) => panic!("expected ({error_type:?}, {code:?}), got Ok({value:?})"),
        Err(e) => assert!(
            e.is(error_type, code),
            "expected ({error_type:?}, {code:?}), got {e}"
        ),
    }
}

/// The value as it travels, and what decoding that gives back.
pub(super) fn round_trip<T>(host: &Host, value: &T) -> Result<(Val, T), HostError>
where
    Val: TryFromVal<Host, T, Error = HostError>,
    T: TryFromVal<Host, Val, Error = HostError>,
{
    let val: Val = value.try_into_val(host)?;
    let back: T = val.try_into_val(host)?;
    Ok((val, back))
}

/// Fails unless the host orders each pair `(a, b, expected)` as expected.
pub(super) fn expect_orders<T: Debug, const N: usize>(
    host: &Host,
    cases: [(T, T, Ordering); N],
) -> Result<(), HostError>
where
    Host: Compare<T, Error = HostError>,
{
    for (a, b, expected) in cases {
        assert_eq!(host.compare(&a, &b)?, expected, "{a:?} against {b:?}");
    }
    Ok(())
}
