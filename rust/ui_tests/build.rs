//! Leaves the compile-fail fixtures out (as ignored tests, with a warning that
//! says why) when the rustc building this crate is not the release whose
//! messages they hold.

#[path = "src/toolchain.rs"]
mod toolchain;

use std::process::Command;

fn main() {
    println!("cargo:rerun-if-changed=src/toolchain.rs");
    println!("cargo:rerun-if-env-changed={}", toolchain::VERSION_OVERRIDE);
    println!("cargo:rustc-check-cfg=cfg(velmora_other_rustc)");
    if let Some(reason) = toolchain::skip_reason(&rustc_version()) {
        println!("cargo:warning={}", reason);
        println!("cargo:rustc-cfg=velmora_other_rustc");
    }
}

/// The version line of the rustc cargo builds with, or the override's.
fn rustc_version() -> String {
    if let Ok(line) = std::env::var(toolchain::VERSION_OVERRIDE) {
        return line;
    }
    let rustc = std::env::var("RUSTC").unwrap_or_else(|_| "rustc".to_string());
    Command::new(rustc)
        .arg("--version")
        .output()
        .map(|output| String::from_utf8_lossy(&output.stdout).into_owned())
        .unwrap_or_default()
}
