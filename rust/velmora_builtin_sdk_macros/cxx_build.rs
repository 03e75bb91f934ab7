//! Compiling C++ from a build script: the parts that the macro crate and the
//! `velmora-expand` crate share. Both compile the C++ core (and the tool its
//! own sources too) into one static library and link it with the C++ runtime.
//!
//! The sources are the files that the project's CMake lists name, so a build
//! script and the CMake build always agree on what is compiled; a new source
//! shows up in a CMake list, which the build script watches.
//!
//! Each folder of the core is one stage, and its CMake list names the stage's
//! sources in a `velmora_stage(folder ...)` call. The stages compile as about
//! one translation unit per job, each including the sources of a few stages
//! in list order: most of the time of a file is spent on the headers and the
//! inlined library code that it shares with its neighbours. A file
//! keeps its local helpers in an unnamed namespace, which is one namespace
//! for all the files of a unit, where two helpers of one name would clash or,
//! worse, overload each other; so a unit never takes a file that declares a
//! file-local name that another file of the unit declares too.

use std::env;
use std::fs;
use std::io;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Output, Stdio};
use std::thread;

/// The CMake function that declares a stage of the core and its sources.
const STAGE_COMMAND: &str = "velmora_stage";

const OWN_FLAGS: &[&str] = &["-std=c++20", "-DNDEBUG", "-fPIC", "-fvisibility=hidden"];

/// How hard the compiler optimises a unit. The core is compiled at the
/// lighter level, `-O1`, which still leaves no unoptimised code in a macro
/// that runs inside every build of a user's crate, debug builds too. `-O2`
/// would take about half as long again to compile, and save an expansion
/// inside the compiler next to nothing: the core does about a tenth of the
/// work of expanding a macro there (the compiler's token trees and the
/// bridge to the macro do the rest), and `-O2` takes some 10% off the
/// core's instructions.
#[derive(Clone, Copy)]
enum Optimization {
    Full,
    Light,
}

impl Optimization {
    fn flag(self) -> &'static str {
        match self {
            Optimization::Full => "-O2",
            Optimization::Light => "-O1",
        }
    }
}

/// Which machine the code is compiled for, as the build-script variable
/// that names its triple: `HOST` for a procedural macro, which runs inside
/// the compiler, `TARGET` for a program, which runs where the build is for.
pub struct Machine {
    variable: &'static str,
}

impl Machine {
    /// The machine that the cargo variable `variable` names.
    pub fn named_by(variable: &'static str) -> Machine {
        Machine { variable }
    }

    fn triple(&self) -> String {
        env::var(self.variable).unwrap_or_else(|_| panic!("cargo sets {}", self.variable))
    }
}

/// One translation unit to compile: its file name and its text, which
/// includes sources by absolute path.
pub struct Unit {
    name: String,
    text: String,
    optimization: Optimization,
}

impl Unit {
    /// A unit that includes `sources` in order, after `prologue` and before
    /// `epilogue`.
    pub fn including(name: &str, prologue: &str, sources: &[PathBuf], epilogue: &str) -> Unit {
        let mut text = String::from(prologue);
        for source in sources {
            let source = source.canonicalize().unwrap_or_else(|_| source.clone());
            text.push_str(&format!("#include \"{}\"\n", source.display()));
        }
        text.push_str(epilogue);
        Unit {
            name: format!("{}.cpp", name),
            text,
            optimization: Optimization::Full,
        }
    }

    /// The same unit, compiled at `optimization`.
    fn optimized(self, optimization: Optimization) -> Unit {
        Unit {
            optimization,
            ..self
        }
    }
}

