//! `velmora-expand` built by cargo: the C++ tool's own `main`, compiled
//! under another name by the build script, run with this process's
//! arguments.

use std::ffi::CString;
use std::os::raw::{c_char, c_int};
use std::os::unix::ffi::OsStringExt;

extern "C" {
    fn velmora_expand_main(argc: c_int, argv: *mut *mut c_char) -> c_int;
}

fn main() {
    let args: Vec<CString> = std::env::args_os()
        .map(|arg| CString::new(arg.into_vec()).expect("an argument holds no NUL byte"))
        .collect();
    // C's argv: the arguments, then a null pointer.
    let mut argv: Vec<*mut c_char> = args
        .iter()
        .map(|arg| arg.as_ptr() as *mut c_char)
        .chain(std::iter::once(std::ptr::null_mut()))
        .collect();
    let argc = c_int::try_from(args.len()).expect("fewer than 2^31 arguments");
    // SAFETY: argv holds argc valid C strings followed by a null pointer, all
    // alive until the call returns, as a C `main` expects.
    let status = unsafe { velmora_expand_main(argc, argv.as_mut_ptr()) };
    std::process::exit(status);
}
