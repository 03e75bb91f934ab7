//! Fixtures compiled by rustc against the contract macros, in the way of
//! trybuild: each fixture is one source file, compiled on its own as a
//! library crate (edition 2021) with the macro crate and
//! `velmora_env_common` available under their names.
//!
//! - `fail/NAME.rs` must fail to compile; rustc's diagnostics, normalized,
//!   must equal `fail/NAME.stderr`. Normalizing writes the fixture folder as
//!   `$DIR/` (so locations read `--> $DIR/NAME.rs:3:1`) and drops the closing
//!   summary lines (`aborting due to ...`, `For more information ...`).
//! - `pass/NAME.rs` must compile without a single diagnostic.
//!
//! Adding a fixture is dropping its files into the folder: a `.rs` (and, in
//! `fail/`, its `.stderr`). To write or refresh the expected files from what
//! rustc says now, run the tests with `VELMORA_BLESS=1` and review the diff:
//!
//! ```text
//! VELMORA_BLESS=1 cargo test --offline -p velmora_ui_tests
//! ```
//!
//! A fixture compiles with `--emit=metadata`, as `cargo check` would: macro
//! expansion, name resolution, type checking and lints all run. Since the
//! generated code names the host through `crate::` paths, a fixture that
//! expands successfully defines the few host items that the code uses.
//!
//! The `.stderr` files hold one rustc release's wording
//! ([`toolchain::PINNED_RELEASE`]). On any other rustc the compile-fail
//! fixtures are reported as ignored, and the build warns with the version it
//! found; the pass fixtures still run. Setting `VELMORA_UI_RUSTC_VERSION` to a
//! `rustc --version` line makes the build judge that line instead.

mod artifacts;
mod compile;
mod fixtures;
mod normalize;
pub mod toolchain;

pub use artifacts::Externs;
pub use fixtures::{check_folder, Expectation};
pub use normalize::normalize;