/// The core's translation units, compiled at `-O1`: as many as the build
/// has jobs, so that the headers are parsed once a job rather than once a
/// stage. The stages are dealt out costliest first, each to the unit that
/// costs least so far, so that the jobs finish together; the costliest unit
/// comes first, as the jobs take units in order. A unit's files are placed
/// as `placed_units` allows. Tells cargo to run the build script again when
/// a source, a header or a CMake list of the core changes.
pub fn core_units(core_dir: &Path) -> Vec<Unit> {
    if !core_dir.join("abi/abi.h").is_file() {
        panic!("the C++ core is not at {}", core_dir.display());
    }
    let tree = CoreTree::walk(core_dir);
    let mut stages = Vec::new();
    for list in &tree.cmake_lists {
        let dir = list.parent().expect("a CMake list has a folder");
        let name = flat_name(core_dir, dir);
        let sources = listed_sources(list, STAGE_COMMAND, &name);
        if !sources.is_empty() {
            stages.push(Stage::new(name, sources));
        }
    }
    tree.headers.iter().for_each(|header| watch(header));
    let mut groups = balanced_groups(stages, parallel_jobs());
    let mut costliest_first = Vec::new();
    while let Some(group) = take_costliest(&mut groups, |group| group.cost) {
        costliest_first.push(group);
    }
    placed_units(&costliest_first, Optimization::Light)
}

/// What a stage costs to compile beyond its statements, in statements: the
/// headers' inline code that any stage instantiates, whatever its size.
const STAGE_OVERHEAD: u64 = 200;

/// A stage of the core: its folder's name, its sources in list order, what
/// it costs to compile and the local names of its files.
pub(crate) struct Stage {
    pub(crate) name: String,
    pub(crate) sources: Vec<PathBuf>,
    pub(crate) cost: u64,
    pub(crate) names: LocalNames,
}

impl Stage {
    /// The stage's cost is counted in statements: each `;` of its sources
    /// and `STAGE_OVERHEAD`. Bytes would weigh the unicode tables, which are
    /// data and cost next to nothing, as much as code.
    fn new(name: String, sources: Vec<PathBuf>) -> Stage {
        let mut cost = STAGE_OVERHEAD;
        let mut names = LocalNames::new();
        for source in &sources {
            let text = read(source);
            cost += cxx_tokens(&text)
                .iter()
                .filter(|token| *token == ";")
                .count() as u64;
            for (name, meaning) in file_local_names(&text) {
                add_name(&mut names, name, meaning);
            }
        }
        Stage {
            name,
            sources,
            cost,
            names,
        }
    }
}

/// Stages that compile together, what they cost and their files' local
/// names.
pub(crate) struct StageGroup {
    pub(crate) stages: Vec<Stage>,
    pub(crate) cost: u64,
    names: LocalNames,
}

impl StageGroup {
    fn add(&mut self, stage: Stage) {
        self.cost += stage.cost;
        for (name, meaning) in &stage.names {
            add_name(&mut self.names, name.clone(), meaning.clone());
        }
        self.stages.push(stage);
    }
}

/// `stages` dealt out over at most `count` groups, costliest first, each to
/// the group that costs least so far among those whose local names it can
/// share (a unit more for the clash where it can share none).
pub(crate) fn balanced_groups(mut stages: Vec<Stage>, count: usize) -> Vec<StageGroup> {
    let mut groups: Vec<StageGroup> = Vec::new();
    while let Some(stage) = take_costliest(&mut stages, |stage| stage.cost) {
        if groups.len() < count {
            groups.push(StageGroup {
                stages: Vec::new(),
                cost: 0,
                names: LocalNames::new(),
            });
        }
        let lightest = |fits: bool| {
            (0..groups.len())
                .filter(|&i| !fits || can_share(&groups[i].names, &stage.names))
                .min_by_key(|&i| groups[i].cost)
        };
        if let Some(i) = lightest(true).or_else(|| lightest(false)) {
            groups[i].add(stage);
        }
    }
    groups
}

/// Removes and returns the costliest of `items`, the first of equals. A
/// selection rather than a sort, whose code would cost the build script's
/// own compilation more than the few items take.
fn take_costliest<T>(items: &mut Vec<T>, cost: fn(&T) -> u64) -> Option<T> {
    let mut costliest = None;
    for (i, item) in items.iter().enumerate() {
        if costliest.map_or(true, |(_, most)| cost(item) > most) {
            costliest = Some((i, cost(item)));
        }
    }
    costliest.map(|(i, _)| items.remove(i))
}

