#!/usr/bin/env python3
"""Writes the two crates that the compile-time benchmark checks.

gen_bench_crate.py WORK N writes, under WORK:

- with_macros/: N `#[contracttype]` structs of 8 fields, N/4 `#[contracttype]`
  enums of 6 variants and N/10 `#[contractimpl]` blocks of 10 methods, against
  the in-memory host;
- expanded/: the manifest of the same crate without the macros crate, whose
  src/lib.rs the benchmark writes with velmora-expand;
- with_yardstick/: the same crate on the macros of bench/syn_yardstick;
- Cargo.toml: the workspace of the three, and .cargo/config.toml, which takes
  the yardstick's syn, quote and proc-macro2 from Debian's packaged sources
  as the yardstick's own configuration does.

The macros are named by their paths, so that the expanded source needs no
`use` of the macros crate and the expanded crate does not load it at all.
"""
import pathlib
import sys

FIELD_TYPES = ["u32", "u64", "bool", "i32"]
VARIANTS = ["A", "B(u32)", "C", "D(u64)", "E", "F(bool)"]
MACROS = "velmora_builtin_sdk_macros"
YARDSTICK = "syn_yardstick"
BENCH = pathlib.Path(__file__).resolve().parent
RUST = BENCH.parent / "rust"


def struct_item(i, macros):
    # Written in descending name order, so that the derive has to sort them.
    fields = "".join(
        f"    pub f{k}_{i}: {FIELD_TYPES[k % len(FIELD_TYPES)]},\n" for k in reversed(range(8))
    )
    return f"#[{macros}::contracttype]\npub struct S{i} {{\n{fields}}}\n"


def enum_item(i, macros):
    variants = "".join(f"    {v},\n" for v in VARIANTS)
    return f"#[{macros}::contracttype]\npub enum E{i} {{\n{variants}}}\n"


def impl_item(i, macros):
    methods = "".join(
        f"        pub fn m{k}(_host: &Host, a: u32, b: u64, c: bool) -> Result<u32, HostError> {{\n"
        f"            Ok(if c {{ a }} else {{ b as u32 }})\n        }}\n"
        for k in range(10)
    )
    return (
        f"pub mod contract{i} {{\n    use super::*;\n    pub struct C{i};\n"
        f"    #[{macros}::contractimpl]\n    impl C{i} {{\n{methods}    }}\n}}\n"
    )


def manifest(name, macros_dependency):
    dependencies = [
        f'velmora_env_common = {{ path = "{RUST}/velmora_env_common" }}',
        f'velmora_host = {{ path = "{RUST}/velmora_host" }}',
    ]
    if macros_dependency:
        dependencies.append(macros_dependency)
    return (
        f'[package]\nname = "{name}"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n\n'
        "[dependencies]\n" + "\n".join(dependencies) + "\n"
    )


def source(n, macros):
    parts = [
        "#![allow(dead_code, unused_imports)]\n",
        "pub use velmora_host::{builtin_contracts, xdr, Error, Host, HostError, Symbol, Val};\n",
        "use velmora_env_common::TryIntoVal;\n\n",
    ]
    parts += [struct_item(i, macros) for i in range(n)]
    parts += [enum_item(i, macros) for i in range(n // 4)]
    parts += [impl_item(i, macros) for i in range(n // 10)]
    return "".join(parts)


def main():
    work, n = pathlib.Path(sys.argv[1]), int(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    (work / "Cargo.toml").write_text(
        '[workspace]\nmembers = ["with_macros", "expanded", "with_yardstick"]\nresolver = "2"\n'
    )
    (work / ".cargo").mkdir(exist_ok=True)
    (work / ".cargo" / "config.toml").write_text(
        (BENCH / YARDSTICK / ".cargo" / "config.toml").read_text()
    )
    crates = {
        "with_macros": (MACROS, f'{MACROS} = {{ path = "{RUST}/{MACROS}" }}'),
        "expanded": (None, None),
        "with_yardstick": (YARDSTICK, f'{YARDSTICK} = {{ path = "{BENCH}/{YARDSTICK}" }}'),
    }
    for crate, (macros, dependency) in crates.items():
        (work / crate / "src").mkdir(parents=True, exist_ok=True)
        (work / crate / "Cargo.toml").write_text(manifest(f"bench_{crate}", dependency))
        if macros:
            (work / crate / "src" / "lib.rs").write_text(source(n, macros))


if __name__ == "__main__":
    main()
