//! Compiling C++ from a build script: the parts that the macro crate and the
//! `velmora-expand` crate share. Both compile the C++ core (and the tool its
//! own sources too) into one static library and link it with the C++ runtime.
//!
//! The stages of the core are declared once, for CMake and for this script:
//! each folder whose CMake list calls `velmora_stage(NAME SOURCES... HEADERS
//! HEADER... USES STAGE...)`. A stage sees its own headers and the public ones
//! (after `HEADERS`) of the stages it uses, directly or not, which the script
//! checks of every include before it compiles anything. Each stage is one
//! translation unit whatever the job count, so a file-local name stays in its
//! stage, and a unit names the real files by their paths, so that two target
//! folders run the same commands and a compiler cache serves both.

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
    result.unwrap_or_else(|message| fail(&message))
}

/// A stage of the core: its folder's name, its sources, its public headers
/// (after `HEADERS`) and the stages after `USES`.
pub struct Stage {
    pub name: String,
    pub sources: Vec<PathBuf>,
    headers: Vec<String>,
    uses: Vec<String>,
}

/// The core's stages at `core_dir`, by name, once their includes have been
/// checked. Tells cargo to run the build script again when anything in the
/// core changes: cargo looks through a watched folder whole.
pub fn core_stages(core_dir: &Path) -> Result<Vec<Stage>, String> {
    let mut stages = Vec::new();
    for entry in fs::read_dir(core_dir).into_iter().flatten() {
        let folder = entry
            .map_err(|e| format!("reading {}: {}", core_dir.display(), e))?
            .path();
        let name = folder
            .file_name()
            .unwrap_or_default()
            .to_string_lossy()
            .into_owned();
        let list = folder.join("CMakeLists.txt");
        let cmake = fs::read_to_string(&list).unwrap_or_default();
        // The arguments up to the first keyword are the sources.
        let mut lists = [Vec::new(), Vec::new(), Vec::new()];
        let mut at = 0;
        for argument in call_arguments(&cmake, "velmora_stage", &name) {
            match argument.as_str() {
                "HEADERS" => at = 1,
                "USES" => at = 2,
                _ => lists[at].push(argument),
            }
        }
        let [sources, headers, uses] = lists;
        if sources.is_empty() {
            continue;
        }
        if let Some(missing) = headers.iter().find(|h| !folder.join(h).is_file()) {
            return Err(format!(
                "{}: the {} stage lists the public header {}, which is not in its folder",
                list.display(),
                name,
                missing
            ));
        }
        stages.push(Stage {
            name,
            sources: sources.iter().map(|s| folder.join(s)).collect(),
            headers,
            uses,
        });
    }
    if stages.is_empty() {
        return Err(format!(
            "{} holds no C++ core. `core` is a link to the repository's `src/` folder, which a \
             copy of the crate's folder alone does not bring along. Depend on the crate by path \
             into a clone of the repository, or by git, or copy the crate with its links \
             followed (`cp -rL`).",
            core_dir.display()
        ));
    }
    watch(core_dir);
    stages.sort_by(|a, b| a.name.cmp(&b.name));
    for stage in &stages {
        check_includes(stage, &visible_stages(stage, &stages))?;
    }
    Ok(stages)
}

/// The stages that `top` uses, directly or not, and `top` itself: what a
/// library whose entry is in `top` compiles.
// The macro's build script picks its stages so; the tool's compiles them all.
#[allow(dead_code)]
pub fn stages_under(top: &str, stages: Vec<Stage>) -> Vec<Stage> {
    let under: Vec<String> = match stages.iter().find(|stage| stage.name == top) {
        Some(stage) => visible_stages(stage, &stages)
            .iter()
            .map(|seen| seen.name.clone())
            .collect(),
        None => Vec::new(),
    };
    stages
        .into_iter()
        .filter(|stage| under.contains(&stage.name))
        .collect()
}

/// The stages whose headers `stage` sees: itself and every stage it uses,
/// directly or through another, as the CMake build's public links give.
fn visible_stages<'a>(stage: &'a Stage, stages: &'a [Stage]) -> Vec<&'a Stage> {
    let mut visible = vec![stage];
    let mut next = 0;
    while next < visible.len() {
        for used in &visible[next].uses {
            for seen in stages.iter().filter(|s| &s.name == used) {
                if !visible.iter().any(|v| v.name == seen.name) {
                    visible.push(seen);
                }
            }
        }
        next += 1;
    }
    visible
}