/// One unit for each group, in order, named after its stages. A file joins
/// its group's unit when `can_share` allows it beside the files there, or
/// else the first other unit that allows it, or else a unit of its own: two
/// files of one stage may clash, and a unit more costs a job's share of the
/// headers again.
fn placed_units(groups: &[StageGroup], optimization: Optimization) -> Vec<Unit> {
    let mut units: Vec<(String, Vec<PathBuf>, LocalNames)> = Vec::new();
    for group in groups {
        let stages: Vec<&str> = group
            .stages
            .iter()
            .map(|stage| stage.name.as_str())
            .collect();
        units.push((stages.join("+"), Vec::new(), LocalNames::new()));
    }
    for (home, group) in groups.iter().enumerate() {
        for source in group.stages.iter().flat_map(|stage| &stage.sources) {
            let names = file_local_names(&read(source));
            let fits = |unit: &(String, Vec<PathBuf>, LocalNames)| can_share(&unit.2, &names);
            let target = match (home..=home)
                .chain(0..units.len())
                .find(|&i| fits(&units[i]))
            {
                Some(i) => i,
                None => {
                    let label = units[home].0.clone();
                    units.push((label, Vec::new(), LocalNames::new()));
                    units.len() - 1
                }
            };
            units[target].1.push(source.clone());
            for (name, meaning) in names {
                add_name(&mut units[target].2, name, meaning);
            }
        }
    }
    units
        .iter()
        .enumerate()
        .filter(|(_, (_, files, _))| !files.is_empty())
        .map(|(i, (label, files, _))| {
            let name = format!("{}_{}", label, i);
            Unit::including(&name, "", files, "").optimized(optimization)
        })
        .collect()
}

/// The names a file declares at namespace scope, each with what it stands
/// for, each name once. A list rather than a map: a file has a few dozen,
/// and a map's code would take the build script's own compilation, which
/// comes before the C++, longer than the lookups take.
pub(crate) type LocalNames = Vec<(String, Meaning)>;

fn meaning_of<'a>(names: &'a LocalNames, name: &str) -> Option<&'a Meaning> {
    names
        .iter()
        .find(|(known, _)| known == name)
        .map(|(_, meaning)| meaning)
}

/// What a namespace-scope name of a file stands for. An entity is named by
/// its namespaces and its name, `velmora/parse/Parser`.
#[derive(Clone, Debug, PartialEq, Eq)]
pub(crate) enum Meaning {
    /// An entity that the file declares itself: in named namespaces, or
    /// (`None`) where no other file can name it, in an unnamed namespace,
    /// as a macro, or where the scan cannot tell.
    Own(Option<String>),
    /// The entity that a using-declaration brings in.
    Alias(String),
}

/// Whether files with these names may share a unit: no name of one is a
/// name of the other, but where a using-declaration names the same entity
/// as the other file's using-declaration or declaration, which C++ lets a
/// unit repeat. A `using namespace` shares with nothing.
pub(crate) fn can_share(a: &LocalNames, b: &LocalNames) -> bool {
    let directive = |names: &LocalNames| meaning_of(names, USING_DIRECTIVE).is_some();
    !directive(a)
        && !directive(b)
        && a.iter()
            .all(|(name, meaning)| match (meaning, meaning_of(b, name)) {
                (_, None) => true,
                (
                    Meaning::Alias(entity),
                    Some(Meaning::Alias(other) | Meaning::Own(Some(other))),
                )
                | (Meaning::Own(Some(entity)), Some(Meaning::Alias(other))) => entity == other,
                _ => false,
            })
}

