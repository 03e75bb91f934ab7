/// doc
#[derive(Debug)]
pub struct S<'a, T: Clone = u8> where T: Copy { pub a: &'a [u8; 4], r#type: Vec<Vec<T>>, }
