use core::cmp::Ordering;

/// An environment's total order on values of `T`. It is the environment that
/// compares, because a value may refer to objects only the environment can
/// read (a symbol compares by its text, not by its handle).
pub trait Compare<T: ?Sized> {
    /// Why a comparison fails (an invalid handle, say).
    type Error;
    /// The order of `a` and `b`.
    fn compare(&self, a: &T, b: &T) -> Result<Ordering, Self::Error>;
}