/// The names that a C++ source declares where a neighbour in its unit would
/// see them: at namespace scope (unnamed namespaces above all), and its
/// macros. The scan errs on the side of too many names (a default template
/// argument counts, say), which costs a unit, never a clash.
pub(crate) fn file_local_names(source: &str) -> LocalNames {
    let tokens = cxx_tokens(source);
    let mut names = LocalNames::new();
    // For each open brace, the namespace that it opens (empty for `extern
    // "C"`), or `None` for any other brace.
    let mut braces: Vec<Option<String>> = Vec::new();
    let mut parens = 0usize;
    // Where a `using` at namespace scope starts, until its `;`.
    let mut using_start: Option<usize> = None;
    for (i, token) in tokens.iter().enumerate() {
        let next = tokens.get(i + 1).map(String::as_str);
        let previous = i.checked_sub(1).map(|p| tokens[p].as_str());
        let at_namespace_scope = braces.iter().all(Option::is_some) && parens == 0;
        match token.as_str() {
            "{" => braces.push(namespace_opened(&tokens[..i])),
            "}" => {
                braces.pop();
            }
            "(" => parens += 1,
            ")" => parens = parens.saturating_sub(1),
            ";" => {
                if let Some(start) = using_start.take() {
                    for (name, meaning) in using_names(&tokens[start + 1..i], &braces) {
                        add_name(&mut names, name, meaning);
                    }
                }
            }
            "#define" => {
                if let Some(name) = next {
                    add_name(&mut names, name.to_string(), Meaning::Own(None));
                }
            }
            "using" if at_namespace_scope => using_start = Some(i),
            _ if using_start.is_some() => {}
            name if is_identifier(name) && !CXX_KEYWORDS.contains(&name) => {
                // A qualified name (`Cursor::peek`) defines a member, which
                // only one file may; a namespace's name is declared anywhere.
                let named_elsewhere = matches!(previous, Some(":") | Some("namespace"));
                let introduced = previous.map_or(false, |p| INTRODUCERS.contains(&p));
                let declared = next.map_or(false, |n| DECLARATOR_ENDS.contains(&n));
                if at_namespace_scope && !named_elsewhere && (introduced || declared) {
                    let entity = named_namespaces(&braces).map(|path| entity_name(&path, name));
                    add_name(&mut names, name.to_string(), Meaning::Own(entity));
                }
            }
            _ => {}
        }
    }
    names
}

/// Records `name`; a name that a file gives two meanings counts as its own
/// and no other file's.
pub(crate) fn add_name(names: &mut LocalNames, name: String, meaning: Meaning) {
    let index = names.iter().position(|(known, _)| *known == name);
    let merged = match (index.map(|i| &names[i].1), &meaning) {
        (None, _) => meaning,
        (Some(known), _) if *known == meaning => meaning,
        // Declaring the entity that the file also brings in.
        (Some(Meaning::Alias(a)), Meaning::Own(Some(b)))
        | (Some(Meaning::Own(Some(b))), Meaning::Alias(a))
            if a == b =>
        {
            Meaning::Own(Some(b.clone()))
        }
        _ => Meaning::Own(None),
    };
    match index {
        Some(i) => names[i].1 = merged,
        None => names.push((name, merged)),
    }
}

/// The names that the tokens of a `using ...;` between `using` and `;`
/// declare, inside `braces`. A `using namespace` or `using enum` brings in
/// names the scan does not know, so it stands for the directive.
fn using_names(body: &[String], braces: &[Option<String>]) -> Vec<(String, Meaning)> {
    let first = body.first().map(String::as_str);
    if matches!(first, Some("namespace") | Some("enum")) {
        return vec![(USING_DIRECTIVE.to_string(), Meaning::Own(None))];
    }
    if body.iter().any(|token| token == "=") {
        // An alias, `using Name = ...;`, declares a name of its own.
        return first
            .filter(|name| is_identifier(name))
            .map(|name| vec![(name.to_string(), Meaning::Own(None))])
            .unwrap_or_default();
    }
    // The namespaces around the declaration, less the unnamed ones
    // innermost, whose names their enclosing namespace sees: `using
    // parse::Parser;` means the same in `velmora` and in its unnamed
    // namespace.
    let mut around: Vec<&str> = braces.iter().flatten().map(String::as_str).collect();
    while around.last() == Some(&ANONYMOUS) {
        around.pop();
    }
    let scope = around.join("/");
    // `using a::B, c::D;` brings in `B` and `D`.
    body.split(|token| token == ",")
        .filter_map(|declarator| {
            let declarator = match declarator.first().map(String::as_str) {
                Some("typename") => &declarator[1..],
                _ => declarator,
            };
            let last_colon = declarator.iter().rposition(|token| token == ":")?;
            let name = declarator[last_colon + 1..].concat();
            // `using ::a::B;` names the same entity wherever it stands.
            let from = if declarator[0] == ":" {
                ""
            } else {
                scope.as_str()
            };
            let entity = entity_name(from, &declarator.concat());
            Some((name, Meaning::Alias(entity)))
        })
        .collect()
}

