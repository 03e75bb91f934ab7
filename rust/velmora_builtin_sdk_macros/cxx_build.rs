//! Compiling C++ from a build script: the parts that the macro crate and the
//! `velmora-expand` crate share. Both compile the C++ core (and the tool its
//! own sources too) into one static library and link it with the C++ runtime.
//!
//! The core's stages are declared once, for both builds: each folder of the
//! core whose CMake list calls `velmora_stage(NAME SOURCES... USES STAGES...)`
//! is a stage, which sees the headers of the stages after `USES`, of theirs in
//! turn, and of none other. Before anything is compiled, every include of a
//! stage's files is checked against that, as the CMake build's include paths
//! check it. Each stage is one translation unit, whatever the job count, so a
//! file-local name stays in its stage. A unit names the real files by their
//! paths, so that two target folders run the same commands and a compiler
//! cache serves both.

use std::env;
use std::fs::{self, File};
use std::io::{self, Read, Write};
use std::mem::ManuallyDrop;
use std::os::unix::fs::FileTypeExt;
use std::os::unix::io::FromRawFd;
use std::path::{Path, PathBuf};
use std::process::{self, Command, Output, Stdio};
use std::sync::Mutex;
use std::thread;

/// Stops the build script with `message`, which cargo shows as its error.
pub fn fail(message: &str) -> ! {
    eprintln!("error: {}", message);
    process::exit(1);
}

/// The value, or the build stopped with the error's message.
pub fn or_fail<T>(result: Result<T, String>) -> T {
    match result {
        Ok(value) => value,
        Err(message) => fail(&message),
    }
}

/// A stage of the core: its folder's name, the sources that its CMake list
/// names, and the stages after `USES`.
pub struct Stage {
    pub name: String,
    pub sources: Vec<PathBuf>,
    uses: Vec<String>,
}

/// The core's stages at `core_dir`, by folder name, once their includes have
/// been checked. Tells cargo to run the build script again when anything in
/// the core changes: cargo looks through a watched folder whole.
pub fn core_stages(core_dir: &Path) -> Result<Vec<Stage>, String> {
    let mut stages = Vec::new();
    if let Ok(entries) = fs::read_dir(core_dir) {
        watch(core_dir);
        for entry in entries {
            let folder = entry.map_err(|e| io_error("reading", core_dir, e))?.path();
            let list = folder.join("CMakeLists.txt");
            if list.is_file() {
                let name = folder.file_name().unwrap_or_default().to_string_lossy();
                if let Some(stage) = declared_stage(&name, &list)? {
                    stages.push(stage);
                }
            }
        }
    }
    if stages.is_empty() {
        return Err(format!(
            "{} holds no C++ core. `core` is a link to the repository's `src/` folder, which a copy \
             of the crate's folder alone does not bring along. Depend on the crate by path into a \
             clone of the repository, or by git, or copy the crate with its links followed \
             (`cp -rL`).",
            core_dir.display()
        ));
    }
    stages.sort_by(|a, b| a.name.cmp(&b.name));
    check_includes(&stages)?;
    Ok(stages)
}

/// The stage that the `velmora_stage(name ...)` call of `list` declares.
fn declared_stage(name: &str, list: &Path) -> Result<Option<Stage>, String> {
    let arguments = call_arguments(&read(list)?, "velmora_stage", name);
    if arguments.is_empty() {
        return Ok(None);
    }
    let folder = list.parent().expect("a CMake list has a folder");
    let mut stage = Stage {
        name: name.to_string(),
        sources: Vec::new(),
        uses: Vec::new(),
    };
    let mut after_uses = false;
    for argument in arguments {
        if argument == "USES" {
            after_uses = true;
        } else if after_uses {
            stage.uses.push(argument);
        } else {
            stage.sources.push(folder.join(argument));
        }
    }
    Ok(Some(stage))
}

