//! The built files of the crates that fixtures use, as cargo reports them.

use std::path::{Path, PathBuf};
use std::process::Command;

/// The crates a fixture may name, with their built files.
pub const CRATES: &[&str] = &[
    "velmora_builtin_sdk_macros",
    "velmora_env_common",
    "velmora_host",
];

/// `--extern` arguments for rustc: crate names and library files, and the
/// folder of their own dependencies.
pub struct Externs {
    pub crates: Vec<(String, PathBuf)>,
    pub deps_dir: PathBuf,
}

impl Externs {
    /// Asks cargo to build the crates (already fresh: they are dev-dependencies
    /// of this package) and reads their files from its JSON messages.
    pub fn locate(workspace: &Path) -> Externs {
        let cargo = std::env::var("CARGO").unwrap_or_else(|_| "cargo".to_string());
        let mut command = Command::new(cargo);
        command
            .current_dir(workspace)
            .args(["build", "--offline", "--message-format=json"]);
        if !cfg!(debug_assertions) {
            command.arg("--release");
        }
        for name in CRATES {
            command.args(["-p", name]);
        }
        let output = command.output().expect("running cargo build");
        let messages = String::from_utf8_lossy(&output.stdout);
        assert!(
            output.status.success(),
            "cargo build of the fixtures' crates failed:\n{}{}",
            messages,
            String::from_utf8_lossy(&output.stderr)
        );
        let crates: Vec<(String, PathBuf)> = CRATES
            .iter()
            .map(|name| {
                let file = library_file(&messages, name)
                    .unwrap_or_else(|| panic!("cargo reported no library for {}", name));
                (name.to_string(), file)
            })
            .collect();
        let deps_dir = crates[0]
            .1
            .parent()
            .expect("a library folder")
            .to_path_buf();
        Externs { crates, deps_dir }
    }
}

/// The library file of `name` in cargo's `compiler-artifact` messages, one
/// JSON object per line.
fn library_file(messages: &str, name: &str) -> Option<PathBuf> {
    let target_name = format!("\"name\":\"{}\"", name);
    messages
        .lines()
        .filter(|line| line.contains("\"reason\":\"compiler-artifact\""))
        .filter(|line| {
            line.find("\"target\":")
                .is_some_and(|target| line[target..].contains(&target_name))
        })
        .flat_map(filenames)
        .find(|file| is_library(file))
        .map(PathBuf::from)
}

fn is_library(file: &str) -> bool {
    [".rlib", ".so", ".dylib", ".dll"]
        .iter()
        .any(|extension| file.ends_with(extension))
}

/// The strings of the `"filenames":[...]` list of one message.
fn filenames(line: &str) -> Vec<String> {
    const KEY: &str = "\"filenames\":[";
    let start = match line.find(KEY) {
        Some(start) => start + KEY.len(),
        None => return Vec::new(),
    };
    let mut names = Vec::new();
    let mut chars = line[start..].chars();
    while let Some(c) = chars.next() {
        match c {
            ']' => break,
            '"' => names.push(json_string(&mut chars)),
            _ => {}
        }
    }
    names
}

/// Reads the rest of a JSON string whose opening quote has been consumed.
fn json_string(chars: &mut std::str::Chars) -> String {
    let mut text = String::new();
    while let Some(c) = chars.next() {
        match c {
            '"' => break,
            '\\' => match chars.next() {
                Some('n') => text.push('\n'),
                Some('t') => text.push('\t'),
                Some('u') => {
                    let hex: String = chars.by_ref().take(4).collect();
                    let code = u32::from_str_radix(&hex, 16).unwrap_or(0xFFFD);
                    text.push(char::from_u32(code).unwrap_or('\u{FFFD}'));
                }
                Some(escaped) => text.push(escaped),
                None => break,
            },
            _ => text.push(c),
        }
    }
    text
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn finds_the_library_of_the_named_target_only() {
        let messages = concat!(
            "{\"reason\":\"build-script-executed\",\"package_id\":\"x\"}\n",
            "{\"reason\":\"compiler-artifact\",\"package_id\":\"path+file:///w#velmora_env_common@0.1.0\",",
            "\"target\":{\"kind\":[\"lib\"],\"name\":\"velmora_env_common\"},",
            "\"filenames\":[\"/t/deps/libvelmora_env_common-1.rlib\",\"/t/deps/libvelmora_env_common-1.rmeta\"]}\n",
            "{\"reason\":\"compiler-artifact\",\"package_id\":\"m\",",
            "\"target\":{\"kind\":[\"proc-macro\"],\"name\":\"velmora_builtin_sdk_macros\"},",
            "\"filenames\":[\"/t/deps/libvelmora_builtin_sdk_macros-2.so\"]}\n",
        );
        assert_eq!(
            library_file(messages, "velmora_env_common"),
            Some(PathBuf::from("/t/deps/libvelmora_env_common-1.rlib"))
        );
        assert_eq!(
            library_file(messages, "velmora_builtin_sdk_macros"),
            Some(PathBuf::from("/t/deps/libvelmora_builtin_sdk_macros-2.so"))
        );
        assert_eq!(library_file(messages, "velmora"), None);
    }

    #[test]
    fn reads_escapes_in_file_names() {
        assert_eq!(
            filenames(r#"{"filenames":["C:\\t\\a.dll","\u00e9.so"]}"#),
            vec!["C:\\t\\a.dll".to_string(), "\u{e9}.so".to_string()]
        );
    }
}
