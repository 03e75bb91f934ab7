//! The build script that compiles the C++ core cannot carry tests of its
//! own, so this crate includes it and tests how it groups sources into
//! translation units.

// Only the source scan is exercised here; the rest serves the build scripts.
#[allow(dead_code)]
#[path = "../../velmora_builtin_sdk_macros/cxx_build.rs"]
mod cxx_build;

#[cfg(test)]
mod tests;