/// The stages whose headers `stage` sees: itself and every stage it uses,
/// directly or through another, as the CMake build's public links give.
fn visible_stages<'a>(stage: &'a Stage, stages: &'a [Stage]) -> Vec<&'a str> {
    let mut visible = vec![stage.name.as_str()];
    let mut next = 0;
    while next < visible.len() {
        if let Some(seen) = stages.iter().find(|s| s.name == visible[next]) {
            for used in &seen.uses {
                if !visible.contains(&used.as_str()) {
                    visible.push(used);
                }
            }
        }
        next += 1;
    }
    visible
}

/// Checks that the sources and headers of every stage include, of the core,
/// only the headers of the stages it sees (`#include "stage/header.h"`).
fn check_includes(stages: &[Stage]) -> Result<(), String> {
    for stage in stages {
        let visible = visible_stages(stage, stages);
        for file in stage_files(stage)? {
            for line in read(&file)?.lines() {
                let header = match included_header(line) {
                    Some(header) => header,
                    None => continue,
                };
                let owner = match header.split_once('/') {
                    Some((owner, _)) => owner,
                    None => continue,
                };
                if !visible.contains(&owner) {
                    return Err(format!(
                        "{} includes \"{}\", a header of the {} stage, which the {} stage does not \
                         use: a stage includes only along the flow, its own headers and those of \
                         the stages it uses, directly or not ({}), as the USES of the \
                         velmora_stage calls in the CMake lists say",
                        file.display(),
                        header,
                        owner,
                        stage.name,
                        visible.join(", ")
                    ));
                }
            }
        }
    }
    Ok(())
}

/// A stage's sources and the headers in its folder.
fn stage_files(stage: &Stage) -> Result<Vec<PathBuf>, String> {
    let mut files = stage.sources.clone();
    if let Some(folder) = stage.sources.first().and_then(|source| source.parent()) {
        for entry in fs::read_dir(folder).map_err(|e| io_error("reading", folder, e))? {
            let path = entry.map_err(|e| io_error("reading", folder, e))?.path();
            if path.extension().map_or(false, |extension| extension == "h") {
                files.push(path);
            }
        }
    }
    Ok(files)
}

/// `path/header.h` of a line `#include "path/header.h"`.
fn included_header(line: &str) -> Option<&str> {
    let quoted = line.trim_start().strip_prefix("#include")?.trim_start();
    quoted.strip_prefix('"')?.split('"').next()
}

/// The core's translation units, one for each stage: the stages with the
/// most files first, so that the longest compiles start early.
pub fn core_units(stages: &[Stage]) -> Vec<Unit> {
    let mut stages: Vec<&Stage> = stages.iter().collect();
    stages.sort_by_key(|stage| std::cmp::Reverse(stage.sources.len()));
    let mut units = Vec::new();
    for stage in stages {
        units.push(Unit::of_files(
            &format!("core_{}", stage.name),
            &stage.sources,
            &[],
        ));
    }
    units
}

/// One translation unit, compiled with its flags beside the library's.
pub struct Unit {
    object: String,
    source: PathBuf,
    included: Vec<PathBuf>,
    flags: Vec<String>,
}

impl Unit {
    /// A unit of `sources`, whose object is named after `name`: the last
    /// source, after the others through `-include`, in order, so that the
    /// compiler reads each by its path. A relative path is one in `OUT_DIR`,
    /// where the compiler runs.
    pub fn of_files(name: &str, sources: &[PathBuf], flags: &[&str]) -> Unit {
        let (source, included) = sources.split_last().expect("a unit has a source");
        Unit {
            object: format!("{}.o", name),
            source: source.clone(),
            included: included.to_vec(),
            flags: flags.iter().map(|flag| flag.to_string()).collect(),
        }
    }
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
        let preceded_by_name = rest[..start]
            .chars()
            .next_back()
            .map_or(false, |c| c.is_alphanumeric() || c == '_');
        let call = &rest[start + call_start.len()..];
        let end = call.find(')').unwrap_or(call.len());
        let mut args = call[..end].split_whitespace();
        if !preceded_by_name && args.next() == Some(target) {
            arguments.extend(args.map(String::from));
        }
        rest = &call[end..];
    }
    arguments
}

