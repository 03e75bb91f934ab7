use velmora_builtin_sdk_macros::contracttype;

// Only the parser's report remains: the module is gone, so the type error
// inside it is never reported.
#[contracttype]
pub mod types {
    pub const NUMBER: u32 = "not a number";
}
