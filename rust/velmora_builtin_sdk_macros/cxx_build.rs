//! Compiling C++ from a build script: the parts that the macro crate and the
//! `velmora-expand` crate share. Both compile the C++ core (and the tool its
//! own sources too) into one static library and link it with the C++ runtime.
//!
//! The sources are the files that the project's CMake lists name, so a build
//! script and the CMake build always agree on what is compiled; a new source
//! shows up in a CMake list, which the build script watches.
//!
//! Each folder of the core is one stage, and its CMake list names the stage's
//! sources in a `velmora_stage(folder ...)` call. The core compiles as one
//! translation unit per job, each including a share of the sources: most of
//! the time of a file is spent on the headers and the inlined library code
//! that it shares with its neighbours.

use std::cmp::Reverse;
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

/// GCC's `-O1` passes that cost the core's units most to run and buy its
/// code least: about 8% of a unit's compile, for some 1.5% more instructions
/// in the core's share of an expansion. Other compilers reject them, and
/// older GCCs lack some, so a unit takes them only when the compiler accepts
/// all of them without a word.
const LIGHT_GCC_FLAGS: &[&str] = &[
    "-fno-tree-loop-optimize",
    "-fno-move-loop-invariants",
    "-fno-tree-pta",
    "-fno-ipa-modref",
    "-fno-ipa-pure-const",
    "-fno-ipa-reference",
];

/// The flags of each optimisation level for `compiler`, which
/// `light_gcc_flags_work` tells whether the light level may use
/// `LIGHT_GCC_FLAGS`.
struct OptimizationFlags {
    full: Vec<String>,
    light: Vec<String>,
}

impl OptimizationFlags {
    fn for_compiler(compiler: &ToolCommand, scratch_dir: &Path) -> OptimizationFlags {
        let mut light = vec!["-O1".to_string()];
        if light_gcc_flags_work(compiler, scratch_dir) {
            light.extend(LIGHT_GCC_FLAGS.iter().map(|flag| flag.to_string()));
        }
        OptimizationFlags {
            full: vec!["-O2".to_string()],
            light,
        }
    }

    fn of(&self, optimization: Optimization) -> &[String] {
        match optimization {
            Optimization::Full => &self.full,
            Optimization::Light => &self.light,
        }
    }
}