pub fn read(path: &Path) -> Result<String, String> {
    fs::read_to_string(path).map_err(|e| io_error("reading", path, e))
}

pub fn watch(path: &Path) {
    println!("cargo:rerun-if-changed={}", path.display());
}

fn io_error(doing: &str, path: &Path, error: io::Error) -> String {
    format!("{} {}: {}", doing, path.display(), error)
}

/// Which machine the code is compiled for, as the build-script variable
/// that names its triple: `HOST` for a procedural macro, which runs inside
/// the compiler, `TARGET` for a program, which runs where the build is for.
pub struct Machine {
    variable: &'static str,
}

impl Machine {
    pub fn named_by(variable: &'static str) -> Machine {
        Machine { variable }
    }

    /// `NAME_<triple>`, the same with `_` for `-`, `HOST_NAME` or
    /// `TARGET_NAME` (after the machine), `NAME`: the variables that may set
    /// `name`, in order. When cross-compiling, a plain `NAME` often names the
    /// target's compiler, so it comes last.
    fn variables(&self, name: &str) -> Vec<String> {
        let triple =
            env::var(self.variable).unwrap_or_else(|_| panic!("cargo sets {}", self.variable));
        let mut variables = vec![format!("{}_{}", name, triple)];
        if triple.contains('-') {
            variables.push(format!("{}_{}", name, triple.replace('-', "_")));
        }
        variables.push(format!("{}_{}", self.variable, name));
        variables.push(name.to_string());
        variables
    }

    /// The first of `variables` that is set, and its value.
    fn first_set(variables: &[String]) -> Option<(&str, String)> {
        let mut chosen = None;
        for variable in variables {
            println!("cargo:rerun-if-env-changed={}", variable);
            if chosen.is_none() {
                chosen = env::var(variable)
                    .ok()
                    .map(|value| (variable.as_str(), value));
            }
        }
        chosen
    }

    /// The tool that the variables for `name` choose, or else `default`;
    /// `what` says what it must be.
    pub fn tool(&self, name: &str, default: &str, what: &str) -> Result<Tool, String> {
        let variables = self.variables(name);
        let (words, chosen_by) = match Machine::first_set(&variables) {
            Some((variable, value)) if value.trim().is_empty() => {
                return Err(format!(
                    "{} is set but empty: name {} in it, or unset it",
                    variable, what
                ))
            }
            Some((variable, value)) => (value, format!("named by {}", variable)),
            None => (
                default.to_string(),
                format!("the default, as none of {} is set", variables.join(", ")),
            ),
        };
        Ok(Tool {
            words: words.split_whitespace().map(String::from).collect(),
            chosen_by,
            variables: variables.join(", "),
        })
    }

    fn flags(&self, name: &str) -> Vec<String> {
        let value = Machine::first_set(&self.variables(name)).map(|(_, value)| value);
        value
            .unwrap_or_default()
            .split_whitespace()
            .map(String::from)
            .collect()
    }
}

/// A tool given as words, the program and then arguments (`ccache g++`),
/// with what chose it and the variables that may, for messages.
pub struct Tool {
    words: Vec<String>,
    chosen_by: String,
    variables: String,
}

impl Tool {
    fn command(&self) -> Command {
        let mut command = Command::new(&self.words[0]);
        command.args(&self.words[1..]);
        command
    }

    /// What a message says about a compiler that does not serve, and what
    /// it said itself.
    fn unfit(&self, why: &str, said: &str) -> String {
        format!(
            "the C++ compiler `{}` ({}) {}. The core of the macros needs a compiler and standard \
             library of C++20, such as GCC's or Clang's: install one, or name it in one of {}.{}",
            self.words.join(" "),
            self.chosen_by,
            why,
            self.variables,
            said
        )
    }
}

