use crate::cxx_build::{
    balanced_units, core_stages, core_units, light_gcc_flags_work, statements, ToolCommand,
};
use crate::local_names::{add_name, can_share, file_local_names};
use std::path::{Path, PathBuf};

/// Two files that the build might merge into one unit, and whether it may.
struct Case {
    what: &'static str,
    first: &'static str,
    second: &'static str,
    share: bool,
}

const CASES: &[Case] = &[
    Case {
        what: "the same using-declaration in both",
        first: "namespace velmora { namespace { using parse::Parser; using parse::parse_name; } }",
        second: "namespace velmora { namespace {\nusing parse::Parser; // the parser\n} }",
        share: true,
    },
    Case {
        what: "the same globally qualified entity from different namespaces",
        first: "namespace a { using ::lexing::Cursor; }",
        second: "namespace b { using ::lexing::Cursor; }",
        share: true,
    },
    Case {
        what: "a using-declaration beside the definition of the entity it names",
        first: "namespace velmora {\nnamespace {\nusing parse::parse_name;\n}\n}",
        second: "namespace velmora::parse {\nbool parse_name(Parser& p) { return p.ok(); }\n}",
        share: true,
    },
    Case {
        what: "a using-declaration beside a declaration in nested namespaces",
        first: "namespace velmora { using lexing::quote_char; }",
        second: "namespace velmora { namespace lexing { char quote_char(int c); } }",
        share: true,
    },
    Case {
        what: "a using-declaration beside a function of that name in another namespace",
        first: "namespace velmora { using lexing::quote_char; }",
        second: "namespace velmora::parse { char quote_char(int c) { return c; } }",
        share: false,
    },
    Case {
        what: "two files defining the same constant",
        first: "namespace velmora::parse { constexpr int limit = 1; }",
        second: "namespace velmora::parse { constexpr int limit = 1; }",
        share: false,
    },
    Case {
        what: "a using-declaration beside a file's own struct of that name",
        first: "namespace velmora { using parse::Parser; }",
        second: "namespace velmora { namespace { struct Parser {}; } }",
        share: false,
    },
    Case {
        what: "a using-declaration beside a file's own function of that name",
        first: "namespace velmora { using lexing::quote_char; }",
        second: "namespace velmora { namespace { char quote_char(int c) { return c; } } }",
        share: false,
    },
    Case {
        what: "different entities with the same last name",
        first: "namespace velmora { using parse::Parser; }",
        second: "namespace velmora { using quote::Parser; }",
        share: false,
    },
    Case {
        what: "the same text in different namespaces, which may name different entities",
        first: "namespace a { using detail::Parser; }",
        second: "namespace b { using detail::Parser; }",
        share: false,
    },
    Case {
        what: "a namespace inside an unnamed one is a namespace of its own",
        first: "namespace n { namespace { namespace inner { using x::C; } } }",
        second: "namespace n { using x::C; }",
        share: false,
    },
    Case {
        what: "one name of a multiple using-declaration clashes",
        first: "namespace n { using x::A, y::B; }",
        second: "namespace n { int B = 0; }",
        share: false,
    },
    Case {
        what: "a file that both brings in and declares a name",
        first: "namespace n { using x::A; struct A; }",
        second: "namespace n { using x::A; }",
        share: false,
    },
    Case {
        what: "an alias declaration is a name of the file's own",
        first: "namespace n { using Parser = x::Parser; }",
        second: "namespace n { using x::Parser; }",
        share: false,
    },
    Case {
        what: "a using-directive shares with nothing",
        first: "namespace n { using namespace x; }",
        second: "namespace n { int y; }",
        share: false,
    },
    Case {
        what: "a using-enum-declaration brings in names the scan does not know",
        first: "namespace n { using enum x::Kind; }",
        second: "namespace n { int y; }",
        share: false,
    },
    Case {
        what: "a using-declaration inside a class is no namespace-scope name",
        first: "namespace n { struct D : B { using B::f; }; }",
        second: "namespace n { void f(); }",
        share: true,
    },
    Case {
        what: "a using-declaration inside a function is no namespace-scope name",
        first: "namespace n { void g() { using std::swap; } }",
        second: "namespace n { using x::swap; }",
        share: true,
    },
    Case {
        what: "the same macro in both",
        first: "#define CHECK(x) x",
        second: "#define CHECK(x) (x)",
        share: false,
    },
    Case {
        what: "a constructor's member initializers declare nothing",
        first: "namespace n { A::A(int e) : end_(e), size_{1} {} }",
        second: "namespace n { B::B() : end_(0) { f(); } }",
        share: true,
    },
    Case {
        what: "a declaration after a conditional expression",
        first: "namespace n { int x = c ? f(a) : b; int g(); }",
        second: "namespace n { int g(); }",
        share: false,
    },
    Case {
        what: "distinct helpers",
        first: "namespace velmora { namespace { int one() { return 1; } } }",
        second: "namespace velmora { namespace { int two() { return 2; } } }",
        share: true,
    },
];

