//! Compiles the C++ core and velmora-expand's sources, as the CMake list of
//! tools/expand names them, into one static library for the target. The
//! tool's `main` is compiled under another name with a C entry beside it,
//! which `src/main.rs` calls.

#[path = "../velmora_builtin_sdk_macros/cxx_build.rs"]
mod cxx_build;

use std::env;
use std::path::{Path, PathBuf};

const TOOL_LIBRARY: &str = "velmora_expand_lib";
const TOOL_EXECUTABLE: &str = "velmora-expand";
const VERSION_VARIABLE: &str = "VELMORA_EXPAND_VERSION";

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let core_dir = manifest_dir.join("../velmora_builtin_sdk_macros/core");
    let tool_dir = manifest_dir.join("../../tools/expand");
    let tool_list = tool_dir.join("CMakeLists.txt");

    let mut units = cxx_build::core_units(&core_dir);
    // The tool's files are written as separate files; each stays its own unit.
    let mut tool_sources = cxx_build::listed_sources(&tool_list, "add_library", TOOL_LIBRARY);
    tool_sources.extend(cxx_build::listed_sources(
        &tool_list,
        "target_sources",
        TOOL_LIBRARY,
    ));
    for source in tool_sources {
        units.push(own_unit(&source, "", ""));
    }
    // Rust's runtime ignores SIGPIPE before `main`; the entry puts back the
    // default that a C++ program starts with, so that both builds end as a
    // pipe's reader expects when it closes early (`velmora-expand f.rs | head`)
    // rather than writing on into a pipe that no one reads.
    for main in cxx_build::listed_sources(&tool_list, "add_executable", TOOL_EXECUTABLE) {
        units.push(own_unit(
            &main,
            "#define main velmora_expand_cxx_main\n",
            "#undef main\n\
             #include <csignal>\n\
             extern \"C\" int velmora_expand_main(int argc, char** argv) {\n  \
             std::signal(SIGPIPE, SIG_DFL);\n  \
             return velmora_expand_cxx_main(argc, argv);\n}\n",
        ));
    }
    let version = format!("{}=\"{}\"", VERSION_VARIABLE, tool_version(&tool_list));
    cxx_build::build_library(
        &cxx_build::Machine::named_by("TARGET"),
        TOOL_LIBRARY,
        &units,
        &[&core_dir, &tool_dir],
        &[version],
    );
}

fn own_unit(source: &Path, prologue: &str, epilogue: &str) -> cxx_build::Unit {
    let stem = source.file_stem().expect("a source file has a name");
    let name = format!("expand_{}", stem.to_string_lossy());
    cxx_build::Unit::including(&name, prologue, &[source.to_path_buf()], epilogue)
}

/// The version that the CMake list sets, `set(VELMORA_EXPAND_VERSION "x")`,
/// so that both builds print the same `--version`.
fn tool_version(tool_list: &Path) -> String {
    let text = cxx_build::read(tool_list);
    let arguments = cxx_build::call_arguments(&text, "set", VERSION_VARIABLE);
    let version = arguments
        .first()
        .unwrap_or_else(|| panic!("{} sets no {}", tool_list.display(), VERSION_VARIABLE));
    version.trim_matches('"').to_string()
}
