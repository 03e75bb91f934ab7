//! The records of the core's token buffers (their layout is documented in the
//! core's `abi/abi.h`): tags, flags and little-endian fields.

// The header's constants (`TAG_IDENT` for `VELMORA_TAG_IDENT` and so on), as
// the build script checks them against it.
include!("abi_constants.rs");

pub struct Writer {
    pub bytes: Vec<u8>,
}

impl Writer {
    pub fn new() -> Writer {
        Writer { bytes: Vec::new() }
    }

    pub fn header(&mut self, tag: u8, flags: u8) {
        self.bytes.push(tag);
        self.bytes.push(flags);
    }

    pub fn u8(&mut self, value: u8) {
        self.bytes.push(value);
    }

    pub fn u32(&mut self, value: u32) {
        self.bytes.extend_from_slice(&value.to_le_bytes());
    }

    pub fn text(&mut self, text: &str) {
        let length = u32::try_from(text.len()).expect("a token text longer than 4 GiB");
        self.u32(length);
        self.bytes.extend_from_slice(text.as_bytes());
    }
}

/// Reads a buffer that the core wrote. The core is trusted to write what it
/// documents; a buffer that breaks the layout anyway stops the expansion with
/// a panic rather than a wrong token stream.
pub struct Reader<'a> {
    bytes: &'a [u8],
    pos: usize,
}

impl<'a> Reader<'a> {
    pub fn new(bytes: &'a [u8]) -> Reader<'a> {
        Reader { bytes, pos: 0 }
    }

    pub fn at_end(&self) -> bool {
        self.pos == self.bytes.len()
    }

    fn take(&mut self, length: usize) -> &'a [u8] {
        if self.bytes.len() - self.pos < length {
            malformed("a record runs past the end of the buffer");
        }
        let taken = &self.bytes[self.pos..self.pos + length];
        self.pos += length;
        taken
    }

    pub fn u8(&mut self) -> u8 {
        self.take(1)[0]
    }

    pub fn u32(&mut self) -> u32 {
        let mut value = [0u8; 4];
        value.copy_from_slice(self.take(4));
        u32::from_le_bytes(value)
    }

    pub fn text(&mut self) -> &'a str {
        let length = self.u32() as usize;
        match std::str::from_utf8(self.take(length)) {
            Ok(text) => text,
            Err(_) => malformed("a token text is not UTF-8"),
        }
    }
}

pub fn malformed(why: &str) -> ! {
    panic!(
        "velmora_builtin_sdk_macros: the core's output is malformed: {}",
        why
    )
}
