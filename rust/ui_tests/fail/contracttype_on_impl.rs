use velmora_builtin_sdk_macros::contracttype;

pub struct S;

// Only the parser's report remains: the impl block is gone, so the type error
// inside it is never reported.
#[contracttype]
impl S {
    pub fn get(&self) -> u32 {
        "not a number"
    }
}
