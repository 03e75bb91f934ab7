//! The rustc release whose messages the compile-fail fixtures hold.
//!
//! rustc rewords its diagnostics from one release to the next, so the
//! `.stderr` files only hold for the release that wrote them. The build script
//! compiles this file too: it decides there whether the fixtures are checked.

/// The release that wrote the `.stderr` files. Moving to another release is
/// changing this and blessing the fixtures with it.
pub const PINNED_RELEASE: &str = "1.95";

/// Replaces `rustc --version` when set, to judge another rustc's version line
/// without installing it.
pub const VERSION_OVERRIDE: &str = "VELMORA_UI_RUSTC_VERSION";

/// The `MAJOR.MINOR` of a stable `rustc --version` line such as
/// `rustc 1.95.0 (59807616e 2026-04-14)`. Nightly and beta builds (`1.95.0-nightly`)
/// have none: they precede the release and may word things otherwise.
pub fn stable_release(version_line: &str) -> Option<&str> {
    let version = version_line.strip_prefix("rustc ")?.split(' ').next()?;
    let mut parts = version.split('.');
    let (major, minor, patch) = (parts.next()?, parts.next()?, parts.next()?);
    let numeric = |part: &str| !part.is_empty() && part.bytes().all(|b| b.is_ascii_digit());
    if parts.next().is_some() || ![major, minor, patch].into_iter().all(numeric) {
        return None;
    }
    Some(&version[..major.len() + 1 + minor.len()])
}

/// Why the compile-fail fixtures are not checked by the rustc whose version
/// line this is, or `None` when they are.
pub fn skip_reason(version_line: &str) -> Option<String> {
    if stable_release(version_line) == Some(PINNED_RELEASE) {
        return None;
    }
    Some(format!(
        "compile-fail fixtures skipped: they hold the messages of rustc {}, \
         and this is `{}`",
        PINNED_RELEASE,
        version_line.trim()
    ))
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn reads_the_release_of_stable_versions_only() {
        let cases = [
            ("rustc 1.95.0 (59807616e 2026-04-14)", Some("1.95")),
            ("rustc 1.95.2 (0123abcde 2026-05-30)\n", Some("1.95")),
            ("rustc 1.96.0 (aaaaaaaaa 2026-05-28)", Some("1.96")),
            ("rustc 1.100.1", Some("1.100")),
            ("rustc 1.95.0-nightly (59807616e 2026-03-01)", None),
            ("rustc 1.95.0-beta.4 (59807616e 2026-04-01)", None),
            ("rustc 1.95", None),
            ("rustc 1.95.0.1", None),
            ("rustc 1..0", None),
            ("cargo 1.95.0 (f2d3ce0bd 2026-03-21)", None),
            ("", None),
        ];
        for (line, release) in cases {
            assert_eq!(stable_release(line), release, "{:?}", line);
        }
    }

    #[test]
    fn skips_on_any_rustc_but_the_pinned_release() {
        assert_eq!(skip_reason("rustc 1.95.0 (59807616e 2026-04-14)"), None);
        assert_eq!(skip_reason("rustc 1.95.3 (0123abcde 2026-06-30)"), None);
        for other in ["rustc 1.96.0 (aaaaaaaaa 2026-05-28)", "rustc 1.9.5", ""] {
            let reason = skip_reason(other).expect("a reason to skip");
            assert!(reason.contains("rustc 1.95,"), "{}", reason);
            assert!(reason.contains(&format!("`{}`", other)), "{}", reason);
        }
    }
}
