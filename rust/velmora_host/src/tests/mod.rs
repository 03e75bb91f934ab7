//! Tests of the host and of code generated against it. Each file covers one
//! area; add a `mod` line here for a new one.

mod enum_types;
mod fragments;
mod function_set;
mod host_objects;
mod identifiers;
mod struct_types;
mod support;
