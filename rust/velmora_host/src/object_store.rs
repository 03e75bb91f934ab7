//! The host's memory: the symbol table and the maps and vectors that value
//! handles point at. Objects are immutable once made and may only contain
//! values that are valid in this store, so a stored object never dangles and
//! never contains itself.

use velmora_env_common::{MapObject, Symbol, Tag, Val, VecObject};

use crate::symbols::SymbolTable;
use crate::xdr::{ScErrorCode, ScErrorType};
use crate::HostError;

/// How deeply maps and vectors may nest. Every walk over a value (comparison,
/// rendering) recurses once per level, so this also bounds those walks.
pub const MAX_DEPTH: u32 = 64;

pub(crate) enum Object {
    /// Entries sorted by the bytes of the key's text, keys distinct.
    Map(std::vec::Vec<(Symbol, Val)>),
    Vec(std::vec::Vec<Val>),
}

struct Stored {
    /// 1 + the deepest contained map or vector.
    depth: u32,
    object: Object,
}

#[derive(Default)]
pub(crate) struct ObjectStore {
    pub(crate) symbols: SymbolTable,
    objects: std::vec::Vec<Stored>,
}

impl ObjectStore {
    pub(crate) fn map(&self, map: MapObject) -> Result<&[(Symbol, Val)], HostError> {
        match self.stored_as(map.handle(), Tag::Map).map(|s| &s.object) {
            Some(Object::Map(entries)) => Ok(entries),
            _ => Err(no_such_object(map.to_val())),
        }
    }

    pub(crate) fn vec(&self, vec: VecObject) -> Result<&[Val], HostError> {
        match self.stored_as(vec.handle(), Tag::Vec).map(|s| &s.object) {
            Some(Object::Vec(elems)) => Ok(elems),
            _ => Err(no_such_object(vec.to_val())),
        }
    }

    /// Stores a map; the caller has sorted the entries and checked the keys.
    pub(crate) fn add_map(
        &mut self,
        entries: std::vec::Vec<(Symbol, Val)>,
    ) -> Result<MapObject, HostError> {
        let depth = self.container_depth(entries.iter().map(|(_, v)| *v))?;
        self.add(depth, Object::Map(entries))
            .map(MapObject::from_handle)
    }

    pub(crate) fn add_vec(&mut self, elems: std::vec::Vec<Val>) -> Result<VecObject, HostError> {
        let depth = self.container_depth(elems.iter().copied())?;
        self.add(depth, Object::Vec(elems))
            .map(VecObject::from_handle)
    }

    pub(crate) fn object_count(&self) -> usize {
        self.objects.len()
    }

    /// Fails unless every handle in `val` names something in this store.
    pub(crate) fn check(&self, val: Val) -> Result<(), HostError> {
        self.depth_of(val).map(|_| ())
    }

    fn depth_of(&self, val: Val) -> Result<u32, HostError> {
        let handle = match val.tag() {
            Tag::Symbol => return self.symbols.text(Symbol::try_from(val)?).map(|_| 0),
            Tag::Map => MapObject::try_from(val)?.handle(),
            Tag::Vec => VecObject::try_from(val)?.handle(),
            Tag::Void | Tag::Bool | Tag::U32 | Tag::I32 | Tag::U64 => return Ok(0),
        };
        self.stored_as(handle, val.tag())
            .map(|s| s.depth)
            .ok_or_else(|| no_such_object(val))
    }

    fn stored_as(&self, handle: u32, tag: Tag) -> Option<&Stored> {
        self.objects
            .get(handle as usize)
            .filter(|s| s.object.tag() == tag)
    }

    fn container_depth(&self, contents: impl Iterator<Item = Val>) -> Result<u32, HostError> {
        let mut deepest = 0;
        let mut count: usize = 0;
        for val in contents {
            deepest = deepest.max(self.depth_of(val)?);
            count += 1;
        }
        // Lengths are reported as u32, so no object may hold more.
        if u32::try_from(count).is_err() {
            return Err(HostError::new(
                ScErrorType::Object,
                ScErrorCode::ExceededLimit,
                "object too large",
                &[],
            ));
        }
        if deepest >= MAX_DEPTH {
            return Err(HostError::new(
                ScErrorType::Object,
                ScErrorCode::ExceededLimit,
                format!("maps and vectors nest deeper than {MAX_DEPTH} levels"),
                &[],
            ));
        }
        Ok(deepest + 1)
    }

    fn add(&mut self, depth: u32, object: Object) -> Result<u32, HostError> {
        let handle = u32::try_from(self.objects.len()).map_err(|_| {
            HostError::new(
                ScErrorType::Object,
                ScErrorCode::ExceededLimit,
                "object store is full",
                &[],
            )
        })?;
        self.objects.push(Stored { depth, object });
        Ok(handle)
    }
}

impl Object {
    fn tag(&self) -> Tag {
        match self {
            Object::Map(_) => Tag::Map,
            Object::Vec(_) => Tag::Vec,
        }
    }
}

fn no_such_object(val: Val) -> HostError {
    let message = match val.tag() {
        Tag::Map => "no such map in this host",
        _ => "no such vector in this host",
    };
    HostError::new(
        ScErrorType::Object,
        ScErrorCode::InvalidInput,
        message,
        &[val],
    )
}
