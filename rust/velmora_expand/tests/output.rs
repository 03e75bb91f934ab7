//! The cargo-built tool reports lost output as the CMake-built one does,
//! although Rust's runtime ignores SIGPIPE before the tool's own `main` runs.

use std::fs::File;
use std::os::unix::process::ExitStatusExt;
use std::path::PathBuf;
use std::process::{Command, Stdio};

/// SIGPIPE's number on the systems that the tool builds for.
const SIGPIPE: i32 = 13;

/// The tool expanding the example host, about 190 KB of output: more than a
/// pipe holds, so that a closed reader is met however early it closes.
fn expand_host() -> Command {
    let root = PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("../velmora_host/src/lib.rs");
    let mut command = Command::new(env!("CARGO_BIN_EXE_velmora-expand"));
    command.arg("--crate").arg("--no-format").arg(root);
    command
}

#[test]
fn a_full_device_fails_with_one_line() {
    let output = expand_host()
        .stdout(File::create("/dev/full").expect("/dev/full opens"))
        .output()
        .expect("the tool runs");
    assert_eq!(output.status.code(), Some(2));
    assert_eq!(
        String::from_utf8_lossy(&output.stderr),
        "velmora-expand: cannot write to standard output: No space left on device\n"
    );
}

#[test]
fn a_closed_pipe_ends_the_tool_by_its_signal() {
    let mut child = expand_host()
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .expect("the tool runs");
    drop(child.stdout.take());
    let output = child.wait_with_output().expect("the tool ends");
    assert_eq!(output.status.signal(), Some(SIGPIPE), "{:?}", output.status);
    assert_eq!(String::from_utf8_lossy(&output.stderr), "");
}
