use crate::cxx_build::{
    core_stages, jobserver_auth, probe_compiler, run_all, stages_under, Machine, Slots, Stage,
};
use std::fs;
use std::io::{Read, Write};
use std::path::{Path, PathBuf};
use std::process::Command;
use std::time::Duration;

/// A fresh folder under the system's temporary one.
fn scratch(name: &str) -> PathBuf {
    let dir = std::env::temp_dir().join(format!("cxx_build_check_{}_{}", name, std::process::id()));
    let _ = fs::remove_dir_all(&dir);
    fs::create_dir_all(&dir).unwrap();
    dir
}

/// A core of three stages, unicode <- tokens <- parse, each with a source
/// and a public header (unicode and parse an internal one too), plus `extra`
/// files written over them.
fn small_core(name: &str, extra: &[(&str, &str)]) -> PathBuf {
    let core = scratch(name);
    let files = [
        (
            "unicode/CMakeLists.txt",
            "velmora_stage(unicode utf8.cpp HEADERS utf8.h)",
        ),
        ("unicode/utf8.cpp", "#include \"unicode/utf8.h\"\n"),
        ("unicode/utf8.h", "#include <string>\n"),
        ("unicode/ranges.h", "#include <cstdint>\n"),
        (
            "tokens/CMakeLists.txt",
            "velmora_stage(tokens token.cpp HEADERS token.h USES unicode)",
        ),
        ("tokens/token.cpp", "#include \"tokens/token.h\"\n"),
        ("tokens/token.h", "#include \"unicode/utf8.h\"\n"),
        (
            "parse/CMakeLists.txt",
            "# the parser\nvelmora_stage(parse\n  cursor.cpp\n  HEADERS parser.h\n  USES tokens)\n",
        ),
        ("parse/cursor.cpp", "#include \"parse/cursor.h\"\n"),
        ("parse/cursor.h", "#include \"tokens/token.h\"\n"),
        ("parse/parser.h", "#include \"tokens/token.h\"\n"),
    ];
    for (file, text) in files.iter().chain(extra) {
        let path = core.join(file);
        fs::create_dir_all(path.parent().unwrap()).unwrap();
        fs::write(path, text).unwrap();
    }
    core
}

#[test]
fn the_stages_are_read_from_their_cmake_lists() {
    let core = small_core("read", &[]);
    let stages = core_stages(&core).unwrap();
    let names: Vec<&str> = stages.iter().map(|stage| stage.name.as_str()).collect();
    assert_eq!(names, ["parse", "tokens", "unicode"]);
    assert_eq!(stages[0].sources, [core.join("parse/cursor.cpp")]);
    fs::remove_dir_all(&core).unwrap();
}

/// A file, what it includes, and what the refusal says, naming the stages
/// (none when the include goes along the flow to a public header, or stays in
/// its stage).
const INCLUDES: &[(&str, &str, Option<&str>)] = &[
    (
        "tokens/token.cpp",
        "#include \"parse/cursor.h\"",
        Some("a header of the parse stage, which the tokens stage"),
    ),
    (
        "tokens/token.h",
        "  #include \"parse/cursor.h\"",
        Some("a header of the parse stage, which the tokens stage"),
    ),
    (
        "unicode/utf8.h",
        "#include \"tokens/token.h\"",
        Some("a header of the tokens stage, which the unicode stage"),
    ),
    (
        "parse/cursor.cpp",
        "#include \"testing/golden.h\"",
        Some("a header of the testing stage, which the parse stage"),
    ),
    (
        "parse/cursor.cpp",
        "#include \"unicode/ranges.h\"",
        Some(
            "\"unicode/ranges.h\", a header internal to the unicode stage: the parse stage sees \
             only the public headers of the stages it uses; the unicode stage's are utf8.h",
        ),
    ),
    (
        "parse/parser.h",
        "#include \"parse/cursor.h\"",
        Some(
            "a public header of the parse stage, includes \"parse/cursor.h\", which is internal \
             to it",
        ),
    ),
    (
        "parse/CMakeLists.txt",
        "velmora_stage(parse cursor.cpp HEADERS parser.h gone.h USES tokens)",
        Some("the parse stage lists the public header gone.h, which is not in its folder"),
    ),
    ("parse/cursor.cpp", "#include \"unicode/utf8.h\"", None),
    ("parse/cursor.h", "#include \"parse/parser.h\"", None),
    ("unicode/utf8.cpp", "#include \"unicode/ranges.h\"", None),
    (
        "parse/cursor.h",
        "#include \"cursor_state.h\"\n#include <vector>",
        None,
    ),
];