/// Checks that the sources of `stage` and the headers in its folder include,
/// of the core, only headers of the `visible` stages (`"stage/header.h"`),
/// and of those beside `stage` only the public ones; a public header of
/// `stage`, which the stages above read, includes only public headers too.
fn check_includes(stage: &Stage, visible: &[&Stage]) -> Result<(), String> {
    let mut files = stage.sources.clone();
    let folder = stage.sources[0].parent().expect("a source is in a folder");
    for entry in fs::read_dir(folder).map_err(|e| format!("reading {}: {}", folder.display(), e))? {
        let path = entry
            .map_err(|e| format!("reading {}: {}", folder.display(), e))?
            .path();
        if path.extension().map_or(false, |extension| extension == "h") {
            files.push(path);
        }
    }
    for file in files {
        let public_file = file.file_name().map_or(false, |name| {
            stage.headers.iter().any(|h| h.as_str() == name)
        });
        for line in read(&file)?.lines() {
            let quoted = line.trim_start().strip_prefix("#include \"");
            let header = quoted.and_then(|quoted| quoted.split('"').next());
            let split = header.and_then(|header| header.split_once('/'));
            let (header, (owner, name)) = match (header, split) {
                (Some(header), Some(split)) => (header, split),
                _ => continue,
            };
            let owner_stage = match visible.iter().find(|seen| seen.name == owner) {
                Some(owner_stage) => owner_stage,
                None => {
                    let names: Vec<&str> = visible.iter().map(|s| s.name.as_str()).collect();
                    return Err(format!(
                        "{} includes \"{}\", a header of the {} stage, which the {} stage does \
                         not use: a stage includes only along the flow, its own headers and those \
                         of the stages it uses, directly or not ({}), as the USES of the \
                         velmora_stage calls in the CMake lists say",
                        file.display(),
                        header,
                        owner,
                        stage.name,
                        names.join(", ")
                    ));
                }
            };
            let public = owner_stage.headers.iter().any(|h| h == name);
            if public || (owner == stage.name && !public_file) {
                continue;
            }
            let public_ones = format!(
                "the {} stage's are {}, as the HEADERS of its velmora_stage call say",
                owner,
                owner_stage.headers.join(", ")
            );
            return Err(if owner == stage.name {
                format!(
                    "{}, a public header of the {} stage, includes \"{}\", which is internal to \
                     it: the stages above read a public header and see no other, so it includes \
                     only public headers; {}",
                    file.display(),
                    stage.name,
                    header,
                    public_ones
                )
            } else {
                format!(
                    "{} includes \"{}\", a header internal to the {} stage: the {} stage sees \
                     only the public headers of the stages it uses; {}",
                    file.display(),
                    header,
                    owner,
                    stage.name,
                    public_ones
                )
            });
        }
    }
    Ok(())
}

/// The core's translation units, one for each stage: the stages with the
/// most files first, so that the longest compiles start early.
pub fn core_units(stages: &[Stage]) -> Vec<Unit> {
    let mut stages: Vec<&Stage> = stages.iter().collect();
    stages.sort_by_key(|stage| std::cmp::Reverse(stage.sources.len()));
    let name = |stage: &Stage| format!("core_{}", stage.name);
    stages
        .iter()
        .map(|stage| Unit::of_files(&name(stage), &stage.sources, &[]))
        .collect()
}

/// One translation unit, compiled with its flags after the library's.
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
    fs::read_to_string(path).map_err(|e| format!("reading {}: {}", path.display(), e))
}

