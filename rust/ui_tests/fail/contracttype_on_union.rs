use velmora_builtin_sdk_macros::contracttype;

// The attribute keeps the union and adds the derive, which refuses it at
// `union`. The union itself stays: the type error inside it is reported too.
#[contracttype]
pub union Bits {
    pub int: u32,
    pub float: [u8; "not a number"],
}