/// Whether `compiler` takes `LIGHT_GCC_FLAGS` on an empty source, with no
/// error and no warning: one run of the front end on nothing, some 10 ms.
pub(crate) fn light_gcc_flags_work(compiler: &ToolCommand, scratch_dir: &Path) -> bool {
    let probe = scratch_dir.join("flag_probe.cpp");
    if fs::write(&probe, "").is_err() {
        return false;
    }
    let mut command = compiler.command();
    command
        .args(LIGHT_GCC_FLAGS)
        .arg("-fsyntax-only")
        .arg(&probe)
        .stdin(Stdio::null());
    match command.output() {
        Ok(output) => {
            output.status.success() && output.stdout.is_empty() && output.stderr.is_empty()
        }
        Err(_) => false,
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
    pub(crate) text: String,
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
/// file. A unit takes whole stages, whose files share their folder's
/// headers and the templates they instantiate, and includes them in list
/// order.
///
/// The files of a unit share one unnamed namespace, where two helpers of
/// one name would clash or, worse, overload each other. The core keeps its
/// file-local names distinct, which the build script's tests check, so any
/// stages may share a unit.
pub fn core_units(core_dir: &Path) -> Vec<Unit> {
    let stages = core_stages(core_dir);
    let costs: Vec<u64> = stages
        .iter()
        .map(|sources| {
            let statements = sources.iter().map(|source| statements(&read(source)));
            STAGE_OVERHEAD + statements.sum::<u64>()
        })
        .collect();
    balanced_units(&costs, parallel_jobs())
        .iter()
        .enumerate()
        .map(|(i, members)| {
            let files: Vec<PathBuf> = members
                .iter()
                .flat_map(|&stage| stages[stage].iter().cloned())
                .collect();
            Unit::including(&format!("core_{}", i), "", &files, "").optimized(Optimization::Light)
        })
        .collect()
}

/// The `.cpp` files of the core, stage by stage: each folder is a stage,
/// whose CMake list names its sources in a `velmora_stage(folder ...)` call.
/// Tells cargo to run the build script again when a source, a header or a
/// CMake list changes.
pub fn core_stages(core_dir: &Path) -> Vec<Vec<PathBuf>> {
    if !core_dir.join("abi/abi.h").is_file() {
        panic!("the C++ core is not at {}", core_dir.display());
    }
    let tree = CoreTree::walk(core_dir);
    tree.headers.iter().for_each(|header| watch(header));
    let mut stages = Vec::new();
    for list in &tree.cmake_lists {
        let dir = list.parent().expect("a CMake list has a folder");
        let sources = listed_sources(list, STAGE_COMMAND, &flat_name(core_dir, dir));
        if !sources.is_empty() {
            stages.push(sources);
        }
    }
    stages
}

/// What a stage costs to compile beyond its statements, in statements: its
/// folder's headers and the inline code of the headers that any stage
/// instantiates, whatever its size. Of the two-unit splits measured, the
/// one this gives was the most even: the generators beside the templates
/// that they instantiate, the parser beside the tokens.
const STAGE_OVERHEAD: u64 = 100;

/// What a source costs to compile, in statements: each `;`. Bytes would
/// weigh the unicode tables, which are data and cost next to nothing, as
/// much as code.
pub(crate) fn statements(source: &str) -> u64 {
    source.bytes().filter(|&byte| byte == b';').count() as u64
}

/// The indices of `costs` dealt out over at most `count` units so that the
/// jobs finish together: costliest first, each to the unit that costs least
/// so far (the first of equals, both times). Each unit lists its indices in
/// order. A selection rather than a sort, whose code would cost the build
/// script's own compilation, which comes before any C++, more than the few
/// stages take.
pub(crate) fn balanced_units(costs: &[u64], count: usize) -> Vec<Vec<usize>> {
    let mut loads = vec![0u64; count.max(1)];
    let mut unit_of: Vec<Option<usize>> = vec![None; costs.len()];
    for _ in 0..costs.len() {
        let costliest = (0..costs.len())
            .filter(|&i| unit_of[i].is_none())
            .min_by_key(|&i| Reverse(costs[i]))
            .expect("a stage left to place");
        let lightest = (0..loads.len())
            .min_by_key(|&unit| loads[unit])
            .expect("a unit");
        unit_of[costliest] = Some(lightest);
        loads[lightest] += costs[costliest];
    }
    let members = |unit| {
        (0..costs.len())
            .filter(|&i| unit_of[i] == Some(unit))
            .collect()
    };
    (0..loads.len())
        .map(members)
        .filter(|members: &Vec<usize>| !members.is_empty())
        .collect()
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
    let optimization_flags = OptimizationFlags::for_compiler(&toolchain.compiler, &unit_dir);
    let sources: Vec<(PathBuf, &[String])> = units
        .iter()
        .map(|unit| {
            let optimization = optimization_flags.of(unit.optimization);
            (write_unit(unit, &unit_dir), optimization)
        })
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
pub(crate) struct ToolCommand {
    program: String,
    args: Vec<String>,
}

impl ToolCommand {
    pub(crate) fn from_words(words: &str) -> ToolCommand {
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

/// Compiles every source with its optimisation flags, `jobs` compilers at a
/// time in the order of `sources` (when all are busy, the next starts after
/// the oldest ends), and returns the objects in that order. Processes, not
/// threads: the build script's code stays small, and compiles before any C++.
fn compile_all(
    compiler: &ToolCommand,
    flags: &[String],
    sources: &[(PathBuf, &[String])],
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
        match Compilation::start(compiler, optimization, flags, source, object) {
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
    /// The optimisation flags come before `flags`, so that a level among the
    /// user's flags wins.
    fn start(
        compiler: &ToolCommand,
        optimization: &[String],
        flags: &[String],
        source: &Path,
        object: &Path,
    ) -> Result<Compilation, String> {
        let mut command = compiler.command();
        command
            .args(optimization)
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
