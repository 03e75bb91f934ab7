//! Compiles the C++ core into a static library for the host and links it,
//! with the C++ runtime, into the macro crate.
//!
//! The core's sources are the files that its CMake lists add to the
//! `velmora_core` target, so this script and the CMake build always agree on
//! what the core is; a new source file shows up in a CMake list, which this
//! script watches.
//!
//! Each folder of the core compiles as one translation unit that includes its
//! sources in list order: most of the time of a file is spent on the headers
//! it shares with its neighbours, so a folder costs little more than one file,
//! and the folders still compile in parallel.

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

const CORE_TARGET: &str = "velmora_core";
const OWN_FLAGS: &[&str] = &[
    "-std=c++20",
    "-O2",
    "-DNDEBUG",
    "-fPIC",
    "-fvisibility=hidden",
];

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let host = env::var("HOST").expect("HOST");
    let core_dir = manifest_dir.join("../../src");
    if !core_dir.join("abi/abi.h").is_file() {
        panic!(
            "the C++ core is not at {}: this crate builds from a checkout of its repository \
             (a path or git dependency)",
            core_dir.display()
        );
    }

    let tree = CoreTree::walk(&core_dir);
    for path in tree.headers.iter().chain(&tree.cmake_lists) {
        println!("cargo:rerun-if-changed={}", path.display());
    }
    let folders = core_folders(&tree.cmake_lists);
    for source in folders.iter().flat_map(|folder| &folder.sources) {
        println!("cargo:rerun-if-changed={}", source.display());
    }

    let compiler =
        ToolCommand::from_words(&host_variable("CXX", &host).unwrap_or_else(|| "c++".to_string()));
    let user_flags: Vec<String> = host_variable("CXXFLAGS", &host)
        .map(|flags| flags.split_whitespace().map(str::to_string).collect())
        .unwrap_or_default();
    let archiver =
        ToolCommand::from_words(&host_variable("AR", &host).unwrap_or_else(|| "ar".to_string()));

    let object_dir = out_dir.join("core");
    fs::create_dir_all(&object_dir).expect("creating the object directory");
    let units: Vec<PathBuf> = folders
        .iter()
        .map(|folder| write_unit(&core_dir, folder, &object_dir))
        .collect();
    let jobs = parallel_jobs();
    let objects = compile_all(&compiler, &user_flags, &core_dir, &units, &object_dir, jobs);

    let library = out_dir.join(format!("lib{}.a", CORE_TARGET));
    archive(&archiver, &library, &objects);
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", CORE_TARGET);
    println!("cargo:rustc-link-lib=dylib={}", cxx_runtime(&user_flags));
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

/// A folder of the core and the sources that its CMake list adds to the core,
/// in list order.
struct CoreFolder {
    dir: PathBuf,
    sources: Vec<PathBuf>,
}

/// The folders whose CMake lists name `.cpp` files in
/// `target_sources(velmora_core ...)`, in path order.
fn core_folders(cmake_lists: &[PathBuf]) -> Vec<CoreFolder> {
    let mut folders = Vec::new();
    for list in cmake_lists {
        let text = fs::read_to_string(list)
            .unwrap_or_else(|e| panic!("reading {}: {}", list.display(), e));
        let dir = list.parent().expect("a CMake list has a folder");
        let sources: Vec<PathBuf> = target_sources(&text, CORE_TARGET)
            .into_iter()
            .map(|file| dir.join(file))
            .collect();
        if !sources.is_empty() {
            folders.push(CoreFolder {
                dir: dir.to_path_buf(),
                sources,
            });
        }
    }
    folders
}

/// Writes the translation unit of `folder` (`<folder>.cpp` in `unit_dir`),
/// which includes the folder's sources by absolute path, and returns its path.
/// An unchanged unit is left as it is.
fn write_unit(core_dir: &Path, folder: &CoreFolder, unit_dir: &Path) -> PathBuf {
    let mut text = String::new();
    for source in &folder.sources {
        let source = source.canonicalize().unwrap_or_else(|_| source.clone());
        text.push_str(&format!("#include \"{}\"\n", source.display()));
    }
    let unit = unit_dir.join(format!("{}.cpp", flat_name(core_dir, &folder.dir)));
    if fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str()) {
        fs::write(&unit, text).unwrap_or_else(|e| panic!("writing {}: {}", unit.display(), e));
    }
    unit
}

