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
//!
//! The script's own compilation comes before any C++ and has the machine to
//! itself, so its code is plain: loops rather than chains of iterator
//! adapters and closures, each of which the compiler would generate anew, and
//! one sort.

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

const FULL: &[&str] = &["-O2"];
const LIGHT: &[&str] = &["-O1"];
/// The light level for GCC, less the `-O1` passes that cost the core's units
/// most to run and buy its code least: about 8% of a unit's compile, for
/// some 1.5% more instructions in the core's share of an expansion. Other
/// compilers reject these flags, and older GCCs lack some, so a unit takes
/// them only when the compiler accepts all of them without a word.
const LIGHT_GCC: &[&str] = &[
    "-O1",
    "-fno-tree-loop-optimize",
    "-fno-move-loop-invariants",
    "-fno-tree-pta",
    "-fno-ipa-modref",
    "-fno-ipa-pure-const",
    "-fno-ipa-reference",
];

impl Optimization {
    fn flags(self, gcc_flags_work: bool) -> &'static [&'static str] {
        match (self, gcc_flags_work) {
            (Optimization::Full, _) => FULL,
            (Optimization::Light, false) => LIGHT,
            (Optimization::Light, true) => LIGHT_GCC,
        }
    }
}

/// Whether `compiler` takes the flags that `LIGHT_GCC` adds on an empty
/// source, with no error and no warning: one run of the front end on
/// nothing, some 10 ms.
pub(crate) fn light_gcc_flags_work(compiler: &ToolCommand, scratch_dir: &Path) -> bool {
    let probe = scratch_dir.join("flag_probe.cpp");
    if fs::write(&probe, "").is_err() {
        return false;
    }
    let mut command = compiler.command();
    for flag in &LIGHT_GCC[1..] {
        command.arg(flag);
    }
    command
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
        match env::var(self.variable) {
            Ok(triple) => triple,
            Err(_) => panic!("cargo sets {}", self.variable),
        }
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
            let source = match source.canonicalize() {
                Ok(absolute) => absolute,
                Err(_) => source.clone(),
            };
            text.push_str(&format!("#include \"{}\"\n", source.display()));
        }
        text.push_str(epilogue);
        Unit {
            name: format!("{}.cpp", name),
            text,
            optimization: Optimization::Full,
        }
    }
}

/// The core's translation units, compiled at the light level: as many as
/// the build has jobs, so that the headers are parsed once a job rather than
/// once a file. A unit takes whole stages, whose files share their folder's
/// headers and the templates they instantiate, and includes them in list
/// order.
///
/// The files of a unit share one unnamed namespace, where two helpers of
/// one name would clash or, worse, overload each other. The core keeps its
/// file-local names distinct, which the build script's tests check, so any
/// stages may share a unit.
pub fn core_units(core_dir: &Path) -> Vec<Unit> {
    let stages = core_stages(core_dir);
    let mut costs = Vec::new();
    for sources in &stages {
        let mut cost = STAGE_OVERHEAD;
        // The sources are watched already, as listed and with the folder.
        for source in sources {
            cost += statements(&checked_io(fs::read_to_string(source), "reading", source));
        }
        costs.push(cost);
    }
    let mut units = Vec::new();
    for members in balanced_units(&costs, parallel_jobs()) {
        let mut files = Vec::new();
        for stage in members {
            files.extend_from_slice(&stages[stage]);
        }
        let mut unit = Unit::including(&format!("core_{}", units.len()), "", &files, "");
        unit.optimization = Optimization::Light;
        units.push(unit);
    }
    units
}

