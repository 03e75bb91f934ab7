// A minimal host for the contract macros: every `crate::` name that the
// generated code uses, on `velmora_env_common` alone. It knows the field,
// parameter and result types `u32`, `u64`, `i32`, `bool` and `Symbol`, and
// contract types made of them. It goes at the root of the host crate
// (`lib.rs` or `main.rs`), where the `pub use` line puts the names.

pub use host::{builtin_contracts, xdr, Error, Host, HostError, Symbol, Val};

mod host {
    use std::cell::RefCell;
    use std::cmp::Ordering;
    use std::rc::Rc;

    use velmora_env_common::{
        Compare, ConversionError, EnvBase, MapObject, TryFromVal, U32Val, VecObject, Void,
    };
    pub use velmora_env_common::{Symbol, Val};

    use self::xdr::{ScErrorCode, ScErrorType};

    /// The host handle. Cloning it is cheap and the clone names the same store,
    /// because `builtin_contracts::base_types::Vec` keeps a clone to convert
    /// its elements.
    #[derive(Clone, Default)]
    pub struct Host(Rc<RefCell<Store>>);

    /// Symbols, maps and vectors; a handle is a position in its list.
    #[derive(Default)]
    struct Store {
        symbols: Vec<String>,
        maps: Vec<Vec<(String, Val)>>,
        vecs: Vec<Vec<Val>>,
    }

    /// The error of every generated conversion, comparison and call.
    #[derive(Clone, Debug, PartialEq)]
    pub struct HostError {
        pub error_type: ScErrorType,
        pub code: ScErrorCode,
        pub message: String,
        pub args: Vec<Val>,
    }

    /// The error of making a symbol from a text: here the host error itself.
    pub type Error = HostError;

    impl From<ConversionError> for HostError {
        fn from(_: ConversionError) -> HostError {
            value_error(ScErrorCode::UnexpectedType, "value conversion failed", &[])
        }
    }

    fn value_error(code: ScErrorCode, message: &str, args: &[Val]) -> HostError {
        HostError {
            error_type: ScErrorType::Value,
            code,
            message: message.to_string(),
            args: args.to_vec(),
        }
    }

    /// Adds `item` to a list of the store and returns its handle.
    fn add<T>(list: &mut Vec<T>, item: T) -> Result<u32, HostError> {
        let handle = u32::try_from(list.len())
            .map_err(|_| value_error(ScErrorCode::InvalidInput, "store full", &[]))?;
        list.push(item);
        Ok(handle)
    }

    impl Host {
        /// Makes a host error: generated dispatch reports an unknown function
        /// and a wrong argument count through this.
        pub fn err(
            &self,
            error_type: ScErrorType,
            code: ScErrorCode,
            message: &str,
            args: &[Val],
        ) -> HostError {
            HostError {
                error_type,
                code,
                message: message.to_string(),
                args: args.to_vec(),
            }
        }

        /// The symbol of `text`, made on first use.
        pub fn symbol(&self, text: &str) -> Result<Symbol, HostError> {
            let mut store = self.0.borrow_mut();
            let handle = match store.symbols.iter().position(|known| known == text) {
                Some(position) => position as u32,
                None => add(&mut store.symbols, text.to_string())?,
            };
            Ok(Symbol::from_handle(handle))
        }

        /// The text of `sym`, which must be a symbol of this host.
        pub fn symbol_text(&self, sym: Symbol) -> Result<String, HostError> {
            let store = self.0.borrow();
            let text = store.symbols.get(sym.handle() as usize);
            text.cloned().ok_or_else(|| {
                value_error(ScErrorCode::InvalidInput, "no such symbol", &[sym.to_val()])
            })
        }

        /// A new vector holding `vals`.
        pub fn vec_new(&self, vals: &[Val]) -> Result<VecObject, HostError> {
            Ok(VecObject::from_handle(add(
                &mut self.0.borrow_mut().vecs,
                vals.to_vec(),
            )?))
        }

