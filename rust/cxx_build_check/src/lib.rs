//! The build script that compiles the C++ core cannot carry tests of its
//! own, so this crate includes it and tests how it deals the sources out
//! into translation units, and checks that the core's files may share one.

// Only the unit planning is exercised here; the rest serves the build scripts.
#[allow(dead_code)]
#[path = "../../velmora_builtin_sdk_macros/cxx_build.rs"]
mod cxx_build;

#[cfg(test)]
mod local_names;
#[cfg(test)]
mod tests;
