// The derive written by hand reports the same way as through `contracttype`.
#[derive(velmora_builtin_sdk_macros::ContractType)]
enum Pair {
    Both { left: u32, right: u32 },
}
