//! The host handle.

use core::cell::{Ref, RefCell, RefMut};
use core::fmt;
use std::rc::Rc;

use velmora_env_common::{EnvBase, MapObject, Symbol, U32Val, Val, Void};

use crate::object_store::ObjectStore;
use crate::xdr::{ScErrorCode, ScErrorType};
use crate::HostError;

/// A handle to one in-memory host: its symbols, maps and vectors.
///
/// Cloning the handle is cheap and the clone refers to the same host, so
/// values made through one clone are valid through every other. All
/// operations take `&self`; the store is borrowed only for the length of one
/// operation and never while other code runs, so no operation can find it
/// already borrowed.
#[derive(Clone, Default)]
pub struct Host(Rc<RefCell<ObjectStore>>);

impl Host {
    /// A host with an empty object store.
    pub fn new() -> Host {
        Host::default()
    }

    pub(crate) fn store(&self) -> Ref<'_, ObjectStore> {
        self.0.borrow()
    }

    pub(crate) fn store_mut(&self) -> RefMut<'_, ObjectStore> {
        self.0.borrow_mut()
    }

    /// Makes a host error. Generated dispatch code reports an unknown
    /// function and a wrong argument count through this.
    pub fn err(
        &self,
        error_type: ScErrorType,
        code: ScErrorCode,
        message: &str,
        args: &[Val],
    ) -> HostError {
        HostError::new(error_type, code, message, args)
    }

    /// Fails unless every handle in `val` names something in this host.
    pub fn check_val(&self, val: Val) -> Result<(), HostError> {
        self.store().check(val)
    }
}

impl fmt::Debug for Host {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let store = self.store();
        f.debug_struct("Host")
            .field("symbols", &store.symbols.len())
            .field("objects", &store.object_count())
            .finish()
    }
}

impl EnvBase for Host {
    type Error = HostError;

    fn map_new_from_slices(&self, keys: &[&str], vals: &[Val]) -> Result<MapObject, HostError> {
        self.map_from_slices(keys, vals)
    }

    fn map_unpack_to_slice(
        &self,
        map: MapObject,
        keys: &[&str],
        vals: &mut [Val],
    ) -> Result<Void, HostError> {
        self.map_unpack(map, keys, vals).map(|()| Val::VOID)
    }

    /// A symbol that is not among `names` gives the index past the end of
    /// the list, which generated code turns into its own error.
    fn symbol_index_in_strs(&self, sym: Symbol, names: &[&str]) -> Result<U32Val, HostError> {
        self.symbol_position(sym, names)
    }
}
