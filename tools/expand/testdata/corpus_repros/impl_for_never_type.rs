// Refused by the impl-block parser ("expected a path segment, found `{`"):
// an inherent impl whose self type is the never type. rustc 1.95 parses it
// (cfg'd out, nothing past parsing looks at it); syn 1.0's
// tests/test_item.rs has it.
#[cfg(any())]
impl ! {}
