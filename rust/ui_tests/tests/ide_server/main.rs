//! The macros in the IDE's proc-macro server, the one that the toolchain
//! ships (`libexec/rust-analyzer-proc-macro-srv`), spoken to as
//! rust-analyzer speaks to it: the macros are listed, each expands to the
//! tokens that `velmora-expand --tokens` gives, and the tokens that the IDE
//! hands over while the user types never make an expansion fail.
//!
//! Where the toolchain has no such server, the build script says so and these
//! tests are ignored.

mod json;
mod tokens;

use std::io::{BufRead, BufReader, Write};
use std::path::{Path, PathBuf};
use std::process::{Child, ChildStdin, ChildStdout, Command, Stdio};
use std::sync::OnceLock;
use std::time::Instant;

use json::Json;
use tokens::{
    dump, flatten, global_spans, lex, normalize_tool_dump, replace_ident, unflatten, Place, Tree,
    KIND_CHAR, KIND_FLOAT, KIND_INTEGER, KIND_STR,
};

fn workspace() -> &'static Path {
    Path::new(concat!(env!("CARGO_MANIFEST_DIR"), "/.."))
}

/// The macro crate's dylib, as cargo built it for the fixtures.
fn macro_dylib() -> &'static str {
    static DYLIB: OnceLock<String> = OnceLock::new();
    DYLIB.get_or_init(|| {
        let externs = velmora_ui_tests::Externs::locate(workspace());
        let (_, file) = &externs.crates[0];
        file.to_str().expect("a UTF-8 path").to_string()
    })
}

/// cargo's build of `velmora-expand`, the same core as the dylib's.
fn expand_tool() -> &'static Path {
    static TOOL: OnceLock<PathBuf> = OnceLock::new();
    TOOL.get_or_init(|| {
        let cargo = std::env::var("CARGO").unwrap_or_else(|_| "cargo".to_string());
        let mut command = Command::new(cargo);
        command.current_dir(workspace()).args([
            "build",
            "--offline",
            "--message-format=json",
            "-p",
            "velmora_expand",
        ]);
        if !cfg!(debug_assertions) {
            command.arg("--release");
        }
        let output = command.output().expect("running cargo build");
        assert!(
            output.status.success(),
            "cargo build of velmora_expand failed"
        );
        String::from_utf8_lossy(&output.stdout)
            .lines()
            .filter_map(|line| json::parse(line).ok())
            .filter(|message| {
                let target = message.get("target").and_then(|t| t.get("name"));
                target.and_then(Json::as_str) == Some("velmora-expand")
            })
            .find_map(|message| message.get("executable")?.as_str().map(PathBuf::from))
            .expect("cargo reported no velmora-expand executable")
    })
}

/// `velmora-expand --macro KIND --tokens` on `item`, in the dump's form
/// without the whole spans of groups.
fn tool_tokens(kind: &str, item: &str) -> String {
    let dir = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("ide_server");
    std::fs::create_dir_all(&dir).unwrap();
    let file = dir.join(format!("{}_{:x}.rs", kind, fingerprint(item)));
    std::fs::write(&file, item).unwrap();
    let output = Command::new(expand_tool())
        .args(["--macro", kind, "--tokens"])
        .arg(&file)
        .output()
        .expect("running velmora-expand");
    assert!(
        output.status.success(),
        "velmora-expand failed on {}:\n{}",
        item,
        String::from_utf8_lossy(&output.stderr)
    );
    normalize_tool_dump(&String::from_utf8_lossy(&output.stdout))
}

fn fingerprint(text: &str) -> u64 {
    text.bytes().fold(0xcbf2_9ce4_8422_2325, |h, b| {
        (h ^ u64::from(b)).wrapping_mul(0x100_0000_01b3)
    })
}

/// One server process, ended when dropped.
struct Server {
    child: Child,
    stdin: ChildStdin,
    stdout: BufReader<ChildStdout>,
}

