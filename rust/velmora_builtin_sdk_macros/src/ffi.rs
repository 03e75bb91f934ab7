//! The core's C entry points (`abi/abi.h`) and ownership of their results.

use std::os::raw::c_void;

#[repr(C)]
#[derive(Clone, Copy)]
struct RawResult {
    failed: u32,
    data: *const u8,
    len: usize,
    owner: *mut c_void,
}

extern "C" {
    fn velmora_expand(
        kind: u32,
        attr: *const u8,
        attr_len: usize,
        item: *const u8,
        item_len: usize,
    ) -> RawResult;
    fn velmora_result_free(result: RawResult);
}

/// A result of the core, released when dropped.
pub struct CoreResult {
    raw: RawResult,
}

impl CoreResult {
    pub fn failed(&self) -> bool {
        self.raw.failed != 0
    }

    /// The encoded output stream, or the failure message.
    pub fn bytes(&self) -> &[u8] {
        if self.raw.len == 0 {
            return &[];
        }
        // The core keeps `len` bytes at `data` alive until the result is freed.
        unsafe { std::slice::from_raw_parts(self.raw.data, self.raw.len) }
    }
}

impl Drop for CoreResult {
    fn drop(&mut self) {
        // Each result is handed back exactly once, here.
        unsafe { velmora_result_free(self.raw) }
    }
}

pub fn expand(kind: u32, attr: &[u8], item: &[u8]) -> CoreResult {
    // The core borrows both buffers for the call only and catches everything
    // it throws, so the call neither retains them nor unwinds.
    let raw = unsafe { velmora_expand(kind, attr.as_ptr(), attr.len(), item.as_ptr(), item.len()) };
    CoreResult { raw }
}