/// The `.cpp` arguments of the `target_sources(<target> ...)` calls in a CMake
/// list, comments left out.
fn target_sources(cmake: &str, target: &str) -> Vec<String> {
    const CALL: &str = "target_sources(";
    let code: Vec<&str> = cmake
        .lines()
        .map(|line| line.split('#').next().unwrap_or(""))
        .collect();
    let code = code.join("\n");
    let mut files = Vec::new();
    let mut rest = code.as_str();
    while let Some(start) = rest.find(CALL) {
        let call = &rest[start + CALL.len()..];
        let end = call.find(')').unwrap_or(call.len());
        let mut args = call[..end].split_whitespace();
        if args.next() == Some(target) {
            files.extend(args.filter(|arg| arg.ends_with(".cpp")).map(str::to_string));
        }
        rest = &call[end..];
    }
    files
}

/// A tool given as words: the program, then arguments (`ccache g++`, say).
#[derive(Clone)]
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

/// `NAME_<host triple>`, the same with `_` for `-`, `HOST_NAME`, `NAME`: the
/// first that is set. Procedural macros run on the host, so a plain `NAME`
/// (often the cross compiler of the target) comes last.
fn host_variable(name: &str, host: &str) -> Option<String> {
    let candidates = [
        format!("{}_{}", name, host),
        format!("{}_{}", name, host.replace('-', "_")),
        format!("HOST_{}", name),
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

/// Compiles every source on `jobs` threads, one compiler process per file,
/// and returns the objects in the order of `sources`.
fn compile_all(
    compiler: &ToolCommand,
    user_flags: &[String],
    core_dir: &Path,
    sources: &[PathBuf],
    object_dir: &Path,
    jobs: usize,
) -> Vec<PathBuf> {
    let objects: Vec<PathBuf> = sources
        .iter()
        .map(|source| object_dir.join(source.with_extension("o").file_name().unwrap()))
        .collect();
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..jobs.min(sources.len()) {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, Ordering::Relaxed);
                if i >= sources.len() {
                    break;
                }
                if let Err(report) =
                    compile(compiler, user_flags, core_dir, &sources[i], &objects[i])
                {
                    failures.lock().unwrap().push(report);
                }
            });
        }
    });
    let failures = failures.into_inner().unwrap();
    if !failures.is_empty() {
        panic!("compiling the C++ core failed:\n{}", failures.join("\n"));
    }
    objects
}

/// A path below the core folder as one file name: `parse/emit.cpp` becomes
/// `parse_emit.cpp`.
fn flat_name(core_dir: &Path, path: &Path) -> String {
    let relative = path.strip_prefix(core_dir).unwrap_or(path);
    relative
        .to_string_lossy()
        .chars()
        .map(|c| if c == '/' || c == '\\' { '_' } else { c })
        .collect()
}

fn compile(
    compiler: &ToolCommand,
    user_flags: &[String],
    core_dir: &Path,
    source: &Path,
    object: &Path,
) -> Result<(), String> {
    let mut command = compiler.command();
    command
        .args(OWN_FLAGS)
        .args(user_flags)
        .arg("-I")
        .arg(core_dir)
        .arg("-c")
        .arg(source)
        .arg("-o")
        .arg(object);
    run(command, &format!("compiling {}", source.display()))
}

fn archive(archiver: &ToolCommand, library: &Path, objects: &[PathBuf]) {
    // `ar` adds to an existing archive; start afresh so that objects of
    // removed sources do not linger.
    let _ = fs::remove_file(library);
    let mut command = archiver.command();
    command.arg("crs").arg(library).args(objects);
    if let Err(report) = run(command, "archiving the C++ core") {
        panic!("{}", report);
    }
}

fn run(mut command: Command, what: &str) -> Result<(), String> {
    let output = command
        .output()
        .map_err(|e| format!("{}: cannot run {:?}: {}", what, command, e))?;
    if output.status.success() {
        return Ok(());
    }
    Err(format!(
        "{}: {:?} failed ({})\n{}{}",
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
