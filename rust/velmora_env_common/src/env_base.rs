use crate::{MapObject, Symbol, U32Val, Val, Void};

/// The host operations that generated code calls by name: structs travel
/// through the two map operations, and enum variants and contract functions
/// are looked up by `symbol_index_in_strs`. Generated code imports the trait
/// before it calls them, so a host implements them here and not as inherent
/// methods of the same names.
///
/// ```
/// use std::cell::RefCell;
/// use velmora_env_common::{ConversionError, EnvBase, MapObject, Symbol, U32Val, Val, Void};
///
/// /// Maps kept as lists of entries, symbols as their texts; a handle is a
/// /// position in its list.
/// #[derive(Default)]
/// struct Env {
///     maps: RefCell<Vec<Vec<(String, Val)>>>,
///     symbols: Vec<String>,
/// }
///
/// impl EnvBase for Env {
///     type Error = ConversionError;
///
///     fn map_new_from_slices(&self, keys: &[&str], vals: &[Val]) -> Result<MapObject, ConversionError> {
///         if keys.len() != vals.len() {
///             return Err(ConversionError);
///         }
///         let mut maps = self.maps.borrow_mut();
///         maps.push(keys.iter().map(|k| k.to_string()).zip(vals.iter().copied()).collect());
///         let handle = u32::try_from(maps.len() - 1).map_err(|_| ConversionError)?;
///         Ok(MapObject::from_handle(handle))
///     }
///
///     fn map_unpack_to_slice(&self, map: MapObject, keys: &[&str], vals: &mut [Val]) -> Result<Void, ConversionError> {
///         let maps = self.maps.borrow();
///         let entries = maps.get(map.handle() as usize).ok_or(ConversionError)?;
///         // Exactly the requested keys: a struct never decodes from a map
///         // with missing or extra fields.
///         if entries.len() != keys.len() || vals.len() != keys.len() {
///             return Err(ConversionError);
///         }
///         for (key, slot) in keys.iter().zip(vals.iter_mut()) {
///             *slot = entries.iter().find(|(k, _)| k == key).ok_or(ConversionError)?.1;
///         }
///         Ok(Val::VOID)
///     }
///
///     fn symbol_index_in_strs(&self, sym: Symbol, names: &[&str]) -> Result<U32Val, ConversionError> {
///         let text = self.symbols.get(sym.handle() as usize).ok_or(ConversionError)?;
///         // Past the end for an unknown name: generated code reports it.
///         let index = names.iter().position(|name| name == text).unwrap_or(names.len());
///         Ok(U32Val::from(u32::try_from(index).map_err(|_| ConversionError)?))
///     }
/// }
///
/// let env = Env { symbols: vec!["add".to_string()], ..Env::default() };
/// let map = env.map_new_from_slices(&["a", "b"], &[Val::from_u32(1), Val::from_u32(2)])?;
/// let mut vals = [Val::VOID.to_val(); 2];
/// env.map_unpack_to_slice(map, &["a", "b"], &mut vals)?;
/// assert_eq!(vals, [Val::from_u32(1), Val::from_u32(2)]);
/// assert!(env.map_unpack_to_slice(map, &["a"], &mut vals[..1]).is_err());
///
/// let add = Symbol::from_handle(0);
/// assert_eq!(u32::from(env.symbol_index_in_strs(add, &["sub", "add"])?), 1);
/// assert_eq!(u32::from(env.symbol_index_in_strs(add, &["sub"])?), 1);
/// # Ok::<(), ConversionError>(())
/// ```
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