impl Server {
    fn start() -> Server {
        let path = option_env!("VELMORA_IDE_SERVER").expect("the build script found no server");
        let mut child = Command::new(path)
            .env("RUST_ANALYZER_INTERNALS_DO_NOT_USE", "1")
            .stdin(Stdio::piped())
            .stdout(Stdio::piped())
            .stderr(Stdio::null())
            .spawn()
            .unwrap_or_else(|e| panic!("starting {}: {}", path, e));
        let stdin = child.stdin.take().unwrap();
        let stdout = BufReader::new(child.stdout.take().unwrap());
        let mut server = Server {
            child,
            stdin,
            stdout,
        };
        let version = server.request(Json::object([("ApiVersionCheck", Json::object([]))]));
        assert!(version.get("ApiVersionCheck").is_some(), "{}", version);
        let config = Json::object([("span_mode", Json::string("RustAnalyzer"))]);
        server.request(Json::object([("SetConfig", config)]));
        server
    }

    /// Sends one request and reads its answer.
    fn request(&mut self, request: Json) -> Json {
        let line = self.round_trip(&request.to_string());
        json::parse(&line).unwrap_or_else(|e| panic!("{}: {}", e, line))
    }

    /// Sends one request line and gives back the answer: the next line that
    /// is JSON.
    fn round_trip(&mut self, request: &str) -> String {
        writeln!(self.stdin, "{}", request).unwrap();
        self.stdin.flush().unwrap();
        loop {
            let mut line = String::new();
            let read = self.stdout.read_line(&mut line).unwrap();
            assert!(read > 0, "the server closed its output");
            if line.starts_with('{') {
                return line;
            }
        }
    }

    fn list_macros(&mut self) -> Json {
        let request = Json::object([("dylib_path", Json::string(macro_dylib()))]);
        self.request(Json::object([("ListMacros", request)]))
    }

    /// Expands `macro_name` on `item`: the output trees, or the server's
    /// `Err` message. An attribute gets empty arguments.
    fn expand(&mut self, macro_name: &str, item: &[Tree]) -> Result<Vec<Tree>, String> {
        let (request, spans) = expand_request(macro_name, item);
        let answer = self.request(request);
        let (result, extended) =
            match (answer.get("ExpandMacroExtended"), answer.get("ExpandMacro")) {
                (Some(result), _) => (result, true),
                (None, Some(result)) => (result, false),
                _ => panic!("an answer of another kind: {}", answer),
            };
        if let Some(err) = result.get("Err") {
            return Err(err.to_string());
        }
        let ok = result.get("Ok").unwrap_or_else(|| panic!("{}", answer));
        let (tree, out_spans) = if extended {
            let table = ok.get("span_data_table").and_then(Json::as_numbers);
            (
                ok.get("tree").unwrap(),
                table.expect("the answer's span table"),
            )
        } else {
            (ok, spans)
        };
        Ok(unflatten(tree, &out_spans).unwrap_or_else(|e| panic!("{}: {}", e, answer)))
    }
}

/// The request that expands `macro_name` on `item`, and its span table.
fn expand_request(macro_name: &str, item: &[Tree]) -> (Json, Vec<u32>) {
    expand_request_in(macro_dylib(), macro_name, item)
}

/// The same for the macro of another crate's dylib, `lib`.
fn expand_request_in(lib: &str, macro_name: &str, item: &[Tree]) -> (Json, Vec<u32>) {
    let mut spans = global_spans();
    let body = flatten(item, &mut spans);
    let attributes = if macro_name == "ContractType" {
        Json::Null
    } else {
        flatten(&[], &mut spans)
    };
    let request = Json::object([
        ("lib", Json::string(lib)),
        ("env", Json::Array(Vec::new())),
        ("current_dir", Json::string(env!("CARGO_MANIFEST_DIR"))),
        ("macro_name", Json::string(macro_name)),
        ("macro_body", body),
        ("attributes", attributes),
        (
            "has_global_spans",
            Json::object([
                ("call_site", Json::Number(0.0)),
                ("def_site", Json::Number(1.0)),
                ("mixed_site", Json::Number(2.0)),
            ]),
        ),
        ("span_data_table", Json::numbers(&spans)),
    ]);
    (Json::object([("ExpandMacro", request)]), spans)
}

