//! Compiles the C++ core for the machine that runs the compiler and links
//! it, with the C++ runtime, into the macro crate.
//!
//! The core is in `core/`, a link to the repository's `src/` folder that
//! `cargo package` follows, so a packaged crate carries the core's sources
//! and CMake lists and builds as a checkout does.

mod cxx_build;

use std::env;
use std::path::PathBuf;

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let core_dir = manifest_dir.join("core");
    let units = cxx_build::core_units(&core_dir);
    cxx_build::build_library(
        &cxx_build::Machine::named_by("HOST"),
        cxx_build::CORE_LIBRARY,
        &units,
        &[&core_dir],
        &[],
    );
}
