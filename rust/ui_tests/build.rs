//! Leaves the compile-fail fixtures out (as ignored tests, with a warning that
//! says why) when the rustc building this crate is not the release whose
//! messages they hold, and the tests in the IDE's proc-macro server when the
//! toolchain has none.

#[path = "src/toolchain.rs"]
mod toolchain;

use std::path::Path;
use std::process::Command;

fn main() {
    println!("cargo:rerun-if-changed=src/toolchain.rs");
    println!("cargo:rerun-if-env-changed={}", toolchain::VERSION_OVERRIDE);
    println!("cargo:rustc-check-cfg=cfg(velmora_other_rustc)");
    if let Some(reason) = toolchain::skip_reason(&rustc_version()) {
        println!("cargo:warning={}", reason);
        println!("cargo:rustc-cfg=velmora_other_rustc");
    }
    locate_ide_server();
}

fn rustc(arg: &str) -> String {
    let rustc = std::env::var("RUSTC").unwrap_or_else(|_| "rustc".to_string());
    Command::new(rustc)
        .arg(arg)
        .output()
        .map(|output| String::from_utf8_lossy(&output.stdout).trim().to_string())
        .unwrap_or_default()
}

/// The version line of the rustc cargo builds with, or the override's.
fn rustc_version() -> String {
    std::env::var(toolchain::VERSION_OVERRIDE).unwrap_or_else(|_| rustc("--version"))
}

/// The IDE's proc-macro server that this toolchain ships, for the tests that
/// expand in it (`VELMORA_IDE_SERVER`); where there is none, the cfg
/// `velmora_no_ide_server` leaves them out as ignored and the build says so.
fn locate_ide_server() {
    println!("cargo:rustc-check-cfg=cfg(velmora_no_ide_server)");
    let server = Path::new(&rustc("--print=sysroot"))
        .join("libexec")
        .join("rust-analyzer-proc-macro-srv");
    println!("cargo:rerun-if-changed={}", server.display());
    if server.is_file() {
        println!("cargo:rustc-env=VELMORA_IDE_SERVER={}", server.display());
    } else {
        println!(
            "cargo:warning=no IDE proc-macro server at {}: the tests that expand in it are skipped",
            server.display()
        );
        println!("cargo:rustc-cfg=velmora_no_ide_server");
    }
}
