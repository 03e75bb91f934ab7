use velmora_builtin_sdk_macros::contractimpl;

// Only the parser's report remains: the struct is gone, so the type error
// inside it is never reported.
#[contractimpl]
pub struct NotAnImpl {
    pub a: [u8; "not a number"],
}
