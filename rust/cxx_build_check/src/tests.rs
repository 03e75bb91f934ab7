use crate::cxx_build::{add_name, can_share, file_local_names};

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