impl Drop for Server {
    fn drop(&mut self) {
        let _ = self.child.kill();
        let _ = self.child.wait();
    }
}

const CONTRACT_TYPE: &str = "/// What a spender may take, and until when.
pub struct Allowance {
    pub amount: u64,
    pub expires: u32,
}
";

const GRANT: &str = "pub enum Grant {
    Nothing,
    Amount(u64),
    Pair((u32, i64)),
}
";

/// The example host's `impl Math`, doc comments and all.
fn math() -> String {
    let source =
        std::fs::read_to_string(workspace().join("velmora_host/src/contracts/math.rs")).unwrap();
    let start = source.find("impl Math").expect("impl Math in math.rs");
    source[start..].trim_end().to_string()
}

/// The server's macro names with the tool's names for them.
const MACROS: [(&str, &str); 3] = [
    ("contracttype", "contracttype"),
    ("ContractType", "derive"),
    ("contractimpl", "contractimpl"),
];

fn tool_name(macro_name: &str) -> &'static str {
    MACROS
        .iter()
        .find(|(name, _)| *name == macro_name)
        .unwrap()
        .1
}

#[test]
#[cfg_attr(
    velmora_no_ide_server,
    ignore = "the toolchain has no IDE proc-macro server"
)]
fn the_server_lists_the_three_macros() {
    let listed = Server::start().list_macros();
    let expected = json::parse(
        r#"{"ListMacros":{"Ok":[["contracttype","Attr"],["ContractType","CustomDerive"],["contractimpl","Attr"]]}}"#,
    )
    .unwrap();
    assert_eq!(listed, expected);
}

/// A contract type, a derive on an enum and the example's `impl Math` expand
/// in the server to the tool's tokens, spans and spacing included. Prints how
/// long one expansion of `impl Math` takes there.
#[test]
#[cfg_attr(
    velmora_no_ide_server,
    ignore = "the toolchain has no IDE proc-macro server"
)]
fn expansions_in_the_server_are_the_tools() {
    let mut server = Server::start();
    let math = math();
    for (macro_name, item) in [
        ("contracttype", CONTRACT_TYPE),
        ("ContractType", GRANT),
        ("contractimpl", math.as_str()),
    ] {
        let expanded = server
            .expand(macro_name, &lex(item))
            .unwrap_or_else(|e| panic!("{} failed in the server: {}", macro_name, e));
        let tool = tool_tokens(tool_name(macro_name), item);
        assert_eq!(dump(&expanded, item), tool, "{} of\n{}", macro_name, item);
    }
    // The time from writing the request line to reading the answer line,
    // which the server spends reading, expanding and writing; beside it,
    // interleaved, the same for the dylib that VELMORA_IDE_YARDSTICK names
    // (bench/compile_bench.sh builds the syn yardstick for it).
    const RUNS: u32 = 50;
    let item = lex(&math);
    let ours = expand_request("contractimpl", &item).0.to_string();
    let yardstick = std::env::var("VELMORA_IDE_YARDSTICK")
        .ok()
        .map(|lib| expand_request_in(&lib, "contractimpl", &item).0.to_string());
    let mut seconds = [0.0; 2];
    for _ in 0..RUNS {
        for (request, total) in [Some(&ours), yardstick.as_ref()].iter().zip(&mut seconds) {
            if let Some(request) = request {
                let started = Instant::now();
                let answer = server.round_trip(request);
                *total += started.elapsed().as_secs_f64();
                assert!(answer.contains("\"Ok\""), "{}", answer);
            }
        }
    }
    let micros = |total: f64| total * 1e6 / f64::from(RUNS);
    println!(
        "one expansion of impl Math in the server: {:.0} us (mean of {} requests)",
        micros(seconds[0]),
        RUNS
    );
    if yardstick.is_some() {
        println!(
            "the same with the yardstick's macro: {:.0} us; ratio {:.3} (target: at most 0.4)",
            micros(seconds[1]),
            seconds[0] / seconds[1]
        );
    }
}

