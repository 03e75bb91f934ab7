//! Fixtures compiled by rustc against the contract macros, in the way of
//! trybuild: each fixture is one source file, compiled on its own as a
//! library crate (a program in `run/`) with the macro crate,
//! `velmora_env_common` and `velmora_host` available under their names.
//!
//! - `fail/NAME.rs` must fail to compile; rustc's diagnostics, normalized,
//!   must equal `fail/NAME.stderr`. Normalizing writes the fixture folder as
//!   `$DIR/` (so locations read `--> $DIR/NAME.rs:3:1`) and drops the closing
//!   summary lines (`aborting due to ...`, `For more information ...`).
//! - `pass/NAME.rs` must compile without a single diagnostic.
//! - `run/NAME.rs` must build into a program without a single diagnostic,
//!   and the program must exit successfully.
//!
//! A fixture's first lines may hold directives: `//@ edition: 2015` (2021
//! when none is given) and `//@ rustc-env: NAME=VALUE`, which sets the
//! variable for that fixture's rustc alone (`RUSTC_BOOTSTRAP=1` for feature
//! gates).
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
