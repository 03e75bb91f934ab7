#!/usr/bin/env python3
"""Writes the two crates that the compile-time benchmark checks.

gen_bench_crate.py WORK N writes, under WORK:

- with_macros/: N `#[contracttype]` structs of 8 fields, N/4 `#[contracttype]`
  enums of 6 variants and N/10 `#[contractimpl]` blocks of 10 methods, against
  the in-memory host;
- expanded/: the manifest of the same crate without the macros crate, whose
  src/lib.rs the benchmark writes with velmora-expand;
- Cargo.toml: the workspace of the two.

The macros are named by their paths, so that the expanded source needs no
`use` of the macros crate and the expanded crate does not load it at all.
"""
import pathlib
import sys

FIELD_TYPES = ["u32", "u64", "bool", "i32"]
VARIANTS = ["A", "B(u32)", "C", "D(u64)", "E", "F(bool)"]
MACROS = "velmora_builtin_sdk_macros"
RUST = pathlib.Path(__file__).resolve().parent.parent / "rust"


def struct_item(i):
    # Written in descending name order, so that the derive has to sort them.
    fields = "".join(
        f"    pub f{k}_{i}: {FIELD_TYPES[k % len(FIELD_TYPES)]},\n" for k in reversed(range(8))
    )
    return f"#[{MACROS}::contracttype]\npub struct S{i} {{\n{fields}}}\n"


def enum_item(i):
    variants = "".join(f"    {v},\n" for v in VARIANTS)
    return f"#[{MACROS}::contracttype]\npub enum E{i} {{\n{variants}}}\n"


def impl_item(i):
    methods = "".join(
        f"        pub fn m{k}(_host: &Host, a: u32, b: u64, c: bool) -> Result<u32, HostError> {{\n"
        f"            Ok(if c {{ a }} else {{ b as u32 }})\n        }}\n"
        for k in range(10)
    )
    return (
        f"pub mod contract{i} {{\n    use super::*;\n    pub struct C{i};\n"
        f"    #[{MACROS}::contractimpl]\n    impl C{i} {{\n{methods}    }}\n}}\n"
    )


def manifest(name, with_macros):
    dependencies = [
        f'velmora_env_common = {{ path = "{RUST}/velmora_env_common" }}',
        f'velmora_host = {{ path = "{RUST}/velmora_host" }}',
    ]
    if with_macros:
        dependencies.append(f'{MACROS} = {{ path = "{RUST}/{MACROS}" }}')
    return (
        f'[package]\nname = "{name}"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
        "[dependencies]\n" + "\n".join(dependencies) + "\n"
    )


def source(n):
    parts = [
        "#![allow(dead_code, unused_imports)]\n",
        "pub use velmora_host::{builtin_contracts, xdr, Error, Host, HostError, Symbol, Val};\n",
        "use velmora_env_common::TryIntoVal;\n\n",
    ]
    parts += [struct_item(i) for i in range(n)]
    parts += [enum_item(i) for i in range(n // 4)]
    parts += [impl_item(i) for i in range(n // 10)]
    return "".join(parts)


def main():
    work, n = pathlib.Path(sys.argv[1]), int(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    (work / "Cargo.toml").write_text(
        '[workspace]\nmembers = ["with_macros", "expanded"]\nresolver = "2"\n'
    )
    for crate, with_macros in (("with_macros", True), ("expanded", False)):
        (work / crate / "src").mkdir(parents=True, exist_ok=True)
        (work / crate / "Cargo.toml").write_text(manifest(f"bench_{crate}", with_macros))
    (work / "with_macros" / "src" / "lib.rs").write_text(source(n))


if __name__ == "__main__":
    main()
