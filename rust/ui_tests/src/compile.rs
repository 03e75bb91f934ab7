//! One fixture through rustc.

use std::path::{Path, PathBuf};
use std::process::Command;

use crate::artifacts::Externs;

pub struct Compiled {
    pub success: bool,
    pub stderr: String,
    /// The program built from a `run/` fixture.
    pub program: Option<PathBuf>,
}

/// What a fixture's first lines ask of rustc: `//@ edition: 2015` and
/// `//@ rustc-env: NAME=VALUE` (any number of them).
#[derive(Debug, PartialEq, Eq)]
pub struct Directives {
    pub edition: String,
    pub env: Vec<(String, String)>,
}

impl Directives {
    pub fn read(source: &str) -> Directives {
        let mut directives = Directives {
            edition: "2021".to_string(),
            env: Vec::new(),
        };
        for line in source.lines() {
            let Some(directive) = line.strip_prefix("//@") else {
                break;
            };
            let (name, value) = directive.split_once(':').unwrap_or((directive, ""));
            let value = value.trim();
            match name.trim() {
                "edition" => directives.edition = value.to_string(),
                "rustc-env" => {
                    let (key, val) = value.split_once('=').unwrap_or((value, ""));
                    directives.env.push((key.to_string(), val.to_string()));
                }
                other => panic!("unknown fixture directive `{}`", other),
            }
        }
        directives
    }
}

/// Compiles `fixture` as a crate named after its file, writing what rustc
/// emits under `out_dir`: a library's metadata, as `cargo check` would, or
/// with `program`, an executable.
pub fn compile(fixture: &Path, externs: &Externs, out_dir: &Path, program: bool) -> Compiled {
    let rustc = std::env::var("RUSTC").unwrap_or_else(|_| "rustc".to_string());
    let crate_name: String = fixture
        .file_stem()
        .expect("a fixture file name")
        .to_string_lossy()
        .chars()
        .map(|c| if c.is_ascii_alphanumeric() { c } else { '_' })
        .collect();
    let source = std::fs::read_to_string(fixture)
        .unwrap_or_else(|e| panic!("reading {}: {}", fixture.display(), e));
    let directives = Directives::read(&source);
    let crate_dir = out_dir.join(&crate_name);
    let mut command = Command::new(rustc);
    command.args(["--edition", &directives.edition]);
    if program {
        command.args(["--crate-type", "bin", "--emit=link"]);
    } else {
        command.args(["--crate-type", "lib", "--emit=metadata"]);
    }
    command
        .args(["--color", "never", "--crate-name", &crate_name])
        .arg("--out-dir")
        .arg(&crate_dir)
        .arg("-L")
        .arg(format!("dependency={}", externs.deps_dir.display()));
    for (name, file) in &externs.crates {
        command
            .arg("--extern")
            .arg(format!("{}={}", name, file.display()));
    }
    for (key, value) in &directives.env {
        command.env(key, value);
    }
    let output = command
        .arg(fixture)
        .env_remove("RUST_BACKTRACE")
        .output()
        .expect("running rustc");
    Compiled {
        success: output.status.success(),
        stderr: String::from_utf8_lossy(&output.stderr).into_owned(),
        program: program.then(|| crate_dir.join(&crate_name)),
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn reads_the_directives_of_the_first_lines_only() {
        let source = "//@ edition: 2015\n//@ rustc-env: RUSTC_BOOTSTRAP=1\n// A fixture.\n//@ edition: 2018\n";
        assert_eq!(
            Directives::read(source),
            Directives {
                edition: "2015".to_string(),
                env: vec![("RUSTC_BOOTSTRAP".to_string(), "1".to_string())],
            }
        );
        assert_eq!(Directives::read("// none\n").edition, "2021");
    }
}