/// Items that rustc hands over and that only some editions or nightly
/// gates accept: names that are keywords from 2018 on, types of 2015 and of
/// gated syntax, default field values, a method under `#[cfg]`.
const EDITION_AND_GATED_ITEMS: [(&str, &str); 5] = [
    (
        "contracttype",
        "pub struct async {\n    pub dyn: u8,\n    pub try: Box<'static + Tr>,\n    pub f: for<'a: 'b> fn(mut x: &'a u8),\n}\n",
    ),
    ("ContractType", "enum dyn {\n    dyn,\n    await(dyn::Foo),\n}\n"),
    (
        "contracttype",
        "pub struct Defaults {\n    pub a: u8 = 1,\n    pub b: Box<(Fn(u8) -> u8) + Send> = const { x() },\n}\n",
    ),
    (
        "contractimpl",
        "impl S {\n    pub fn async(_host: &Host) -> Result<u8, E> {\n        Ok(1)\n    }\n    #[cfg(test)]\n    pub fn debug(_host: &Host) -> Result<(), E> {\n        Ok(())\n    }\n}\n",
    ),
    (
        "contractimpl",
        "impl<T: [const] Tr<method(..): Send>> const Holder<T> {\n    pub fn get(_host: &Host, v: <'a + Tr>::X) -> Result<u8, E> {\n        Ok(v)\n    }\n}\n",
    ),
];

/// Edition 2015's names, the types rustc parses and gated syntax expand in
/// the server as in the tool.
#[test]
#[cfg_attr(
    velmora_no_ide_server,
    ignore = "the toolchain has no IDE proc-macro server"
)]
fn items_of_every_edition_and_gate_expand_as_in_the_tool() {
    let mut server = Server::start();
    for (macro_name, item) in EDITION_AND_GATED_ITEMS {
        let expanded = server
            .expand(macro_name, &lex(item))
            .unwrap_or_else(|e| panic!("{} failed in the server: {}", macro_name, e));
        let tool = tool_tokens(tool_name(macro_name), item);
        assert_eq!(dump(&expanded, item), tool, "{} of\n{}", macro_name, item);
    }
}

/// What the IDE hands over while the user types: literals that are no
/// literal yet (an unterminated string among them: its symbol `abc\` prints
/// as `"abc\"`) and raw identifiers that no name can be.
fn half_typed() -> Vec<Tree> {
    let literal = |symbol: &str, kind| Tree::Literal {
        place: Place::CallSite,
        symbol: symbol.to_string(),
        kind,
        suffix: None,
    };
    let raw = |text: &str| Tree::Ident {
        place: Place::CallSite,
        text: text.to_string(),
        raw: true,
    };
    vec![
        literal("0x", KIND_INTEGER),
        literal("0b", KIND_INTEGER),
        literal("1e", KIND_FLOAT),
        literal("1.0e+", KIND_FLOAT),
        literal("ab", KIND_CHAR),
        literal("\\q", KIND_STR),
        literal("abc\\", KIND_STR),
        raw("crate"),
        raw("self"),
        raw("_"),
    ]
}

/// The byte range of the first `text` in `item`.
fn place_of(item: &str, text: &str) -> Place {
    let start = item.find(text).unwrap() as u32;
    Place::Text {
        start,
        end: start + text.len() as u32,
    }
}

