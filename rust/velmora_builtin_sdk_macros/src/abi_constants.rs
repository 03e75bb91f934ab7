// The constants of core/abi/abi.h, which the build script checks this
// file against (and writes afresh into OUT_DIR when they differ).
pub const MACRO_CONTRACTTYPE: u32 = 0;
pub const MACRO_DERIVE_CONTRACT_TYPE: u32 = 1;
pub const MACRO_CONTRACTIMPL: u32 = 2;
pub const TAG_IDENT: u8 = 0;
pub const TAG_PUNCT: u8 = 1;
pub const TAG_LITERAL: u8 = 2;
pub const TAG_GROUP_OPEN: u8 = 3;
pub const TAG_GROUP_CLOSE: u8 = 4;
pub const TAG_INPUT_GROUP: u8 = 5;
pub const TAG_INPUT_TOKEN: u8 = 6;
pub const TAG_SOURCE_TEXT: u8 = 7;
pub const TAG_TEXT_RUN: u8 = 8;
pub const FLAG_RAW: u8 = 1;
pub const FLAG_JOINT: u8 = 1;
pub const FLAG_RESPANNED: u8 = 1;
pub const DELIMITER_PARENTHESIS: u8 = 0;
pub const DELIMITER_BRACE: u8 = 1;
pub const DELIMITER_BRACKET: u8 = 2;
pub const DELIMITER_NONE: u8 = 3;
