//! Running a folder of fixtures and comparing what rustc says with what the
//! fixtures expect.

use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

use crate::artifacts::Externs;
use crate::compile::compile;
use crate::normalize::normalize;

#[derive(Clone, Copy, PartialEq, Eq)]
pub enum Expectation {
    /// Compiles without diagnostics.
    Pass,
    /// Fails with the diagnostics of the `.stderr` file beside the fixture.
    Fail,
    /// Builds into a program without diagnostics, and the program exits
    /// successfully.
    Run,
}

fn blessing() -> bool {
    std::env::var_os("VELMORA_BLESS").is_some_and(|value| value != "0")
}

/// The fixtures of `dir`, sorted by name.
fn fixtures_in(dir: &Path) -> Vec<PathBuf> {
    let mut fixtures: Vec<PathBuf> = fs::read_dir(dir)
        .unwrap_or_else(|e| panic!("reading {}: {}", dir.display(), e))
        .map(|entry| entry.expect("a directory entry").path())
        .filter(|path| path.extension().is_some_and(|ext| ext == "rs"))
        .collect();
    fixtures.sort();
    fixtures
}

/// Compiles every fixture of `dir` (in parallel) and panics with a report of
/// each one whose outcome differs from `expectation`. With `VELMORA_BLESS`
/// set, failing fixtures get their `.stderr` written instead.
pub fn check_folder(dir: &Path, expectation: Expectation, externs: &Externs, out_dir: &Path) {
    let fixtures = fixtures_in(dir);
    assert!(!fixtures.is_empty(), "no fixtures in {}", dir.display());
    let next = AtomicUsize::new(0);
    let reports = Mutex::new(Vec::new());
    let workers = thread::available_parallelism().map_or(1, |n| n.get());
    thread::scope(|scope| {
        for _ in 0..workers.min(fixtures.len()) {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, Ordering::Relaxed);
                let fixture = match fixtures.get(i) {
                    Some(fixture) => fixture,
                    None => break,
                };
                if let Some(report) = check(fixture, dir, expectation, externs, out_dir) {
                    reports.lock().unwrap().push(report);
                }
            });
        }
    });
    let mut reports = reports.into_inner().unwrap();
    reports.sort();
    if !reports.is_empty() {
        panic!(
            "{} of {} fixtures in {} differ:\n\n{}",
            reports.len(),
            fixtures.len(),
            dir.display(),
            reports.join("\n")
        );
    }
}

/// What is wrong with one fixture, if anything.
fn check(
    fixture: &Path,
    dir: &Path,
    expectation: Expectation,
    externs: &Externs,
    out_dir: &Path,
) -> Option<String> {
    let compiled = compile(fixture, externs, out_dir, expectation == Expectation::Run);
    let stderr = normalize(&compiled.stderr, dir);
    let name = fixture.file_name().unwrap().to_string_lossy();
    match expectation {
        Expectation::Pass | Expectation::Run if compiled.success && stderr.is_empty() => {
            compiled.program.and_then(|program| run(&program, &name))
        }
        Expectation::Pass | Expectation::Run => Some(format!(
            "{}: expected to compile cleanly:\n{}",
            name, stderr
        )),
        Expectation::Fail if compiled.success => Some(format!(
            "{}: compiled, but a failure was expected\n{}",
            name, stderr
        )),
        Expectation::Fail => compare_stderr(fixture, &name, &stderr),
    }
}

/// What is wrong with the run of a fixture's program, if anything.
fn run(program: &Path, name: &str) -> Option<String> {
    let output = Command::new(program)
        .output()
        .unwrap_or_else(|e| panic!("running {}: {}", program.display(), e));
    if output.status.success() {
        return None;
    }
    Some(format!(
        "{}: the program failed ({}):\n{}{}",
        name,
        output.status,
        String::from_utf8_lossy(&output.stdout),
        String::from_utf8_lossy(&output.stderr)
    ))
}

fn compare_stderr(fixture: &Path, name: &str, actual: &str) -> Option<String> {
    let expected_path = fixture.with_extension("stderr");
    if blessing() {
        fs::write(&expected_path, actual)
            .unwrap_or_else(|e| panic!("writing {}: {}", expected_path.display(), e));
        return None;
    }
    let expected = match fs::read_to_string(&expected_path) {
        Ok(expected) => expected,
        Err(_) => {
            return Some(format!(
                "{}: no {} (VELMORA_BLESS=1 writes it); rustc said:\n{}",
                name,
                expected_path.display(),
                actual
            ))
        }
    };
    if expected == actual {
        return None;
    }
    Some(format!(
        "{}: the diagnostics differ (VELMORA_BLESS=1 accepts them)\n--- expected\n{}--- actual\n{}",
        name, expected, actual
    ))
}
