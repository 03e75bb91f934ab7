//! The records of the core's token buffers (their layout is documented in the
//! core's `abi/abi.h`): tags, flags and little-endian fields.
//!
//! Cargo builds a procedural macro without optimisation in a user's dev
//! profile, so the per-token code here and in `encode` and `decode` is kept
//! to plain indexing and calls into `std` and `proc_macro`, which come
//! optimised: no reader layers, no allocation per token.

// The header's constants (`TAG_IDENT` for `VELMORA_TAG_IDENT` and so on), as
// the build script checks them against it.
include!("abi_constants.rs");

/// The little-endian `u32` at `at`; a buffer that ends before it is
/// malformed.
pub fn u32_at(bytes: &[u8], at: usize) -> u32 {
    if bytes.len() < at + 4 {
        malformed("a record runs past the end of the buffer");
    }
    u32::from_le_bytes([bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]])
}

/// The `len` bytes at `at` as UTF-8.
pub fn text_at(bytes: &[u8], at: usize, len: usize) -> &str {
    if bytes.len() - at < len {
        malformed("a record runs past the end of the buffer");
    }
    match std::str::from_utf8(&bytes[at..at + len]) {
        Ok(text) => text,
        Err(_) => malformed("a token text is not UTF-8"),
    }
}

/// The core is trusted to write what it documents; a buffer that breaks the
/// layout anyway stops the expansion with a panic rather than a wrong token
/// stream.
pub fn malformed(why: &str) -> ! {
    panic!(
        "velmora_builtin_sdk_macros: the core's output is malformed: {}",
        why
    )
}
