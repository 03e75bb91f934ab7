//! Compiles the C++ core for the machine that runs the compiler and links
//! it, with the C++ runtime, into the macro crate.
//!
//! The core is in `core/`, a link to the repository's `src/` folder that
//! `cargo package` follows, so a packaged crate carries the core's sources
//! and CMake lists and builds as a checkout does.

mod cxx_build;

use std::env;
use std::fs;
use std::path::{Path, PathBuf};

/// The library that the core compiles into.
const CORE_LIBRARY: &str = "velmora_core";

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let core_dir = manifest_dir.join("core");
    let units = cxx_build::core_units(&core_dir);
    cxx_build::build_library(
        &cxx_build::Machine::named_by("HOST"),
        CORE_LIBRARY,
        &units,
        &[&core_dir],
        &[],
    );
    write_abi_constants(&core_dir.join("abi/abi.h"));
}

/// Writes `abi_constants.rs` into `OUT_DIR`: a Rust constant for every
/// `VELMORA_NAME = value` of the header's enums, so that the adapter's tags,
/// flags, delimiters and macro kinds are the core's. Macro kinds are `u32`,
/// as `velmora_expand` takes them; the rest are record bytes.
fn write_abi_constants(header: &Path) {
    let mut constants = String::new();
    let text = cxx_build::read(header);
    for item in text.split(|c| matches!(c, ',' | '{' | '}' | ';' | '\n')) {
        // Written without let-else, which the crate's minimum Rust lacks.
        let (name, value) = match item.trim().split_once(" = ") {
            Some((name, value)) => match name.strip_prefix("VELMORA_") {
                Some(name) => (name, value),
                None => continue,
            },
            None => continue,
        };
        let value: u32 = value
            .parse()
            .unwrap_or_else(|_| panic!("{}: {} is not a number", header.display(), value));
        let kind = if name.starts_with("MACRO_") {
            "u32"
        } else {
            "u8"
        };
        constants.push_str(&format!("pub const {}: {} = {};\n", name, kind, value));
    }
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));
    let path = out_dir.join("abi_constants.rs");
    fs::write(&path, constants).unwrap_or_else(|e| panic!("writing {}: {}", path.display(), e));
}
