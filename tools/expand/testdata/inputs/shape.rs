pub enum Shape {
    Circle(u32),
    Empty,
    r#Ref { to: u64 },
}
