// The least a crate must define for the generated code of a struct with `u32`
// fields and of a function set over `u32` arguments to compile. The bodies
// never run: pass fixtures are only compiled.
#![allow(dead_code)]

use velmora_env_common::{Compare, ConversionError, EnvBase, MapObject, TryFromVal, U32Val, Void};
pub use velmora_env_common::{Symbol, TryIntoVal, Val};

pub struct Host;

pub struct HostError;

impl From<ConversionError> for HostError {
    fn from(_: ConversionError) -> HostError {
        HostError
    }
}

impl EnvBase for Host {
    type Error = HostError;
    fn map_new_from_slices(&self, _: &[&str], _: &[Val]) -> Result<MapObject, HostError> {
        unimplemented!()
    }
    fn map_unpack_to_slice(
        &self,
        _: MapObject,
        _: &[&str],
        _: &mut [Val],
    ) -> Result<Void, HostError> {
        unimplemented!()
    }
    fn symbol_index_in_strs(&self, _: Symbol, _: &[&str]) -> Result<U32Val, HostError> {
        unimplemented!()
    }
}

impl Host {
    pub fn err(&self, _: xdr::ScErrorType, _: xdr::ScErrorCode, _: &str, _: &[Val]) -> HostError {
        HostError
    }
}

impl Compare<u32> for Host {
    type Error = HostError;
    fn compare(&self, a: &u32, b: &u32) -> Result<core::cmp::Ordering, HostError> {
        Ok(a.cmp(b))
    }
}

impl TryFromVal<Host, Val> for u32 {
    type Error = HostError;
    fn try_from_val(_: &Host, val: &Val) -> Result<u32, HostError> {
        val.as_u32().ok_or(HostError)
    }
}

impl TryFromVal<Host, u32> for Val {
    type Error = HostError;
    fn try_from_val(_: &Host, n: &u32) -> Result<Val, HostError> {
        Ok(Val::from_u32(*n))
    }
}

pub mod builtin_contracts {
    pub trait BuiltinContract {
        fn call(
            &self,
            func: &super::Symbol,
            host: &super::Host,
            args: &[super::Val],
        ) -> Result<super::Val, super::HostError>;
    }
}

pub mod xdr {
    pub enum ScErrorType {
        Context,
    }
    pub enum ScErrorCode {
        MissingValue,
        UnexpectedSize,
    }
}
