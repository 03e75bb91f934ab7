struct A { a: u32 }
struct B;
