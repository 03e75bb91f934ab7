//! Typed views of host objects for contract code.

use velmora_env_common::{TryFromVal, Val, VecObject};

use crate::{Host, HostError};

/// A host vector, with elements read and converted on demand.
///
/// The view holds a clone of the host handle, so it can convert elements
/// without being handed the host again.
#[derive(Clone, Debug)]
pub struct Vec {
    host: Host,
    obj: VecObject,
    len: u32,
}

impl Vec {
    /// A new host vector holding `vals`, and its view.
    pub fn from_slice(host: &Host, vals: &[Val]) -> Result<Vec, HostError> {
        let obj = host.vec_new_from_slice(vals)?;
        Vec::try_from_val(host, &obj)
    }

    /// The number of elements.
    pub fn len(&self) -> u32 {
        self.len
    }

    /// Whether the vector has no element.
    pub fn is_empty(&self) -> bool {
        self.len == 0
    }

    /// Element `index`, converted to `T`. An index past the end is
    /// `(Object, IndexBounds)`; an element that does not convert fails with
    /// the conversion's error.
    pub fn get<T>(&self, index: u32) -> Result<T, HostError>
    where
        T: TryFromVal<Host, Val>,
        HostError: From<T::Error>,
    {
        let val = self.host.vec_get(self.obj, index)?;
        Ok(T::try_from_val(&self.host, &val)?)
    }

    /// The host object that the view reads.
    pub fn to_object(&self) -> VecObject {
        self.obj
    }
}

impl TryFromVal<Host, VecObject> for Vec {
    type Error = HostError;
    fn try_from_val(host: &Host, obj: &VecObject) -> Result<Vec, HostError> {
        let len = host.vec_len(*obj)?;
        Ok(Vec {
            host: host.clone(),
            obj: *obj,
            len,
        })
    }
}

impl TryFromVal<Host, Val> for Vec {
    type Error = HostError;
    fn try_from_val(host: &Host, val: &Val) -> Result<Vec, HostError> {
        let obj = VecObject::try_from_val(host, val)?;
        Vec::try_from_val(host, &obj)
    }
}

impl TryFromVal<Host, Vec> for Val {
    type Error = HostError;
    fn try_from_val(_: &Host, vec: &Vec) -> Result<Val, HostError> {
        Ok(vec.obj.to_val())
    }
}
