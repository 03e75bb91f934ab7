#[doc = " A point."]
pub struct Point { pub y: i64, pub x: i64, r#type: u32 }
