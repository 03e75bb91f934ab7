//! The build script that compiles the C++ core cannot carry tests of its
//! own, so this crate includes it and tests how it reads and checks the
//! core's stages, what it says when the compiler or the core will not do,
//! and how it takes its slots from a jobserver.

// Only what the tests exercise is used here; the rest serves the build scripts.
#[allow(dead_code)]
#[path = "../../velmora_builtin_sdk_macros/cxx_build.rs"]
mod cxx_build;

#[cfg(test)]
mod tests;