        /// Element `index` of `vec`.
        pub fn vec_get(&self, vec: VecObject, index: u32) -> Result<Val, HostError> {
            let store = self.0.borrow();
            let elems = store.vecs.get(vec.handle() as usize);
            let elem = elems.and_then(|elems| elems.get(index as usize));
            elem.copied().ok_or_else(|| {
                value_error(
                    ScErrorCode::MissingValue,
                    "no such element",
                    &[vec.to_val()],
                )
            })
        }
    }

    impl EnvBase for Host {
        type Error = HostError;

        fn map_new_from_slices(&self, keys: &[&str], vals: &[Val]) -> Result<MapObject, HostError> {
            if keys.len() != vals.len() {
                return Err(value_error(
                    ScErrorCode::UnexpectedSize,
                    "keys and values differ in number",
                    vals,
                ));
            }
            let entries = keys
                .iter()
                .map(|key| key.to_string())
                .zip(vals.iter().copied())
                .collect();
            Ok(MapObject::from_handle(add(
                &mut self.0.borrow_mut().maps,
                entries,
            )?))
        }

        /// Fails unless the map's keys are exactly `keys`, so that a struct never
        /// decodes from a map with missing or extra fields.
        fn map_unpack_to_slice(
            &self,
            map: MapObject,
            keys: &[&str],
            vals: &mut [Val],
        ) -> Result<Void, HostError> {
            let store = self.0.borrow();
            let entries = store.maps.get(map.handle() as usize).ok_or_else(|| {
                value_error(ScErrorCode::InvalidInput, "no such map", &[map.to_val()])
            })?;
            if entries.len() != keys.len() || vals.len() != keys.len() {
                return Err(value_error(
                    ScErrorCode::UnexpectedSize,
                    "wrong number of keys",
                    &[map.to_val()],
                ));
            }
            for (key, slot) in keys.iter().zip(vals.iter_mut()) {
                let entry = entries.iter().find(|(name, _)| name == key);
                *slot = entry
                    .ok_or_else(|| {
                        value_error(ScErrorCode::MissingValue, "missing key", &[map.to_val()])
                    })?
                    .1;
            }
            Ok(Val::VOID)
        }

        /// A symbol not among `names` gives the index past the end, which the
        /// generated code answers with its own error.
        fn symbol_index_in_strs(&self, sym: Symbol, names: &[&str]) -> Result<U32Val, HostError> {
            let text = self.symbol_text(sym)?;
            let position = names
                .iter()
                .position(|name| *name == text)
                .unwrap_or(names.len());
            Ok(U32Val::from(position as u32))
        }
    }

    /// The conversions and the order of a primitive that a `Val` holds itself.
    macro_rules! primitive {
        ($ty:ty, $to_val:path, $from_val:ident) => {
            impl TryFromVal<Host, Val> for $ty {
                type Error = HostError;
                fn try_from_val(_: &Host, val: &Val) -> Result<$ty, HostError> {
                    Ok(val.$from_val().ok_or(ConversionError)?)
                }
            }
            impl TryFromVal<Host, $ty> for Val {
                type Error = HostError;
                fn try_from_val(_: &Host, v: &$ty) -> Result<Val, HostError> {
                    Ok($to_val(*v))
                }
            }
            impl Compare<$ty> for Host {
                type Error = HostError;
                fn compare(&self, a: &$ty, b: &$ty) -> Result<Ordering, HostError> {
                    Ok(a.cmp(b))
                }
            }
        };
    }

    primitive!(u32, Val::from_u32, as_u32);
    primitive!(u64, Val::from_u64, as_u64);
    primitive!(i32, Val::from_i32, as_i32);
    primitive!(bool, Val::from_bool, as_bool);

    impl TryFromVal<Host, Val> for Symbol {
        type Error = HostError;
        fn try_from_val(host: &Host, val: &Val) -> Result<Symbol, HostError> {
            let sym = Symbol::try_from(val)?;
            host.symbol_text(sym)?;
            Ok(sym)
        }
    }

