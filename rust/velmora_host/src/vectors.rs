//! Vectors of values, the host form of tuples and of enum values.

use velmora_env_common::{Val, VecObject};

use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

impl Host {
    /// A new vector holding `vals`.
    pub fn vec_new_from_slice(&self, vals: &[Val]) -> Result<VecObject, HostError> {
        self.store_mut().add_vec(vals.to_vec())
    }

    /// The number of elements.
    pub fn vec_len(&self, vec: VecObject) -> Result<u32, HostError> {
        Ok(self.store().vec(vec)?.len() as u32)
    }

    /// Element `index`; an index past the end is `(Object, IndexBounds)`.
    pub fn vec_get(&self, vec: VecObject, index: u32) -> Result<Val, HostError> {
        let store = self.store();
        let elems = store.vec(vec)?;
        elems.get(index as usize).copied().ok_or_else(|| {
            HostError::new(
                ScErrorType::Object,
                ScErrorCode::IndexBounds,
                format!(
                    "index {index} is outside a vector of length {}",
                    elems.len()
                ),
                &[vec.to_val(), Val::from_u32(index)],
            )
        })
    }

    pub(crate) fn vec_elems(&self, vec: VecObject) -> Result<std::vec::Vec<Val>, HostError> {
        self.store().vec(vec).map(<[Val]>::to_vec)
    }
}