/// The `.cpp` files of the core, stage by stage: each folder with a CMake
/// list is a stage, whose list names its sources in a `velmora_stage(folder
/// ...)` call. Tells cargo to run the build script again when anything in
/// the core changes: cargo looks through a watched folder whole.
pub fn core_stages(core_dir: &Path) -> Vec<Vec<PathBuf>> {
    if !core_dir.join("abi/abi.h").is_file() {
        panic!("the C++ core is not at {}", core_dir.display());
    }
    watch(core_dir);
    let mut folders = Vec::new();
    for entry in checked_io(fs::read_dir(core_dir), "reading", core_dir) {
        let path = checked_io(entry, "reading", core_dir).path();
        if path.join("CMakeLists.txt").is_file() {
            folders.push(
                path.file_name()
                    .unwrap_or_default()
                    .to_string_lossy()
                    .into_owned(),
            );
        }
    }
    folders.sort_unstable();
    let mut stages = Vec::new();
    for folder in &folders {
        let list = core_dir.join(folder).join("CMakeLists.txt");
        let sources = listed_sources(&list, STAGE_COMMAND, folder);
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
    let mut count = 0;
    for byte in source.bytes() {
        if byte == b';' {
            count += 1;
        }
    }
    count
}

/// The indices of `costs` dealt out over at most `count` units so that the
/// jobs finish together: costliest first, each to the unit that costs least
/// so far (the first of equals, both times). Each unit lists its indices in
/// order.
pub(crate) fn balanced_units(costs: &[u64], count: usize) -> Vec<Vec<usize>> {
    let mut loads = vec![0u64; count.max(1)];
    let mut unit_of: Vec<Option<usize>> = vec![None; costs.len()];
    for _ in 0..costs.len() {
        let mut costliest = None;
        for (i, &cost) in costs.iter().enumerate() {
            let costlier = match costliest {
                None => true,
                Some(most) => cost > costs[most],
            };
            if unit_of[i].is_none() && costlier {
                costliest = Some(i);
            }
        }
        let costliest = costliest.expect("a stage left to place");
        let mut lightest = 0;
        for (unit, &load) in loads.iter().enumerate() {
            if load < loads[lightest] {
                lightest = unit;
            }
        }
        unit_of[costliest] = Some(lightest);
        loads[lightest] += costs[costliest];
    }
    let mut units = Vec::new();
    for unit in 0..loads.len() {
        let mut members = Vec::new();
        for (i, &placed) in unit_of.iter().enumerate() {
            if placed == Some(unit) {
                members.push(i);
            }
        }
        if !members.is_empty() {
            units.push(members);
        }
    }
    units
}

/// The `.cpp` files that the call `command(target ...)` in the CMake list at
/// `list` names, as paths beside the list. Each is watched.
pub fn listed_sources(list: &Path, command: &str, target: &str) -> Vec<PathBuf> {
    let dir = list.parent().expect("a CMake list has a folder");
    let mut sources = Vec::new();
    for argument in call_arguments(&read(list), command, target) {
        if argument.ends_with(".cpp") {
            let source = dir.join(argument);
            watch(&source);
            sources.push(source);
        }
    }
    sources
}

/// The arguments after `target` of every `command(target ...)` call in a
/// CMake list, comments left out.
pub fn call_arguments(cmake: &str, command: &str, target: &str) -> Vec<String> {
    let mut code = String::new();
    for line in cmake.lines() {
        code.push_str(line.split('#').next().unwrap_or(""));
        code.push('\n');
    }
    let call_start = format!("{}(", command);
    let mut arguments = Vec::new();
    let mut rest = code.as_str();
    while let Some(start) = rest.find(call_start.as_str()) {
        let preceded_by_name = match rest[..start].chars().next_back() {
            Some(c) => c.is_alphanumeric() || c == '_',
            None => false,
        };
        let call = &rest[start + call_start.len()..];
        let end = call.find(')').unwrap_or(call.len());
        let mut args = call[..end].split_whitespace();
        if !preceded_by_name && args.next() == Some(target) {
            for arg in args {
                arguments.push(arg.to_string());
            }
        }
        rest = &call[end..];
    }
    arguments
}

/// Reads a file that the build needs and watches it.
pub fn read(path: &Path) -> String {
    watch(path);
    checked_io(fs::read_to_string(path), "reading", path)
}

fn watch(path: &Path) {
    println!("cargo:rerun-if-changed={}", path.display());
}

/// The value of a file operation, or a panic that names it and the path.
fn checked_io<T>(result: io::Result<T>, doing: &str, path: &Path) -> T {
    match result {
        Ok(value) => value,
        Err(e) => panic!("{} {}: {}", doing, path.display(), e),
    }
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
    checked_io(fs::create_dir_all(&unit_dir), "creating", &unit_dir);
    let gcc_flags_work = light_gcc_flags_work(&toolchain.compiler, &unit_dir);
    let mut flags: Vec<String> = Vec::new();
    for flag in OWN_FLAGS {
        flags.push(flag.to_string());
    }
    for dir in include_dirs {
        flags.push(format!("-I{}", dir.display()));
    }
    for definition in definitions {
        flags.push(format!("-D{}", definition));
    }
    flags.extend_from_slice(&toolchain.user_flags);
    let mut compilations = Vec::new();
    for unit in units {
        let source = write_unit(unit, &unit_dir);
        compilations.push((source, unit.optimization.flags(gcc_flags_work)));
    }
    let objects = compile_all(&toolchain.compiler, &flags, &compilations, parallel_jobs());

    let library = out_dir.join(format!("lib{}.a", name));
    archive(&toolchain.archiver, &library, &objects);
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", name);
    println!(
        "cargo:rustc-link-lib=dylib={}",
        cxx_runtime(&toolchain.user_flags)
    );
}

/// Writes `unit` into `unit_dir` and returns its path. An unchanged unit is
/// left as it is, so that its object is not rebuilt for nothing.
fn write_unit(unit: &Unit, unit_dir: &Path) -> PathBuf {
    let path = unit_dir.join(&unit.name);
    let unchanged = match fs::read_to_string(&path) {
        Ok(text) => text == unit.text,
        Err(_) => false,
    };
    if !unchanged {
        checked_io(fs::write(&path, &unit.text), "writing", &path);
    }
    path
}

/// The compiler, its extra flags and the archiver for one machine.
struct Toolchain {
    compiler: ToolCommand,
    user_flags: Vec<String>,
    archiver: ToolCommand,
}

impl Toolchain {
    fn for_machine(machine: &Machine) -> Toolchain {
        let compiler = machine_variable("CXX", machine).unwrap_or_else(|| "c++".to_string());
        let archiver = machine_variable("AR", machine).unwrap_or_else(|| "ar".to_string());
        let mut user_flags = Vec::new();
        if let Some(flags) = machine_variable("CXXFLAGS", machine) {
            for flag in flags.split_whitespace() {
                user_flags.push(flag.to_string());
            }
        }
        Toolchain {
            compiler: ToolCommand::from_words(&compiler),
            user_flags,
            archiver: ToolCommand::from_words(&archiver),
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
        let mut words = words.split_whitespace();
        let program = words.next().expect("a tool is named").to_string();
        let mut args = Vec::new();
        for word in words {
            args.push(word.to_string());
        }
        ToolCommand { program, args }
    }

    fn command(&self) -> Command {
        let mut command = Command::new(&self.program);
        for arg in &self.args {
            command.arg(arg);
        }
        command
    }
}

/// `NAME_<triple>`, the same with `_` for `-`, `HOST_NAME` or `TARGET_NAME`
/// (after the machine), `NAME`: the first that is set. When cross-compiling,
/// a plain `NAME` often names the target's compiler, so it comes last.
fn machine_variable(name: &str, machine: &Machine) -> Option<String> {
    let triple = machine.triple();
    let mut underscored = String::new();
    for c in triple.chars() {
        underscored.push(if c == '-' { '_' } else { c });
    }
    let candidates = [
        format!("{}_{}", name, triple),
        format!("{}_{}", name, underscored),
        format!("{}_{}", machine.variable, name),
        name.to_string(),
    ];
    let mut value = None;
    for candidate in &candidates {
        println!("cargo:rerun-if-env-changed={}", candidate);
        if value.is_none() {
            value = env::var(candidate).ok();
        }
    }
    value
}

fn parallel_jobs() -> usize {
    // A u32, as the ABI constants are, so that the script has one parser.
    if let Some(jobs) = env::var("NUM_JOBS")
        .ok()
        .and_then(|jobs| jobs.parse::<u32>().ok())
    {
        return usize::max(jobs as usize, 1);
    }
    match thread::available_parallelism() {
        Ok(count) => count.get(),
        Err(_) => 1,
    }
}

/// Compiles every source with its optimisation flags, `jobs` compilers at a
/// time in the order of `sources` (when all are busy, the next starts after
/// the oldest ends), and returns the objects in that order. Processes, not
/// threads: the build script's code stays small.
fn compile_all(
    compiler: &ToolCommand,
    flags: &[String],
    sources: &[(PathBuf, &[&str])],
    jobs: usize,
) -> Vec<PathBuf> {
    let mut objects = Vec::new();
    let mut running: Vec<Compilation> = Vec::new();
    let mut failures = Vec::new();
    for (source, optimization) in sources {
        let object = source.with_extension("o");
        if running.len() >= jobs {
            if let Err(report) = running.remove(0).finish() {
                failures.push(report);
            }
        }
        match Compilation::start(compiler, optimization, flags, source, &object) {
            Ok(compilation) => running.push(compilation),
            Err(report) => failures.push(report),
        }
        objects.push(object);
    }
    for compilation in running {
        if let Err(report) = compilation.finish() {
            failures.push(report);
        }
    }
    if !failures.is_empty() {
        let mut report = String::from("compiling C++ failed:");
        for failure in &failures {
            report.push('\n');
            report.push_str(failure);
        }
        panic!("{}", report);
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
        optimization: &[&str],
        flags: &[String],
        source: &Path,
        object: &Path,
    ) -> Result<Compilation, String> {
        let mut command = compiler.command();
        for flag in optimization {
            command.arg(flag);
        }
        for flag in flags {
            command.arg(flag);
        }
        command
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
    command.arg("crs").arg(library);
    for object in objects {
        command.arg(object);
    }
    let description = format!("{:?}", command);
    if let Err(report) = checked("archiving the compiled C++", &description, command.output()) {
        panic!("{}", report);
    }
}

/// `Ok` when the command ran and succeeded, or else a report of `what`
/// failed, with the command and its output.
fn checked(what: &str, command: &str, output: io::Result<Output>) -> Result<(), String> {
    let output = match output {
        Ok(output) => output,
        Err(e) => return Err(format!("{}: cannot run {}: {}", what, command, e)),
    };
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
    let macos = match env::var("CARGO_CFG_TARGET_OS") {
        Ok(os) => os == "macos",
        Err(_) => false,
    };
    let libcxx = user_flags.contains(&"-stdlib=libc++".to_string());
    if macos || libcxx {
        "c++"
    } else {
        "stdc++"
    }
}