    impl TryFromVal<Host, Symbol> for Val {
        type Error = HostError;
        fn try_from_val(_: &Host, sym: &Symbol) -> Result<Val, HostError> {
            Ok(sym.to_val())
        }
    }

    /// How generated code names a field or a variant: `Symbol::try_from_val(env, &"name")`.
    impl<'a> TryFromVal<Host, &'a str> for Symbol {
        type Error = Error;
        fn try_from_val(host: &Host, text: &&'a str) -> Result<Symbol, Error> {
            host.symbol(text)
        }
    }

    /// Symbols compare by their texts: enum variants are ordered by their names.
    impl Compare<Symbol> for Host {
        type Error = HostError;
        fn compare(&self, a: &Symbol, b: &Symbol) -> Result<Ordering, HostError> {
            Ok(self.symbol_text(*a)?.cmp(&self.symbol_text(*b)?))
        }
    }

    /// The result of a function that returns `()`.
    impl TryFromVal<Host, ()> for Val {
        type Error = HostError;
        fn try_from_val(_: &Host, _: &()) -> Result<Val, HostError> {
            Ok(Val::VOID.to_val())
        }
    }

    /// An enum value without a field: the vector `[name]`.
    impl TryFromVal<Host, (Symbol,)> for Val {
        type Error = HostError;
        fn try_from_val(host: &Host, v: &(Symbol,)) -> Result<Val, HostError> {
            Ok(host.vec_new(&[v.0.to_val()])?.to_val())
        }
    }

    /// An enum value with a field: the vector `[name, field]`.
    impl TryFromVal<Host, (Symbol, Val)> for Val {
        type Error = HostError;
        fn try_from_val(host: &Host, v: &(Symbol, Val)) -> Result<Val, HostError> {
            Ok(host.vec_new(&[v.0.to_val(), v.1])?.to_val())
        }
    }

    pub mod xdr {
        //! The kinds of error that `Host::err` takes.

        /// Where an error comes from.
        #[derive(Clone, Copy, Debug, PartialEq, Eq)]
        pub enum ScErrorType {
            /// The call: which function, with how many arguments.
            Context,
            /// A value or an object of the store.
            Value,
            /// A contract's own code.
            Contract,
        }

        /// What went wrong.
        #[derive(Clone, Copy, Debug, PartialEq, Eq)]
        pub enum ScErrorCode {
            /// A function, a key or an element that does not exist.
            MissingValue,
            /// A count other than the one expected.
            UnexpectedSize,
            /// A value of another kind than the one expected.
            UnexpectedType,
            /// An input refused: a handle that names nothing.
            InvalidInput,
        }
    }

    pub mod builtin_contracts {
        //! The interface through which the host calls a contract.

        use velmora_env_common::{Symbol, Val};

        use crate::{Host, HostError};

        /// A contract built into the host; `#[contractimpl]` implements it.
        pub trait BuiltinContract {
            /// Runs the function named `func` with `args`.
            fn call(&self, func: &Symbol, host: &Host, args: &[Val]) -> Result<Val, HostError>;
        }

        pub mod base_types {
            //! Views of host objects.

            use velmora_env_common::{TryFromVal, Val, VecObject};

            use crate::{Host, HostError};

            /// A host vector whose elements convert on demand. `get` is handed
            /// no host, so the view keeps a clone of the handle.
            pub struct Vec {
                host: Host,
                obj: VecObject,
            }

            impl Vec {
                /// Element `index`, converted to the `T` that the caller expects.
                pub fn get<T: TryFromVal<Host, Val, Error = HostError>>(
                    &self,
                    index: u32,
                ) -> Result<T, HostError> {
                    T::try_from_val(&self.host, &self.host.vec_get(self.obj, index)?)
                }
            }

            impl TryFromVal<Host, VecObject> for Vec {
                type Error = HostError;
                fn try_from_val(host: &Host, obj: &VecObject) -> Result<Vec, HostError> {
                    Ok(Vec {
                        host: host.clone(),
                        obj: *obj,
                    })
                }
            }
        }
    }
}
