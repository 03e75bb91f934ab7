//! One fixture through rustc.

use std::path::Path;
use std::process::Command;

use crate::artifacts::Externs;

pub struct Compiled {
    pub success: bool,
    pub stderr: String,
}

/// Compiles `fixture` as a library crate named after its file, writing what
/// rustc emits under `out_dir`.
pub fn compile(fixture: &Path, externs: &Externs, out_dir: &Path) -> Compiled {
    let rustc = std::env::var("RUSTC").unwrap_or_else(|_| "rustc".to_string());
    let crate_name: String = fixture
        .file_stem()
        .expect("a fixture file name")
        .to_string_lossy()
        .chars()
        .map(|c| if c.is_ascii_alphanumeric() { c } else { '_' })
        .collect();
    let mut command = Command::new(rustc);
    command
        .args([
            "--edition",
            "2021",
            "--crate-type",
            "lib",
            "--emit=metadata",
        ])
        .args(["--color", "never", "--crate-name", &crate_name])
        .arg("--out-dir")
        .arg(out_dir.join(&crate_name))
        .arg("-L")
        .arg(format!("dependency={}", externs.deps_dir.display()));
    for (name, file) in &externs.crates {
        command
            .arg("--extern")
            .arg(format!("{}={}", name, file.display()));
    }
    let output = command
        .arg(fixture)
        .env_remove("RUST_BACKTRACE")
        .output()
        .expect("running rustc");
    Compiled {
        success: output.status.success(),
        stderr: String::from_utf8_lossy(&output.stderr).into_owned(),
    }
}
