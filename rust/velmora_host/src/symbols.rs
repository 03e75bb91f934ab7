//! Symbols: short names interned by the host. A symbol's text is 1 to
//! [`MAX_SYMBOL_LEN`] bytes of ASCII letters, digits and `_`, so every Rust
//! identifier that is not raw and is ASCII makes a symbol.

use std::collections::BTreeMap;

use velmora_env_common::{Symbol, TryFromVal, U32Val};

use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Error, Host, HostError};

/// The longest symbol text, in bytes.
pub const MAX_SYMBOL_LEN: usize = 64;

/// The texts of all symbols made so far; a symbol's handle is its text's
/// position here, so equal texts always give equal handles.
#[derive(Default)]
pub(crate) struct SymbolTable {
    texts: std::vec::Vec<String>,
    handles: BTreeMap<String, u32>,
}

impl SymbolTable {
    pub(crate) fn intern(&mut self, text: &str) -> Result<Symbol, Error> {
        check_symbol_text(text)?;
        if let Some(&handle) = self.handles.get(text) {
            return Ok(Symbol::from_handle(handle));
        }
        let handle = u32::try_from(self.texts.len()).map_err(|_| {
            Error::from_type_and_code(ScErrorType::Value, ScErrorCode::ExceededLimit)
        })?;
        self.texts.push(text.to_string());
        self.handles.insert(text.to_string(), handle);
        Ok(Symbol::from_handle(handle))
    }

    pub(crate) fn text(&self, sym: Symbol) -> Result<&str, HostError> {
        self.texts
            .get(sym.handle() as usize)
            .map(String::as_str)
            .ok_or_else(|| {
                HostError::new(
                    ScErrorType::Value,
                    ScErrorCode::InvalidInput,
                    "no such symbol in this host",
                    &[sym.to_val()],
                )
            })
    }

    pub(crate) fn len(&self) -> usize {
        self.texts.len()
    }
}

fn check_symbol_text(text: &str) -> Result<(), Error> {
    if text.len() > MAX_SYMBOL_LEN {
        return Err(Error::from_type_and_code(
            ScErrorType::Value,
            ScErrorCode::ExceededLimit,
        ));
    }
    let valid_byte = |b: u8| b.is_ascii_alphanumeric() || b == b'_';
    if text.is_empty() || !text.bytes().all(valid_byte) {
        return Err(Error::from_type_and_code(
            ScErrorType::Value,
            ScErrorCode::InvalidInput,
        ));
    }
    Ok(())
}

impl Host {
    /// The symbol with this text, made on first use.
    pub fn symbol_new(&self, text: &str) -> Result<Symbol, HostError> {
        self.store_mut().symbols.intern(text).map_err(|e| {
            HostError::new(
                e.error_type(),
                e.code(),
                format!("`{text}` is not a valid symbol"),
                &[],
            )
        })
    }

    /// The text of `sym`.
    pub fn symbol_text(&self, sym: Symbol) -> Result<String, HostError> {
        self.store().symbols.text(sym).map(str::to_string)
    }

    /// The position of `sym`'s text among `names`, or `names.len()` when it
    /// is not among them: generated code sends an index past the end to its
    /// fallback arm, which reports an unknown function or variant in its own
    /// words.
    pub(crate) fn symbol_position(&self, sym: Symbol, names: &[&str]) -> Result<U32Val, HostError> {
        let store = self.store();
        let text = store.symbols.text(sym)?;
        let position = names
            .iter()
            .position(|name| *name == text)
            .unwrap_or(names.len());
        u32::try_from(position).map(U32Val::from).map_err(|_| {
            HostError::new(
                ScErrorType::Value,
                ScErrorCode::ExceededLimit,
                "too many names",
                &[],
            )
        })
    }
}

/// The form generated code uses: `crate::Symbol::try_from_val(env, &"Name")`.
impl<'a> TryFromVal<Host, &'a str> for Symbol {
    type Error = Error;
    fn try_from_val(host: &Host, text: &&'a str) -> Result<Symbol, Error> {
        host.store_mut().symbols.intern(text)
    }
}
