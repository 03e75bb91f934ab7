enum Bad { A(u32, u32), B, C { x: u32, y: u32 } }
