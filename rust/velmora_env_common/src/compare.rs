use core::cmp::Ordering;

/// An environment's total order on values of `T`. It is the environment that
/// compares, because a value may refer to objects only the environment can
/// read (a symbol compares by its text, not by its handle).
///
/// Generated comparisons call `env.compare(&a.field, &b.field)` for each
/// field, and compare two different enum variants by the symbols of their
/// names.
///
/// ```
/// use core::cmp::Ordering;
/// use velmora_env_common::{Compare, ConversionError, Symbol};
///
/// /// An environment whose symbol handles index a list of texts.
/// struct Names(Vec<&'static str>);
///
/// impl Compare<Symbol> for Names {
///     type Error = ConversionError;
///     fn compare(&self, a: &Symbol, b: &Symbol) -> Result<Ordering, ConversionError> {
///         let text = |sym: &Symbol| self.0.get(sym.handle() as usize).ok_or(ConversionError);
///         Ok(text(a)?.cmp(text(b)?))
///     }
/// }
///
/// let names = Names(vec!["zebra", "apple"]);
/// let (zebra, apple) = (Symbol::from_handle(0), Symbol::from_handle(1));
/// assert_eq!(names.compare(&zebra, &apple), Ok(Ordering::Greater));
/// assert_eq!(names.compare(&zebra, &Symbol::from_handle(7)), Err(ConversionError));
/// ```
pub trait Compare<T: ?Sized> {
    /// Why a comparison fails (an invalid handle, say).
    type Error;
    /// The order of `a` and `b`.
    fn compare(&self, a: &T, b: &T) -> Result<Ordering, Self::Error>;
}
