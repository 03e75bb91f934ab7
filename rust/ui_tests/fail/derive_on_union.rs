use velmora_builtin_sdk_macros::ContractType;

#[derive(ContractType)]
#[repr(C)]
pub union Bits {
    pub int: u32,
    pub float: f32,
}