/// The namespaces of `braces` as one path, `velmora/parse`, when all of
/// them are named.
fn named_namespaces(braces: &[Option<String>]) -> Option<String> {
    let path: Vec<&str> = braces.iter().flatten().map(String::as_str).collect();
    if path.contains(&ANONYMOUS) {
        return None;
    }
    Some(path.join("/"))
}

/// `qualified` (`parse::Parser`) in the namespaces `path` as one name,
/// `velmora/parse/Parser`.
fn entity_name(path: &str, qualified: &str) -> String {
    let parts = path.split('/').chain(qualified.split("::"));
    let parts: Vec<&str> = parts.filter(|part| !part.is_empty()).collect();
    parts.join("/")
}

/// How a brace records an unnamed namespace.
const ANONYMOUS: &str = "(anonymous)";

/// The namespace that a brace after `before` opens: `a/b` for `namespace
/// a::b {`, `ANONYMOUS` for `namespace {`, empty for `extern "C" {` (whose
/// string the tokens leave out); `None` when it opens no namespace.
fn namespace_opened(before: &[String]) -> Option<String> {
    if before.last().map(String::as_str) == Some("extern") {
        return Some(String::new());
    }
    let head = before.iter().rposition(|token| {
        !(token.as_str() == ":" || is_identifier(token) && token.as_str() != "namespace")
    })?;
    if before[head] != "namespace" {
        return None;
    }
    let name = before[head + 1..].concat().replace("::", "/");
    Some(if name.is_empty() {
        ANONYMOUS.to_string()
    } else {
        name
    })
}

/// Keywords after which a declaration's name follows.
const INTRODUCERS: &[&str] = &["struct", "class", "enum", "union"];
/// The name that a `using namespace` stands for: it opens a namespace to
/// every file after it, so a file with one shares its unit with none.
const USING_DIRECTIVE: &str = "using namespace";
/// Tokens that follow the name in a declaration of a function or a variable.
const DECLARATOR_ENDS: &[&str] = &["(", "=", ";", "[", "{", ","];
const CXX_KEYWORDS: &[&str] = &[
    "alignas",
    "auto",
    "bool",
    "char",
    "const",
    "constexpr",
    "decltype",
    "double",
    "float",
    "inline",
    "int",
    "long",
    "namespace",
    "noexcept",
    "operator",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "template",
    "typename",
    "unsigned",
    "void",
];

fn is_identifier(token: &str) -> bool {
    token
        .chars()
        .next()
        .map_or(false, |c| c.is_ascii_alphabetic() || c == '_')
}

/// A C++ source as identifiers, `#define` and single punctuation characters,
/// comments, strings and characters left out.
fn cxx_tokens(source: &str) -> Vec<String> {
    let bytes = source.as_bytes();
    let mut tokens = Vec::new();
    let mut i = 0;
    while i < bytes.len() {
        let rest = &source[i..];
        let c = bytes[i];
        if rest.starts_with("//") {
            i += rest.find('\n').unwrap_or(rest.len());
        } else if rest.starts_with("/*") {
            i += rest.find("*/").map_or(rest.len(), |end| end + 2);
        } else if rest.starts_with("R\"") {
            let open = rest.find('(').unwrap_or(rest.len());
            let close = format!("){}\"", &rest[2..open]);
            i += rest[open..]
                .find(&close)
                .map_or(rest.len(), |end| open + end + close.len());
        } else if c == b'"' || c == b'\'' {
            i += quoted_length(&bytes[i..]);
        } else if rest.starts_with("#define") {
            tokens.push("#define".to_string());
            i += "#define".len();
        } else if c.is_ascii_alphanumeric() || c == b'_' {
            // A number may hold digit separators: `100'000`.
            let number = c.is_ascii_digit();
            let length = rest
                .find(|c: char| !(c.is_ascii_alphanumeric() || c == '_' || number && c == '\''))
                .unwrap_or(rest.len());
            tokens.push(rest[..length].to_string());
            i += length;
        } else {
            if !c.is_ascii_whitespace() {
                tokens.push((c as char).to_string());
            }
            i += rest.chars().next().map_or(1, char::len_utf8);
        }
    }
    tokens
}

