/// Kinds
pub enum Kind { Off, On(u32), #[doc = "x"] Level { v: u8 }, Many = 3 }