const OWN_FLAGS: &[&str] = &["-std=c++20", "-DNDEBUG", "-fPIC", "-fvisibility=hidden"];

/// The core is compiled at the lighter level, which still leaves no
/// unoptimised code in a macro that runs inside every build of a user's
/// crate, debug builds too, for much less compile time than `-O2`.
const LIGHT: &str = "-O1";

/// For GCC, the `-O1` passes that cost the core's units most to run and buy
/// its code least. Other compilers reject them, and older GCCs lack some, so
/// they are passed only when the compiler takes all of them without a word.
const LIGHT_GCC: &[&str] = &[
    "-fno-tree-loop-optimize",
    "-fno-move-loop-invariants",
    "-fno-tree-pta",
    "-fno-ipa-modref",
    "-fno-ipa-pure-const",
    "-fno-ipa-reference",
];

/// What a compiler must take: C++20 and a library with `std::span`.
const CXX20_PROBE: &str = "#include <version>\n\
    #if __cplusplus < 202002L || !defined(__cpp_lib_span)\n\
    #error the C++ core needs C++20\n\
    #endif\n";

/// The compiler, its flags and the archiver for one machine.
struct Toolchain {
    compiler: Tool,
    flags: Vec<String>,
    archiver: Tool,
}

impl Toolchain {
    /// The tools that the variables choose, with the user's `CXXFLAGS` after
    /// `own_flags`, once the compiler has compiled the probe.
    fn for_machine(machine: &Machine, own_flags: Vec<String>) -> Result<Toolchain, String> {
        let compiler = machine.tool("CXX", "c++", "a C++20 compiler")?;
        let archiver = machine.tool("AR", "ar", "an archiver")?;
        let mut flags = own_flags;
        flags.extend(machine.flags("CXXFLAGS"));
        // The level comes first, so that one among the user's flags wins.
        let mut leveled = vec![LIGHT.to_string()];
        if probe_compiler(&compiler, &flags)? {
            leveled.extend(LIGHT_GCC.iter().map(|flag| flag.to_string()));
        }
        leveled.extend(flags);
        Ok(Toolchain {
            compiler,
            flags: leveled,
            archiver,
        })
    }
}

/// Whether `compiler` takes the GCC flags of the light level, once it has
/// compiled the C++20 probe with `flags`; one message if it cannot.
pub fn probe_compiler(compiler: &Tool, flags: &[String]) -> Result<bool, String> {
    let with_gcc_flags = run_probe(compiler, flags, LIGHT_GCC)?;
    if with_gcc_flags.status.success() && with_gcc_flags.stderr.is_empty() {
        return Ok(true);
    }
    let plain = run_probe(compiler, flags, &[])?;
    if plain.status.success() {
        return Ok(false);
    }
    let said = String::from_utf8_lossy(&plain.stderr);
    let first_lines: Vec<&str> = said.lines().take(10).collect();
    Err(compiler.unfit(
        &format!(
            "does not compile C++20 with the flags `{}`",
            flags.join(" ")
        ),
        &format!(" It said:\n{}", first_lines.join("\n")),
    ))
}

/// The output of `compiler` run on the C++20 probe, given on its input.
fn run_probe(compiler: &Tool, flags: &[String], extra: &[&str]) -> Result<Output, String> {
    let mut command = compiler.command();
    command
        .args(extra)
        .args(flags)
        .args(["-fsyntax-only", "-x", "c++", "-"])
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped());
    let cannot_run = |e: io::Error| compiler.unfit(&format!("cannot be run: {}", e), "");
    let mut child = command.spawn().map_err(cannot_run)?;
    if let Some(mut input) = child.stdin.take() {
        // A compiler that stops reading early says why on its output.
        let _ = input.write_all(CXX20_PROBE.as_bytes());
    }
    child.wait_with_output().map_err(cannot_run)
}