/// The length of the string or character literal at the start of `bytes`,
/// its quotes included.
fn quoted_length(bytes: &[u8]) -> usize {
    let quote = bytes[0];
    let mut i = 1;
    while i < bytes.len() && bytes[i] != quote {
        i += if bytes[i] == b'\\' { 2 } else { 1 };
    }
    (i + 1).min(bytes.len())
}

/// The `.cpp` files that the call `command(target ...)` in the CMake list at
/// `list` names, as paths beside the list. Each is watched.
pub fn listed_sources(list: &Path, command: &str, target: &str) -> Vec<PathBuf> {
    let dir = list.parent().expect("a CMake list has a folder");
    let sources: Vec<PathBuf> = call_arguments(&read(list), command, target)
        .into_iter()
        .filter(|arg| arg.ends_with(".cpp"))
        .map(|file| dir.join(file))
        .collect();
    sources.iter().for_each(|source| watch(source));
    sources
}

/// The arguments after `target` of every `command(target ...)` call in a
/// CMake list, comments left out.
pub fn call_arguments(cmake: &str, command: &str, target: &str) -> Vec<String> {
    let code: Vec<&str> = cmake
        .lines()
        .map(|line| line.split('#').next().unwrap_or(""))
        .collect();
    let code = code.join("\n");
    let call_start = format!("{}(", command);
    let mut arguments = Vec::new();
    let mut rest = code.as_str();
    while let Some(start) = rest.find(&call_start) {
        let preceded_by_name = rest[..start]
            .chars()
            .next_back()
            .map_or(false, |c| c.is_alphanumeric() || c == '_');
        let call = &rest[start + call_start.len()..];
        let end = call.find(')').unwrap_or(call.len());
        let mut args = call[..end].split_whitespace();
        if !preceded_by_name && args.next() == Some(target) {
            arguments.extend(args.map(str::to_string));
        }
        rest = &call[end..];
    }
    arguments
}

/// Reads a file that the build needs and watches it.
pub fn read(path: &Path) -> String {
    watch(path);
    fs::read_to_string(path).unwrap_or_else(|e| panic!("reading {}: {}", path.display(), e))
}

fn watch(path: &Path) {
    println!("cargo:rerun-if-changed={}", path.display());
}

/// Compiles `units` for `machine` with the given include folders and
/// `-D` definitions into the static library `lib<name>.a` in `OUT_DIR`, and
/// links it and the C++ runtime into the crate.
pub fn build_library(
    machine: &Machine,
    name: &str,
    units: &[Unit],
    include_dirs: &[&Path],
    definitions: &[String],
) {
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));
    let toolchain = Toolchain::for_machine(machine);
    let unit_dir = out_dir.join(name);
    fs::create_dir_all(&unit_dir).expect("creating the object directory");
    let sources: Vec<(PathBuf, Optimization)> = units
        .iter()
        .map(|unit| (write_unit(unit, &unit_dir), unit.optimization))
        .collect();
    let mut flags: Vec<String> = OWN_FLAGS.iter().map(|flag| flag.to_string()).collect();
    for dir in include_dirs {
        flags.push(format!("-I{}", dir.display()));
    }
    flags.extend(
        definitions
            .iter()
            .map(|definition| format!("-D{}", definition)),
    );
    flags.extend(toolchain.user_flags.iter().cloned());
    let objects = compile_all(&toolchain.compiler, &flags, &sources, parallel_jobs());

    let library = out_dir.join(format!("lib{}.a", name));
    archive(&toolchain.archiver, &library, &objects);
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", name);
    println!(
        "cargo:rustc-link-lib=dylib={}",
        cxx_runtime(&toolchain.user_flags)
    );
}

