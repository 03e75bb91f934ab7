// A crate root for --crate: modules beside it, in folders, through #[path]
// and inside an inline module, one that is missing, and macros reached
// through the aliases that its files import.
use velmora_builtin_sdk_macros as vm;

mod plain;
mod folder;
#[path = "elsewhere/renamed.rs"]
mod renamed;
mod outer {
    pub mod inner;
    #[path = "at_path.rs"]
    mod renamed_inside;
}
mod nowhere;

#[vm::contracttype]
pub struct Root;
