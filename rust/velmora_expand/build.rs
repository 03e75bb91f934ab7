//! Compiles the C++ core and velmora-expand's sources, as the CMake list of
//! tools/expand names them, into one static library for the target. The
//! tool's `main` is compiled under another name, which a C entry written
//! beside it calls, and `src/main.rs` calls the entry.

#[path = "../velmora_builtin_sdk_macros/cxx_build.rs"]
mod cxx_build;

use cxx_build::{or_fail, Unit};
use std::env;
use std::fs;
use std::path::{Path, PathBuf};

const TOOL_LIBRARY: &str = "velmora_expand_lib";
const TOOL_EXECUTABLE: &str = "velmora-expand";
const VERSION_VARIABLE: &str = "VELMORA_EXPAND_VERSION";

/// The C entry, written into `OUT_DIR` and compiled there by its name.
/// Rust's runtime ignores SIGPIPE before `main`; the entry puts back the
/// default that a C++ program starts with, so that both builds end as a
/// pipe's reader expects when it closes early (`velmora-expand f.rs | head`)
/// rather than writing on into a pipe that no one reads.
const ENTRY: &str = "expand_entry.cpp";
const ENTRY_TEXT: &str = "#include <csignal>\n\
    int velmora_expand_cxx_main(int argc, char** argv);\n\
    extern \"C\" int velmora_expand_main(int argc, char** argv) {\n  \
    std::signal(SIGPIPE, SIG_DFL);\n  \
    return velmora_expand_cxx_main(argc, argv);\n}\n";

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));
    let core_dir = manifest_dir.join("../velmora_builtin_sdk_macros/core");
    let tool_dir = manifest_dir.join("../../tools/expand");
    cxx_build::watch(&tool_dir);
    let tool_list = or_fail(cxx_build::read(&tool_dir.join("CMakeLists.txt")));
    // The `.cpp` files that a call `command(target ...)` of the list names.
    let listed = |command: &str, target: &str| -> Vec<PathBuf> {
        let arguments = cxx_build::call_arguments(&tool_list, command, target);
        let sources = arguments
            .iter()
            .filter(|argument| argument.ends_with(".cpp"));
        sources.map(|source| tool_dir.join(source)).collect()
    };

    let mut units = cxx_build::core_units(&or_fail(cxx_build::core_stages(&core_dir)));
    let mut tool_sources = listed("add_library", TOOL_LIBRARY);
    tool_sources.extend(listed("target_sources", TOOL_LIBRARY));
    for source in tool_sources {
        units.push(Unit::of_files(&unit_name(&source), &[source], &[]));
    }
    for main in listed("add_executable", TOOL_EXECUTABLE) {
        let flags = ["-Dmain=velmora_expand_cxx_main"];
        units.push(Unit::of_files(&unit_name(&main), &[main], &flags));
    }
    if let Err(e) = fs::write(out_dir.join(ENTRY), ENTRY_TEXT) {
        cxx_build::fail(&format!(
            "writing {} in {}: {}",
            ENTRY,
            out_dir.display(),
            e
        ));
    }
    units.push(Unit::of_files("expand_entry", &[PathBuf::from(ENTRY)], &[]));

    // The version that the CMake list sets, `set(VELMORA_EXPAND_VERSION "x")`,
    // so that both builds print the same `--version`.
    let version = match cxx_build::call_arguments(&tool_list, "set", VERSION_VARIABLE).first() {
        Some(version) => format!("{}=\"{}\"", VERSION_VARIABLE, version.trim_matches('"')),
        None => cxx_build::fail(&format!(
            "tools/expand/CMakeLists.txt sets no {}",
            VERSION_VARIABLE
        )),
    };
    cxx_build::build_library(
        &cxx_build::Machine::named_by("TARGET"),
        TOOL_LIBRARY,
        &units,
        &[&core_dir, &tool_dir],
        &[version],
    );
}

fn unit_name(source: &Path) -> String {
    let stem = source.file_stem().expect("a source file has a name");
    format!("expand_{}", stem.to_string_lossy())
}