/// The files of the core folder that the build reads, found by an iterative
/// walk.
struct CoreTree {
    headers: Vec<PathBuf>,
    cmake_lists: Vec<PathBuf>,
}

impl CoreTree {
    fn walk(root: &Path) -> CoreTree {
        let mut tree = CoreTree {
            headers: Vec::new(),
            cmake_lists: Vec::new(),
        };
        let mut pending = vec![root.to_path_buf()];
        while let Some(dir) = pending.pop() {
            let entries =
                fs::read_dir(&dir).unwrap_or_else(|e| panic!("reading {}: {}", dir.display(), e));
            for entry in entries {
                let path = entry.expect("reading a directory entry").path();
                if path.is_dir() {
                    pending.push(path);
                } else if path
                    .file_name()
                    .map_or(false, |name| name == "CMakeLists.txt")
                {
                    tree.cmake_lists.push(path);
                } else if path.extension().map_or(false, |ext| ext == "h") {
                    tree.headers.push(path);
                }
            }
        }
        tree.headers.sort();
        tree.cmake_lists.sort();
        tree
    }
}

/// Writes `unit` into `unit_dir` and returns its path. An unchanged unit is
/// left as it is, so that its object is not rebuilt for nothing.
fn write_unit(unit: &Unit, unit_dir: &Path) -> PathBuf {
    let path = unit_dir.join(&unit.name);
    if fs::read_to_string(&path).ok().as_deref() != Some(unit.text.as_str()) {
        fs::write(&path, &unit.text)
            .unwrap_or_else(|e| panic!("writing {}: {}", path.display(), e));
    }
    path
}

/// A path below `root` as one file name: `parse/emit` becomes `parse_emit`.
fn flat_name(root: &Path, path: &Path) -> String {
    let relative = path.strip_prefix(root).unwrap_or(path);
    relative
        .to_string_lossy()
        .chars()
        .map(|c| if c == '/' || c == '\\' { '_' } else { c })
        .collect()
}

/// The compiler, its extra flags and the archiver for one machine.
struct Toolchain {
    compiler: ToolCommand,
    user_flags: Vec<String>,
    archiver: ToolCommand,
}

impl Toolchain {
    fn for_machine(machine: &Machine) -> Toolchain {
        let lookup = |name: &str| machine_variable(name, machine);
        Toolchain {
            compiler: ToolCommand::from_words(&lookup("CXX").unwrap_or_else(|| "c++".to_string())),
            user_flags: lookup("CXXFLAGS")
                .map(|flags| flags.split_whitespace().map(str::to_string).collect())
                .unwrap_or_default(),
            archiver: ToolCommand::from_words(&lookup("AR").unwrap_or_else(|| "ar".to_string())),
        }
    }
}

/// A tool given as words: the program, then arguments (`ccache g++`, say).
struct ToolCommand {
    program: String,
    args: Vec<String>,
}

impl ToolCommand {
    fn from_words(words: &str) -> ToolCommand {
        let mut words = words.split_whitespace().map(str::to_string);
        let program = words.next().unwrap_or_else(|| panic!("an empty tool name"));
        ToolCommand {
            program,
            args: words.collect(),
        }
    }

    fn command(&self) -> Command {
        let mut command = Command::new(&self.program);
        command.args(&self.args);
        command
    }
}

/// `NAME_<triple>`, the same with `_` for `-`, `HOST_NAME` or `TARGET_NAME`
/// (after the machine), `NAME`: the first that is set. When cross-compiling,
/// a plain `NAME` often names the target's compiler, so it comes last.
fn machine_variable(name: &str, machine: &Machine) -> Option<String> {
    let triple = machine.triple();
    let candidates = [
        format!("{}_{}", name, triple),
        format!("{}_{}", name, triple.replace('-', "_")),
        format!("{}_{}", machine.variable, name),
        name.to_string(),
    ];
    for candidate in &candidates {
        println!("cargo:rerun-if-env-changed={}", candidate);
    }
    candidates
        .iter()
        .find_map(|candidate| env::var(candidate).ok())
}

