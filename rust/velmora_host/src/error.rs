//! The host's two error types: the compact [`Error`] code and the full
//! [`HostError`] that every host operation, conversion and contract call
//! returns.

use core::fmt;

use crate::xdr::{ScErrorCode, ScErrorType};
use crate::Val;
use velmora_env_common::ConversionError;

/// An error type and code, small enough to pass around by value. Operations
/// that need no message return it (making a symbol from a text, for one).
#[derive(Copy, Clone, Debug, PartialEq, Eq, Hash)]
pub struct Error {
    error_type: ScErrorType,
    code: ScErrorCode,
}

impl Error {
    /// The error of this type and code.
    pub const fn from_type_and_code(error_type: ScErrorType, code: ScErrorCode) -> Error {
        Error { error_type, code }
    }

    /// The part of the system the error comes from.
    pub const fn error_type(&self) -> ScErrorType {
        self.error_type
    }

    /// What went wrong.
    pub const fn code(&self) -> ScErrorCode {
        self.code
    }
}

impl fmt::Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{:?}, {:?}", self.error_type, self.code)
    }
}

impl std::error::Error for Error {}

/// A failed host operation: its [`Error`] code, a message for people and the
/// values it concerns. The values are handles into the host that raised the
/// error; [`crate::Host::render_error`] shows them with their contents.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct HostError {
    error: Error,
    message: String,
    args: std::vec::Vec<Val>,
}

impl HostError {
    /// The error of this type and code, with a message and the values it
    /// concerns.
    pub fn new(
        error_type: ScErrorType,
        code: ScErrorCode,
        message: impl Into<String>,
        args: &[Val],
    ) -> HostError {
        HostError {
            error: Error::from_type_and_code(error_type, code),
            message: message.into(),
            args: args.to_vec(),
        }
    }

    /// The type and code.
    pub fn error(&self) -> Error {
        self.error
    }

    /// The message for people.
    pub fn message(&self) -> &str {
        &self.message
    }

    /// The values the error concerns, as handles into the host that raised it.
    pub fn args(&self) -> &[Val] {
        &self.args
    }

    /// Whether the error has this type and code.
    pub fn is(&self, error_type: ScErrorType, code: ScErrorCode) -> bool {
        self.error == Error::from_type_and_code(error_type, code)
    }
}

impl fmt::Display for HostError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{}: {}", self.error, self.message)?;
        if !self.args.is_empty() {
            write!(f, " {:?}", self.args)?;
        }
        Ok(())
    }
}

impl std::error::Error for HostError {}

impl From<Error> for HostError {
    fn from(error: Error) -> HostError {
        HostError {
            error,
            message: error.code().description().to_string(),
            args: std::vec::Vec::new(),
        }
    }
}

impl From<ConversionError> for HostError {
    fn from(_: ConversionError) -> HostError {
        HostError::new(
            ScErrorType::Value,
            ScErrorCode::UnexpectedType,
            "value conversion failed",
            &[],
        )
    }
}
