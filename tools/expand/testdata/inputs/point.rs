/// A point on the plane.
#[derive(Clone)]
pub struct Point {
    pub y: i64,
    pub x: u32,
}
