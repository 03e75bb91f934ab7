//! Maps from symbols to values. A map keeps its entries sorted by the bytes
//! of the key texts, whatever order they were given in, and its keys are
//! distinct; a contract type's map therefore reads the same however its
//! fields were declared.

use velmora_env_common::{MapObject, Symbol, Val};

use crate::object_store::ObjectStore;
use crate::xdr::{ScErrorCode, ScErrorType};
use crate::{Host, HostError};

impl Host {
    /// Makes the map `keys[i] -> vals[i]`; the keys must be valid symbol
    /// texts, distinct, and as many as the values.
    pub(crate) fn map_from_slices(
        &self,
        keys: &[&str],
        vals: &[Val],
    ) -> Result<MapObject, HostError> {
        check_same_length(keys.len(), vals.len())?;
        let mut pairs: std::vec::Vec<(&str, Val)> =
            keys.iter().copied().zip(vals.iter().copied()).collect();
        pairs.sort_by(|a, b| a.0.cmp(b.0));
        if let Some(twin) = pairs.windows(2).find(|w| w[0].0 == w[1].0) {
            return Err(HostError::new(
                ScErrorType::Object,
                ScErrorCode::ExistingValue,
                format!("map key `{}` given twice", twin[0].0),
                &[],
            ));
        }
        let mut entries = std::vec::Vec::with_capacity(pairs.len());
        for (key, val) in pairs {
            entries.push((self.symbol_new(key)?, val));
        }
        self.store_mut().add_map(entries)
    }

    /// Writes the value of `keys[i]` into `vals[i]`; the map's keys must be
    /// exactly the requested ones.
    pub(crate) fn map_unpack(
        &self,
        map: MapObject,
        keys: &[&str],
        vals: &mut [Val],
    ) -> Result<(), HostError> {
        check_same_length(keys.len(), vals.len())?;
        let store = self.store();
        let entries = store.map(map)?;
        if entries.len() != keys.len() {
            return Err(HostError::new(
                ScErrorType::Object,
                ScErrorCode::UnexpectedSize,
                format!(
                    "map has {} keys where {} were expected",
                    entries.len(),
                    keys.len()
                ),
                &[map.to_val()],
            ));
        }
        let texts = key_texts(&store, entries)?;
        let mut taken = vec![false; entries.len()];
        for (key, slot) in keys.iter().zip(vals.iter_mut()) {
            // Equal counts and no key taken twice mean the two key sets are equal.
            let found = texts.binary_search(key).ok().filter(|&i| !taken[i]);
            let i = found.ok_or_else(|| {
                HostError::new(
                    ScErrorType::Object,
                    ScErrorCode::MissingValue,
                    format!("map has no key `{key}` to unpack"),
                    &[map.to_val()],
                )
            })?;
            taken[i] = true;
            *slot = entries[i].1;
        }
        Ok(())
    }

    /// Makes a map from pairs of a key text and a value, in any order.
    pub fn map_new(&self, entries: &[(&str, Val)]) -> Result<MapObject, HostError> {
        let (keys, vals): (std::vec::Vec<&str>, std::vec::Vec<Val>) =
            entries.iter().copied().unzip();
        self.map_from_slices(&keys, &vals)
    }

    /// The number of entries.
    pub fn map_len(&self, map: MapObject) -> Result<u32, HostError> {
        Ok(self.store().map(map)?.len() as u32)
    }

    /// The key texts in the map's order, which is byte order.
    pub fn map_keys(&self, map: MapObject) -> Result<std::vec::Vec<String>, HostError> {
        let store = self.store();
        let texts = key_texts(&store, store.map(map)?)?;
        Ok(texts.into_iter().map(str::to_string).collect())
    }

    /// The value under `key`; a missing key is an error.
    pub fn map_get(&self, map: MapObject, key: &str) -> Result<Val, HostError> {
        let store = self.store();
        let entries = store.map(map)?;
        let texts = key_texts(&store, entries)?;
        match texts.binary_search(&key) {
            Ok(i) => Ok(entries[i].1),
            Err(_) => Err(HostError::new(
                ScErrorType::Object,
                ScErrorCode::MissingValue,
                format!("map has no key `{key}`"),
                &[map.to_val()],
            )),
        }
    }
}

fn key_texts<'s>(
    store: &'s ObjectStore,
    entries: &[(Symbol, Val)],
) -> Result<std::vec::Vec<&'s str>, HostError> {
    entries
        .iter()
        .map(|(k, _)| store.symbols.text(*k))
        .collect()
}

fn check_same_length(keys: usize, vals: usize) -> Result<(), HostError> {
    if keys == vals {
        return Ok(());
    }
    Err(HostError::new(
        ScErrorType::Object,
        ScErrorCode::UnexpectedSize,
        format!("{keys} keys but {vals} values"),
        &[],
    ))
}
