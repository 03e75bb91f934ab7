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

/// The stage of the C interface that the adapter calls: the macro compiles it
/// and the stages it uses, not those that only the tool and the tests use.
const ENTRY_STAGE: &str = "abi";

/// The adapter's copy of the ABI header's constants, included by
/// `src/buffer.rs` by a path in the source rather than one in `OUT_DIR`,
/// which would put the target folder into the crate's hash.
const ABI_CONSTANTS: &str = "src/abi_constants.rs";

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let core_dir = manifest_dir.join("core");
    let stages = cxx_build::or_fail(cxx_build::core_stages(&core_dir));
    let stages = cxx_build::stages_under(ENTRY_STAGE, stages);
    check_abi_constants(
        &core_dir.join("abi/abi.h"),
        &manifest_dir.join(ABI_CONSTANTS),
    );
    cxx_build::build_library(
        &cxx_build::Machine::named_by("HOST"),
        CORE_LIBRARY,
        &cxx_build::core_units(&stages),
        &[&core_dir],
        &[],
    );
}

/// Stops the build when `constants` is not what `header` gives, and writes
/// what it should be into `OUT_DIR` to copy over it.
fn check_abi_constants(header: &Path, constants: &Path) {
    cxx_build::watch(constants);
    let wanted = cxx_build::or_fail(abi_constants(header));
    if fs::read_to_string(constants).ok().as_deref() == Some(wanted.as_str()) {
        return;
    }
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));
    let fresh = out_dir.join("abi_constants.rs");
    if let Err(e) = fs::write(&fresh, &wanted) {
        cxx_build::fail(&format!("writing {}: {}", fresh.display(), e));
    }
    cxx_build::fail(&format!(
        "{} does not hold the constants of {}: copy {} over it",
        constants.display(),
        header.display(),
        fresh.display()
    ));
}

/// A Rust constant for every `VELMORA_NAME = value` of the header's enums,
/// so that the adapter's tags, flags, delimiters and macro kinds are the
/// core's. Macro kinds are `u32`, as `velmora_expand` takes them; the rest
/// are record bytes.
fn abi_constants(header: &Path) -> Result<String, String> {
    let mut constants = format!(
        "// The constants of core/abi/abi.h, which the build script checks this\n\
         // file against (and writes afresh into OUT_DIR when they differ).\n"
    );
    for item in cxx_build::read(header)?.split(|c| matches!(c, ',' | '{' | '}' | ';' | '\n')) {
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
            .map_err(|_| format!("{}: {} is not a number", header.display(), value))?;
        let kind = if name.starts_with("MACRO_") {
            "u32"
        } else {
            "u8"
        };
        constants.push_str(&format!("pub const {}: {} = {};\n", name, kind, value));
    }
    Ok(constants)
}