#[test]
fn an_include_against_the_flow_or_of_an_internal_header_names_both_stages() {
    for (i, (file, include, refused)) in INCLUDES.iter().enumerate() {
        let core = small_core(&format!("include_{}", i), &[(file, include)]);
        match (core_stages(&core), refused) {
            (Ok(_), None) => {}
            (Err(message), Some(said)) => {
                assert!(message.contains(said), "{}: {}", file, message);
                assert!(message.contains(&core.join(file).display().to_string()));
            }
            (result, _) => panic!("{} with {}: {:?}", file, include, result.map(|_| ())),
        }
        fs::remove_dir_all(&core).unwrap();
    }
}

/// The macro compiles the stages under its entry, not a stage beside them
/// that only the tool uses.
#[test]
fn the_stages_under_a_stage_are_those_it_uses() {
    let core = small_core(
        "under",
        &[
            (
                "dump/CMakeLists.txt",
                "velmora_stage(dump dump.cpp HEADERS dump.h USES tokens)",
            ),
            ("dump/dump.cpp", "#include \"parse/parser.h\"\n"),
            ("dump/dump.h", ""),
        ],
    );
    let message = core_stages(&core).err().expect("dump does not use parse");
    assert!(
        message.contains("which the dump stage does not use"),
        "{}",
        message
    );
    fs::write(core.join("dump/dump.cpp"), "#include \"tokens/token.h\"\n").unwrap();
    let names =
        |stages: Vec<Stage>| -> Vec<String> { stages.into_iter().map(|s| s.name).collect() };
    assert_eq!(
        names(stages_under("tokens", core_stages(&core).unwrap())),
        ["tokens", "unicode"]
    );
    assert_eq!(
        names(stages_under("parse", core_stages(&core).unwrap())),
        ["parse", "tokens", "unicode"]
    );
    fs::remove_dir_all(&core).unwrap();
}

#[test]
fn the_real_core_includes_along_the_flow() {
    let core = Path::new(env!("CARGO_MANIFEST_DIR")).join("../velmora_builtin_sdk_macros/core");
    let stages = core_stages(&core).unwrap();
    assert!(stages.len() >= 9, "{} stages", stages.len());
}

/// A crate copied without following its `core` link, which dangles, or
/// with `core` left out, is told what `core` is and how to get it.
#[test]
fn a_missing_core_says_what_it_is() {
    let copy = scratch("copy");
    std::os::unix::fs::symlink("../../src", copy.join("core")).unwrap();
    for core in [copy.join("core"), copy.join("nothing")] {
        let message = core_stages(&core).err().expect("no core");
        for wanted in [
            "link to the repository's `src/` folder",
            "clone",
            "by git",
            "cp -rL",
        ] {
            assert!(message.contains(wanted), "{}", message);
        }
    }
    fs::remove_dir_all(&copy).unwrap();
}

/// What the build script says of each compiler setting, checked in one test
/// because the variables belong to the process.
#[test]
fn a_compiler_that_will_not_do_gets_one_message() {
    let cxx_variables = [
        "CXX_x86_64-unknown-linux-gnu",
        "CXX_x86_64_unknown_linux_gnu",
        "HOST_CXX",
        "CXX",
    ];
    std::env::set_var("HOST", "x86_64-unknown-linux-gnu");
    let machine = Machine::named_by("HOST");
    let compiler_with = |variable: &str, value: &str| {
        for name in cxx_variables {
            std::env::remove_var(name);
        }
        std::env::set_var(variable, value);
        machine.tool("CXX", "c++", "a C++20 compiler")
    };
    let flags = |extra: &[&str]| -> Vec<String> {
        let mut flags = vec!["-std=c++20".to_string()];
        flags.extend(extra.iter().map(|flag| flag.to_string()));
        flags
    };

    let empty = compiler_with("CXX", "").err().expect("an empty CXX");
    assert!(empty.starts_with("CXX is set but empty"), "{}", empty);

    let missing = probe_compiler(
        &compiler_with("HOST_CXX", "no-such-c++").unwrap(),
        &flags(&[]),
    );
    let missing = missing.err().expect("a missing compiler");
    assert!(
        missing.contains("`no-such-c++` (named by HOST_CXX) cannot be run"),
        "{}",
        missing
    );
    assert!(missing.contains("C++20"), "{}", missing);

    let old = compiler_with("CXX_x86_64-unknown-linux-gnu", "g++").unwrap();
    let old = probe_compiler(&old, &flags(&["-std=c++17"]))
        .err()
        .expect("C++17");
    assert!(
        old.contains("(named by CXX_x86_64-unknown-linux-gnu) does not compile C++20"),
        "{}",
        old
    );

    // GCC takes the light level's extra flags; Clang, which rejects them,
    // compiles without them.
    // A compiler named through a launcher is probed the same way, where
    // ccache is installed.
    let ccache = std::process::Command::new("ccache")
        .arg("--version")
        .output()
        .is_ok();
    for (compiler, takes_gcc_flags) in [("g++", true), ("ccache g++", true), ("clang++", false)] {
        if compiler.starts_with("ccache") && !ccache {
            continue;
        }
        let found = probe_compiler(&compiler_with("CXX", compiler).unwrap(), &flags(&[]));
        assert_eq!(found, Ok(takes_gcc_flags), "{}", compiler);
    }
    for name in cxx_variables {
        std::env::remove_var(name);
    }
}