fn parallel_jobs() -> usize {
    env::var("NUM_JOBS")
        .ok()
        .and_then(|jobs| jobs.parse().ok())
        .or_else(|| thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(1)
        .max(1)
}

/// Compiles every source at its optimisation level, `jobs` compilers at a
/// time in the order of `sources` (when all are busy, the next starts after
/// the oldest ends), and returns the objects in that order. Processes, not
/// threads: the build script's code stays small, and compiles before any C++.
fn compile_all(
    compiler: &ToolCommand,
    flags: &[String],
    sources: &[(PathBuf, Optimization)],
    jobs: usize,
) -> Vec<PathBuf> {
    let objects: Vec<PathBuf> = sources
        .iter()
        .map(|(source, _)| source.with_extension("o"))
        .collect();
    let mut running: Vec<Compilation> = Vec::new();
    let mut failures = Vec::new();
    for ((source, optimization), object) in sources.iter().zip(&objects) {
        if running.len() >= jobs {
            failures.extend(running.remove(0).finish().err());
        }
        match Compilation::start(compiler, *optimization, flags, source, object) {
            Ok(compilation) => running.push(compilation),
            Err(report) => failures.push(report),
        }
    }
    for compilation in running {
        failures.extend(compilation.finish().err());
    }
    if !failures.is_empty() {
        panic!("compiling C++ failed:\n{}", failures.join("\n"));
    }
    objects
}

/// A compiler at work on one source.
struct Compilation {
    child: Child,
    what: String,
    command: String,
}

impl Compilation {
    /// The optimisation level comes before `flags`, so that one among the
    /// user's flags wins.
    fn start(
        compiler: &ToolCommand,
        optimization: Optimization,
        flags: &[String],
        source: &Path,
        object: &Path,
    ) -> Result<Compilation, String> {
        let mut command = compiler.command();
        command
            .arg(optimization.flag())
            .args(flags)
            .arg("-c")
            .arg(source)
            .arg("-o")
            .arg(object)
            .stdout(Stdio::piped())
            .stderr(Stdio::piped());
        let what = format!("compiling {}", source.display());
        match command.spawn() {
            Ok(child) => Ok(Compilation {
                child,
                what,
                command: format!("{:?}", command),
            }),
            Err(e) => Err(format!("{}: cannot run {:?}: {}", what, command, e)),
        }
    }

    fn finish(self) -> Result<(), String> {
        checked(&self.what, &self.command, self.child.wait_with_output())
    }
}

fn archive(archiver: &ToolCommand, library: &Path, objects: &[PathBuf]) {
    // `ar` adds to an existing archive; start afresh so that objects of
    // removed sources do not linger.
    let _ = fs::remove_file(library);
    let mut command = archiver.command();
    command.arg("crs").arg(library).args(objects);
    if let Err(report) = run(command, "archiving the compiled C++") {
        panic!("{}", report);
    }
}

fn run(mut command: Command, what: &str) -> Result<(), String> {
    let output = command.output();
    checked(what, &format!("{:?}", command), output)
}

/// `Ok` when the command ran and succeeded, or else a report of `what`
/// failed, with the command and its output.
fn checked(what: &str, command: &str, output: io::Result<Output>) -> Result<(), String> {
    let output = output.map_err(|e| format!("{}: cannot run {}: {}", what, command, e))?;
    if output.status.success() {
        return Ok(());
    }
    Err(format!(
        "{}: {} failed ({})\n{}{}",
        what,
        command,
        output.status,
        String::from_utf8_lossy(&output.stdout),
        String::from_utf8_lossy(&output.stderr)
    ))
}

/// The shared C++ runtime to link: libc++ where the flags or the platform
/// select it, libstdc++ otherwise.
fn cxx_runtime(user_flags: &[String]) -> &'static str {
    let macos = env::var("CARGO_CFG_TARGET_OS").map_or(false, |os| os == "macos");
    if macos || user_flags.iter().any(|flag| flag == "-stdlib=libc++") {
        "c++"
    } else {
        "stdc++"
    }
}
