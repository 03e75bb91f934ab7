use core::fmt;

/// The error of a conversion that fails without the host's help, such as
/// reading a map handle out of a value that holds something else. Hosts
/// convert it into their own error type so that `?` carries it on.
#[derive(Copy, Clone, Debug, PartialEq, Eq, Hash)]
pub struct ConversionError;

impl fmt::Display for ConversionError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("value conversion failed")
    }
}

impl std::error::Error for ConversionError {}