#[test]
fn the_jobserver_is_found_in_the_make_flags() {
    let cases = [
        ("-j --jobserver-fds=6,7 --jobserver-auth=6,7", Some("6,7")),
        (
            "-j4 --jobserver-auth=fifo:/tmp/GMfifo12",
            Some("fifo:/tmp/GMfifo12"),
        ),
        (
            "--jobserver-auth=3,4 --jobserver-auth=fifo:/tmp/f",
            Some("fifo:/tmp/f"),
        ),
        ("-j8", None),
        ("", None),
    ];
    for (flags, auth) in cases {
        assert_eq!(jobserver_auth(flags).as_deref(), auth, "{}", flags);
    }
    assert!(Slots::jobserver("fifo:/no/such/fifo").is_none());
    assert!(Slots::jobserver("987,986").is_none());
}

/// Six commands that each note how many of them run beside it; the last
/// fails.
fn noting_commands(dir: &Path) -> Vec<Command> {
    let mut commands = Vec::new();
    for i in 0..6 {
        let script = format!(
            "touch running/{i}; sleep 0.2; ls running | wc -l > most_{i}; rm running/{i}; [ {i} != 5 ]",
            i = i
        );
        let mut command = Command::new("sh");
        command.current_dir(dir).arg("-c").arg(script);
        commands.push(command);
    }
    commands
}

/// The most commands that ran at once, by their notes.
fn most_at_once(dir: &Path) -> usize {
    let mut most = 0;
    for i in 0..6 {
        let note = fs::read_to_string(dir.join(format!("most_{}", i))).unwrap();
        most = most.max(note.trim().parse().unwrap());
    }
    most
}

/// With no byte in the jobserver (`cargo build -j1`) the build script's own
/// slot runs every command; with one, two run at once. Either way every
/// byte goes back, and the run ends.
#[test]
fn the_commands_take_their_slots_from_the_jobserver() {
    for tokens in [0, 1] {
        let dir = scratch(&format!("jobserver_{}", tokens));
        fs::create_dir(dir.join("running")).unwrap();
        let fifo = dir.join("fifo");
        assert!(Command::new("mkfifo")
            .arg(&fifo)
            .status()
            .unwrap()
            .success());
        let mut pool = fs::OpenOptions::new()
            .read(true)
            .write(true)
            .open(&fifo)
            .unwrap();
        pool.write_all(&b"+"[..tokens]).unwrap();

        let slots = Slots::jobserver(&format!("fifo:{}", fifo.display())).unwrap();
        let commands = noting_commands(&dir);
        let (done, reports) = std::sync::mpsc::channel();
        std::thread::spawn(move || done.send(run_all(commands, &slots)));
        let reports = reports
            .recv_timeout(Duration::from_secs(30))
            .expect("the run ends");
        assert_eq!(reports.len(), 1, "{:?}", reports);
        assert!(reports[0].contains("[ 5 != 5 ]"), "{}", reports[0]);
        assert_eq!(most_at_once(&dir), 1 + tokens);

        // The pool holds its bytes again, before the end mark.
        pool.write_all(b"$").unwrap();
        let mut left = Vec::new();
        let mut byte = [0u8];
        while byte != *b"$" {
            pool.read_exact(&mut byte).unwrap();
            left.push(byte[0]);
        }
        assert_eq!(left, [&b"+"[..tokens], b"$"].concat());
        fs::remove_dir_all(&dir).unwrap();
    }
}

#[test]
fn without_a_jobserver_the_commands_take_the_slots_counted() {
    for count in [1, 3] {
        let dir = scratch(&format!("counted_{}", count));
        fs::create_dir(dir.join("running")).unwrap();
        let reports = run_all(noting_commands(&dir), &Slots::Counted(count));
        assert_eq!(reports.len(), 1, "{:?}", reports);
        assert_eq!(most_at_once(&dir), count);
        fs::remove_dir_all(&dir).unwrap();
    }
}
