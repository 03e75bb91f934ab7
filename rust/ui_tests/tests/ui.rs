use std::path::{Path, PathBuf};
use std::sync::OnceLock;

use velmora_ui_tests::{check_folder, Expectation, Externs};

fn root() -> &'static Path {
    Path::new(env!("CARGO_MANIFEST_DIR"))
}

fn externs() -> &'static Externs {
    static EXTERNS: OnceLock<Externs> = OnceLock::new();
    EXTERNS.get_or_init(|| Externs::locate(&root().join("..")))
}

fn out_dir() -> PathBuf {
    PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("ui")
}

// The build script sets the cfg on a rustc whose messages differ from the
// fixtures' and warns with its version.
#[test]
#[cfg_attr(
    velmora_other_rustc,
    ignore = "the .stderr files hold another rustc release's messages"
)]
fn fail_fixtures_give_the_expected_diagnostics() {
    check_folder(
        &root().join("fail"),
        Expectation::Fail,
        externs(),
        &out_dir(),
    );
}

#[test]
fn pass_fixtures_compile_cleanly() {
    check_folder(
        &root().join("pass"),
        Expectation::Pass,
        externs(),
        &out_dir(),
    );
}

#[test]
fn run_fixtures_build_and_behave() {
    check_folder(&root().join("run"), Expectation::Run, externs(), &out_dir());
}