/// Compiles `units` for `machine` with the given include folders and `-D`
/// definitions into the static library `lib<name>.a` in `OUT_DIR`, and links
/// it and the C++ runtime into the crate.
pub fn build_library(
    machine: &Machine,
    name: &str,
    units: &[Unit],
    include_dirs: &[&Path],
    definitions: &[String],
) {
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));
    let mut own_flags: Vec<String> = OWN_FLAGS.iter().map(|flag| flag.to_string()).collect();
    for dir in include_dirs {
        own_flags.push(format!("-I{}", dir.display()));
    }
    for definition in definitions {
        own_flags.push(format!("-D{}", definition));
    }
    let toolchain = or_fail(Toolchain::for_machine(machine, own_flags));
    let mut compiles = Vec::new();
    for unit in units {
        let mut command = toolchain.compiler.command();
        command
            .current_dir(&out_dir)
            .args(&toolchain.flags)
            .args(&unit.flags);
        for included in &unit.included {
            command.arg("-include").arg(included);
        }
        command
            .arg("-c")
            .arg(&unit.source)
            .arg("-o")
            .arg(&unit.object);
        compiles.push(command);
    }
    let failures = run_all(compiles, &Slots::for_build());
    if !failures.is_empty() {
        fail(&format!("compiling C++ failed:\n{}", failures.join("\n")));
    }

    let library = out_dir.join(format!("lib{}.a", name));
    // `ar` adds to an existing archive; start afresh so that objects of
    // removed sources do not linger.
    let _ = fs::remove_file(&library);
    let mut archive = toolchain.archiver.command();
    archive.current_dir(&out_dir).arg("crs").arg(&library);
    archive.args(units.iter().map(|unit| &unit.object));
    if let Err(report) = checked(&mut archive) {
        fail(&format!("archiving the compiled C++: {}", report));
    }
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", name);
    println!(
        "cargo:rustc-link-lib=dylib={}",
        cxx_runtime(&toolchain.flags)
    );
}

/// Nothing when `command` ran and succeeded, or else what went wrong, with
/// the command and its output.
fn checked(command: &mut Command) -> Result<(), String> {
    let output = command
        .output()
        .map_err(|e| format!("cannot run {:?}: {}", command, e))?;
    if output.status.success() {
        return Ok(());
    }
    Err(format!(
        "{:?} failed ({})\n{}{}",
        command,
        output.status,
        String::from_utf8_lossy(&output.stdout),
        String::from_utf8_lossy(&output.stderr)
    ))
}

/// The shared C++ runtime to link: libc++ where the flags or the platform
/// select it, libstdc++ otherwise.
fn cxx_runtime(flags: &[String]) -> &'static str {
    let macos = env::var("CARGO_CFG_TARGET_OS").map_or(false, |os| os == "macos");
    if macos || flags.iter().any(|flag| flag == "-stdlib=libc++") {
        "c++"
    } else {
        "stdc++"
    }
}

/// Where the compiles take their slots: cargo's jobserver when it offers one,
/// or else as many as `NUM_JOBS` says.
pub enum Slots {
    /// GNU make's protocol: the build script holds one slot already, and
    /// takes each further one by reading a byte, which it writes back after.
    Jobserver(ManuallyDrop<File>, ManuallyDrop<File>),
    Counted(usize),
}

impl Slots {
    fn for_build() -> Slots {
        let flags = env::var("CARGO_MAKEFLAGS").unwrap_or_default();
        match jobserver_auth(&flags).and_then(|auth| Slots::jobserver(&auth)) {
            Some(jobserver) => jobserver,
            None => Slots::Counted(
                env::var("NUM_JOBS")
                    .ok()
                    .and_then(|jobs| jobs.parse().ok())
                    .unwrap_or(1),
            ),
        }
    }

