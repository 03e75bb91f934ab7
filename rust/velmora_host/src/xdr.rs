//! The error classification that a host error carries: which part of the
//! system failed ([`ScErrorType`]) and how ([`ScErrorCode`]).

/// The part of the system an error comes from.
#[derive(Copy, Clone, Debug, PartialEq, Eq, Hash)]
pub enum ScErrorType {
    /// Raised by a contract's own code.
    Contract,
    /// The call itself: which function, with how many arguments.
    Context,
    /// A value of the wrong kind or with an unusable content.
    Value,
    /// An object of the store: a map or a vector.
    Object,
}

/// What went wrong.
#[derive(Copy, Clone, Debug, PartialEq, Eq, Hash)]
pub enum ScErrorCode {
    /// An arithmetic result outside its type's range.
    ArithDomain,
    /// An index past the end of a vector.
    IndexBounds,
    /// An input that the operation refuses.
    InvalidInput,
    /// Something asked for that does not exist: a map key, a function.
    MissingValue,
    /// Something given twice that must be unique: a map key.
    ExistingValue,
    /// A limit of the host passed: a symbol's length, the nesting depth.
    ExceededLimit,
    /// A value of another kind than the one expected.
    UnexpectedType,
    /// A count other than the one expected: map keys, vector elements, arguments.
    UnexpectedSize,
}

impl ScErrorCode {
    /// A short text for an error that carries no message of its own.
    pub const fn description(self) -> &'static str {
        match self {
            ScErrorCode::ArithDomain => "arithmetic out of domain",
            ScErrorCode::IndexBounds => "index out of bounds",
            ScErrorCode::InvalidInput => "invalid input",
            ScErrorCode::MissingValue => "missing value",
            ScErrorCode::ExistingValue => "value already exists",
            ScErrorCode::ExceededLimit => "limit exceeded",
            ScErrorCode::UnexpectedType => "unexpected type",
            ScErrorCode::UnexpectedSize => "unexpected size",
        }
    }
}
