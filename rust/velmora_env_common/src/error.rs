use core::fmt;

/// The error of a conversion that fails without the host's help, such as
/// reading a map handle out of a value that holds something else. Hosts
/// convert it into their own error type so that `?` carries it on: generated
/// code returns `Err(ConversionError.into())` and uses `.ok_or(ConversionError)?`
/// where the host's error is expected, so a host implements
/// `From<ConversionError>` for it.
///
/// ```
/// use velmora_env_common::{ConversionError, MapObject, Val};
///
/// let not_a_map = Val::from_u32(3);
/// assert_eq!(MapObject::try_from(not_a_map), Err(ConversionError));
/// ```
#[derive(Copy, Clone, Debug, PartialEq, Eq, Hash)]
pub struct ConversionError;

impl fmt::Display for ConversionError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("value conversion failed")
    }
}

impl std::error::Error for ConversionError {}
