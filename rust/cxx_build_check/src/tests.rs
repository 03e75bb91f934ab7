use crate::cxx_build::{add_name, balanced_groups, can_share, core_units, file_local_names, Stage};
use std::path::Path;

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

/// Stages given as name, cost and source text, dealt out over `groups`, and
/// the groups expected, by stage names.
struct Deal {
    what: &'static str,
    stages: &'static [(&'static str, u64, &'static str)],
    groups: usize,
    expected: &'static [&'static [&'static str]],
}

const HELPER_A: &str = "namespace v { namespace { bool is_digit(char c) { return c; } } }";
const HELPER_B: &str = "namespace v { namespace { bool is_digit(char32_t c) { return c; } } }";

const DEALS: &[Deal] = &[
    Deal {
        what: "costliest first, each to the lightest group",
        stages: &[
            ("small", 3, ""),
            ("large", 9, ""),
            ("medium", 5, ""),
            ("tiny", 2, ""),
        ],
        groups: 2,
        expected: &[&["large"], &["medium", "small", "tiny"]],
    },
    Deal {
        what: "a stage passes over the lightest group when its names clash there",
        stages: &[("a", 9, ""), ("b", 5, HELPER_A), ("c", 3, HELPER_B)],
        groups: 2,
        expected: &[&["a", "c"], &["b"]],
    },
    Deal {
        what: "a stage that clashes with every group still joins the lightest",
        stages: &[("a", 9, HELPER_A), ("b", 5, HELPER_A), ("c", 3, HELPER_B)],
        groups: 2,
        expected: &[&["a"], &["b", "c"]],
    },
    Deal {
        what: "fewer stages than groups",
        stages: &[("only", 4, "")],
        groups: 3,
        expected: &[&["only"]],
    },
];

#[test]
fn stages_are_dealt_out_by_cost_and_by_their_names() {
    let wrong: Vec<String> = DEALS
        .iter()
        .filter_map(|deal| {
            let stages = deal.stages.iter().map(|&(name, cost, text)| Stage {
                name: name.to_string(),
                sources: Vec::new(),
                cost,
                names: file_local_names(text),
            });
            let groups = balanced_groups(stages.collect(), deal.groups);
            let mut got: Vec<Vec<&str>> = groups
                .iter()
                .map(|group| {
                    let mut names: Vec<&str> = group
                        .stages
                        .iter()
                        .map(|stage| stage.name.as_str())
                        .collect();
                    names.sort_unstable();
                    names
                })
                .collect();
            got.sort();
            (got != deal.expected).then(|| format!("{}: got {:?}", deal.what, got))
        })
        .collect();
    assert!(wrong.is_empty(), "{:#?}", wrong);
}

/// A unit more than the build has jobs parses the headers once more on one
/// of them, some 10% of the build: the core's own stages must fit.
#[test]
fn the_core_compiles_as_one_unit_per_job() {
    let core = Path::new(env!("CARGO_MANIFEST_DIR")).join("../velmora_builtin_sdk_macros/core");
    for jobs in 2..=4 {
        std::env::set_var("NUM_JOBS", jobs.to_string());
        let units = core_units(&core);
        assert_eq!(units.len(), jobs, "units for {} jobs", jobs);
    }
}