#[test]
fn a_group_keeps_a_declaration_that_a_using_declaration_joins() {
    let mut group = file_local_names("namespace velmora::parse { constexpr int limit = 1; }");
    for (name, meaning) in file_local_names("namespace velmora { using parse::limit; }") {
        add_name(&mut group, name, meaning);
    }
    let again = file_local_names("namespace velmora::parse { constexpr int limit = 1; }");
    assert!(!can_share(&group, &again));
}

#[test]
fn files_share_a_unit_only_when_their_names_allow() {
    let wrong: Vec<String> = CASES
        .iter()
        .filter(|case| {
            let (first, second) = (file_local_names(case.first), file_local_names(case.second));
            can_share(&first, &second) != case.share || can_share(&second, &first) != case.share
        })
        .map(|case| format!("{} (expected share = {})", case.what, case.share))
        .collect();
    assert!(wrong.is_empty(), "wrongly grouped: {:#?}", wrong);
}

/// Stage costs dealt out over `units`, and the units expected, by index.
struct Deal {
    what: &'static str,
    costs: &'static [u64],
    units: usize,
    expected: &'static [&'static [usize]],
}

const DEALS: &[Deal] = &[
    Deal {
        what: "costliest first, each to the lightest unit, each unit in list order",
        costs: &[3, 9, 5, 2],
        units: 2,
        expected: &[&[1], &[0, 2, 3]],
    },
    Deal {
        what: "equal costs go out in list order",
        costs: &[4, 4, 4, 4],
        units: 2,
        expected: &[&[0, 2], &[1, 3]],
    },
    Deal {
        what: "fewer stages than units",
        costs: &[4],
        units: 3,
        expected: &[&[0]],
    },
    Deal {
        what: "one unit",
        costs: &[1, 2],
        units: 1,
        expected: &[&[0, 1]],
    },
];

#[test]
fn stages_are_dealt_out_by_cost() {
    let wrong: Vec<String> = DEALS
        .iter()
        .filter_map(|deal| {
            let got = balanced_units(deal.costs, deal.units);
            (got != deal.expected).then(|| format!("{}: got {:?}", deal.what, got))
        })
        .collect();
    assert!(wrong.is_empty(), "{:#?}", wrong);
}

#[test]
fn a_source_costs_its_statements_and_no_data() {
    let code = "int f() { return 1; }\nint g() { return 2; }\n";
    let table = "const int table[] = {\n  1, 2, 3, 4, 5, 6, 7, 8, 9, 10,\n  11, 12,\n};\n";
    assert_eq!(statements(code), 2);
    assert_eq!(statements(table), 1);
}

fn core_sources() -> Vec<PathBuf> {
    core_stages(&core_dir()).concat()
}

fn core_dir() -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR")).join("../velmora_builtin_sdk_macros/core")
}

/// A unit more than the build has jobs parses the headers once more on one
/// of them, some 10% of the build; every file is in exactly one unit.
#[test]
fn the_core_compiles_as_one_unit_per_job() {
    let sources = core_sources();
    for jobs in 1..=4 {
        std::env::set_var("NUM_JOBS", jobs.to_string());
        let units = core_units(&core_dir());
        assert_eq!(units.len(), jobs, "units for {} jobs", jobs);
        for source in &sources {
            let included = format!("#include \"{}\"", source.canonicalize().unwrap().display());
            let count = units
                .iter()
                .filter(|unit| unit.text.contains(&included))
                .count();
            assert_eq!(count, 1, "{} with {} jobs", source.display(), jobs);
        }
    }
}

/// The build may put any files of the core in one unit, so no two of them
/// may declare one file-local name.
#[test]
fn no_two_core_files_declare_one_local_name() {
    let sources = core_sources();
    let names: Vec<_> = sources
        .iter()
        .map(|source| file_local_names(&std::fs::read_to_string(source).unwrap()))
        .collect();
    let mut clashes = Vec::new();
    for (i, first) in names.iter().enumerate() {
        for (j, second) in names.iter().enumerate().skip(i + 1) {
            if !can_share(first, second) {
                let shared: Vec<&str> = first
                    .iter()
                    .filter(|(name, _)| second.iter().any(|(other, _)| other == name))
                    .map(|(name, _)| name.as_str())
                    .collect();
                clashes.push(format!(
                    "{} and {}: {:?}",
                    sources[i].display(),
                    sources[j].display(),
                    shared
                ));
            }
        }
    }
    assert!(clashes.is_empty(), "{:#?}", clashes);
}

/// GCC takes the light level's extra flags; Clang, which rejects them, and a
/// compiler that is not there compile without them.
#[test]
fn the_light_flags_go_to_gcc_alone() {
    let scratch = std::env::temp_dir().join(format!("cxx_build_check_{}", std::process::id()));
    std::fs::create_dir_all(&scratch).unwrap();
    for (compiler, takes) in [("g++", true), ("clang++", false), ("no-such-c++", false)] {
        let works = light_gcc_flags_work(&ToolCommand::from_words(compiler), &scratch);
        assert_eq!(works, takes, "{}", compiler);
    }
    std::fs::remove_dir_all(&scratch).unwrap();
}
