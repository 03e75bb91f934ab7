// Each variant with two or more fields, positional or named, is reported at
// its first token: its name, or its first attribute (a doc comment included).
use velmora_builtin_sdk_macros::contracttype;

#[contracttype]
pub enum Event {
    Started(u32, u32),
    Idle,
    Paused(u64),
    /// Named fields count the same way.
    Moved {
        from: u32,
        to: u32,
    },
    #[allow(dead_code)]
    Resized(u32, u32, u32),
}