    /// The jobserver at `auth`, `R,W` (inherited pipe descriptors) or
    /// `fifo:PATH`, when it is there.
    pub fn jobserver(auth: &str) -> Option<Slots> {
        let (read, write) = match auth.strip_prefix("fifo:") {
            Some(path) => {
                let fifo = fs::OpenOptions::new()
                    .read(true)
                    .write(true)
                    .open(path)
                    .ok()?;
                (fifo.try_clone().ok()?, fifo)
            }
            None => {
                let (read, write) = auth.split_once(',')?;
                let (read, write) = (read.parse().ok()?, write.parse().ok()?);
                // SAFETY: cargo leaves the jobserver's descriptors open for the
                // build script; they are never closed here (ManuallyDrop), and
                // used only when they are pipes.
                unsafe { (File::from_raw_fd(read), File::from_raw_fd(write)) }
            }
        };
        let (read, write) = (ManuallyDrop::new(read), ManuallyDrop::new(write));
        let is_pipe = |file: &File| file.metadata().map_or(false, |m| m.file_type().is_fifo());
        if is_pipe(&read) && is_pipe(&write) {
            Some(Slots::Jobserver(read, write))
        } else {
            None
        }
    }
}

/// The jobserver's address in `MAKEFLAGS`-style flags: the last
/// `--jobserver-auth=` (or the older `--jobserver-fds=`).
pub fn jobserver_auth(flags: &str) -> Option<String> {
    let mut auth = None;
    for flag in flags.split_whitespace() {
        let value = flag
            .strip_prefix("--jobserver-auth=")
            .or_else(|| flag.strip_prefix("--jobserver-fds="));
        auth = value.map(String::from).or(auth);
    }
    auth
}

/// Runs `commands`, as many at a time as `slots` allow, and returns the
/// reports of those that failed, in order. The build script's own slot runs
/// commands until none is left; with a jobserver, each other thread waits
/// for a byte, runs a command and writes the byte back, until none is left.
/// A read cannot be called off, so when its commands are done, the build
/// script lends its own slot to the jobserver, a byte that lets the threads
/// still waiting end, and takes it back once they have.
pub fn run_all(commands: Vec<Command>, slots: &Slots) -> Vec<String> {
    let queue = Mutex::new(commands.into_iter().enumerate());
    let reports = Mutex::new(Vec::new());
    let run_next = || {
        let next = queue.lock().expect("no compile panics").next();
        let (index, mut command) = match next {
            Some(next) => next,
            None => return false,
        };
        if let Err(report) = checked(&mut command) {
            reports
                .lock()
                .expect("no compile panics")
                .push((index, report));
        }
        true
    };
    let waiting = queue.lock().expect("no compile panics").len();
    let mut lent = false;
    thread::scope(|scope| match slots {
        Slots::Jobserver(read, write) => {
            for _ in 1..waiting {
                scope.spawn(|| {
                    while let Some(byte) = read_token(read) {
                        let ran = run_next();
                        give_back(write, byte);
                        if !ran {
                            break;
                        }
                    }
                });
            }
            while run_next() {}
            lent = give_back(write, b'+');
        }
        Slots::Counted(count) => {
            for _ in 1..usize::min(*count, waiting) {
                scope.spawn(|| while run_next() {});
            }
            while run_next() {}
        }
    });
    if let (Slots::Jobserver(read, _), true) = (slots, lent) {
        read_token(read);
    }
    let mut reports = reports.into_inner().expect("no compile panics");
    reports.sort_by_key(|(index, _)| *index);
    reports.into_iter().map(|(_, report)| report).collect()
}

/// Writes a byte to the jobserver; false when it takes none.
fn give_back(mut write: &File, byte: u8) -> bool {
    write.write_all(&[byte]).is_ok()
}

/// One byte from the jobserver; `None` when it is closed or broken.
fn read_token(mut read: &File) -> Option<u8> {
    let mut byte = [0u8];
    loop {
        match read.read(&mut byte) {
            Ok(1) => return Some(byte[0]),
            Err(e) if e.kind() == io::ErrorKind::Interrupted => continue,
            // A jobserver left non-blocking by its owner has no byte yet.
            Err(e) if e.kind() == io::ErrorKind::WouldBlock => {
                thread::sleep(std::time::Duration::from_millis(5))
            }
            _ => return None,
        }
    }
}
