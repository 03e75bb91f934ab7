use crate::{MapObject, Symbol, U32Val, Val, Void};

/// The host operations that generated code calls by name.
pub trait EnvBase {
    /// The error of every operation.
    type Error;

    /// Makes a map from `keys[i] -> vals[i]`. The slices must be of equal
    /// length and the keys distinct.
    fn map_new_from_slices(&self, keys: &[&str], vals: &[Val]) -> Result<MapObject, Self::Error>;

    /// Writes the value of `keys[i]` into `vals[i]`. The map's keys must be
    /// exactly `keys`, no more and no fewer, and the slices of equal length.
    fn map_unpack_to_slice(
        &self,
        map: MapObject,
        keys: &[&str],
        vals: &mut [Val],
    ) -> Result<Void, Self::Error>;

    /// The position of the first name in `names` whose text is the symbol's.
    fn symbol_index_in_strs(&self, sym: Symbol, names: &[&str]) -> Result<U32Val, Self::Error>;
}
