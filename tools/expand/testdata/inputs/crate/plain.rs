use velmora_builtin_sdk_macros::{contractimpl, contracttype as ct};

mod child;

fn body() {
    #[ct]
    struct InBody;
}
