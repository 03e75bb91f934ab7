//! rustc's diagnostics made independent of where the repository lies.

use std::path::Path;

/// Lines that only summarize the diagnostics above them.
const SUMMARY_PREFIXES: &[&str] = &[
    "error: aborting due to",
    "For more information about",
    "Some errors have detailed explanations",
];

/// Writes `fixture_dir` as `$DIR/`, ends lines with `\n` without trailing
/// blanks, drops summary lines and the blank lines at the end.
pub fn normalize(stderr: &str, fixture_dir: &Path) -> String {
    let dir = format!("{}/", fixture_dir.display());
    let mut lines: Vec<String> = stderr
        .replace("\r\n", "\n")
        .replace(&dir, "$DIR/")
        .lines()
        .filter(|line| !SUMMARY_PREFIXES.iter().any(|p| line.starts_with(p)))
        .filter(|line| !is_warning_count(line))
        .map(|line| line.trim_end().to_string())
        .collect();
    while lines.last().is_some_and(|line| line.is_empty()) {
        lines.pop();
    }
    let mut text = lines.join("\n");
    if !text.is_empty() {
        text.push('\n');
    }
    text
}

/// `warning: 2 warnings emitted`, `warning: 1 warning emitted`.
fn is_warning_count(line: &str) -> bool {
    line.strip_prefix("warning: ")
        .and_then(|rest| rest.split_once(' '))
        .is_some_and(|(count, rest)| {
            count.bytes().all(|b| b.is_ascii_digit()) && rest.starts_with("warning")
        })
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn writes_the_fixture_folder_as_dir_and_drops_the_summary() {
        let stderr = "error: unions are unsupported as contract types  \r\n \
                      --> /repo/rust/ui_tests/fail/union.rs:3:5\r\n  |\r\n\r\n\
                      error: aborting due to 1 previous error\r\n\r\n\
                      For more information about this error, try `rustc --explain E0433`.\r\n\
                      warning: 2 warnings emitted\r\n\r\n";
        assert_eq!(
            normalize(stderr, Path::new("/repo/rust/ui_tests/fail")),
            "error: unions are unsupported as contract types\n \
             --> $DIR/union.rs:3:5\n  |\n"
        );
    }

    #[test]
    fn keeps_other_warnings_and_empty_output() {
        assert_eq!(
            normalize("warning: unused variable: `x`\n", Path::new("/d")),
            "warning: unused variable: `x`\n"
        );
        assert_eq!(normalize("\n\n", Path::new("/d")), "");
    }
}
