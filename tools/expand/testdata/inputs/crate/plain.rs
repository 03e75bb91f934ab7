use velmora_builtin_sdk_macros::{contractimpl, contracttype as ct};

mod child;
mod inline {
    mod deep;
}

fn body() {
    #[ct]
    struct InBody;
}