pub fn watch(path: &Path) {
    println!("cargo:rerun-if-changed={}", path.display());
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
    /// `name`, in order, and the first that is set, with its value. When
    /// cross-compiling, a plain `NAME` often names the target's compiler, so
    /// it comes last.
    fn variable(&self, name: &str) -> (Vec<String>, Option<(String, String)>) {
        let triple =
            env::var(self.variable).unwrap_or_else(|_| panic!("cargo sets {}", self.variable));
        let mut variables = vec![format!("{}_{}", name, triple)];
        if triple.contains('-') {
            variables.push(format!("{}_{}", name, triple.replace('-', "_")));
        }
        variables.push(format!("{}_{}", self.variable, name));
        variables.push(name.to_string());
        let mut chosen = None;
        for variable in &variables {
            println!("cargo:rerun-if-env-changed={}", variable);
            if chosen.is_none() {
                chosen = env::var(variable)
                    .ok()
                    .map(|value| (variable.clone(), value));
            }
        }
        (variables, chosen)
    }

    /// The tool that the variables for `name` choose, or else `default`;
    /// `what` says what it must be.
    pub fn tool(&self, name: &str, default: &str, what: &str) -> Result<Tool, String> {
        let (variables, chosen) = self.variable(name);
        let (words, chosen_by) = match chosen {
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

    /// What a message says of a compiler that will not do, then what it said.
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
    "-fno-tree-ccp",
    "-fno-forward-propagate",
    "-fno-dce",
    "-fno-dse",
];

/// What a compiler must take: C++20 and a library with `std::span`.
const CXX20_PROBE: &str = "#include <version>\n\
    #if __cplusplus < 202002L || !defined(__cpp_lib_span)\n\
    #error the C++ core needs C++20\n\
    #endif\n";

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
    let why = format!(
        "does not compile C++20 with the flags `{}`",
        flags.join(" ")
    );
    Err(compiler.unfit(&why, &format!(" It said:\n{}", first_lines.join("\n"))))
}

/// The output of `compiler` run on the C++20 probe, given on its input.
fn run_probe(compiler: &Tool, flags: &[String], extra: &[&str]) -> Result<Output, String> {
    let mut command = compiler.command();
    command
        .args(extra)
        .args(flags)
        .args(["-fsyntax-only", "-x", "c++", "-"]);
    command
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
    let compiler = or_fail(machine.tool("CXX", "c++", "a C++20 compiler"));
    let archiver = or_fail(machine.tool("AR", "ar", "an archiver"));
    let mut flags: Vec<String> = OWN_FLAGS.iter().map(|flag| flag.to_string()).collect();
    flags.extend(
        include_dirs
            .iter()
            .map(|dir| format!("-I{}", dir.display())),
    );
    flags.extend(
        definitions
            .iter()
            .map(|definition| format!("-D{}", definition)),
    );
    if let (_, Some((_, user_flags))) = machine.variable("CXXFLAGS") {
        flags.extend(user_flags.split_whitespace().map(String::from));
    }
    // The level comes first, so that one among the user's flags wins.
    let mut level = vec![LIGHT];
    if or_fail(probe_compiler(&compiler, &flags)) {
        level.extend_from_slice(LIGHT_GCC);
    }

    let mut compiles = Vec::new();
    for unit in units {
        let mut command = compiler.command();
        command
            .current_dir(&out_dir)
            .args(&level)
            .args(&flags)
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
    let mut archive = archiver.command();
    archive.current_dir(&out_dir).arg("crs").arg(&library);
    if let Err(report) = checked(archive.args(units.iter().map(|unit| &unit.object))) {
        fail(&format!("archiving the compiled C++: {}", report));
    }
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", name);
    // The shared C++ runtime: libc++ where the flags or the platform select
    // it, libstdc++ otherwise.
    let macos = env::var("CARGO_CFG_TARGET_OS").map_or(false, |os| os == "macos");
    let libcxx = macos || flags.iter().any(|flag| flag == "-stdlib=libc++");
    println!(
        "cargo:rustc-link-lib=dylib={}",
        if libcxx { "c++" } else { "stdc++" }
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
    let (stdout, stderr) = (
        String::from_utf8_lossy(&output.stdout),
        String::from_utf8_lossy(&output.stderr),
    );
    Err(format!(
        "{:?} failed ({})\n{}{}",
        command, output.status, stdout, stderr
    ))
}

/// Where the compiles take their slots: cargo's jobserver when it offers one,
/// or else as many as `NUM_JOBS` says.
pub enum Slots {
    /// GNU make's protocol, read and write ends: the build script holds one
    /// slot already, and takes each further one by reading a byte, which it
    /// writes back after.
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
    let waiting = commands.len();
    let queue = Mutex::new(commands.into_iter().enumerate());
    let reports = Mutex::new(Vec::new());
    let run_next = || {
        let next = queue.lock().expect("no compile panics").next();
        let ran = next.is_some();
        if let Some((index, mut command)) = next {
            if let Err(report) = checked(&mut command) {
                reports
                    .lock()
                    .expect("no compile panics")
                    .push((index, report));
            }
        }
        ran
    };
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

/// Writes a byte to the jobserver; false when it takes none.
fn give_back(mut write: &File, byte: u8) -> bool {
    write.write_all(&[byte]).is_ok()
}
