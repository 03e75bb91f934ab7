use velmora_builtin_sdk_macros::contracttype;

// Only the parser's report remains: the function is gone, so the type error
// inside it is never reported.
#[contracttype]
pub fn not_a_type() -> u32 {
    "not a number"
}