/// Placed in a method body or a discriminant, which the generators only pass
/// through, every half-typed token comes back as it went in, and no answer
/// is an `Err` or a report.
#[test]
#[cfg_attr(
    velmora_no_ide_server,
    ignore = "the toolchain has no IDE proc-macro server"
)]
fn half_typed_tokens_in_bodies_and_discriminants_expand() {
    let mut server = Server::start();
    let items = [
        (
            "contractimpl",
            "impl C {\n    pub fn f(_host: &Host) -> Result<u32, HostError> {\n        let _a = HALF;\n        Ok(1)\n    }\n}\n",
        ),
        ("contractimpl", "impl C {\n    pub fn f(_host: &Host, a: [u8; HALF]) {}\n}\n"),
        ("contracttype", "pub enum E {\n    A = HALF,\n    B,\n}\n"),
        ("ContractType", "pub enum E {\n    A = HALF + 1,\n    B(u32),\n}\n"),
        ("contracttype", "pub struct S {\n    pub a: [u8; HALF],\n}\n"),
    ];
    for (macro_name, item) in items {
        let at = place_of(item, "HALF");
        for half in half_typed() {
            let input = replace_ident(&lex(item), "HALF", &half);
            let token = dump(&[half.placed(at)], item);
            let expanded = server.expand(macro_name, &input).unwrap_or_else(|e| {
                panic!(
                    "{} of {} with {} answered Err: {}",
                    macro_name, item, token, e
                )
            });
            let output = dump(&expanded, item);
            assert!(!output.contains("compile_error"), "{}", output);
            if macro_name != "ContractType" {
                assert!(output.contains(&token), "{} missing in\n{}", token, output);
            }
        }
    }
}

/// A field name that is no identifier is what the generators read: the
/// answer is an expansion that reports it at its span.
#[test]
#[cfg_attr(
    velmora_no_ide_server,
    ignore = "the toolchain has no IDE proc-macro server"
)]
fn a_field_name_that_is_no_identifier_is_reported_at_its_span() {
    let mut server = Server::start();
    for macro_name in ["contracttype", "ContractType"] {
        for name in ["r#crate", "r#self", "r#_"] {
            let item = format!("pub struct S {{\n    {}: u8,\n}}\n", name);
            let expanded = server.expand(macro_name, &lex(&item)).unwrap();
            let output = dump(&expanded, &item);
            let at = place_of(&item, name);
            let report = dump(&[lex("compile_error")[0].placed(at)], &item);
            assert!(
                output.contains(&report),
                "{} of {}:\n{}",
                macro_name,
                name,
                output
            );
        }
    }
}

/// An identifier of empty text is one that the core's decoder refuses
/// outright: the adapter answers with the message as an error at the call
/// site and, for the attributes, the item unchanged.
#[test]
#[cfg_attr(
    velmora_no_ide_server,
    ignore = "the toolchain has no IDE proc-macro server"
)]
fn a_failed_expansion_is_an_error_beside_the_unchanged_item() {
    let mut server = Server::start();
    let item = "pub enum E {\n    A = HALF,\n    B,\n}\n";
    let empty = Tree::Ident {
        place: Place::CallSite,
        text: String::new(),
        raw: false,
    };
    let input = replace_ident(&lex(item), "HALF", &empty);
    for (macro_name, _) in MACROS {
        let expanded = server.expand(macro_name, &input).unwrap();
        let error_len = 8; // `::core::compile_error! {…}`
        assert!(expanded.len() >= error_len, "{:?}", expanded);
        let error = dump(&expanded[..error_len], item);
        assert!(
            error.starts_with(
                "punct : joint call_site\npunct : alone call_site\nident core call_site\n"
            ) && error.contains("ident compile_error call_site\npunct ! alone call_site\ngroup { "),
            "{}",
            error
        );
        assert!(error.contains("empty text"), "{}", error);
        let rest = dump(&expanded[error_len..], item);
        let kept = if macro_name == "ContractType" {
            String::new()
        } else {
            dump(&input, item)
        };
        assert_eq!(rest, kept, "{}", macro_name);
    }
}
